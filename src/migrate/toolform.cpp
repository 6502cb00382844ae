/*
 * Main window of a migration tool with three tabs. The first upgrades a .tfb logbook with ADIF
 * country codes; the second converts a .db table to .tfb and then corrects zeros, IOTA and
 * countries; the third handles ADIF import and export plus CSV and text copies. Most steps end
 * with their result in the single m_table, which the grid shows through m_source. m_dxcc is loaded
 * from the start directory when first needed, and m_report gathers lines that the memo mirrors and
 * SaveBtnClick writes out. Step buttons open one after another, with lights 0 to 4 on page one and
 * 5 to 7 on page two tracking progress. Long steps show the info panel with a wait cursor and keep
 * painting through progress().
 */
#include "migrate/toolform.h"

#include "adif/adiftable.h"
#include "adif/exportchoice.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "migrate/textexport.h"
#include "support/win1252.h"
#include "ui/interaction.h"
#include "ui/taskdialog.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace trafi {

using namespace migrate;

namespace {

// Each filter is a caption and a file pattern joined by "|", passed as is to the UI open and save
// dialogs.
const QString kTfbOpenFilter = QStringLiteral("Fichiers TRAFILOG (Binaire)|*.tfb");
const QString kTfbSaveFilter = QStringLiteral("Fichier TRAFILOG 9.6a|*.tfb");
const QString kDbFilter = QStringLiteral("Fichiers TRAFILOG (Paradox)|*.db");
const QString kAdifFilter = QStringLiteral("Fichiers au format ADIF|*.adi");
const QString kTextFilter = QStringLiteral("Fichier texte|*.txt");

// Draws an 18 by 18 round light with a radial gradient lit from the upper left. Done and Next each
// get their own colour; every other state, Off included, gets the third.
QPixmap lightPixmap(TToolForm::Light state)
{
    QPixmap pm(18, 18);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = state == TToolForm::Light::Done   ? QColor(40, 170, 60)
                     : state == TToolForm::Light::Next ? QColor(240, 170, 0)
                                                       : QColor(110, 110, 120);
    QRadialGradient g(QPointF(7, 6), 9);
    g.setColorAt(0, c.lighter(170));
    g.setColorAt(1, c);
    p.setBrush(g);
    p.setPen(QPen(c.darker(150), 1));
    p.drawEllipse(QRectF(1.5, 1.5, 15, 15));
    return pm;
}

TaskLink link(int id, const QString &caption, const QString &note)
{
    return TaskLink{id, caption, note};
}

// The tool's own captions for the expandable text.
void expandable(TaskDialogInfo &t, const QString &text, const QString &more = QStringLiteral("En savoir plus..."),
                const QString &less = QStringLiteral("Cacher l'Info"))
{
    // The defaults supply the tool's usual captions; LoadBtnClick passes its own caption for the
    // expand link.
    addDetails(t, text, more, less);
}

// Two command links, the second the default; returns true for the first.
bool askContinue(QWidget *parent, TaskDialogInfo t, const QString &yes, const QString &yesNote,
                 const QString &no, const QString &noNote)
{
    // With no standard buttons, the two links are the only choices. Making 101 the default
    // preselects the declining answer, and any result other than id 100 counts as no.
    t.buttons = QMessageBox::NoButton;
    t.links = {link(100, yes, yesNote), link(101, no, noNote)};
    t.defaultId = 101;
    return UI().taskDialog(parent, t).id == 100;
}

QPushButton *stepButton(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setMinimumSize(170, 52);
    return b;
}

// The ADIF import's questions, with the tool's information panel as progress.
class ToolDecisions : public adif::ImportDecisions {
public:
    // The callback is kept and called from progress(); the ADIF import reports byte positions,
    // which the caller scales for the bar.
    ToolDecisions(QWidget *parent, std::function<void(qsizetype, qsizetype)> progress)
        : m_parent(parent), m_progress(std::move(progress))
    {
    }
    void header(const QString &text) override { UI().information(m_parent, QStringLiteral("Information"), text); }
    // The added text offers to use the default time for the rest of the file.
    Missing missingTime(const QString &message) override
    {
        return ask(message + QStringLiteral("\r\n\r\nUtiliser l'heure par défaut (11:45) pour tous les "
                                            "autres contacts sans heure de ce fichier, sans poser à nouveau la question ?"));
    }
    void progress(qsizetype position, qsizetype size) override { m_progress(position, size); }

private:
    Missing ask(const QString &text)
    {
        // A yes answer maps to UseDefaultForRest, matching the offer not to ask again; a no maps
        // to UseDefault.
        return UI().question(m_parent, QStringLiteral("Attention !"), text, false) ? Missing::UseDefaultForRest
                                                                                    : Missing::UseDefault;
    }
    QWidget *m_parent;
    std::function<void(qsizetype, qsizetype)> m_progress;
};

} // namespace

// Uses the current directory when the DXCC file is found there, and the executable's directory
// otherwise. The constructor calls this when no start directory is given.
QString MigrationStartDir()
{
    const QString cwd = QDir::currentPath();
    if (QFileInfo::exists(dxccFilePath(cwd)))
        return cwd;
    return QCoreApplication::applicationDirPath();
}

// Builds the tabs, the error panel, the grid and the hidden info panel. It then sets page one to
// its first state and makes light 5 the next step on page two. The window owns m_table and m_dxcc
// through unique pointers.
TToolForm::TToolForm(const QString &startDir, QWidget *parent)
    : QMainWindow(parent), m_table(std::make_unique<TraficTable>()), m_dxcc(std::make_unique<DxccList>()),
      m_startDir(startDir.isEmpty() ? MigrationStartDir() : startDir)
{
    setObjectName(QStringLiteral("ToolForm"));
    setWindowTitle(QStringLiteral("TRAFIMIG v1.0.0.12 (migration des données vers TRAFILOG v9.6a)"));
    // "Charcoal Dark Slate": a dark slate palette for the whole window.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(47, 54, 64));
    pal.setColor(QPalette::WindowText, QColor(230, 232, 235));
    pal.setColor(QPalette::Base, QColor(250, 250, 250));
    pal.setColor(QPalette::AlternateBase, QColor(232, 236, 242));
    pal.setColor(QPalette::Text, QColor(20, 20, 20));
    pal.setColor(QPalette::Button, QColor(70, 80, 94));
    pal.setColor(QPalette::ButtonText, QColor(240, 240, 240));
    pal.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(140, 146, 155));
    pal.setColor(QPalette::Disabled, QPalette::WindowText, QColor(130, 136, 145));
    pal.setColor(QPalette::Highlight, QColor(90, 130, 180));
    setPalette(pal);
    // Without auto-fill, the palette's Window colour would not be painted behind the widgets.
    setAutoFillBackground(true);

    auto *central = new QWidget(this);
    m_pages = new QTabWidget(central);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *p1 = new QWidget;
    p1->setObjectName(QStringLiteral("Page1"));
    auto *p2 = new QWidget;
    p2->setObjectName(QStringLiteral("Page2"));
    auto *p3 = new QWidget;
    p3->setObjectName(QStringLiteral("Page3"));
    // The pages must be built before resetPage1 and the setLight loop below, because those index
    // the icon and label arrays that lightRow fills.
    buildPage1(p1);
    buildPage2(p2);
    buildPage3(p3);
    m_pages->addTab(p1, QStringLiteral("Migration des données de v9.5c vers v9.6a"));
    m_pages->addTab(p2, QStringLiteral("Conversion de *.db vers *.tfb"));
    m_pages->addTab(p3, QStringLiteral("Fichiers ADIF et autres"));
    // The three captions are shown whole.
    m_pages->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideNone);

    auto *errorPanel = new QGroupBox(QStringLiteral("Informations et erreurs"), central);
    errorPanel->setObjectName(QStringLiteral("ErrorPanel"));
    m_memo = new QPlainTextEdit(errorPanel);
    m_memo->setObjectName(QStringLiteral("ErrorMemo"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_saveBtn = new QPushButton(QStringLiteral("Sauvegarder la\nliste des erreurs"), errorPanel);
    m_saveBtn->setObjectName(QStringLiteral("SaveBtn"));
    m_saveBtn->setToolTip(QStringLiteral("Sauvegarder la liste des erreurs"));
    // Enabled only once a step leaves lines worth saving.
    m_saveBtn->setEnabled(false);
    connect(m_saveBtn, &QPushButton::clicked, this, &TToolForm::SaveBtnClick);
    auto *el = new QVBoxLayout(errorPanel);
    el->addWidget(m_memo, 1);
    el->addWidget(m_saveBtn, 0, Qt::AlignRight);

    m_source = new TraficSource(this);
    // The model reads m_table directly, so the grid shows whatever the table currently holds.
    m_source->SetDataSet(m_table.get());
    m_grid = new QTableView(central);
    m_grid->setObjectName(QStringLiteral("DBGrid"));
    m_grid->setModel(m_source);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->verticalHeader()->setDefaultSectionSize(20);
    m_grid->verticalHeader()->hide();
    // Each loaded table shows its values whole (the first rows decide).
    m_grid->horizontalHeader()->setResizeContentsPrecision(200);
    // Columns are re-fitted each time the model reports a reset.
    connect(m_source, &QAbstractItemModel::modelReset, m_grid, &QTableView::resizeColumnsToContents);

    // Shown in front of the pages during long steps.
    m_infoPanel = new QFrame(central);
    m_infoPanel->setObjectName(QStringLiteral("InfoPanel"));
    m_infoPanel->setFrameShape(QFrame::StyledPanel);
    m_infoPanel->setAutoFillBackground(true);
    // Copies the window palette with its own Window colour so the panel stands apart from the
    // pages behind it.
    QPalette ip = pal;
    ip.setColor(QPalette::Window, QColor(62, 72, 86));
    m_infoPanel->setPalette(ip);
    m_infoCaption = new QLabel(m_infoPanel);
    m_infoCaption->setObjectName(QStringLiteral("InfoCaption"));
    QFont cf = m_infoCaption->font();
    cf.setBold(true);
    // The caption is bold and 1.2 times the label's normal point size.
    cf.setPointSizeF(cf.pointSizeF() * 1.2);
    m_infoCaption->setFont(cf);
    m_infoLabel = new QLabel(m_infoPanel);
    m_infoLabel->setObjectName(QStringLiteral("InfoLabel"));
    m_infoLabel->setWordWrap(true);
    m_infoProgress = new QProgressBar(m_infoPanel);
    m_infoProgress->setObjectName(QStringLiteral("InfoProgress"));
    auto *button1 = new QPushButton(QStringLiteral("Sauvegarder la\nliste des erreurs"), m_infoPanel);
    button1->setObjectName(QStringLiteral("Button1"));
    button1->setEnabled(false);
    auto *il = new QGridLayout(m_infoPanel);
    il->addWidget(m_infoCaption, 0, 0, 1, 2);
    il->addWidget(m_infoLabel, 1, 0, 1, 2);
    il->addWidget(m_infoProgress, 2, 0);
    il->addWidget(button1, 2, 1);
    // Stays hidden until showInfo. hideInfo restores the cursor only when it finds the panel
    // visible, which keeps the override cursor balanced.
    m_infoPanel->hide();

    auto *topRow = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(m_pages, 1);
    left->addWidget(m_infoPanel);
    topRow->addLayout(left, 3);
    topRow->addWidget(errorPanel, 2);
    auto *root = new QVBoxLayout(central);
    root->addLayout(topRow, 0);
    root->addWidget(m_grid, 1);
    setCentralWidget(central);

    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    resetPage1();
    // Lights 5 to 7 belong to page two, and only the import step starts as next.
    for (int n = 5; n < 8; ++n)
        setLight(n, n == 5 ? Light::Next : Light::Off);
    resize(1060, 720);
}

TToolForm::~TToolForm() = default;

QWidget *TToolForm::lightRow(int n, const QString &text, QWidget *parent)
{
    auto *w = new QWidget(parent);
    auto *l = new QHBoxLayout(w);
    l->setContentsMargins(0, 0, 0, 0);
    // The icon and label arrays are indexed by light number: page one uses 0 to 4 and page two
    // uses 5 to 7.
    m_lightIcons[n] = new QLabel(w);
    m_lightIcons[n]->setObjectName(QStringLiteral("Image%1").arg(n));
    m_lightLabels[n] = new QLabel(text, w);
    m_lightLabels[n]->setObjectName(QStringLiteral("Label%1").arg(n));
    l->addWidget(m_lightIcons[n]);
    l->addWidget(m_lightLabels[n], 1);
    // Clicking the first label of a page widens the window.
    if (n == 0 || n == 5) {
        // The filter is installed on the label itself, so eventFilter sees its mouse presses
        // before the label handles them.
        m_lightLabels[n]->setCursor(Qt::PointingHandCursor);
        m_lightLabels[n]->installEventFilter(this);
        m_lightLabels[n]->setProperty("widens", true);
    }
    return w;
}

void TToolForm::setLight(int n, Light state)
{
    // Stores the state, redraws the icon, copies the state into a "state" property, and greys the
    // label while the light is Off.
    m_lights[n] = state;
    m_lightIcons[n]->setPixmap(lightPixmap(state));
    m_lightIcons[n]->setProperty("state", int(state));
    m_lightLabels[n]->setEnabled(state != Light::Off);
}

void TToolForm::buildPage1(QWidget *page)
{
    m_loadBtn = stepButton(QStringLiteral("Charger la base\nde données tfb"), "LoadBtn", page);
    m_modifBtn = stepButton(QStringLiteral("Lancer la création\net les modifications "), "ModifBtn", page);
    m_correctBtn = stepButton(QStringLiteral("Corriger\nles erreurs"), "CorrectBtn", page);
    auto *info = stepButton(QStringLiteral("Quelques infos"), "Info1Btn", page);
    connect(m_loadBtn, &QPushButton::clicked, this, &TToolForm::LoadBtnClick);
    connect(m_modifBtn, &QPushButton::clicked, this, &TToolForm::ModifBtnClick);
    connect(m_correctBtn, &QPushButton::clicked, this, &TToolForm::CorrectBtnClick);
    connect(info, &QPushButton::clicked, this, &TToolForm::Info1BtnClick);
    // Four buttons drive five lights numbered 0 to 4. LoadBtnClick sets lights 1 and 2 to next
    // together, and ModifBtnClick marks them done one at a time.
    layStepPage(page, {m_loadBtn, m_modifBtn, m_correctBtn, info},
                {QStringLiteral("Chargement de la base de données"),
                 QStringLiteral("Modification de la base de données"),
                 QStringLiteral("Création du champ Country Code"), QStringLiteral("Correction des erreurs"),
                 QStringLiteral("Sauvegarde de la base de données")},
                0);
}

void TToolForm::buildPage2(QWidget *page)
{
    m_importBtn = stepButton(QStringLiteral("Importation\nde DB vers TFB"), "ImportBtn", page);
    m_zeroBtn = stepButton(QStringLiteral("Correction des\nZéros et des IOTA"), "ZeroBtn", page);
    m_errorBtn = stepButton(QStringLiteral("Corriger\nles erreurs"), "ErrorBtn", page);
    auto *info = stepButton(QStringLiteral("Quelques infos"), "Info2Btn", page);
    // The zero step and the error step stay disabled until ImportBtnClick and then ZeroBtnClick
    // succeed.
    m_zeroBtn->setEnabled(false);
    m_errorBtn->setEnabled(false);
    connect(m_importBtn, &QPushButton::clicked, this, &TToolForm::ImportBtnClick);
    connect(m_zeroBtn, &QPushButton::clicked, this, &TToolForm::ZeroBtnClick);
    connect(m_errorBtn, &QPushButton::clicked, this, &TToolForm::ErrorBtnClick);
    connect(info, &QPushButton::clicked, this, &TToolForm::Info2BtnClick);
    layStepPage(page, {m_importBtn, m_zeroBtn, m_errorBtn, info},
                {QStringLiteral("Importation de DB vers TFB"), QStringLiteral("Correction des Zéros et des IOTA"),
                 QStringLiteral("Correction des erreurs")},
                5);
}

// A conversion page: its step buttons on the left, a light per step (from
// light number firstLight) on the right.
void TToolForm::layStepPage(QWidget *page, std::initializer_list<QPushButton *> steps, const QStringList &lightTexts,
                            int firstLight)
{
    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : steps)
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *lights = new QVBoxLayout;
    // Light numbers are firstLight plus n, so page two's three texts become lights 5, 6 and 7.
    for (int n = 0; n < lightTexts.size(); ++n)
        lights->addWidget(lightRow(firstLight + n, lightTexts[n], page));
    lights->addStretch(1);
    auto *l = new QHBoxLayout(page);
    l->addLayout(buttons);
    l->addSpacing(16);
    l->addLayout(lights, 1);
}

void TToolForm::buildPage3(QWidget *page)
{
    auto *importAdif = stepButton(QStringLiteral("Importation ADIF"), "ImportAdifBtn", page);
    auto *exportAdif = stepButton(QStringLiteral("Exportation ADIF"), "ExportAdifBtn", page);
    auto *csv = stepButton(QStringLiteral("Exportation CSV"), "CSVBtn", page);
    auto *txt = stepButton(QStringLiteral("Exportation *.TXT"), "TXTBtn", page);
    auto *info = stepButton(QStringLiteral("Quelques infos"), "Info3Btn", page);
    connect(importAdif, &QPushButton::clicked, this, &TToolForm::ImportAdifBtnClick);
    connect(exportAdif, &QPushButton::clicked, this, &TToolForm::ExportAdifBtnClick);
    connect(csv, &QPushButton::clicked, this, &TToolForm::CSVBtnClick);
    connect(txt, &QPushButton::clicked, this, &TToolForm::TXTBtnClick);
    connect(info, &QPushButton::clicked, this, &TToolForm::Info3BtnClick);
    // Page three has no lights. The stretch on row 3 and column 2 keeps the buttons packed in the
    // top-left corner.
    auto *l = new QGridLayout(page);
    l->addWidget(importAdif, 0, 0);
    l->addWidget(exportAdif, 0, 1);
    l->addWidget(csv, 1, 0);
    l->addWidget(txt, 1, 1);
    l->addWidget(info, 2, 0);
    l->setRowStretch(3, 1);
    l->setColumnStretch(2, 1);
}

void TToolForm::showPage(int page)
{
    m_pages->setCurrentIndex(page);
}

QString TToolForm::statusText() const
{
    return statusBar()->currentMessage();
}

void TToolForm::setStatus(const QString &text)
{
    statusBar()->showMessage(text);
}

void TToolForm::addError(const QString &line)
{
    // Each added line goes into the report, and then the whole memo is rewritten from it.
    m_report.add(line);
    showErrors();
}

void TToolForm::showErrors()
{
    QStringList shown;
    for (const QString &l : m_report.lines)
        shown << QString(l).replace(QLatin1String("\r\n"), QLatin1String("\n"));
    m_memo->setPlainText(shown.join(QLatin1Char('\n')));
}

void TToolForm::clearErrors()
{
    // A fresh report also clears the errors flag, so the check at the end of correct() reflects
    // only that run.
    m_report = ErrorReport{};
    showErrors();
}

bool TToolForm::loadDxcc()
{
    DxccLoadError e;
    // Reads the DXCC file from m_startDir using the MinusOneWhenInvalid rule. On failure the load
    // error's message is shown and the caller abandons its step.
    if (m_dxcc->load(dxccFilePath(m_startDir), AdifCodeRule::MinusOneWhenInvalid, &e))
        return true;
    UI().warning(this, QStringLiteral("Attention !"), e.message());
    return false;
}

void TToolForm::showInfo(const QString &caption, const QString &text, int max)
{
    m_infoCaption->setText(caption);
    m_infoLabel->setText(text);
    // A negative max hides the bar, as the text export does. qMax keeps the upper bound at least
    // 1, so a max of 0 gives a range of 0 to 1.
    m_infoProgress->setVisible(max >= 0);
    m_infoProgress->setRange(0, qMax(max, 1));
    m_infoProgress->setValue(0);
    m_infoPanel->show();
    m_infoPanel->raise();
    // The override cursor pushed here is popped only in hideInfo, so each path that reaches
    // showInfo must later reach hideInfo or the wait cursor stays.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Excluding user input lets the panel paint while clicks cannot start another step mid-run.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TToolForm::setProgress(int value)
{
    m_infoProgress->setValue(value);
    // The window keeps painting during the step; clicks wait for its end.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TToolForm::hideInfo()
{
    if (m_infoPanel->isVisible()) {
        m_infoPanel->hide();
        QApplication::restoreOverrideCursor();
    }
}

Progress TToolForm::progress()
{
    // Wraps setProgress as the Progress callback for the migration functions. Its values count
    // against the max given to showInfo, which the callers set to the record count.
    return [this](int done) { setProgress(done); };
}

// ---------------------------------------------------------------- page 1

void TToolForm::resetPage1()
{
    // Returns page one to its start: loading is the only enabled step and light 0 is next.
    setLight(0, Light::Next);
    for (int n = 1; n < 5; ++n)
        setLight(n, Light::Off);
    m_loadBtn->setEnabled(true);
    m_modifBtn->setEnabled(false);
    m_correctBtn->setEnabled(false);
}

void TToolForm::LoadBtnClick()
{
    const QString path = UI().openFileName(this, QStringLiteral("Ouvrir un fichier de trafic..."), m_startDir,
                                           kTfbOpenFilter, QStringLiteral("tfb"));
    // Cancelling only beeps; the table and the buttons keep their state.
    if (path.isEmpty()) {
        UI().beep(Interaction::Beep::Warning);
        return;
    }
    // m_path is set before loading, so it names the chosen file even when the load throws.
    // ModifBtnClick later derives its temporary path from it.
    m_path = path;
    try {
        m_table->LoadFromFile(path);
        // The index is set again after every load, and First() then moves to the first record in
        // that order.
        m_table->SetIndexName(kByNumero);
        m_table->First();
    } catch (const TableError &) {
        UI().warning(this, QStringLiteral("Erreur"), QStringLiteral("Erreur rencontrée!"));
        m_modifBtn->setEnabled(false);
        m_loadBtn->setEnabled(true);
        return;
    }
    // A table that already has the ADIF code field is refused and closed, so the modification step
    // cannot run twice on the same logbook.
    if (hasAdifCodeField(m_table->Data())) {
        UI().beep(Interaction::Beep::Warning);
        TaskDialogInfo t = taskInfo(QStringLiteral("Attention"), QStringLiteral("Base de données déjà été modifiée"),
                                    QStringLiteral("Cette base de données a déjà été modifiée et contient un champ "
                                                   "ADIF. Vous ne devez pas continuer !"),
                                    MsgIcon::Warning);
        expandable(t, QStringLiteral("Ce programme a pour objet de créer le champ ADIF dans la base de données "
                                     "TRAFILOG ce qui est déjà le cas pour celle-ci qui a déjà été modifiée."),
                   QStringLiteral("Pourquoi ?"), QStringLiteral("Cacher l'Info"));
        UI().taskDialog(this, t);
        m_table->Close();
        m_loadBtn->setEnabled(true);
        return;
    }
    m_modifBtn->setEnabled(true);
    m_loadBtn->setEnabled(false);
    setStatus(QStringLiteral("Fichier chargé : ") + path);
    setLight(0, Light::Done);
    setLight(1, Light::Next);
    setLight(2, Light::Next);
}

void TToolForm::ModifBtnClick()
{
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo t = taskInfo(
        QStringLiteral("Modifications et création"), QStringLiteral("Création de la nouvelle base"),
        QStringLiteral("Cette fonction effectuera quelques corrections mineures dans la base existante puis elle "
                       "créera le nouveau champ ADIF. Ce champ sera alimenté avec les valeurs correspondant à la "
                       "contrée DXCC. Si la contrée est absente ou ne permet pas de déterminer le code ADIF, une "
                       "erreur sera notée dans le mémo. A la fin de l'opération, la consultation de ce mémo vous "
                       "permettra d'avoir une idée de l'état de votre carnet de trafic."));
    expandable(t, QStringLiteral("Pas de danger pour les données. Le fichier initial restera \"en l'état\". "
                                 "Ensuite, l'option \"Corriger les erreurs\" vous permettra d'effectuer les "
                                 "corrections en analysant les indicatifs."));
    if (!askContinue(this, t, QStringLiteral("Continuer"), QStringLiteral("Et lancer les modifications"),
                     QStringLiteral("Arrêter"), QStringLiteral("Je le ferai plus tard")))
        return;
    // Only the flag is reset here; earlier report lines stay and are shown with the new ones.
    m_report.errors = false;
    // Country names in the loaded table (the file itself is never written).
    {
        // Works on a copy of the data and reloads the table from it, so normaliseCountries changes
        // only the in-memory table. The index has to be set again after the reload.
        TableData d = m_table->Data();
        normaliseCountries(d);
        m_table->LoadFromData(std::move(d));
        m_table->SetIndexName(kByNumero);
    }
    setLight(1, Light::Done);
    // Light 1 is already done at this point, but a failed DXCC load leaves the modification button
    // enabled for another try.
    if (!loadDxcc())
        return;
    // rebuilt is a separate table. m_table stays the normalised original until it is reloaded from
    // the temporary file below.
    TraficTable rebuilt;
    showInfo(QStringLiteral("Création et modifications"),
             QStringLiteral("La création de la nouvelle base de données modifiée est en cours. Un petit instant svp..."),
             m_table->RecordCount());
    try {
        rebuildWithAdifCodes(*m_table, *m_dxcc, rebuilt, m_report, progress());
    } catch (const MigrationError &e) {
        hideInfo();
        UI().warning(this, QStringLiteral("Erreur"), e.message());
        return;
    }
    // rebuildWithAdifCodes writes into m_report directly, so the memo is refreshed here rather
    // than through addError.
    showErrors();
    setStatus(QStringLiteral("Migration terminée"));
    hideInfo();
    // The rebuilt table is written to a temporary path derived from m_path, then read back into
    // m_table. If saving throws, the step stops before the reload and m_table is left as the
    // normalised original.
    const QString tmp = temporaryPathFor(m_path);
    try {
        rebuilt.SaveToFile(tmp);
    } catch (const TableError &e) {
        UI().warning(this, QStringLiteral("Erreur"), e.message());
        return;
    }
    setLight(2, Light::Done);
    m_modifBtn->setEnabled(false);
    // When errors were found, the save-list button and the correct step open. Without errors only
    // the congratulation shows, and the correct button stays disabled.
    if (m_report.errors) {
        m_saveBtn->setEnabled(true);
        setLight(3, Light::Next);
        m_correctBtn->setEnabled(true);
        TaskDialogInfo e = taskInfo(
            QStringLiteral("Erreurs"), QStringLiteral("Il y a des erreurs"),
            QStringLiteral("Le programme a trouvé quelques erreurs dans le fichier. Il s'agit soit de contrées qui "
                           "ne sont pas mentionnées dans le fichier (champ vide) ou que le programme n'a pas "
                           "trouvées dans la liste du DXCC. En général cela provient d'une orthographe différente "
                           "ou d'une contrée qui a changé (Timor East vers Timor Leste par exemple) au gré des "
                           "modifications du DXCC."),
            MsgIcon::Warning);
        expandable(e, QStringLiteral("L'option \"Corriger les erreurs\" va tenter de corriger ces problèmes en "
                                     "associant l'indicatif concerné avec la contrée la plus probable. Conservez "
                                     "(enregistrez) la liste des erreurs avant toute chose si vous voulez procéder à "
                                     "une vérification ultérieurement. Les corrections apportées par le programme "
                                     "seront notées dans un nouveau fichier que vous pourrez sauvegarder également."));
        UI().taskDialog(this, e);
    } else {
        m_saveBtn->setEnabled(false);
        UI().taskDialog(this,
                        taskInfo(QStringLiteral("Création effectuée"), QStringLiteral("Félicitations !"),
                                 QStringLiteral("Aucune erreur n'a été détectée dans cette nouvelle base de "
                                                "données")));
    }
    try {
        // After the reload, the rebuilt table is the one shown and later corrected.
        m_table->LoadFromFile(tmp);
        m_table->SetIndexName(kByNumero);
        m_table->First();
        setStatus(QStringLiteral("Base de données chargée ") + tmp);
    } catch (const TableError &) {
        UI().warning(this, QStringLiteral("Erreur"), QStringLiteral("Erreur rencontrée!"));
        setStatus(QStringLiteral("Erreur lors du chargement du nouveau fichier !"));
    }
    // The temporary file is removed whether or not the reload worked.
    QFile::remove(tmp);
}

void TToolForm::CorrectBtnClick()
{
    correct(true);
}

void TToolForm::ErrorBtnClick()
{
    correct(false);
}

// Shared by both pages; page1 decides which light and button are finished. The report starts
// empty, so afterwards the memo lists only this run's lines.
void TToolForm::correct(bool page1)
{
    clearErrors();
    m_saveBtn->setEnabled(false);
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo t = taskInfo(
        QStringLiteral("Correction des erreurs"), QStringLiteral("Correction des erreurs"),
        QStringLiteral("Cette fonction va tout d'abord charger la nouvelle base de données modifiée. Ensuite, elle va "
                       "parcourir la base et tenter de remplacer les contrées manquantes en analysant l'indicatif. F "
                       "donnera France et ADIF 227. Pour d'autres indicatifs ce sera sans doute moins évident (KH6, "
                       "ce n'est pas forcément Hawaii par exemple). C'est pour cela qu'il faudra, à la fin de "
                       "l'opération, noter les remplacements qui ont été effectués pour aller y regarder de plus "
                       "près."));
    expandable(t, QStringLiteral("Cette opération ne présente aucun danger pour les données. A la fin de "
                                 "l'opération, le fichier pourra être sauvegardé sous un autre nom et un "
                                 "récapitulatif des modifications sera édité."));
    if (!askContinue(this, t, QStringLiteral("Continuer"), QStringLiteral("Et effectuer les corrections"),
                     QStringLiteral("Arrêter"), QStringLiteral("Je le ferai plus tard")))
        return;
    // The DXCC list is loaded only when empty, so on page one the list loaded in ModifBtnClick is
    // reused.
    if (m_dxcc->isEmpty() && !loadDxcc())
        return;
    showInfo(QStringLiteral("Correction de la base"),
             QStringLiteral("Les corrections de votre base de données sont en cours. Un petit instant svp..."),
             m_table->RecordCount());
    // Corrects m_table in place and adds its lines to m_report directly; the memo is refreshed on
    // the next line.
    correctCountries(*m_table, *m_dxcc, m_report, progress());
    showErrors();
    hideInfo();
    setStatus(QStringLiteral("Corrections terminées"));
    if (page1) {
        setLight(3, Light::Done);
        setLight(4, Light::Next);
        m_correctBtn->setEnabled(false);
    } else {
        setLight(7, Light::Done);
        m_errorBtn->setEnabled(false);
    }
    if (m_report.errors) {
        TaskDialogInfo r = taskInfo(
            QStringLiteral("Corrections effectuées"), QStringLiteral("Il reste des erreurs"),
            QStringLiteral("Les corrections ont été effectuées mais il reste des erreurs. Le programme a tenté de "
                           "trouver les contrées manquantes en analysant l'indicatif. Cependant, certaines contrées "
                           "n'ont pas été identifiées ou posent problème."),
            MsgIcon::Warning);
        expandable(r, QStringLiteral("Une liste des erreurs restantes a été constituée par le programme. Noter les "
                                     "corrections et remplacements qui ont été effectués pour aller y regarder de "
                                     "plus près. Vous devrez effectuer ces dernières modifications vous même."));
        UI().taskDialog(this, r);
    } else {
        UI().taskDialog(this,
                        taskInfo(QStringLiteral("Corrections effectuées"), QStringLiteral("Félicitations !"),
                                 QStringLiteral("Aucune autre erreur n'a été détectée lors de ce processus. "
                                                "Regardez tout de même les corrections qui ont été effectuées "
                                                "pour vérifier qu'elles sont pertinentes")));
    }
    // The save-list button follows whether the report has any lines, not the errors flag, so the
    // list of corrections can be saved even when no error remains.
    m_saveBtn->setEnabled(!m_report.lines.isEmpty());
    TaskDialogInfo s = taskInfo(
        QStringLiteral("La mise à jour est terminée"), QStringLiteral("Sauvegarder votre nouveau fichier ?"),
        QStringLiteral("Votre base de données a été créée et corrigée, même s'il reste peut-être encore quelques "
                       "corrections à effectuer. Maintenant, il vous reste à sauvegarder cette nouvelle base à "
                       "l'endroit de votre choix. Voulez-vous la sauvegarder maintenant ?"),
        MsgIcon::Question);
    expandable(s, QStringLiteral("Si vous voulez sauvegarder votre fichier maintenant, un dialogue de sauvegarde va "
                                 "s'ouvrir pour vous permettre de le faire."));
    // A yes runs saveNewLogbook, which also resets page one, even when this correction ran from
    // page two. A no leaves the corrected table loaded and unsaved.
    if (askContinue(this, s, QStringLiteral("Oui"), QStringLiteral("Sauvegarder maintenant"),
                    QStringLiteral("Non"), QStringLiteral("Je le ferai plus tard")))
        saveNewLogbook();
}

void TToolForm::saveNewLogbook()
{
    // The proposed name sits in the folder of the last file loaded, or in the current directory
    // when m_path is empty.
    const QString folder = m_path.isEmpty() ? QDir::currentPath() : QFileInfo(m_path).absolutePath();
    const QString proposed = QDir(folder).filePath(QStringLiteral("NouveauFichier.tfb"));
    const QString path = UI().saveFileName(this, QStringLiteral("Sauvegarder la nouvelle base de données"), proposed,
                                           kTfbSaveFilter, QStringLiteral("tfb"));
    // Cancelling still falls through to the close and reset below, so the corrected table is
    // dropped.
    if (path.isEmpty()) {
        UI().beep(Interaction::Beep::Warning);
        UI().taskDialog(this,
                        taskInfo(QStringLiteral("Sauvegarde du fichier"),
                                 QStringLiteral("Ce fichier ne sera pas sauvegardé"),
                                 QStringLiteral("La nouvelle base de données que vous avez créée ne sera pas "
                                                "sauvegardée"),
                                 MsgIcon::Warning));
    } else {
        try {
            m_table->SaveToFile(path);
            setLight(4, Light::Done);
            setStatus(QStringLiteral("Fichier sauvegardé : ") + path);
        } catch (const TableError &e) {
            // Nothing is lost: the table stays for another try.
            UI().warning(this, QStringLiteral("Erreur"), e.message());
            // Returning here skips the close and reset, so the corrected table and the report stay
            // for another save.
            return;
        }
    }
    // Reached after a successful save or a cancelled dialog: the table is closed, and page one and
    // the error list start over.
    m_table->Close();
    resetPage1();
    m_saveBtn->setEnabled(false);
    clearErrors();
}

// ---------------------------------------------------------------- page 2

void TToolForm::ImportBtnClick()
{
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo t = taskInfo(
        QStringLiteral("De DB vers TFB"), QStringLiteral("Importer une base de données DB (Paradox)"),
        QStringLiteral("Cette fonction va procéder à l'importation d'une base de données TRAFILOG au format db "
                       "(paradox) vers le format tfb.\r\nSouhaitez-vous continuer ?"),
        MsgIcon::Question);
    expandable(t, QStringLiteral("Cette opération mettra à jour votre base de données et lui permettra d'être "
                                 "utilisée avec les versions 9.1 à 9.5 de TRAFILOG. Pour ce faire, elle importera les "
                                 "données, ajoutera le champ eQSL, transformera tous les Zéros (0) en Zéros barrés "
                                 "(Ø)."));
    if (!askContinue(this, t, QStringLiteral("Continuer"), QStringLiteral("Et importer ma base"),
                     QStringLiteral("Non"), QStringLiteral("Je le ferai plus tard")))
        return;
    // Only the flag is reset; lines from earlier steps stay in the memo.
    m_report.errors = false;
    // The DXCC list is loaded before the file is asked for, so a missing list stops the import
    // before any file dialog.
    if (!loadDxcc())
        return;
    const QString path = UI().openFileName(this, QStringLiteral("Ouvrir un fichier de trafic DB..."), m_startDir,
                                           kDbFilter, QStringLiteral("db"));
    if (path.isEmpty()) {
        // A cancelled file choice is recorded as a report line rather than shown in a dialog.
        addError(QStringLiteral("Chargement annulé!"));
        UI().beep(Interaction::Beep::Information);
        return;
    }
    m_path = path;
    TraficTable imported;
    // paradoxRowCount can return a negative value. It is clamped to 0, which showInfo then widens
    // to a range of 0 to 1.
    showInfo(QStringLiteral("Conversion de *.db vers *.tfb"),
             QStringLiteral("Le transfert de la base de données *.db vers *.tfb est en cours. Un peu de patience svp."),
             qMax(0, paradoxRowCount(path)));
    try {
        importParadox(path, *m_dxcc, imported, m_report, progress());
    } catch (const MigrationError &e) {
        hideInfo();
        UI().beep(Interaction::Beep::Warning);
        addError(e.message());
        m_saveBtn->setEnabled(true);
        return;
    }
    // The converted logbook is saved next to the source with the .tfb extension. On success its
    // path is kept in m_importedTfb for the zero step.
    const QString tfb = withExtension(path, QStringLiteral(".tfb"));
    try {
        imported.SaveToFile(tfb);
    } catch (const TableError &e) {
        hideInfo();
        // A save failure is counted as an error, which keeps the save-list button consistent with
        // the report.
        m_report.errors = true;
        addError(e.message());
        m_saveBtn->setEnabled(true);
        return;
    }
    m_importedTfb = tfb;
    hideInfo();
    showErrors();
    UI().beep(Interaction::Beep::Information);
    setStatus(QStringLiteral("Conversion DB->TFB terminée avec succès !"));
    addError(QStringLiteral("Succès - Conversion de la base DB vers TFB effectuée"));
    setLight(5, Light::Done);
    m_importBtn->setEnabled(false);
    setLight(6, Light::Next);
    m_zeroBtn->setEnabled(true);
    // The save-list button ends enabled only if the import flagged errors, even though a success
    // line was just added.
    m_saveBtn->setEnabled(m_report.errors);
}

void TToolForm::ZeroBtnClick()
{
    showInfo(QStringLiteral("Modification des Zéros et IOTA"),
             QStringLiteral("Les modifications des zéros et IOTA de la base sont en cours... Un peu de patience svp."), 0);
    try {
        // Works on the file saved by ImportBtnClick: it is loaded into m_table, corrected, and
        // written back to the same path.
        m_table->LoadFromFile(m_importedTfb);
        m_table->SetIndexName(kByNumero);
        m_infoProgress->setRange(0, qMax(1, m_table->RecordCount()));
        fixZerosAndIota(*m_table, m_report, progress());
        m_table->SaveToFile(m_importedTfb);
    } catch (const TableError &e) {
        hideInfo();
        UI().warning(this, QStringLiteral("Erreur"), e.message());
        return;
    }
    // m_path now names the converted logbook, so saveNewLogbook after the error step proposes that
    // file's folder.
    m_path = m_importedTfb;
    showErrors();
    setStatus(QStringLiteral("Modification des Zéros et des IOTA effectuée !"));
    addError(QStringLiteral("Succès - Modification des Zéros et des IOTA effectuée"));
    UI().beep(Interaction::Beep::Information);
    hideInfo();
    m_zeroBtn->setEnabled(false);
    m_errorBtn->setEnabled(true);
    setLight(6, Light::Done);
    setLight(7, Light::Next);
}

// ---------------------------------------------------------------- error list

void TToolForm::SaveBtnClick()
{
    // The dialog starts in the current directory rather than in m_startDir.
    const QString path = UI().saveFileName(this, QStringLiteral("Sauvegarder le fichier d'erreurs"),
                                           QDir::currentPath(), kTextFilter, QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    QByteArray bytes;
    for (const QString &l : m_report.lines)
        bytes += toWin1252(l) + "\r\n";
    QString error;
    if (!adif::writeWholeFile(path, bytes, &error))
        UI().warning(this, QStringLiteral("Erreur"), error);
}

// ---------------------------------------------------------------- page 3

void TToolForm::ImportAdifBtnClick()
{
    UI().beep(Interaction::Beep::Information);
    TaskDialogInfo t
        = taskInfo(QStringLiteral("Importation ADIF"), QStringLiteral("Importation d'un fichier ADIF"),
                   QStringLiteral("Cette opération va importer les QSO d'un fichier au format ADIF (Amateur "
                                  "Data Interchange Format) dans un fichier tfb"),
                   MsgIcon::Question);
    // This dialog uses plain Yes and No buttons, so its result is compared with QMessageBox::Yes
    // instead of a link id.
    t.buttons = QMessageBox::Yes | QMessageBox::No;
    if (UI().taskDialog(this, t).id != QMessageBox::Yes)
        return;
    const QString path = UI().openFileName(this, QStringLiteral("Importer un fichier au format ADIF"), m_startDir,
                                           kAdifFilter, QStringLiteral("adi"));
    if (path.isEmpty()) {
        UI().beep(Interaction::Beep::Information);
        setStatus(QStringLiteral("Opération annulée"));
        return;
    }
    if (m_dxcc->isEmpty() && !loadDxcc())
        return;
    QByteArray data;
    QString error;
    if (!adif::readWholeFile(path, &data, &error)) {
        UI().warning(this, QStringLiteral("Erreur"), error);
        return;
    }
    bool shown = false;
    // The info panel opens on the first progress report, with its range counted in KiB. For a
    // 10000-byte file the range is 0 to 10, and position 5000 shows 4. If the import never reports
    // progress, hideInfo finds no visible panel and does nothing.
    ToolDecisions decisions(this, [&](qsizetype pos, qsizetype size) {
        if (!shown) {
            showInfo(QStringLiteral("Importation ADIF"),
                     QStringLiteral("L'importation du fichier ADIF est en cours... Un petit moment svp..."),
                     int(size / 1024) + 1);
            shown = true;
        }
        setProgress(int(pos / 1024));
    });
    TraficTable imported;
    // imported is a local table. On success its data is copied into m_table so that the grid shows
    // it and the save below writes it.
    const adif::ImportOutcome o = adif::importIntoNewTable(data, imported, *m_dxcc, decisions);
    hideInfo();
    if (!o.ok()) {
        UI().warning(this, QStringLiteral("Erreur"), o.message);
        return;
    }
    // The tool's table is the imported logbook.
    TableData d = imported.Data();
    m_table->LoadFromData(std::move(d));
    m_table->SetIndexName(kByNumero);
    m_table->First();
    m_path = path;
    TaskDialogInfo s = taskInfo(
        QStringLiteral("L'Importation est terminée"), QStringLiteral("Sauvegarder votre nouveau fichier ?"),
        QStringLiteral("Le fichier ") + QFileInfo(path).fileName()
            + QStringLiteral(" a été importé correctement dans une nouvelle base de données tfb. ")
            + (o.skipped > 0 ? adif::skippedMessage(o.skipped) + u' ' : QString())
            + QStringLiteral("Il vous reste "
                             "maintenant à sauvegarder cette nouvelle base à l'endroit de votre choix. Voulez-vous la "
                             "sauvegarder maintenant ?"),
        MsgIcon::Question);
    expandable(s, QStringLiteral("Si vous voulez sauvegarder votre fichier maintenant, un dialogue de sauvegarde va "
                                 "s'ouvrir pour vous permettre de le faire."));
    if (!askContinue(this, s, QStringLiteral("Oui"), QStringLiteral("Sauvegarder maintenant"), QStringLiteral("Non"),
                     QStringLiteral("Je le ferai plus tard")))
        return;
    const QString out = UI().saveFileName(this, QStringLiteral("Sauvegarder la nouvelle base de données"),
                                          withExtension(path, QStringLiteral(".tfb")), kTfbSaveFilter,
                                          QStringLiteral("tfb"));
    // Cancelling returns with the imported logbook still loaded in m_table and unsaved.
    if (out.isEmpty()) {
        UI().beep(Interaction::Beep::Warning);
        UI().taskDialog(this,
                        taskInfo(QStringLiteral("Sauvegarde du fichier"),
                                 QStringLiteral("Ce fichier ne sera pas sauvegardé"),
                                 QStringLiteral("La nouvelle base de données que vous avez créée ne sera pas "
                                                "sauvegardée"),
                                 MsgIcon::Warning));
        return;
    }
    try {
        m_table->SaveToFile(out);
        setStatus(QStringLiteral("Fichier sauvegardé : ") + out);
    } catch (const TableError &e) {
        // A failed save is only reported; the imported logbook stays in m_table.
        UI().warning(this, QStringLiteral("Erreur"), e.message());
    }
}

void TToolForm::ExportAdifBtnClick()
{
    UI().beep(Interaction::Beep::Information);
    // The other two choices write nothing here.
    if (adif::askExportZeros(UI(), this, adif::ZeroChoice::Slashed) != adif::ZeroChoice::Slashed)
        return;
    // The logbook to export is chosen from disk rather than taken from m_table, and it replaces
    // whatever m_table held.
    const QString path = UI().openFileName(this, QStringLiteral("Exportation ADIF..."), m_startDir, kTfbOpenFilter,
                                           QStringLiteral("tfb"));
    if (path.isEmpty()) {
        UI().beep(Interaction::Beep::Warning);
        return;
    }
    if (m_dxcc->isEmpty() && !loadDxcc())
        return;
    try {
        m_table->LoadFromFile(path);
        // checkLogbookLayout runs inside the try, so if it throws a TableError the table is closed
        // and the error is reported like a load failure.
        checkLogbookLayout(m_table->Data());
        m_table->SetIndexName(kByNumero);
    } catch (const TableError &) {
        m_table->Close();
        UI().warning(this, QStringLiteral("Erreur"), QStringLiteral("Erreur rencontrée!"));
        return;
    }
    m_path = path;
    showInfo(QStringLiteral("Exportation ADIF"),
             QStringLiteral("L'exportation ADIF de ce fichier est en cours. Un petit instant svp..."),
             m_table->RecordCount());
    // Progress counts records against RecordCount. The source file name and today's date are
    // passed to exportTable, and the bytes go to the source path with the .adi extension.
    const QByteArray bytes = adif::exportTable(*m_table, *m_dxcc, adif::Zeros::Slashed, QFileInfo(path).fileName(),
                                               QDate::currentDate(), [this](int n) { setProgress(n); });
    QString error;
    const bool ok = adif::writeWholeFile(withExtension(path, QStringLiteral(".adi")), bytes, &error);
    hideInfo();
    // writeWholeFile reports a failure through error, which is shown after the panel is hidden.
    if (!ok)
        UI().warning(this, QStringLiteral("Erreur"), error);
}

void TToolForm::CSVBtnClick()
{
    textExport(true);
}

void TToolForm::TXTBtnClick()
{
    textExport(false);
}

void TToolForm::textExport(bool csv)
{
    // Shared by the CSV and TXT buttons: csv picks both the settings preset and the output
    // extension. The chosen logbook replaces m_table, and no index is set before the export.
    const QString path = UI().openFileName(this, QStringLiteral("Ouvrir un fichier de trafic..."), m_startDir,
                                           kTfbOpenFilter, QStringLiteral("tfb"));
    if (path.isEmpty())
        return;
    try {
        m_table->LoadFromFile(path);
    } catch (const TableError &) {
        UI().warning(this, QStringLiteral("Erreur"), QStringLiteral("Erreur rencontrée!"));
        return;
    }
    m_path = path;
    showInfo(csv ? QStringLiteral("Exportation CSV") : QStringLiteral("Exportation TEXTE"),
             csv ? QStringLiteral("L'exportation au format *.csv est en cours... Un petit moment svp...")
                 : QStringLiteral("L'exportation au format Texte (*.txt) est en cours... Un petit moment svp..."),
             -1);
    const QString out = withExtension(path, csv ? QStringLiteral(".csv") : QStringLiteral(".txt"));
    QString error;
    const bool ok = adif::writeWholeFile(
        out, tableToText(*m_table, csv ? TextExportSettings::csv() : TextExportSettings::text()), &error);
    hideInfo();
    if (!ok) {
        UI().warning(this, QStringLiteral("Erreur"), error);
        return;
    }
    UI().beep(Interaction::Beep::Information);
    setStatus((csv ? QStringLiteral("Exportation Texte (.csv) terminée de ")
                   : QStringLiteral("Exportation Texte (.txt) terminée de "))
              + out);
}

// ---------------------------------------------------------------- information

static void infoDialog(QWidget *parent, const QString &instruction, const QString &content)
{
    // The single link is both the default and the only choice, so the dialog serves as an
    // acknowledgement.
    TaskDialogInfo t
        = taskInfo(QStringLiteral("Informations"), instruction, content, MsgIcon::Information, QMessageBox::NoButton);
    t.links = {TaskLink{100, QStringLiteral("D'accord"), QStringLiteral("J'ai bien compris")}};
    t.defaultId = 100;
    UI().taskDialog(parent, t);
}

void TToolForm::Info1BtnClick()
{
    infoDialog(this, QStringLiteral("Quelques informations..."),
               QStringLiteral("Cet outil sert au passage de la version 9.5c à la version 9.6a et aux suivantes. Il "
                              "apporte quelques corrections mineures au fichier chargé, ajoute le champ du code ADIF, "
                              "construit le nouveau carnet avec les codes de la liste du DXCC puis effectue les "
                              "dernières corrections d'après les indicatifs.\r\nLe fichier chargé n'est jamais "
                              "modifié ; les erreurs sont notées dans une liste que vous pouvez modifier et "
                              "sauvegarder."));
}

void TToolForm::Info2BtnClick()
{
    infoDialog(this, QStringLiteral("Conversion du format *.db vers le format *.tfb"),
               QStringLiteral("\"Importation de DB vers TFB\" copie une table Paradox (*.db) dans un carnet *.tfb "
                              "du même nom. \"Correction des Zéros et des IOTA\" remplace les zéros des indicatifs "
                              "par des zéros barrés et remet en forme les références IOTA. \"Corriger les erreurs\" "
                              "retrouve les contrées manquantes d'après les indicatifs.\r\nLa liste des erreurs "
                              "garde ce qui n'a pas pu être corrigé, par exemple un préfixe absent de la liste du "
                              "DXCC."));
}

void TToolForm::Info3BtnClick()
{
    infoDialog(this, QStringLiteral("Transferts divers"),
               QStringLiteral("Importation d'un fichier ADIF dans un nouveau carnet, exportation ADIF d'un carnet, "
                              "et copies d'un carnet aux formats CSV et texte.\r\nLe fichier CSV s'ouvre dans les "
                              "tableurs (LibreOffice Calc, Excel...)."));
}

bool TToolForm::eventFilter(QObject *o, QEvent *e)
{
    // Any mouse press on a label carrying the "widens" property sets the width to 1155 and keeps
    // the current height. The event is then passed on, so the label still receives it.
    if (e->type() == QEvent::MouseButtonPress && o->property("widens").toBool())
        resize(1155, height());
    return QMainWindow::eventFilter(o, e);
}

} // namespace trafi
