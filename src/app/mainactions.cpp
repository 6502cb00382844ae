/*
 * Builds the main window's command set from one table, kActions, which gives each command its
 * object name, menu text, hint, shortcut and availability rule. createActions turns each row into
 * a QAction stored in m_actions, adds icons and connects the triggers: some to methods of this
 * window, some to named handlers run through runCommand, some to child windows opened through
 * openChildWindow. createMenus, createToolBar and createStatusBar then place those same actions by
 * name, so every name they use must match a row in kActions. applyStartRules sets the state before
 * any logbook exists, and allowed() works out a command's state later from its rule. event() and
 * setStatusText route status tips into the first status bar panel.
 */
#include "app/mainform.h"
#include "app/mainform_p.h"

#include "app/authorform.h"
#include "app/helpform.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "app/programforms.h"
#include "ui/settings.h"
#include "app/setupform.h"
#include "app/splashform.h"
#include "app/tipform.h"
#include "app/openlogbook.h"
#include "ui/printer.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "ui/childwindows.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "app/sharedlogcommands.h"

#include <QAction>
#include <QImage>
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
#include <QPointer>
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

// The command table of the main window: actions, menus, tool bar, status bar
// and the rules that enable each command.

// ---- status bar panel: an optional icon and a text ------------------------

class TStatusPanel : public QWidget {
public:
    // Each panel is an icon label followed by a text label that takes the spare width (stretch 1).
    // The text label is named after the panel plus "Text", which is how createStatusBar finds the
    // hint label of Panel0 later.
    TStatusPanel(const QString &name, const QIcon &icon, QWidget *parent) : QWidget(parent)
    {
        setObjectName(name);
        auto *l = new QHBoxLayout(this);
        l->setContentsMargins(4, 0, 4, 0);
        l->setSpacing(4);
        // Both labels are children of the panel, so Qt deletes them with it; the raw pointers need
        // no cleanup.
        m_icon = new QLabel(this);
        m_text = new QLabel(this);
        m_text->setObjectName(name + QStringLiteral("Text"));
        l->addWidget(m_icon);
        l->addWidget(m_text, 1);
        setIcon(icon);
    }
    // A null icon hides the icon label, so a text-only panel does not keep an empty 16-pixel gap
    // in front of its text.
    void setIcon(const QIcon &icon)
    {
        m_icon->setVisible(!icon.isNull());
        if (!icon.isNull())
            m_icon->setPixmap(icon.pixmap(16, 16));
    }
    void setText(const QString &t) { m_text->setText(t); }
    QString text() const { return m_text->text(); }

private:
    // Always set in the constructor and owned by this widget; never null afterwards.
    QLabel *m_icon;
    QLabel *m_text;
};

// ---- icons drawn for the tool bar ------------------------------------------

QIcon glyphIcon(const QColor &color, const QString &glyph)
{
    // Draws a 48x48 rounded square with a vertical gradient in the given colour and centres white
    // bold text on it. Callers pass this icon to QIcon consumers that ask for 16 to 48 pixels, so
    // it is drawn at the largest size.
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    // The gradient runs from a lighter shade at the top to a darker one at the bottom; the border
    // uses an even darker shade of the same colour.
    QLinearGradient g(0, 0, 0, 48);
    g.setColorAt(0, color.lighter(135));
    g.setColorAt(1, color.darker(120));
    p.setBrush(g);
    p.setPen(QPen(color.darker(160), 2));
    p.drawRoundedRect(QRectF(3, 3, 42, 42), 9, 9);
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setBold(true);
    // The font shrinks with the glyph length as counted in UTF-16 units: one unit gives 28 pixels,
    // two give 20 and three or more give 14, so "QTH" or "Imp" still fits in the 42-pixel square.
    f.setPixelSize(glyph.size() <= 1 ? 28 : glyph.size() == 2 ? 20 : 14);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, 48, 48), Qt::AlignCenter, glyph);
    return QIcon(pm);
}

namespace {
// The availability rules a command can have; allowed() maps each one to a test on the open
// logbook, the modified flag, the recent-files menu, the help file or the open-window bits.
enum class Rule { Always, NoFile, File, Modified, MRU, GridClosed, HelpExists, FileGrid, FileNotShared, Shared };

// One row of the command table; the strings are UTF-8 literals converted when the actions are
// made.
struct ActionDef {
    // Object name of the QAction; every lookup by action() and enable() matches on this.
    const char *name;
    // Menu text; '&' marks the mnemonic and is removed for the icon text.
    const char *text;
    // Tool tip text; a newline in it becomes a space in the status tip.
    const char *hint;
    // Shortcut in QKeySequence text form; an empty string means no shortcut.
    const char *key;
    // Decides the enabled state in applyStartRules and allowed().
    Rule rule;
};

// In the order of the action list.
const ActionDef kActions[] = {
    {"ActionNew", "&Nouveau fichier", "Créer un nouveau fichier de trafic...", "", Rule::NoFile},
    {"ActionOpen", "&Ouvrir un fichier", "Ouvrir un fichier de trafic existant...", "", Rule::NoFile},
    {"ActionEmptyMRU", "&Vider la liste", "Vider la liste des fichiers récents", "", Rule::MRU},
    {"ActionClose", "&Fermer ce fichier", "Fermer ce fichier", "", Rule::File},
    {"ActionSave", "&Enregistrer", "Enregistrer le fichier", "Ctrl+S", Rule::Modified},
    {"ActionSaveAs", "Enregistrer &sous", "Sauvegarder ce fichier sous un autre nom...", "", Rule::FileNotShared},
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
    {"ActionWeb", "&Sites WebCluster", "Connexion à des sites WebCluster (infos DX)", "", Rule::Always},
    {"ActionCascade", "&Cascade", "Disposer les fenêtres en cascade", "", Rule::Always},
    {"ActionTuile", "&Tuilage", "Disposer les fenêtres en tuilage", "", Rule::Always},
    {"ActionHelp", "&Aide en ligne", "Aide en ligne de TRAFILOG v9.6a", "F1", Rule::HelpExists},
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
    {"ActionCluster", "&Connexion WebCluster", "Connexion à des serveurs WebCluster", "", Rule::Always},
    {"ActionWsjtxPending", "QSO reçus de &WSJT-X", "QSO reçus de WSJT-X ou de JTDX à vérifier", "", Rule::Always},
    {"ActionChart", "&Graphique", "Bilan sous forme de graphique\npar bande et par mode", "", Rule::File},
    {"ActionOpenShared", "Ouvrir un carnet &partagé…",
     "Ouvrir un carnet de trafic partagé sur un serveur PostgreSQL...", "", Rule::NoFile},
    {"ActionPublish", "P&ublier ce carnet sur un serveur…",
     "Copier ce carnet sur un serveur PostgreSQL pour le partager entre plusieurs postes...", "",
     Rule::FileNotShared},
    {"ActionLocalCopy", "Enregistrer une copie &locale…",
     "Enregistrer le carnet partagé dans un fichier de trafic sur cet ordinateur...", "", Rule::Shared},
};
} // namespace

// Until the start-up sequence has run: no logbook.
void TMAIN::applyStartRules()
{
    // Before start-up only the Always and NoFile commands are on; every rule that needs a logbook,
    // a window or the help file starts off, and InitApplication and FichierOuvert correct the
    // state later.
    for (const ActionDef &d : kActions) {
        QAction *a = action(QLatin1String(d.name));
        // action() is dereferenced without a check, so this loop relies on createActions having
        // made one action per row first.
        switch (d.rule) {
        case Rule::Always: a->setEnabled(true); break;
        case Rule::NoFile: a->setEnabled(true); break;
        default: a->setEnabled(false); break;
        }
    }
}

// Linear search by object name through the actions made from kActions. Actions added elsewhere
// (the user programs, the edit menu extras, the window list) are not in m_actions and are not
// found here.
QAction *TMAIN::action(const QString &name) const
{
    for (QAction *a : m_actions)
        if (a->objectName() == name)
            return a;
    // Unknown names give nullptr; enable() tolerates this, the connect helpers do not check it.
    return nullptr;
}

// Sets the enabled state of a table action by name and silently does nothing for an unknown name.
void TMAIN::enable(const char *name, bool on)
{
    if (QAction *a = action(QLatin1String(name)))
        a->setEnabled(on);
}

// Binds a table action to a parameterless slot of this window.
void TMAIN::connectCommand(const char *name, void (TMAIN::*slot)())
{
    connect(action(QLatin1String(name)), &QAction::triggered, this, slot);
}

// Binds a table action to a named handler; the name is resolved on each trigger by runCommand, so
// a handler registered after start-up is still found.
void TMAIN::connectHook(const char *name, const QString &handler)
{
    connect(action(QLatin1String(name)), &QAction::triggered, this,
            [this, handler] { runCommand(handler); });
}

// Opens the given kind of child window when the action fires, passing the action's own name as the
// request argument.
void TMAIN::connectWindow(const char *name, ChildWindow kind)
{
    const QString actionName = QLatin1String(name);
    connect(action(actionName), &QAction::triggered, this, [this, kind, actionName] {
        WindowRequest r;
        // Two commands share one window kind (Divers for ActionHours and ActionLocators, Find for
        // ActionCherche and ActionPrint), so the argument is what tells the window which command
        // asked.
        r.argument = actionName;
        openChildWindow(kind, r);
    });
}

// A pale grey copy of a tool bar picture for the disabled state.
static QPixmap disabledPixmap(const QPixmap &pm)
{
    // ARGB32 gives 4-byte pixels, so each scan line can be read and written as QRgb values in
    // place.
    QImage img = pm.toImage().convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            // Maps the grey level 0..255 into 150..235, so every pixel becomes a pale grey: black
            // gives 150, white gives 235.
            const int grey = 150 + qGray(line[x]) / 3;
            // Alpha is cut to two fifths: a fully opaque pixel (255) becomes 102, a transparent
            // one stays 0.
            line[x] = qRgba(grey, grey, grey, qAlpha(line[x]) * 2 / 5);
        }
    }
    return QPixmap::fromImage(img);
}

// Must run before createMenus, createToolBar and applyStartRules, which all look actions up by
// name in m_actions.
void TMAIN::createActions()
{
    // A plain QObject owns every QAction, table actions and user programs alike, so they are
    // deleted with this window.
    m_actionManager = new QObject(this);
    m_actionManager->setObjectName(QStringLiteral("ActionManager"));
    // Actions are created in table order; m_actions keeps that order.
    for (const ActionDef &d : kActions) {
        auto *a = new QAction(QString::fromUtf8(d.text), m_actionManager);
        a->setObjectName(QLatin1String(d.name));
        const QString hint = QString::fromUtf8(d.hint);
        a->setToolTip(hint);
        // The status bar shows one line, so a two-line hint such as the chart's becomes one line
        // there while the tool tip keeps the break.
        a->setStatusTip(QString(hint).replace(QLatin1Char('\n'), QLatin1Char(' ')));
        QString plain = a->text();
        // The icon text is the menu text without its mnemonic marker, e.g. "&Nouveau fichier"
        // becomes "Nouveau fichier".
        a->setIconText(plain.remove(QLatin1Char('&')));
        // An empty key string starts with the terminating zero, so only rows with a shortcut get
        // one.
        if (*d.key)
            a->setShortcut(QKeySequence(QLatin1String(d.key)));
        m_actions << a;
    }

    // The standard icons come from the window's current style.
    QStyle *st = style();
    // Every icon gets a plainly greyed disabled form: some styles draw the
    // disabled theme icons (the red "Fermer" cross) as if they were enabled.
    auto icon = [&](const char *n, const QIcon &i) {
        // The icon is rebuilt from pixmaps at 16, 24, 32 and 48 pixels, each with a greyed twin
        // for the Disabled mode made by disabledPixmap.
        QIcon both;
        for (int size : {16, 24, 32, 48}) {
            const QPixmap pm = i.pixmap(size, size);
            both.addPixmap(pm, QIcon::Normal);
            both.addPixmap(disabledPixmap(pm), QIcon::Disabled);
        }
        // Actions without a call here keep no icon; the tool bar lists only actions that get one.
        action(QLatin1String(n))->setIcon(both);
    };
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
    icon("ActionOpenShared", glyphIcon(QColor(0, 120, 120), QStringLiteral("\u21C5")));
    icon("ActionPublish", glyphIcon(QColor(0, 120, 120), QStringLiteral("\u2191")));
    icon("ActionLocalCopy", glyphIcon(QColor(0, 120, 120), QStringLiteral("\u2193")));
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
    // Each of these names must be a row of kActions; the slot runs directly on this window.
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
    // These handler names are looked up in ShellRegistry when triggered; runCommand gives a
    // fallback for a few of them and reports the rest as unavailable.
    connectHook("ActionOpen", QStringLiteral("OpenFileClick"));
    connectHook("ActionEmptyMRU", QStringLiteral("EmptyMRUList"));
    connectHook("ActionClose", QStringLiteral("CloseFileClick"));
    connectHook("ActionSave", QStringLiteral("EnregistreCeFichier"));
    connectHook("ActionSaveAs", QStringLiteral("SaveFileAsClick"));
    connectHook("ActionImporte", QStringLiteral("ImportMenuClick"));
    connectHook("ActionExporte", QStringLiteral("ExportMenuClick"));
    connectHook("ActionMerge", QStringLiteral("FusionMenuClick"));
    connectHook("ActionUpdates", QStringLiteral("GetUpdateInfo"));
    connectHook("ActionWsjtxPending", QStringLiteral("WsjtxPendingClick"));
    connectHook("ActionOpenShared", QStringLiteral("OpenSharedClick"));
    connectHook("ActionPublish", QStringLiteral("PublishSharedClick"));
    connectHook("ActionLocalCopy", QStringLiteral("SaveLocalCopyClick"));

    // Commands that open a child window.
    connectWindow("ActionGrid", ChildWindow::Grid);
    // Opening a window disables the commands its window information lists, so for example the grid
    // command stays off while the grid is open.
    connectWindow("ActionModif", ChildWindow::Browser);
    connectWindow("ActionCherche", ChildWindow::Find);
    // The print command opens the same Find window as the search; the argument "ActionPrint" is
    // what sets it apart.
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

// Builds the menu bar from the table actions plus a few actions made here that are not in kActions
// and so are not reached by action(), enable() or allowed().
void TMAIN::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("MenuBar"));
    // A null name in the list stands for a separator.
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
    add(file, {"ActionNew", "ActionOpen", "ActionOpenShared"});
    // m_mruMenu is read by allowed(): with only its separator and the empty-list item it has two
    // actions, so the MRU rule is true only when at least one file entry was added.
    m_mruMenu = file->addMenu(QStringLiteral("&Réouvrir"));
    m_mruMenu->setObjectName(QStringLiteral("ReouvrirMenu"));
    // The files go on top, newest first; emptying the list comes last.
    m_mruMenu->addSeparator();
    m_mruMenu->addAction(action(QStringLiteral("ActionEmptyMRU")));
    // The submenu sits between Open and Close because it is added to the file menu before this
    // second batch.
    add(file, {"ActionClose", "ActionSave", "ActionSaveAs", nullptr, "ActionPublish", "ActionLocalCopy", nullptr,
               "ActionConfig", "ActionExit"});

    QMenu *edit = bar->addMenu(QStringLiteral("&Edition"));
    edit->setObjectName(QStringLiteral("EditionMenu"));
    add(edit, {"ActionSaisie", "ActionModif", "ActionGrid", nullptr, "ActionCherche"});
    // The duplicate search is not in kActions; its enabled state is set only when the edit menu is
    // about to show.
    QAction *dupes = edit->addAction(QStringLiteral("&Rechercher les doublons"));
    dupes->setObjectName(QStringLiteral("ActionDoublons"));
    dupes->setStatusTip(QStringLiteral("Sélectionner les QSO notés deux fois dans la liste des QSO"));
    // Runs through runCommand, so without a registered handler the user gets the "not available"
    // message.
    connect(dupes, &QAction::triggered, this, [this] { runCommand(QStringLiteral("DoublonsMenuClick")); });
    add(edit, {"ActionMngr", nullptr, "ActionImporte", "ActionExporte", "ActionMerge"});
    // Converting a 9.6a logbook: offered beside the interchange commands,
    // open to any logbook (the command says when it is 9.7 already).
    QAction *upgrade = edit->addAction(QStringLiteral("&Convertir au format 9.7"));
    // Like the duplicate search, this action is outside kActions and follows ActionMerge's state
    // on each opening of the menu.
    upgrade->setObjectName(QStringLiteral("ActionUpgrade"));
    upgrade->setStatusTip(QStringLiteral("Convertir ce fichier au format 9.7 (fréquence, sous-mode, "
                                         "LoTW...)"));
    connect(upgrade, &QAction::triggered, this,
            [this] { runCommand(QStringLiteral("UpgradeLogbookClick")); });
    // The confirmation services, open with a logbook like the interchange commands.
    QMenu *online = edit->addMenu(QStringLiteral("Confirmations en &ligne"));
    online->setObjectName(QStringLiteral("ConfirmationsMenu"));
    // A local table for the online confirmation commands: object name, text, status tip and
    // handler name.
    struct OnlineCommand {
        const char *name, *text, *tip, *handler;
    };
    // Each entry becomes an action in the submenu that runs its named handler through runCommand.
    for (const OnlineCommand &c : {
             OnlineCommand{"ActionLotwUpload", "Envoyer à &LoTW", "Signer avec TrustedQSL et envoyer à LoTW les QSO "
                           "qui n'y sont pas encore", "LotwUploadClick"},
             OnlineCommand{"ActionLotwDownload", "Télécharger les confirmations L&oTW",
                           "Marquer les QSO confirmés par LoTW depuis le dernier téléchargement", "LotwDownloadClick"},
             OnlineCommand{"ActionLotwImport", "&Importer un rapport LoTW...",
                           "Marquer les QSO confirmés d'après un fichier lotwreport.adi enregistré", "LotwImportClick"},
             OnlineCommand{"ActionLotwUnmatched", "Confirmations LoTW non &rapprochées",
                           "Confirmations LoTW qui n'ont pas trouvé de QSO certain", "LotwUnmatchedClick"},
             OnlineCommand{"ActionEqslDownload", "&Télécharger les confirmations eQSL",
                           "Marquer les QSO confirmés par les eQSL reçues", "EqslDownloadClick"},
             OnlineCommand{"ActionEqslUpload", "Envoyer à &eQSL", "Envoyer à eQSL les QSO qui n'y sont pas encore",
                           "EqslUploadClick"},
             OnlineCommand{"ActionClubLogUpload", "Envoyer le carnet à &Club Log",
                           "Envoyer tous les QSO du carnet à Club Log", "ClubLogUploadClick"},
         }) {
        QAction *a = online->addAction(QString::fromUtf8(c.text));
        a->setObjectName(QLatin1String(c.name));
        a->setStatusTip(QString::fromUtf8(c.tip));
        const QString handler = QLatin1String(c.handler);
        // The handler name is copied into the lambda, since the table is a temporary that ends
        // with the loop.
        connect(a, &QAction::triggered, this, [this, handler] { runCommand(handler); });
    }
    // The connection uses upgrade as its context object, so it ends when that action is destroyed.
    connect(edit, &QMenu::aboutToShow, upgrade,
            [this, upgrade, dupes, online] {
                // ActionMerge has the File rule, so these three follow "a logbook is open" without
                // a rule of their own.
                upgrade->setEnabled(action(QStringLiteral("ActionMerge"))->isEnabled());
                dupes->setEnabled(action(QStringLiteral("ActionMerge"))->isEnabled());
                online->setEnabled(action(QStringLiteral("ActionMerge"))->isEnabled());
            });
    edit->addSeparator();
    edit->addAction(action(QStringLiteral("ActionWsjtxPending")));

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

    QMenu *net = bar->addMenu(QStringLiteral("&Connexions"));
    net->setObjectName(QStringLiteral("ConnectionsMenu"));
    add(net, {"ActionWeb", "ActionCluster"});

    m_winMenu = bar->addMenu(QStringLiteral("Fe&nêtres"));
    m_winMenu->setObjectName(QStringLiteral("FenetresMenu"));
    add(m_winMenu, {"ActionCascade", "ActionTuile"});
    // The window list is rebuilt each time the menu opens, so it always matches the current
    // sub-windows.
    connect(m_winMenu, &QMenu::aboutToShow, this, &TMAIN::ListOpenWindows);

    QMenu *help = bar->addMenu(QStringLiteral("&Aide"));
    help->setObjectName(QStringLiteral("AideMenu"));
    add(help, {"ActionHelp", nullptr, "ActionAbout", "ActionAuthor", nullptr, "ActionUpdates"});

    // The quick search has no menu item; its shortcut-less action still
    // needs a widget to live on for the tool bar.
    addAction(action(QStringLiteral("ActionFastSearch")));
    // While an entry dialog is open "Saisir des QSO" is off; Ctrl+I then
    // brings the open dialog back to the front.
    m_showSaisie = new QAction(this);
    m_showSaisie->setObjectName(QStringLiteral("ActionShowSaisie"));
    m_showSaisie->setShortcut(QKeySequence(QStringLiteral("Ctrl+I")));
    // Starts off: no entry window is open yet.
    m_showSaisie->setEnabled(false);
    connect(m_showSaisie, &QAction::triggered, this, [this] {
        // The bit test repeats setBit's rule; openChildWindow then finds the window already open
        // and only brings it forward.
        if (State().OpenWindows & quint16(ChildWindow::Saisie))
            openChildWindow(ChildWindow::Saisie);
    });
    // Added to the window itself, so the shortcut works though the action is in no menu.
    addAction(m_showSaisie);
}

// Rebuilds the numbered list of sub-windows at the foot of the window menu, below the cascade and
// tile commands.
void TMAIN::ListOpenWindows()
{
    // The previous list, including its separator, is removed; deleteLater keeps the actions valid
    // until the current event ends.
    for (QAction *a : m_windowItems) {
        m_winMenu->removeAction(a);
        a->deleteLater();
    }
    m_windowItems.clear();
    // Creation order keeps the numbering stable while the user switches between windows.
    const QList<QMdiSubWindow *> subs = m_mdi->subWindowList(QMdiArea::CreationOrder);
    QMdiSubWindow *active = m_mdi->activeSubWindow();
    int n = 0;
    for (QMdiSubWindow *sub : subs) {
        // Hidden windows are left out unless they are minimized, which can still be restored from
        // the list.
        if (!sub->isVisible() && !sub->isMinimized())
            continue;
        // The separator is added once, just before the first listed window, and is kept in
        // m_windowItems so the next rebuild removes it too.
        if (m_windowItems.isEmpty())
            m_windowItems << m_winMenu->addSeparator();
        ++n;
        QString title = sub->windowTitle().trimmed();
        // A literal '&' in a title is doubled so Qt shows it instead of taking it as a mnemonic;
        // "A&B" becomes "A&&B".
        title.replace(QLatin1Char('&'), QStringLiteral("&&"));
        // The first nine get a digit to choose them by.
        const QString caption = n <= 9 ? QStringLiteral("&%1 %2").arg(n).arg(title) : title;
        // For example the third listed window titled "Liste" gets "&3 Liste", choosable with the 3
        // key; the tenth and later get their bare title.
        QAction *a = m_winMenu->addAction(caption);
        a->setCheckable(true);
        a->setChecked(sub == active);
        a->setObjectName(QStringLiteral("WindowItem%1").arg(n));
        // QPointer turns null if the sub-window is deleted before the item is chosen, and the
        // handler then does nothing.
        QPointer<QMdiSubWindow> target(sub);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            if (target->isMinimized())
                target->showNormal();
            m_mdi->setActiveSubWindow(target);
        });
        m_windowItems << a;
    }
}

// Builds a fixed, icon-only tool bar of 24-pixel icons from the table actions, in groups split by
// null entries.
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
        // A separator or custom widget gives no QToolButton; only real buttons get names and tips.
        auto *b = qobject_cast<QToolButton *>(m_toolBar->widgetForAction(a));
        if (!b)
            continue;
        // "Action" is six characters, so the prefix is cut: "ActionGrid" becomes "GridBtn".
        b->setObjectName(QLatin1String(n).mid(6) + QStringLiteral("Btn"));
        if (qstrcmp(n, "ActionDXCC") == 0)
            b->setToolTip(QStringLiteral("Gestion et application ARRL\npour le diplôme du DXCC"));
        else if (qstrcmp(n, "ActionHelp") == 0)
            b->setToolTip(QStringLiteral("Aide en ligne de TRAFILOG v9.6a"));
        else if (qstrcmp(n, "ActionGrid") == 0) {
            // The grid button is watched by eventFilter, which puts the grid's status text into
            // panel 0 when the mouse enters it.
            m_gridButton = b;
            b->installEventFilter(this);
        }
    }
}

// Builds five panels: 0 for hints, 1 for the logbook name, 2 for the contact count, and 3 and 4 as
// fixed text on the right.
void TMAIN::createStatusBar()
{
    QStatusBar *sb = statusBar();
    sb->setObjectName(QStringLiteral("StatusBar"));
    QStyle *st = style();
    // m_panels holds raw pointers; the status bar owns the panels once they are added.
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
    // The stretch factors 4, 2 and 1 split the spare width among the first three panels; e.g. 700
    // spare pixels give 400, 200 and 100.
    sb->addWidget(m_panels[0], 4);
    sb->addWidget(m_panels[1], 2);
    sb->addWidget(m_panels[2], 1);
    // Permanent widgets sit at the right end of the bar and are not covered by temporary messages.
    sb->addPermanentWidget(m_panels[3]);
    sb->addPermanentWidget(m_panels[4]);
    // The minimum widths keep the name and count readable when the bar is short.
    m_panels[1]->setMinimumWidth(160);
    m_panels[2]->setMinimumWidth(110);
    // The hints give way to the logbook's line when the bar is short.
    if (auto *hint = m_panels[0]->findChild<QLabel *>(QStringLiteral("Panel0Text")))
        hint->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

// Panel 0 shows hints; an empty text means no hint and brings back the idle text with the
// information icon, any other text shows with an arrow icon.
void TMAIN::setStatusText(int panel, const QString &text)
{
    // Numbers outside 0..4 are ignored, which matches the size of m_panels.
    if (panel < 0 || panel > 4)
        return;
    if (panel == 0) {
        const bool idle = text.isEmpty();
        m_panels[0]->setIcon(style()->standardIcon(idle ? QStyle::SP_MessageBoxInformation
                                                        : QStyle::SP_ArrowRight));
        m_panels[0]->setText(idle ? kIdleText : text);
        return;
    }
    // Panels 1 to 4 show the text as given; an empty string just blanks them.
    m_panels[panel]->setText(text);
    // The logbook's panel grows for a longer line (a shared logbook's status).
    if (panel == 1)
        m_panels[1]->setMinimumWidth(qMax(160, m_panels[1]->sizeHint().width()));
}

QString TMAIN::statusText(int panel) const
{
    // Returns an empty string for a panel number outside 0..4.
    return panel >= 0 && panel < 5 ? m_panels[panel]->text() : QString();
}

// Intercepts the status tips Qt sends when the mouse moves over actions and routes them to panel
// 0.
bool TMAIN::event(QEvent *e)
{
    if (e->type() == QEvent::StatusTip) {
        QString tip = static_cast<QStatusTipEvent *>(e)->tip();
        // While the mouse is over the grid button, any non-empty tip is replaced with the grid's
        // own text; an empty tip (leaving a control) still resets panel 0 to idle.
        if (m_gridButton && m_gridButton->underMouse() && !tip.isEmpty())
            tip = kGridStatusText;
        setStatusText(0, tip);
        // The event counts as handled, so QMainWindow does not also show the tip as a temporary
        // status bar message.
        return true;
    }
    return QMainWindow::event(e);
}

// Works out a table command's state from its rule; FichierOuvert and the close code handling in
// MainMessage call it to re-enable commands.
bool TMAIN::allowed(const QString &name) const
{
    // The open-window bits are read once; GridClosed and FileGrid are each other's opposite on the
    // grid bit while a logbook is open.
    const quint16 w = State().OpenWindows;
    for (const ActionDef &d : kActions) {
        if (name != QLatin1String(d.name))
            continue;
        switch (d.rule) {
        case Rule::Always: return true;
        case Rule::NoFile: return !m_fileOpen;
        case Rule::File: return m_fileOpen;
        case Rule::Modified: return logbookModified();
        // Two actions are always there (the separator and the empty-list item), so three or more
        // means at least one recent file.
        case Rule::MRU: return m_mruMenu->actions().size() > 2;
        case Rule::GridClosed: return m_fileOpen && !(w & quint16(ChildWindow::Grid));
        case Rule::HelpExists: return QFileInfo::exists(m_helpFile);
        case Rule::FileGrid: return m_fileOpen && (w & quint16(ChildWindow::Grid));
        case Rule::FileNotShared: return m_fileOpen && !SharedLogbookOpen();
        case Rule::Shared: return m_fileOpen && SharedLogbookOpen();
        }
    }
    // A name that matches no row gives true, so commands outside the table are never held back
    // here.
    return true;
}

} // namespace trafi
