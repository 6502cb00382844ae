#include "app/mainform.h"

#include "app/authorform.h"
#include "app/helpform.h"
#include "app/interaction.h"
#include "app/maplib.h"
#include "app/programforms.h"
#include "app/settings.h"
#include "app/setupform.h"
#include "app/splashform.h"
#include "app/tipform.h"
#include "app/tdmlink.h"
#include "app/printer.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace trafi {

// ---- status bar panel: an optional icon and a text ------------------------

class TStatusPanel : public QWidget {
public:
    TStatusPanel(const QString &name, const QIcon &icon, QWidget *parent) : QWidget(parent)
    {
        setObjectName(name);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(4, 0, 4, 0);
        l->setSpacing(4);
        m_icon = new QLabel(this);
        m_text = new QLabel(this);
        m_text->setObjectName(name + QStringLiteral("Text"));
        l->addWidget(m_icon);
        l->addWidget(m_text, 1);
        setIcon(icon);
    }
    void setIcon(const QIcon &icon)
    {
        m_icon->setVisible(!icon.isNull());
        if (!icon.isNull())
            m_icon->setPixmap(icon.pixmap(16, 16));
    }
    void setText(const QString &t) { m_text->setText(t); }
    QString text() const { return m_text->text(); }

private:
    QLabel *m_icon;
    QLabel *m_text;
};

// ---- icons drawn for the tool bar ------------------------------------------

static QIcon glyphIcon(const QColor &color, const QString &glyph)
{
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(120));
    p.setBrush(g);
    p.setPen(QPen(color.darker(160), 2));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    f.setPixelSize(glyph.size() <= 1 ? 28 : glyph.size() == 2 ? 20 : 14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

namespace {
enum class Rule { Always, NoFile, File, Modified, MRU, GridClosed, HelpExists, FileGrid };

struct ActionDef {
    const char *name;
    const char *text;
    const char *hint;
    const char *key;
    Rule rule;
};

// In the order of the action list.
const ActionDef kActions[] = {
    {"ActionNew", "&Nouveau fichier", "Créer un nouveau fichier de trafic...", "", Rule::NoFile},
    {"ActionOpen", "&Ouvrir un fichier", "Ouvrir un fichier de trafic existant...", "", Rule::NoFile},
    {"ActionEmptyMRU", "&Vider la liste", "Vider la liste des fichiers récents", "", Rule::MRU},
    {"ActionClose", "&Fermer ce fichier", "Fermer ce fichier", "", Rule::File},
    {"ActionSave", "&Enregistrer", "Enregistrer le fichier", "", Rule::Modified},
    {"ActionSaveAs", "Enregistrer &sous", "Sauvegarder ce fichier sous un autre nom...", "", Rule::File},
    {"ActionConfig", "O&ptions", "Options de configuration par défaut", "", Rule::Always},
    {"ActionExit", "&Quitter TRAFILOG", "Quitter TRAFILOG v9.6a", "", Rule::Always},
    {"ActionSaisie", "&Saisir des QSO", "Saisir un nouveau QSO", "Ctrl+I", Rule::File},
    {"ActionModif", "&Modifier ou supprimer un QSO", "Modifier ou supprimer un QSO", "", Rule::File},
    {"ActionGrid", "&Liste des QSO", "Liste de tous les QSO du fichier", "Ctrl+L", Rule::GridClosed},
    {"ActionCherche", "&Chercher des QSO", "Chercher un ou plusieurs QSO", "", Rule::File},
    {"ActionImporte", "&Importer un fichier ADIF", "Importer un fichier au format ADIF", "", Rule::File},
    {"ActionExporte", "&Exporter sous format ADIF", "Exporter ce fichier sous format ADIF", "", Rule::File},
    {"ActionMerge", "&Fusionner un fichier", "Fusionner un autre fichier avec celui-ci", "", Rule::File},
    {"ActionPrint", "&Impression de QSL ou de listes",
     "Impression d'étiquettes de QSL ou de listes triées", "", Rule::File},
    {"ActionCfgPrint", "&Configuration de l'impression", "Configuration de l'imprimante par défaut",
     "", Rule::Always},
    {"ActionDXCC", "&Diplôme du DXCC", "Bilan du diplôme du DXCC", "", Rule::File},
    {"ActionDiplomes", "&Autres diplômes",
     "Gestion et application pour les diplômes DDFM, WAS etc...", "", Rule::File},
    {"ActionBilan", "&Bilan du trafic HF", "Bilan du trafic HF par bandes", "", Rule::File},
    {"ActionTransfer", "&Transférer les données",
     "Transférer les données des versions précédentes de TRAFILOG", "", Rule::Always},
    {"ActionAddProg", "&Ajouter un programme", "Ajouter un programme dans le menu", "", Rule::Always},
    {"ActionDelProg", "&Supprimer un programme", "Supprimer un programme du menu", "", Rule::Always},
    {"ActionContrees", "&Liste du DXCC", "Liste des contrées du DXCC", "", Rule::Always},
    {"ActionHours", "&Heures Locales", "Calcul de locators et heures locales", "", Rule::Always},
    {"ActionWeb", "&Sites WebCluster", "Connection à des sites WebCluster (infos DX)", "", Rule::Always},
    {"ActionCascade", "&Cascade", "Disposer les fenêtres en cascade", "", Rule::Always},
    {"ActionTuile", "&Tuilage", "Disposer les fenêtres en tuilage", "", Rule::Always},
    {"ActionHelp", "&Aide en ligne", "Aide en ligne de TRAFILOG v9.5c", "F1", Rule::HelpExists},
    {"ActionAbout", "A &propos de TRAFILOG...", "A propos de TRAFILOG v9.6a", "", Rule::Always},
    {"ActionAuthor", "A p&ropos de l'auteur...", "A propos de l'auteur (QX0AA)", "", Rule::Always},
    {"ActionMngr", "&QSL Manager", "Gestion des QSL\n(QSL Manager)", "", Rule::File},
    {"ActionUpdates", "&Mises à jour de TRAFILOG", "Recherche des mises à jour sur Internet", "",
     Rule::Always},
    {"ActionLocators", "&Calcul des Locators", "Module de calcul des QTH locators", "", Rule::Always},
    {"ActionEuroLoc", "L&ocators européens", "Carte des locators de l'Europe de l'ouest", "", Rule::File},
    {"ActionRelais", "&Relais radioamateurs", "Carte des relais VHF, UHF etc...", "", Rule::Always},
    {"ActionPropag", "C&alcul de la Propagation", "Calcul de la propagation HF", "", Rule::Always},
    {"ActionConseils", "&Montrer les conseils", "Conseil du jour", "", Rule::Always},
    {"ActionFastSearch", "Recherche rapide", "Recherche rapide d'un indicatif", "", Rule::FileGrid},
    {"ActionCluster", "&Connection WebCluster", "Connection à des serveurs WebCluster", "", Rule::Always},
    {"ActionChart", "&Graphique", "Bilan sous forme de graphique\npar bande et par mode", "", Rule::File},
};

const QString kDivers = QStringLiteral("Divers");
const QString kStation = QStringLiteral("Station");
const QString kAttention = QStringLiteral("Attention !");
const QString kIdleText = QStringLiteral("TRAFILOG, le carnet de trafic du radioamateur");
const QString kGridStatusText = QStringLiteral("Afficher la fenêtre principale de la base de données.");
const QString kAuthorCredit = QStringLiteral("QX0AA");
} // namespace

TMAIN::TMAIN(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MAIN"));
    setWindowTitle(ProgramTitle());
    setWindowIcon(glyphIcon(QColor(0, 90, 170), QStringLiteral("T")));
    m_mdi = new QMdiArea(this);
    m_mdi->setObjectName(QStringLiteral("MDIArea"));
    m_mdi->setBackground(QColor(96, 118, 140));
    setCentralWidget(m_mdi);

    createActions();
    createMenus();
    createToolBar();
    createStatusBar();

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("Timer"));
    m_timer->setSingleShot(true);

    connect(MainMessenger::instance(), &MainMessenger::message, this, &TMAIN::MainMessage);
    if (TDM *dm = TDM::instance())
        connect(dm, &TDM::logbookModifiedChanged, this, [this](bool on) {
            if (on && m_fileOpen)
                enable("ActionSave", true);
        });

    // Until the start-up sequence has run: no logbook.
    for (const ActionDef &d : kActions) {
        QAction *a = action(QLatin1String(d.name));
        switch (d.rule) {
        case Rule::Always: a->setEnabled(true); break;
        case Rule::NoFile: a->setEnabled(true); break;
        default: a->setEnabled(false); break;
        }
    }
}

TMAIN::~TMAIN()
{
    // Child windows go with the area; they must not report to a dying window.
    disconnect(MainMessenger::instance(), nullptr, this, nullptr);
    for (const QPointer<QWidget> &w : std::as_const(m_children))
        if (w)
            w->disconnect(this);
    m_children.clear();
    State().OpenWindows = 0;
}

QAction *TMAIN::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TMAIN::enable(const char *name, bool on)
{
    if (QAction *a = action(QLatin1String(name)))
        a->setEnabled(on);
}

void TMAIN::connectCommand(const char *name, void (TMAIN::*slot)())
{
    connect(action(QLatin1String(name)), &QAction::triggered, this, slot);
}

void TMAIN::connectHook(const char *name, const QString &handler)
{
    connect(action(QLatin1String(name)), &QAction::triggered, this,
            [this, handler] { runCommand(handler); });
}

void TMAIN::connectWindow(const char *name, ChildWindow kind)
{
    const QString actionName = QLatin1String(name);
    connect(action(actionName), &QAction::triggered, this, [this, kind, actionName] {
        WindowRequest r;
        r.argument = actionName;
        openChildWindow(kind, r);
    });
}

void TMAIN::createActions()
{
    m_actionManager = new QObject(this);
    m_actionManager->setObjectName(QStringLiteral("ActionManager"));
    for (const ActionDef &d : kActions) {
        auto *a = new QAction(QString::fromUtf8(d.text), m_actionManager);
        a->setObjectName(QLatin1String(d.name));
        const QString hint = QString::fromUtf8(d.hint);
        a->setToolTip(hint);
        a->setStatusTip(QString(hint).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QString plain = a->text();
        a->setIconText(plain.remove(QLatin1Char('&')));
        if (*d.key)
            a->setShortcut(QKeySequence(QLatin1String(d.key)));
        m_actions << a;
    }

    QStyle *st = style();
    auto icon = [&](const char *n, const QIcon &i) { action(QLatin1String(n))->setIcon(i); };
    icon("ActionNew", st->standardIcon(QStyle::SP_FileIcon));
    icon("ActionOpen", st->standardIcon(QStyle::SP_DialogOpenButton));
    icon("ActionClose", st->standardIcon(QStyle::SP_DialogCloseButton));
    icon("ActionSave", st->standardIcon(QStyle::SP_DialogSaveButton));
    icon("ActionSaveAs", glyphIcon(QColor(40, 110, 190), QStringLiteral("\u21AA")));
    icon("ActionGrid", st->standardIcon(QStyle::SP_FileDialogDetailedView));
    icon("ActionSaisie", glyphIcon(QColor(30, 140, 70), QStringLiteral("\u270E")));
    icon("ActionModif", st->standardIcon(QStyle::SP_FileDialogContentsView));
    icon("ActionCherche", glyphIcon(QColor(200, 130, 20), QStringLiteral("?")));
    icon("ActionMngr", glyphIcon(QColor(150, 60, 160), QStringLiteral("QSL")));
    icon("ActionFastSearch", glyphIcon(QColor(210, 90, 30), QStringLiteral("\u2192")));
    icon("ActionDXCC", glyphIcon(QColor(180, 30, 40), QStringLiteral("DX")));
    icon("ActionDiplomes", glyphIcon(QColor(200, 160, 0), QStringLiteral("\u2605")));
    icon("ActionBilan", glyphIcon(QColor(20, 120, 140), QStringLiteral("HF")));
    icon("ActionChart", glyphIcon(QColor(60, 80, 170), QStringLiteral("\u2590")));
    icon("ActionPrint", glyphIcon(QColor(90, 90, 90), QStringLiteral("P")));
    icon("ActionContrees", st->standardIcon(QStyle::SP_FileDialogListView));
    icon("ActionPropag", glyphIcon(QColor(220, 110, 0), QStringLiteral("\u223F")));
    icon("ActionHours", glyphIcon(QColor(0, 130, 180), QStringLiteral("\u25F7")));
    icon("ActionLocators", glyphIcon(QColor(0, 150, 110), QStringLiteral("QTH")));
    icon("ActionEuroLoc", glyphIcon(QColor(0, 60, 150), QStringLiteral("EU")));
    icon("ActionRelais", glyphIcon(QColor(120, 60, 30), QStringLiteral("R")));
    icon("ActionWeb", st->standardIcon(QStyle::SP_DriveNetIcon));
    icon("ActionCluster", st->standardIcon(QStyle::SP_ComputerIcon));
    icon("ActionConfig", glyphIcon(QColor(100, 100, 120), QStringLiteral("\u2699")));
    icon("ActionCfgPrint", glyphIcon(QColor(70, 70, 70), QStringLiteral("Imp")));
    icon("ActionHelp", st->standardIcon(QStyle::SP_DialogHelpButton));
    icon("ActionConseils", st->standardIcon(QStyle::SP_MessageBoxInformation));
    icon("ActionAbout", glyphIcon(QColor(0, 90, 170), QStringLiteral("i")));
    icon("ActionAuthor", glyphIcon(QColor(110, 70, 40), QStringLiteral("OM")));
    icon("ActionExit", st->standardIcon(QStyle::SP_BrowserStop));
    icon("ActionTransfer", st->standardIcon(QStyle::SP_ArrowRight));

    // Handlers of this window.
    connectCommand("ActionConfig", &TMAIN::OptionsClick);
    connectCommand("ActionExit", &TMAIN::QuitClick);
    connectCommand("ActionSaisie", &TMAIN::SaisiClick);
    connectCommand("ActionCfgPrint", &TMAIN::PrinterSetup);
    connectCommand("ActionTransfer", &TMAIN::TransfereDatas);
    connectCommand("ActionAddProg", &TMAIN::AjouterPrgClick);
    connectCommand("ActionDelProg", &TMAIN::SuppPrgClick);
    connectCommand("ActionCascade", &TMAIN::WinCascadeClick);
    connectCommand("ActionTuile", &TMAIN::WinTuileClick);
    connectCommand("ActionHelp", &TMAIN::HelpButtonClick);
    connectCommand("ActionAbout", &TMAIN::AboutProgMenuClick);
    connectCommand("ActionAuthor", &TMAIN::AboutMeMenuClick);
    connectCommand("ActionConseils", &TMAIN::ShowDayTip);
    connectCommand("ActionFastSearch", &TMAIN::ChercherQSO);

    // Commands of the logbook life and the interchange: their subsystems
    // register the handlers.
    connectHook("ActionNew", QStringLiteral("NewFileClick"));
    connectHook("ActionOpen", QStringLiteral("OpenFileClick"));
    connectHook("ActionEmptyMRU", QStringLiteral("EmptyMRUList"));
    connectHook("ActionClose", QStringLiteral("CloseFileClick"));
    connectHook("ActionSave", QStringLiteral("EnregistreCeFichier"));
    connectHook("ActionSaveAs", QStringLiteral("SaveFileAsClick"));
    connectHook("ActionImporte", QStringLiteral("ImportMenuClick"));
    connectHook("ActionExporte", QStringLiteral("ExportMenuClick"));
    connectHook("ActionMerge", QStringLiteral("FusionMenuClick"));
    connectHook("ActionUpdates", QStringLiteral("GetUpdateInfo"));

    // Commands that open a child window.
    connectWindow("ActionGrid", ChildWindow::Grid);
    connectWindow("ActionModif", ChildWindow::Browser);
    connectWindow("ActionCherche", ChildWindow::Find);
    connectWindow("ActionPrint", ChildWindow::Find);
    connectWindow("ActionDXCC", ChildWindow::DXCC);
    connectWindow("ActionDiplomes", ChildWindow::Diplomes);
    connectWindow("ActionBilan", ChildWindow::Bilan);
    connectWindow("ActionContrees", ChildWindow::Contrees);
    connectWindow("ActionHours", ChildWindow::Divers);
    connectWindow("ActionLocators", ChildWindow::Divers);
    connectWindow("ActionWeb", ChildWindow::Web);
    connectWindow("ActionMngr", ChildWindow::Manager);
    connectWindow("ActionEuroLoc", ChildWindow::EuroLoc);
    connectWindow("ActionRelais", ChildWindow::Relais);
    connectWindow("ActionPropag", ChildWindow::Propag);
    connectWindow("ActionCluster", ChildWindow::Cluster);
    connectWindow("ActionChart", ChildWindow::Chart);
}

void TMAIN::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    auto add = [this](QMenu *m, std::initializer_list<const char *> names) {
        for (const char *n : names) {
            if (!n)
                m->addSeparator();
            else
                m->addAction(action(QLatin1String(n)));
        }
    };
    QMenu *file = bar->addMenu(QStringLiteral("&Fichier"));
    file->setObjectName(QStringLiteral("FichierMenu"));
    add(file, {"ActionNew", "ActionOpen"});
    m_mruMenu = file->addMenu(QStringLiteral("&Réouvrir"));
    m_mruMenu->setObjectName(QStringLiteral("ReouvrirMenu"));
    m_mruMenu->addAction(action(QStringLiteral("ActionEmptyMRU")));
    m_mruMenu->addSeparator();
    add(file, {"ActionClose", "ActionSave", "ActionSaveAs", "ActionConfig", "ActionExit"});

    QMenu *edit = bar->addMenu(QStringLiteral("&Edition"));
    edit->setObjectName(QStringLiteral("EditionMenu"));
    add(edit, {"ActionSaisie", "ActionModif", "ActionGrid", nullptr, "ActionCherche", "ActionMngr",
               nullptr, "ActionImporte", "ActionExporte", "ActionMerge"});

    QMenu *print = bar->addMenu(QStringLiteral("&Impression"));
    print->setObjectName(QStringLiteral("ImpressionMenu"));
    add(print, {"ActionPrint", "ActionCfgPrint"});

    QMenu *awards = bar->addMenu(QStringLiteral("&Diplômes"));
    awards->setObjectName(QStringLiteral("DiplomesMenu"));
    add(awards, {"ActionDXCC", "ActionDiplomes", nullptr, "ActionBilan", "ActionChart"});

    m_progMenu = bar->addMenu(QStringLiteral("&Programmes"));
    m_progMenu->setObjectName(QStringLiteral("ProgrammesMenu"));
    add(m_progMenu, {"ActionTransfer", nullptr, "ActionAddProg", "ActionDelProg", nullptr});

    QMenu *doc = bar->addMenu(QStringLiteral("D&ocumentation"));
    doc->setObjectName(QStringLiteral("DocumentationMenu"));
    add(doc, {"ActionContrees", "ActionHours", nullptr, "ActionLocators", "ActionEuroLoc", nullptr,
              "ActionRelais", "ActionPropag", nullptr, "ActionConseils"});

    QMenu *net = bar->addMenu(QStringLiteral("&Connections"));
    net->setObjectName(QStringLiteral("ConnectionsMenu"));
    add(net, {"ActionWeb", "ActionCluster"});

    QMenu *win = bar->addMenu(QStringLiteral("Fe&nêtres"));
    win->setObjectName(QStringLiteral("FenetresMenu"));
    add(win, {"ActionCascade", "ActionTuile"});

    QMenu *help = bar->addMenu(QStringLiteral("&Aide"));
    help->setObjectName(QStringLiteral("AideMenu"));
    add(help, {"ActionHelp", nullptr, "ActionAbout", "ActionAuthor", nullptr, "ActionUpdates"});

    // The quick search has no menu item; its shortcut-less action still
    // needs a widget to live on for the tool bar.
    addAction(action(QStringLiteral("ActionFastSearch")));
}

void TMAIN::createToolBar()
{
    m_toolBar = addToolBar(QStringLiteral("Outils"));
    m_toolBar->setObjectName(QStringLiteral("ToolBar"));
    m_toolBar->setIconSize(QSize(24, 24));
    m_toolBar->setMovable(false);
    m_toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    const std::initializer_list<const char *> groups = {
        "ActionNew", "ActionOpen", "ActionClose", "ActionSave", "ActionSaveAs", nullptr,
        "ActionGrid", "ActionSaisie", "ActionModif", "ActionCherche", "ActionMngr", "ActionFastSearch",
        nullptr, "ActionDXCC", "ActionDiplomes", "ActionBilan", "ActionChart", "ActionPrint", nullptr,
        "ActionContrees", "ActionPropag", "ActionHours", "ActionEuroLoc", "ActionRelais", nullptr,
        "ActionWeb", "ActionCluster", nullptr, "ActionConfig", "ActionCfgPrint", nullptr,
        "ActionHelp", "ActionConseils", "ActionAbout", "ActionAuthor", "ActionExit"};
    for (const char *n : groups) {
        if (!n) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction *a = action(QLatin1String(n));
        m_toolBar->addAction(a);
        auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a));
        if (!b)
            continue;
        b->setObjectName(QLatin1String(n).mid(6) + QStringLiteral("Btn"));
        if (qstrcmp(n, "ActionDXCC") == 0)
            b->setToolTip(QStringLiteral("Gestion et application ARRL\npour le diplôme du DXCC"));
        else if (qstrcmp(n, "ActionHelp") == 0)
            b->setToolTip(QStringLiteral("Aide en ligne de TRAFILOG v9.6a"));
        else if (qstrcmp(n, "ActionGrid") == 0) {
            m_gridButton = b;
            b->installEventFilter(this);
        }
    }
}

void TMAIN::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar"));
    QStyle *st = style();
    m_panels[0] = new TStatusPanel(QStringLiteral("Panel0"), st->standardIcon(QStyle::SP_MessageBoxInformation), sb);
    m_panels[1] = new TStatusPanel(QStringLiteral("Panel1"), QIcon(), sb);
    m_panels[2] = new TStatusPanel(QStringLiteral("Panel2"), QIcon(), sb);
    m_panels[3] = new TStatusPanel(QStringLiteral("Panel3"), glyphIcon(QColor(0, 90, 170), QStringLiteral("N")), sb);
    m_panels[4] = new TStatusPanel(QStringLiteral("Panel4"), glyphIcon(QColor(110, 70, 40), QStringLiteral("OM")), sb);
    m_panels[0]->setText(kIdleText);
    m_panels[1]->setText(QStringLiteral("Néant"));
    m_panels[2]->setText(QStringLiteral("Néant"));
    m_panels[3]->setText(QStringLiteral("Norvane Software"));
    m_panels[4]->setText(kAuthorCredit);
    sb->addWidget(m_panels[0], 4);
    sb->addWidget(m_panels[1], 2);
    sb->addWidget(m_panels[2], 1);
    sb->addPermanentWidget(m_panels[3]);
    sb->addPermanentWidget(m_panels[4]);
    m_panels[1]->setMinimumWidth(160);
    m_panels[2]->setMinimumWidth(110);
}

void TMAIN::setStatusText(int panel, const QString &text)
{
    if (panel < 0 || panel > 4)
        return;
    if (panel == 0) {
        const bool idle = text.isEmpty();
        m_panels[0]->setIcon(style()->standardIcon(idle ? QStyle::SP_MessageBoxInformation
                                                        : QStyle::SP_ArrowRight));
        m_panels[0]->setText(idle ? kIdleText : text);
        return;
    }
    m_panels[panel]->setText(text);
}

QString TMAIN::statusText(int panel) const
{
    return panel >= 0 && panel < 5 ? m_panels[panel]->text() : QString();
}

bool TMAIN::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        if (m_gridButton && m_gridButton->underMouse() && !tip.isEmpty())
            tip = kGridStatusText;
        setStatusText(0, tip);
        return true;
    }
    return QMainWindow::event(e);
}

bool TMAIN::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_gridButton && (e->type() == QEvent::Enter || e->type() == QEvent::HoverEnter))
        QTimer::singleShot(0, this, [this] { setStatusText(0, kGridStatusText); });
    if (e->type() == QEvent::Close) {
        // A child window closing stores its placement.
        for (auto it = m_children.cbegin(); it != m_children.cend(); ++it) {
            if (it.value() != o)
                continue;
            const ChildWindowInfo *info = ChildWindowByBit(it.key());
            Placement p = info ? info->placement : Placement{};
            if (it.key() == quint16(ChildWindow::Saisie) && m_smallSaisie == o)
                p = SaisiePlacement(true);
            try {
                Settings s;
                StorePlacement(static_cast<QWidget *>(o), p, s);
            } catch (const SettingsError &) {
                showSettingsError(true);
            }
            break;
        }
    }
    return QMainWindow::eventFilter(o, e);
}

void TMAIN::showSettingsError(bool write)
{
    UI().warning(this, SettingsErrorTitle, write ? SettingsWriteErrorText : SettingsReadErrorText);
}

void TMAIN::commandMissing()
{
    UI().information(this, QStringLiteral("Information"),
                     QStringLiteral("Cette fonction n'est pas disponible dans cette version."));
}

void TMAIN::runCommand(const QString &handler)
{
    if (CommandHandler f = ShellRegistry::command(handler)) {
        f(*this);
        return;
    }
    // What the shell does itself when no subsystem took the command over.
    if (handler == QLatin1String("SaisiClick"))
        SaisiClick();
    else if (handler == QLatin1String("CloseTheFile") || handler == QLatin1String("CloseFileClick"))
        TdmCloseLogbook(), FichierOuvert(false);
    else if (handler == QLatin1String("OpenLaunchFile")) {
        if (!State().Arguments.isEmpty() && TdmOpenLogbook(State().Arguments.first()))
            FichierOuvert(true);
    } else if (handler == QLatin1String("OpenPreviousFile") || handler == QLatin1String("BuildMRU")
               || handler == QLatin1String("PendingSort") || handler == QLatin1String("UpdateCheck"))
        ; // nothing to do without the logbook life
    else
        commandMissing();
}

// ---- child windows ---------------------------------------------------------

QWidget *TMAIN::childWindow(ChildWindow kind) const
{
    return m_children.value(quint16(kind));
}

void TMAIN::setBit(quint16 bit, bool on)
{
    quint16 &w = State().OpenWindows;
    w = on ? quint16(w | bit) : quint16(w & ~bit);
}

QWidget *TMAIN::openChildWindow(ChildWindow kind, const WindowRequest &request)
{
    const quint16 bit = quint16(kind);
    if (QWidget *open = m_children.value(bit)) {
        open->show();
        open->raise();
        open->activateWindow();
        return open;
    }
    const bool minimal = kind == ChildWindow::Saisie && request.argument.toString() == QLatin1String("minimal");
    WindowFactory factory = minimal ? ShellRegistry::smallSaisie() : ShellRegistry::window(kind);
    if (!factory) {
        commandMissing();
        return nullptr;
    }
    WindowRequest r = request;
    r.shell = this;
    r.parent = m_mdi;
    QWidget *w = factory(r);
    if (!w)
        return nullptr;
    const ChildWindowInfo *info = ChildWindowByBit(bit);
    Placement p = minimal ? SaisiePlacement(true)
                  : kind == ChildWindow::Saisie ? SaisiePlacement(false)
                                                : info->placement;
    if (kind == ChildWindow::Grid && request.fromOpenCommand)
        p.defWidth = 300;

    QWidget *frame = w;
    // Dialogs and windows made as such stay top-level; the others live in the area.
    const bool topLevel = qobject_cast<QDialog *>(w) || (w->parentWidget() && w->isWindow());
    if (!topLevel) {
        QMdiSubWindow *sub = m_mdi->addSubWindow(w);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->setObjectName(w->objectName() + QStringLiteral("Frame"));
        // A window that closes itself takes its frame along.
        connect(w, &QObject::destroyed, sub, [sub] { sub->close(); });
        frame = sub;
    }
    try {
        Settings s;
        RestorePlacement(frame, p, s);
    } catch (const SettingsError &) {
        showSettingsError(false);
    }
    m_children.insert(bit, frame);
    if (minimal)
        m_smallSaisie = frame;
    frame->installEventFilter(this);
    // Whatever way the window goes, its bit goes with it.
    connect(frame, &QObject::destroyed, this, [this, bit, code = info->closeCode] {
        if (State().OpenWindows & bit)
            MainMessage(code, 0);
    });
    setBit(bit, true);
    if (info)
        for (const QString &a : info->actions)
            enable(a.toLatin1().constData(), false);
    if (kind == ChildWindow::Grid)
        enable("ActionFastSearch", m_fileOpen);
    frame->show();
    w->show();
    return w;
}

void TMAIN::forgetChild(quint16 bit)
{
    if (QWidget *w = m_children.take(bit))
        w->removeEventFilter(this);
    if (bit == quint16(ChildWindow::Saisie))
        m_smallSaisie = nullptr;
    setBit(bit, false);
}

void TMAIN::closeChild(quint16 bit)
{
    QPointer<QWidget> w = m_children.value(bit);
    if (w)
        w->close();
    // A window that refused to close or forgot its code is forgotten anyway.
    if (State().OpenWindows & bit)
        MainMessage(ChildWindowByBit(bit)->closeCode, 0);
}

void TMAIN::MainMessage(int code, qint64 value)
{
    if (code >= 1000 && code <= 1170) {
        if (code == MainCode::EuroLocOpened) {
            setBit(quint16(ChildWindow::EuroLoc), true);
            enable("ActionEuroLoc", false);
            return;
        }
        if (code == MainCode::CloseWorldMap)
            return; // the world map has no bit; nothing here holds it
        const ChildWindowInfo *info = ChildWindowByCloseCode(code);
        if (!info)
            return;
        const quint16 bit = quint16(info->kind);
        forgetChild(bit);
        for (const QString &a : info->actions)
            enable(a.toLatin1().constData(), allowed(a));
        if (code == MainCode::CloseGrid) {
            enable("ActionFastSearch", false);
            if (tableOpen() && !m_closing)
                runCommand(QStringLiteral("CloseFileClick"));
        } else if (code == MainCode::CloseBrowser) {
            if (ShellRegistry::command(QStringLiteral("PendingSort")))
                runCommand(QStringLiteral("PendingSort"));
        }
        return;
    }
    switch (code) {
    case MainCode::RecordCount:
        setStatusText(2, QString::number(value) + QStringLiteral(" Contacts"));
        enable("ActionSave", true);
        enable("ActionSaveAs", true);
        break;
    case MainCode::BrowserFromGrid:
        enable("ActionModif", false);
        break;
    case MainCode::Changed:
        enable("ActionSave", true);
        enable("ActionSaveAs", true);
        break;
    case MainCode::SaveNow:
        runCommand(QStringLiteral("EnregistreCeFichier"));
        break;
    default:
        break;
    }
}

void TMAIN::FichierOuvert(bool open)
{
    ShellState &st = State();
    if (open) {
        setStatusText(1, st.CurrentName.toLower());
        setStatusText(2, QString::number(TdmRecordCount()) + QStringLiteral(" Contacts"));
    } else {
        m_closing = true;
        for (ChildWindow k : {ChildWindow::Grid, ChildWindow::Browser, ChildWindow::Saisie,
                              ChildWindow::Find, ChildWindow::DXCC, ChildWindow::Diplomes,
                              ChildWindow::Bilan, ChildWindow::Chart})
            if (st.OpenWindows & quint16(k))
                closeChild(quint16(k));
        m_closing = false;
        setStatusText(1, QString());
        setStatusText(2, QString());
        if (CommandHandler f = ShellRegistry::command(QStringLiteral("ClearPrintLists")))
            f(*this);
        st.CurrentPath.clear();
        st.CurrentDir.clear();
        st.CurrentName.clear();
        TdmSetModified(false);
    }
    m_fileOpen = open;
    enable("ActionNew", !open);
    enable("ActionOpen", !open);
    enable("ActionGrid", open && !(st.OpenWindows & quint16(ChildWindow::Grid)));
    enable("ActionSave", logbookModified());
    for (const char *n : {"ActionSaveAs", "ActionClose", "ActionSaisie", "ActionModif",
                          "ActionImporte", "ActionExporte", "ActionMerge", "ActionCherche",
                          "ActionPrint", "ActionDXCC", "ActionDiplomes", "ActionBilan",
                          "ActionMngr", "ActionEuroLoc", "ActionChart"})
        enable(n, open);
    enable("ActionFastSearch", open && (st.OpenWindows & quint16(ChildWindow::Grid)));
    // Windows still open keep their commands off.
    for (const ChildWindowInfo &i : ChildWindows())
        if (st.OpenWindows & quint16(i.kind))
            for (const QString &a : i.actions)
                enable(a.toLatin1().constData(), false);
}

bool TMAIN::allowed(const QString &name) const
{
    const quint16 w = State().OpenWindows;
    for (const ActionDef &d : kActions) {
        if (name != QLatin1String(d.name))
            continue;
        switch (d.rule) {
        case Rule::Always: return true;
        case Rule::NoFile: return !m_fileOpen;
        case Rule::File: return m_fileOpen;
        case Rule::Modified: return logbookModified();
        case Rule::MRU: return m_mruMenu->actions().size() > 2;
        case Rule::GridClosed: return m_fileOpen && !(w & quint16(ChildWindow::Grid));
        case Rule::HelpExists: return QFileInfo::exists(m_helpFile);
        case Rule::FileGrid: return m_fileOpen && (w & quint16(ChildWindow::Grid));
        }
    }
    return true;
}

bool TMAIN::logbookModified() const
{
    return TdmModified();
}

bool TMAIN::tableOpen() const
{
    return TdmTableOpen();
}

// ---- start-up and exit ------------------------------------------------------

void TMAIN::showEvent(QShowEvent *e)
{
    QMainWindow::showEvent(e);
    if (m_initDone)
        return;
    m_initDone = true;
    if (!InitApplication()) {
        m_startupFailed = true;
        QCoreApplication::exit(1);
    }
}

void TMAIN::readStationAndDefaults()
{
    Settings s;
    ShellState &st = State();
    st.Longitude = s.readExtended(kStation, QStringLiteral("Longitude"));
    st.Latitude = s.readExtended(kStation, QStringLiteral("Latitude"));
    ReadDefaultData(s, DefaultData());
}

void TMAIN::placeMainWindow()
{
    Settings s;
    const int left = s.readInteger(kDivers, QStringLiteral("MainLeft"), 10);
    const int top = s.readInteger(kDivers, QStringLiteral("MainTop"), 10);
    const int height = s.readInteger(kDivers, QStringLiteral("MainHeight"), 600);
    const int width = s.readInteger(kDivers, QStringLiteral("MainWidth"), 400);
    const int state = s.readInteger(kDivers, QStringLiteral("WindowState"), 1);
    setGeometry(left, top, width, height);
    ApplyWindowStateCode(this, state);
}

bool TMAIN::InitApplication()
{
    ShellState &st = State();
    // 1. Program folder and help file.
    if (st.ProgramDir.isEmpty())
        st.ProgramDir = QDir(QCoreApplication::applicationDirPath()).absolutePath() + QLatin1Char('/');
    m_helpFile = QFileInfo(st.ProgramDir + HelpCollectionFileName()).absoluteFilePath();
    enable("ActionHelp", QFileInfo::exists(m_helpFile));

    // 3. The map bundle; nothing works without it.
    if (!LoadMapLibrary(st.ProgramDir)) {
        UI().warning(this, kAttention,
                     QStringLiteral("La librairie de liens dynamiques [TRAFIMAP.DLL] est introuvable...\r\n"
                                    "TRAFILOG ne peut pas fonctionner sans cette librairie\r\n"
                                    "et va donc être interrompu. Assurez-vous que cette DLL\r\n"
                                    "se trouve bien dans le répertoire racine du programme."));
        m_startupFailed = true;
        return false;
    }

    // 4 to 6. Settings: sections, station position, program options.
    try {
        Settings s;
        s.createSections();
    } catch (const SettingsError &e) {
        showSettingsError(e.kind() == SettingsError::Write);
    }
    try {
        readStationAndDefaults();
    } catch (const SettingsError &) {
        showSettingsError(false);
    }

    // 7. No change yet; hints go to panel 0 (see event()).
    TdmSetModified(false);

    // 9. Main window placement.
    try {
        placeMainWindow();
    } catch (const SettingsError &) {
        showSettingsError(false);
    }

    // 10, 11. User programs and recent files.
    buildUserPrograms();
    runCommand(QStringLiteral("BuildMRU"));

    // 12. The DXCC list; nothing works without it either.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DxccLoadError err;
    const bool dxccOk = dxccList().load(dxccFilePath(st.ProgramDir), AdifCodeRule::Required, &err);
    if (!dxccOk) {
        QApplication::restoreOverrideCursor();
        TaskDialogInfo info;
        info.title = QStringLiteral("Fichier introuvable");
        info.instruction = QStringLiteral("Le fichier DXCC.DTA est introuvable");
        info.content = QStringLiteral(
            "Le fichier DXCC.DTA est introuvable ou est corrompu. Ce fichier doit se trouver dans "
            "le répertoire racine du programme. Il est indispensable au fonctionnement. TRAFILOG "
            "va s'arrêter.");
        info.expandedText = QStringLiteral(
            "Le fichier DXCC.DTA contient la liste du DXCC. Il est indispensable au fonctionnement "
            "de TRAFILOG (pour la saisie et les diplômes notamment). S'il a été déplacé, replacez le "
            "dans le répertoire racine. Sinon, désinstallez et réinstallez TRAFILOG. N'oubliez pas au "
            "préalable de sauvegarder vos fichiers.");
        info.expandCaption = QStringLiteral("En savoir plus");
        info.collapseCaption = QStringLiteral("Cacher l'info");
        info.icon = MsgIcon::Warning;
        info.buttons = QMessageBox::Ok;
        UI().taskDialog(this, info);
        UnloadMapLibrary();
        m_startupFailed = true;
        return false;
    }

    // 13, 14. No logbook yet.
    FichierOuvert(false);
    QApplication::restoreOverrideCursor();

    // 15. Tip of the day.
    if (DefaultData().CNS)
        ShowDayTip();

    // 16. The one-shot timer opens the command-line logbook or offers the last one.
    m_timer->disconnect(this);
    const QString handler = st.Arguments.isEmpty() ? QStringLiteral("OpenPreviousFile")
                                                   : QStringLiteral("OpenLaunchFile");
    connect(m_timer, &QTimer::timeout, this, [this, handler] {
        m_timer->disconnect(this);
        runCommand(handler);
    });
    m_timer->start(1000);

    // 18 (early): numbers are shown with a decimal point.
    QLocale::setDefault(QLocale::c());

    // 17. Caption and tray icon.
    setWindowTitle(ProgramTitle() + QStringLiteral(" par ") + kAuthorCredit);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(windowIcon(), this);
        m_tray->setObjectName(QStringLiteral("TrayIcon"));
        m_tray->setToolTip(windowTitle() + QStringLiteral("\nNorvane Software\nCarnet de trafic radioamateur"));
        m_tray->show();
    }
    return true;
}

void TMAIN::closeEvent(QCloseEvent *e)
{
    if (m_startupFailed) {
        e->accept();
        return;
    }
    if (CloseTrafilog())
        e->accept();
    else
        e->ignore();
}

bool TMAIN::CloseTrafilog()
{
    if (!UI().question(this, QStringLiteral("Confirmation"),
                       QStringLiteral("Passer en QRT et quitter TRAFILOG v9.6a ?")))
        return false;
    if (m_fileOpen) {
        runCommand(QStringLiteral("CloseTheFile"));
        // A save that failed keeps the logbook open: stay, nothing is lost.
        if (m_fileOpen)
            return false;
    }
    try {
        Settings s;
        QRect g(pos(), size());
        if ((isMaximized() || isMinimized()) && normalGeometry().isValid())
            g = normalGeometry();
        s.writeInteger(kDivers, QStringLiteral("MainLeft"), g.left());
        s.writeInteger(kDivers, QStringLiteral("MainTop"), g.top());
        s.writeInteger(kDivers, QStringLiteral("MainHeight"), g.height());
        s.writeInteger(kDivers, QStringLiteral("MainWidth"), g.width());
        s.writeInteger(kDivers, QStringLiteral("WindowState"), WindowStateCode(this));
    } catch (const SettingsError &) {
        showSettingsError(true);
    }
    if (CommandHandler f = ShellRegistry::command(QStringLiteral("ClearPrintLists")))
        f(*this);
    dxccList().clear();
    UnloadMapLibrary();
    if (m_tray)
        m_tray->hide();
    return true;
}

void TMAIN::QuitClick()
{
    close();
}

// ---- commands handled here -------------------------------------------------

void TMAIN::SaisiClick()
{
    QDialog dlg(this);
    dlg.setObjectName(QStringLiteral("ChoixSaisieDlg"));
    dlg.setWindowTitle(QStringLiteral(" Choisir le dialogue de saisie..."));
    auto *icon = new QLabel(&dlg);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    auto *text = new QLabel(QStringLiteral(
        "Deux dialogues de saisie sont maintenant disponibles. Le dialogue traditionnel qui "
        "regroupe la totalité des fonctions et un dialogue réduit qui se limite à l'essentiel "
        "strictement utile à la saisie."), &dlg);
    text->setWordWrap(true);
    auto *group = new QGroupBox(QStringLiteral(" Dialogue de saisie "), &dlg);
    group->setObjectName(QStringLiteral("SaisieGroup"));
    auto *full = new QRadioButton(QStringLiteral("Dialogue de saisie complet"), group);
    full->setObjectName(QStringLiteral("FullRadio"));
    auto *small = new QRadioButton(QStringLiteral("Dialogue de saisie minimal"), group);
    small->setObjectName(QStringLiteral("SmallRadio"));
    full->setChecked(true);
    auto *gl = new QVBoxLayout(group);
    gl->addWidget(full);
    gl->addWidget(small);
    auto *ok = new QPushButton(QStringLiteral("D'accord"), &dlg);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto *top = new QHBoxLayout;
    top->addWidget(icon);
    top->addWidget(text, 1);
    auto *root = new QVBoxLayout(&dlg);
    root->addLayout(top);
    root->addWidget(group);
    root->addWidget(ok, 0, Qt::AlignRight);
    dlg.setFixedWidth(420);
    if (UI().execDialog(&dlg) != QDialog::Accepted)
        return;
    WindowRequest r;
    r.argument = small->isChecked() ? QStringLiteral("minimal") : QStringLiteral("full");
    openChildWindow(ChildWindow::Saisie, r);
}

void TMAIN::ChercherQSO()
{
    if (!(State().OpenWindows & quint16(ChildWindow::Grid)))
        return;
    runCommand(QStringLiteral("ChercherQSO"));
}

void TMAIN::TransfereDatas()
{
    const QString dir = State().ProgramDir;
    QString program;
    for (const QString &name : {QStringLiteral("rurizorud"), QStringLiteral("RURIZORUD.EXE")})
        if (QFileInfo(dir + name).isExecutable() && !QFileInfo(dir + name).isDir()) {
            program = dir + name;
            break;
        }
    if (program.isEmpty() || !QProcess::startDetached(program, {}, dir))
        UI().warning(this, kAttention,
                     QStringLiteral("Le programme [Rurizorud.exe] est introuvable...\r\n"
                                    "Vérifiez qu'il se trouve bien dans le dossier du programme."));
}

void TMAIN::HelpButtonClick()
{
    if (!QFileInfo::exists(m_helpFile))
        return;
    ShowHelp(this, m_helpFile);
}

void TMAIN::WinCascadeClick()
{
    m_mdi->cascadeSubWindows();
}

void TMAIN::WinTuileClick()
{
    m_mdi->tileSubWindows();
}

void TMAIN::OptionsClick()
{
    TSetupForm form(this);
    form.CreateForm();
    UI().execDialog(&form);
    if (form.stored())
        emit MainMessenger::instance()->defaultsChanged();
}

void TMAIN::PrinterSetup()
{
    QPrintDialog dlg(&DefaultPrinter(), this);
    dlg.setObjectName(QStringLiteral("PrinterSetupDlg"));
    UI().execDialog(&dlg);
}

void TMAIN::ShowDayTip()
{
    TTipForm form(this);
    UI().execDialog(&form);
}

void TMAIN::AboutProgMenuClick()
{
    TSplashForm form(this, true);
    UI().execDialog(&form);
}

void TMAIN::AboutMeMenuClick()
{
    TAuthorForm form(this);
    UI().execDialog(&form);
}

// ---- user programs ---------------------------------------------------------

QList<QAction *> TMAIN::userPrograms() const
{
    return m_progMenu->actions().mid(5);
}

void TMAIN::addUserProgram(const QString &caption, const QString &path)
{
    auto *a = new QAction(caption, m_actionManager);
    a->setToolTip(path);
    a->setStatusTip(path);
    a->setProperty("category", QStringLiteral("&Programmes"));
    connect(a, &QAction::triggered, this, [this] { LanceProgramme(); });
    m_progMenu->addAction(a);
}

void TMAIN::buildUserPrograms()
{
    try {
        Settings s;
        for (int i = 1; i <= 9; ++i) {
            const QString name = s.readNumbered(kDivers, QStringLiteral("ProgramName"), i);
            if (name == Settings::nil())
                continue;
            addUserProgram(name, s.readNumbered(kDivers, QStringLiteral("ProgramPath"), i));
        }
    } catch (const SettingsError &) {
        showSettingsError(false);
    }
}

void TMAIN::LanceProgramme()
{
    auto *a = qobject_cast<QAction *>(sender());
    if (!a)
        return;
    // The desktop's "open"; a failure says nothing.
    QDesktopServices::openUrl(QUrl::fromLocalFile(a->toolTip()));
}

void TMAIN::AjouterPrgClick()
{
    TAddPrgForm form(this);
    if (UI().execDialog(&form) != QDialog::Accepted)
        return;
    const int n = int(m_progMenu->actions().size()) - 4;
    addUserProgram(form.programName(), form.programPath());
    try {
        Settings s;
        s.writeNumbered(kDivers, QStringLiteral("ProgramPath"), n, form.programPath());
        s.writeNumbered(kDivers, QStringLiteral("ProgramName"), n, form.programName());
    } catch (const SettingsError &) {
        showSettingsError(true);
    }
    enable("ActionDelProg", true);
}

void TMAIN::SuppPrgClick()
{
    if (m_progMenu->actions().size() < 6) {
        UI().warning(this, QStringLiteral("Erreur"), QStringLiteral("Il n'y a pas de programme à supprimer!"));
        enable("ActionDelProg", false);
        return;
    }
    TDelPrgForm form(this);
    QStringList captions;
    for (QAction *a : userPrograms())
        captions << a->text();
    form.setPrograms(captions);
    connect(&form, &TDelPrgForm::deleteRequested, this, [this, &form](int i) {
        const QList<QAction *> items = m_progMenu->actions();
        if (i + 5 >= items.size())
            return;
        QAction *a = items.at(i + 5);
        m_progMenu->removeAction(a);
        a->deleteLater();
        try {
            Settings s;
            s.remove(kDivers, QStringLiteral("ProgramName") + QString::number(i + 1));
            s.remove(kDivers, QStringLiteral("ProgramPath") + QString::number(i + 1));
        } catch (const SettingsError &) {
            showSettingsError(true);
        }
        form.removeEntry(i);
    });
    UI().execDialog(&form);
}

} // namespace trafi
