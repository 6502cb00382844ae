/*
 * Shows the "Conseils" dialog, one of 31 fixed French tips at a time. TipTexts holds the list,
 * TipOfDay maps the day of the month to a first index, and the TTipForm constructor builds the
 * window and picks the starting tip: one past the index saved under Divers/LastTip when that key
 * exists, otherwise the day's tip. showTip is the one place that sets m_tip: it wraps the index,
 * fills both labels and saves the index back, so every opening continues where the last one
 * stopped. CloseClick saves the start-up check box only if the user clicked it.
 */
#include "app/tipform.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/defaults.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace trafi {

// Built once, on the first call, and returned by reference for the rest of the run; the order of
// this list is the tip numbering that LastTip and the "n / 31" label use.
const QStringList &TipTexts()
{
    static const QStringList tips{
        QStringLiteral("Pour saisir un QSO, utilisez le menu Edition, Saisir des QSO, ou tapez Ctrl+I. "
                       "Vous pouvez choisir entre le dialogue complet et le dialogue minimal."),
        QStringLiteral("Dans l'indicatif, le chiffre zéro est remplacé automatiquement par le zéro barré "
                       "\u00D8, comme sur un carnet de trafic papier."),
        QStringLiteral("Dès les premières lettres de l'indicatif, TRAFILOG retrouve la contrée DXCC, "
                       "les zones CQ et ITU, le continent, la distance et l'azimut."),
        QStringLiteral("Le menu Fichier, Options, permet de fixer la bande, le mode et les reports "
                       "proposés pour chaque nouveau QSO."),
        QStringLiteral("Entrez les coordonnées de votre station dans la page Station des options : "
                       "le bouton Locator calcule alors votre QTH locator."),
        QStringLiteral("Les coordonnées s'écrivent en degrés décimaux avec un point : 43.681358. "
                       "Elles sont négatives à l'ouest de Greenwich et au sud de l'équateur."),
        QStringLiteral("Pensez à la sauvegarde automatique : dans les options, cochez \"Effectuer une "
                       "sauvegarde automatique\" et choisissez l'intervalle en minutes."),
        QStringLiteral("La sauvegarde de secours écrit une copie de votre carnet dans le dossier de "
                       "votre choix à chaque fermeture. Choisissez de préférence un autre disque."),
        QStringLiteral("Le menu Fichier, Réouvrir, garde la liste des carnets de trafic utilisés "
                       "récemment. \"Vider la liste\" l'efface sans toucher aux fichiers."),
        QStringLiteral("Au démarrage, TRAFILOG propose d'ouvrir le dernier carnet de trafic utilisé. "
                       "Vous pouvez aussi donner un fichier .tfb sur la ligne de commande."),
        QStringLiteral("La liste des QSO (Ctrl+L) affiche tout le carnet. Cliquez sur un en-tête de "
                       "colonne pour trier par indicatif, date, bande ou mode."),
        QStringLiteral("La recherche rapide du bouton de la barre d'outils retrouve un indicatif dans "
                       "la liste des QSO ouverte."),
        QStringLiteral("Pour corriger ou supprimer un QSO, utilisez Edition, Modifier ou supprimer un "
                       "QSO : le navigateur parcourt les enregistrements un par un."),
        QStringLiteral("Le QSL Manager vous aide à suivre les cartes QSL envoyées, reçues et les "
                       "confirmations eQSL."),
        QStringLiteral("Importez vos anciens carnets au format ADIF depuis le menu Edition. ADIF est "
                       "compris par presque tous les logiciels de trafic."),
        QStringLiteral("L'exportation ADIF permet d'envoyer vos QSO vers LoTW, eQSL ou un autre "
                       "programme. Vous pouvez choisir d'écrire les zéros barrés ou non."),
        QStringLiteral("Fusionner un fichier ajoute les QSO d'un autre carnet TRAFILOG à celui qui est "
                       "ouvert, puis les range par date et heure."),
        QStringLiteral("Le bilan du DXCC compte les contrées contactées et confirmées, bande par bande "
                       "et mode par mode."),
        QStringLiteral("Les autres diplômes (IOTA, WAS, WAZ, DDFM, DIFM) sont calculés directement à "
                       "partir de votre carnet de trafic."),
        QStringLiteral("Le bilan du trafic HF et le graphique montrent votre activité par bande et par "
                       "mode d'un seul coup d'œil."),
        QStringLiteral("Les étiquettes QSL s'impriment depuis le menu Impression. Les trois lignes de "
                       "texte du bas se règlent dans les options."),
        QStringLiteral("Configurez votre imprimante une fois pour toutes avec Impression, "
                       "Configuration de l'impression."),
        QStringLiteral("La liste du DXCC donne pour chaque contrée son préfixe, ses zones, sa position "
                       "et son code ADIF. Elle peut être mise à jour."),
        QStringLiteral("Le module de calcul des locators donne la distance et l'azimut entre deux "
                       "QTH locators, ainsi que l'heure locale dans le monde."),
        QStringLiteral("La carte des locators européens montre les carrés déjà contactés, très utile "
                       "en VHF et au-delà."),
        QStringLiteral("Le calcul de la propagation prévoit, heure par heure, les fréquences "
                       "utilisables vers une contrée à partir du flux solaire."),
        QStringLiteral("La connexion à un cluster DX annonce les stations rares dès qu'elles sont "
                       "signalées, avec leur fréquence et leur contrée."),
        QStringLiteral("La carte des relais radioamateurs affiche les relais VHF et UHF proches de "
                       "votre QTH."),
        QStringLiteral("Ajoutez vos propres programmes (décodeur, logiciel de contest...) au menu "
                       "Programmes pour les lancer depuis TRAFILOG."),
        QStringLiteral("Le menu Fenêtres range les fenêtres ouvertes en cascade ou en tuiles quand "
                       "l'écran devient encombré."),
        QStringLiteral("Avant de quitter TRAFILOG, enregistrez votre carnet. En cas d'oubli, TRAFILOG "
                       "vous demandera s'il faut sauvegarder les changements. 73 !"),
    };
    return tips;
}

int TipOfDay(const QDate &date)
{
    // Day 1 gives index 0 and day 31 gives 30; qBound keeps the result inside the list, so with 31
    // tips each day of the month maps to its own tip.
    return qBound(0, date.day() - 1, int(TipTexts().size()) - 1);
}

// Draws the picture at run time on a 64 by 64 transparent pixmap: a circle filled with a
// pale-to-deep yellow radial gradient above a grey rounded base, like a light bulb.
static QPixmap bulbPicture()
{
    QPixmap pm(64, 64);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient g(QPointF(28, 22), 26);
    g.setColorAt(0, QColor(255, 255, 210));
    g.setColorAt(1, QColor(250, 200, 30));
    p.setBrush(g);
    p.setPen(QPen(QColor(170, 120, 0), 2));
    p.drawEllipse(QRectF(12, 4, 40, 40));
    p.setBrush(QColor(140, 140, 150));
    p.drawRoundedRect(QRectF(22, 44, 20, 14), 3, 3);
    return pm;
}

// Builds all widgets and layouts first and calls showTip last, because showTip writes into
// m_tipLabel and m_number, which must already exist.
TTipForm::TTipForm(QWidget *parent, const QDate &today) : QDialog(parent)
{
    setObjectName(QStringLiteral("TipForm"));
    setWindowTitle(QStringLiteral("Conseils"));
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Image"));
    picture->setPixmap(bulbPicture());
    picture->setAlignment(Qt::AlignTop);
    auto *title = new QLabel(QStringLiteral("Le saviez-vous ?"), this);
    title->setObjectName(QStringLiteral("TitleLabel"));
    QFont f = title->font();
    f.setPointSizeF(f.pointSizeF() * 1.5);
    f.setBold(true);
    title->setFont(f);
    m_number = new QLabel(this);
    m_number->setObjectName(QStringLiteral("NumberLabel"));
    m_tipLabel = new QLabel(this);
    m_tipLabel->setObjectName(QStringLiteral("TipLabel"));
    m_tipLabel->setWordWrap(true);
    m_tipLabel->setMinimumHeight(80);
    m_tipLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_check = new QCheckBox(QStringLiteral("Toujours afficher les conseils au démarrage de TRAFILOG"), this);
    m_check->setObjectName(QStringLiteral("ShowCheck"));
    // The start-up choice defaults to shown when the Divers/Conseils key is absent; if the
    // settings cannot be read at all, the program-wide default in DefaultData is used instead.
    try {
        m_check->setChecked(Settings().readBool(QStringLiteral("Divers"), QStringLiteral("Conseils"), true));
    } catch (const SettingsError &e) {
        m_check->setChecked(DefaultData().CNS);
    }
    // clicked is emitted only for user clicks, not for the setChecked calls above, so
    // m_checkTouched tells CloseClick whether the user changed anything worth saving.
    connect(m_check, &QCheckBox::clicked, this, [this] { m_checkTouched = true; });
    auto *prev = new QPushButton(QStringLiteral("&Précédent"), this);
    prev->setObjectName(QStringLiteral("PrevBtn"));
    auto *next = new QPushButton(QStringLiteral("&Suivant"), this);
    next->setObjectName(QStringLiteral("NextBtn"));
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    // Enter closes the dialog rather than stepping to the next tip.
    close->setDefault(true);
    connect(prev, &QPushButton::clicked, this, &TTipForm::PrevClick);
    connect(next, &QPushButton::clicked, this, &TTipForm::NextClick);
    connect(close, &QPushButton::clicked, this, &TTipForm::CloseClick);

    auto *texts = new QVBoxLayout;
    auto *head = new QHBoxLayout;
    head->addWidget(title);
    head->addStretch(1);
    head->addWidget(m_number);
    texts->addLayout(head);
    texts->addWidget(m_tipLabel, 1);
    auto *top = new QHBoxLayout;
    top->addWidget(picture);
    top->addLayout(texts, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_check);
    buttons->addStretch(1);
    buttons->addWidget(prev);
    buttons->addWidget(next);
    buttons->addWidget(close);
    auto *root = new QVBoxLayout(this);
    root->addLayout(top, 1);
    root->addLayout(buttons);
    setMinimumSize(560, 220);
    // Each opening goes on after the last tip shown; the first one follows the day.
    int first = TipOfDay(today);
    // Example: LastTip holds 14, so the dialog opens on 15; LastTip holds 30, so first becomes 31
    // and showTip wraps it to 0. The default first - 1 makes an unreadable value come back to the
    // day's tip, and a settings error leaves the day's tip as well.
    try {
        const Settings st;
        if (st.contains(QStringLiteral("Divers"), QStringLiteral("LastTip")))
            first = st.readInteger(QStringLiteral("Divers"), QStringLiteral("LastTip"), first - 1) + 1;
    } catch (const SettingsError &) {
    }
    // showTip saves the index at once, so even a dialog closed without browsing moves the next
    // opening on by one.
    showTip(first);
}

void TTipForm::showTip(int n)
{
    const int count = int(TipTexts().size());
    // The double modulo keeps the index in 0..count-1 for any n, negative included: with 31 tips,
    // -1 gives 30 and 31 gives 0.
    m_tip = ((n % count) + count) % count;
    m_tipLabel->setText(TipTexts().at(m_tip));
    // The label counts from 1, so index 14 shows "15 / 31".
    m_number->setText(QStringLiteral("%1 / %2").arg(m_tip + 1).arg(count));
    try {
        // Saved after every change rather than on close, so the position is kept even when the
        // dialog is dismissed without CloseClick.
        Settings().writeInteger(QStringLiteral("Divers"), QStringLiteral("LastTip"), m_tip);
    } catch (const SettingsError &) {
        // Not worth a message: the next opening starts from the day's tip.
    }
}

// 30 is the last index of the 31 tips, so the step wraps forward to the first tip; showTip would
// wrap it the same way.
void TTipForm::NextClick() { showTip(m_tip == 30 ? 0 : m_tip + 1); }
// Steps back from the first tip to the last one.
void TTipForm::PrevClick() { showTip(m_tip == 0 ? 30 : m_tip - 1); }

void TTipForm::CloseClick()
{
    // Only a user click on the box leads to a write: DefaultData is updated so the rest of the
    // running program sees the choice, and the settings keep it for the next start.
    if (m_checkTouched) {
        DefaultData().CNS = m_check->isChecked();
        try {
            Settings().writeBool(QStringLiteral("Divers"), QStringLiteral("Conseils"), m_check->isChecked());
        } catch (const SettingsError &) {
            // A failed write is reported, yet the dialog still closes and the in-memory choice
            // stays changed.
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        }
    }
    // The dialog closes as accepted whatever happened above.
    accept();
}

} // namespace trafi
