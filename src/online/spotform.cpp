/*
 * The DX cluster window. It holds a telnet session to the chosen node and a terminal that shows
 * the raw text and sends keystrokes. Received bytes are also split into lines and handed to
 * SpotIntake, which returns grid rows, spot records, chart counts and sound choices. Settings and
 * the keychain password are loaded when the window opens and written when it closes. On close the
 * window also offers to merge the session's spots into the day's file. m_closing is set first
 * during close, so that session callbacks stop touching the window.
 */
#include "online/spotform.h"

#include "entry/radiofeed.h"
#include "dxcc/dxcclist.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/netcheck.h"
#include "online/secretstore.h"
#include "online/soundqueue.h"
#include "online/spotintake.h"
#include "online/spotfile.h"
#include "online/telnet.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHostInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QStyle>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableView>
#include <cmath>
#include <QTextCursor>
#include <QTextDocument>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace trafi {

namespace {

const QString kSpots = QStringLiteral("Spots");
const QString kStation = QStringLiteral("Station");
const QString kNone = QStringLiteral("Néant");
// Keychain key for the cluster password. The settings file keeps only a password left there by an
// older version.
const QString kPasswordKey = QStringLiteral("Spots/Password");
const QString kAttention = QStringLiteral("Attention !");
// addInfo drops the oldest lines of the information list once it holds more than this many.
constexpr int kMaxInfoLines = 1000;

// Draws a 16 x 16 status icon on a transparent background: a green disc with a tick when ok, a red
// disc with a cross otherwise.
QPixmap statusPixmap(bool ok)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(ok ? QColor(0x20, 0xA0, 0x20) : QColor(0xD0, 0x20, 0x20));
    p.setPen(Qt::NoPen);
    p.drawEllipse(1, 1, 14, 14);
    p.setPen(QPen(Qt::white, 2));
    if (ok) {
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 5);
    } else {
        p.drawLine(5, 5, 11, 11);
        p.drawLine(11, 5, 5, 11);
    }
    return pm;
}

// Sunken read-only label for the selected-spot details. Auto-filled background lets showDetails
// colour it through the palette's Window role.
QLabel *panel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setTextFormat(Qt::PlainText);  // spot texts come from the network
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAutoFillBackground(true);
    l->setMinimumHeight(20);
    return l;
}

QPushButton *button(const QString &text, const char *name, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLineEdit *edit(const char *name, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

}  // namespace

// ---- chart -------------------------------------------------------------------

// One stacked series of 14 sets, each holding only its own band, so that
// every bar has its band colour.
class SpotChart : public QChartView {
public:
    // Every set is given kBandSlots zero values. Only set i ever receives a nonzero value, at
    // index i, so each category stacks a single colour.
    explicit SpotChart(QWidget *parent) : QChartView(parent)
    {
        setObjectName(QStringLiteral("Chart"));
        auto *chart = new QChart;
        m_series = new QStackedBarSeries(chart);
        QStringList labels;
        for (int i = 0; i < kBandSlots; ++i) {
            labels << bandSlotLabel(i);
            auto *set = new QBarSet(bandSlotLabel(i));
            set->setColor(bandSlotColour(i));
            set->setBorderColor(QColor(0x60, 0x60, 0x60));
            for (int j = 0; j < kBandSlots; ++j)
                set->append(0);
            m_sets[i] = set;
            m_series->append(set);
        }
        m_series->setBarWidth(0.8);
        chart->addSeries(m_series);
        auto *x = new QBarCategoryAxis(chart);
        x->append(labels);
        QFont small = x->labelsFont();
        small.setPointSize(7);
        x->setLabelsFont(small);
        chart->addAxis(x, Qt::AlignBottom);
        m_series->attachAxis(x);
        m_y = new QValueAxis(chart);
        m_y->setLabelFormat(QStringLiteral("%d"));
        chart->addAxis(m_y, Qt::AlignLeft);
        m_series->attachAxis(m_y);
        chart->legend()->hide();
        chart->setMargins(QMargins(2, 2, 2, 2));
        // The view lets go of its own empty chart without deleting it.
        QChart *empty = this->chart();
        setChart(chart);
        delete empty;
        setRenderHint(QPainter::Antialiasing);
    }

    // Writes only the values that changed. top starts at 1, so the y axis never collapses to a
    // zero-height range.
    void setCounts(const BandCounters &c, int total)
    {
        int top = 1;
        for (int i = 0; i < kBandSlots; ++i) {
            if (m_sets[i]->at(i) != c[i])
                m_sets[i]->replace(i, c[i]);
            top = std::max(top, c[i]);
        }
        // Whole-number ticks: 1, 2, 5, 10, 20, 50... apart, ten at most.
        int step = 1;
        // Traced for top = 37: a step of 1 gives 37 > 10, so the step becomes 2. 37 / 2 = 18 > 10,
        // so the step becomes 10. 37 / 10 = 3 ends the loop. The range is then rounded up to (37 +
        // 9) / 10 * 10 = 40.
        for (int k = 0; top / step > 10; ++k)
            step *= (k % 3 == 1) ? 5 : 2;
        m_y->setTickType(QValueAxis::TicksDynamic);
        m_y->setTickAnchor(0);
        m_y->setTickInterval(step);
        m_y->setRange(0, ((top + step - 1) / step) * step);
        chart()->setTitle(QStringLiteral("Total : ") + QString::number(total)
                          + QStringLiteral(" Annonces DX"));
    }

    // A slot's own set holds its bar at that same index, so this reads the bar's height.
    qreal value(int slot) const { return m_sets[slot]->at(slot); }
    QColor colour(int slot) const { return m_sets[slot]->color(); }

private:
    QStackedBarSeries *m_series;
    // m_sets[i] is the set for band slot i, and is also where its bar height lives.
    QBarSet *m_sets[kBandSlots];
    QValueAxis *m_y;
};

// ---- terminal ----------------------------------------------------------------

SpotTerminal::SpotTerminal(QWidget *parent) : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("Terminal"));
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::StrongFocus);
    // Capping the block count bounds the document size over a long session. The oldest lines drop
    // off first.
    setMaximumBlockCount(kMaxLines);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    // Undo history would otherwise keep a copy of every appended chunk.
    setUndoRedoEnabled(false);
    // Node tables line up only in a fixed-pitch font.
    QFont f = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);
    setFont(f);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, Qt::black);
    pal.setColor(QPalette::Text, QColor(0xC0, 0xFF, 0xC0));
    setPalette(pal);
}

void SpotTerminal::appendReceived(const QString &text)
{
    // Only the last lines can stay: a burst is cut before it reaches the view.
    QStringView v(text);
    qsizetype start = 0, lines = 0;
    for (qsizetype i = v.size() - 1; i >= 0; --i)
        if (v[i] == u'\n' && ++lines > kMaxLines) {
            start = i + 1;
            m_column = 0;
            break;
        }
    QString out;
    out.reserve(v.size() - start + 16);
    for (qsizetype i = start; i < v.size(); ++i) {
        const QChar c = v[i];
        if (c == u'\n') {
            out += c;
            m_column = 0;
        } else if (c == u'\t' || c.unicode() >= 0x20) {
            // Lines longer than kMaxColumns are wrapped by an inserted line end. m_column carries
            // over between calls, so a line that arrives over several chunks is measured as a
            // whole.
            if (m_column >= kMaxColumns) {
                out += u'\n';
                m_column = 0;
            }
            out += c;
            ++m_column;
        }
    }
    if (out.isEmpty())
        return;
    QScrollBar *bar = verticalScrollBar();
    // A separate cursor appends at the end without moving the user's cursor or selection. The view
    // is then scrolled to the last line.
    QTextCursor cur(document());
    cur.movePosition(QTextCursor::End);
    cur.insertText(out);
    bar->setValue(bar->maximum());
}

void SpotTerminal::keyPressEvent(QKeyEvent *e)
{
    // Copy and select-all keep their normal behaviour, so text can be taken from the terminal
    // without anything being sent.
    if (e->matches(QKeySequence::Copy) || e->matches(QKeySequence::SelectAll)) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    QString t;
    switch (e->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: t = QStringLiteral("\r\n"); break;
    case Qt::Key_Backspace: t = QStringLiteral("\b"); break;
    default: t = e->text(); break;
    }
    // Keys that produce no text, such as arrows and page keys, scroll and select as usual and are
    // not sent.
    if (t.isEmpty()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // Local echo: the node was asked not to echo.
    if (t == u"\b") {
        // Local backspace removes only characters typed on the current line, as counted by
        // m_column; it cannot reach past the start of the line.
        if (m_column > 0) {
            QTextCursor cur(document());
            cur.movePosition(QTextCursor::End);
            cur.deletePreviousChar();
            --m_column;
        }
    } else {
        // The CR of Return is stripped for display, but the text emitted below still carries it.
        appendReceived(QString(t).remove(u'\r'));
    }
    // The window forwards this text to the session one character at a time.
    emit typed(t);
}

void SpotTerminal::appendSent(const QString &text)
{
    // The added line end ensures the next received text starts on its own line.
    appendReceived(text + u'\n');
}

// ---- window --------------------------------------------------------------------

TSpotForm::TSpotForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TSpotForm"));
    // The window deletes itself after closing, so closeEvent is the last place its state is used.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Annonces DX sur Webcluster"));
    // The session, sound queue and model must exist before buildUi, which attaches the model to
    // the grid.
    m_session = new TelnetSession(this);
    m_sounds = new SoundQueue(this);
    m_model = new SpotGridModel(this);
    buildUi();

    connect(m_session, &TelnetSession::sessionConnected, this, &TSpotForm::sessionOpened);
    connect(m_session, &TelnetSession::sessionClosed, this, &TSpotForm::sessionClosed);
    connect(m_session, &TelnetSession::sessionError, this, &TSpotForm::sessionError);
    connect(m_session, &TelnetSession::dataAvailable, this, &TSpotForm::receiveData);

    // The server list is loaded before readSettings, so the saved server name can be matched
    // against it.
    loadServers(false);
    // Page 1 is the terminal, where the login dialogue appears.
    m_page->setCurrentIndex(1);

    setStatus(0, false, QString());
    setStatus(1, false, QString());
    // Without Internet access, Connect starts out disabled; checkInternet re-enables it once
    // access returns.
    if (!InternetAvailable()) {
        m_connect->setEnabled(false);
        setStatus(0, false, QStringLiteral("Pas d'accès à Internet"));
        addInfo(QStringLiteral("Pas de connexion à Internet"));
    }
    m_clock->start();
    readSettings();
    updateDependentControls();
}

TSpotForm::~TSpotForm() = default;

// A missing or unreadable file is reported, but the list is still replaced with whatever was read,
// which may be nothing.
void TSpotForm::loadServers(bool reload)
{
    const QString path = State().ProgramDir + QString::fromUtf16(kClusterFileName);
    QList<ClusterServer> servers;
    const ClusterFileStatus st = readClusterFile(path, &servers);
    if (st == ClusterFileStatus::Missing)
        UI().warning(this, QStringLiteral("Cluster.dta"),
                     QStringLiteral("Ce fichier de données est introuvable...\n"
                                    "Vérifiez qu'il se trouve bien dans le répertoire \n"
                                    "racine du programme."));
    else if (st == ClusterFileStatus::ReadError)
        UI().warning(this, kAttention, QStringLiteral("Erreur en lisant le fichier [Cluster.dta]"));
    m_servers = servers;
    const QString current = m_serv->currentText();
    // Blocking signals stops serverChosen from overwriting the address and port while the combo
    // box is refilled.
    const QSignalBlocker block(m_serv);
    m_serv->clear();
    for (const ClusterServer &s : m_servers)
        m_serv->addItem(s.name);
    // A reload keeps the chosen node when it is still listed.
    m_serv->setCurrentIndex(reload ? m_serv->findText(current, Qt::MatchExactly) : -1);
    // On the first load, index -1 leaves no server chosen; a reload keeps the chosen one, or none
    // if it is no longer listed.
    if (reload)
        addInfo(QStringLiteral("Liste des serveurs rechargée : %1 serveur(s)").arg(m_servers.size()));
}

// Opens the server file in the system's handler for it. The list is read again only when the user
// clicks Recharger.
void TSpotForm::editServers()
{
    const QString path = State().ProgramDir + QString::fromUtf16(kClusterFileName);
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        UI().warning(this, kAttention,
                     QStringLiteral("Aucun éditeur de texte n'a pu être ouvert pour le fichier\n%1\n\n"
                                    "Modifiez-le avec l'éditeur de votre choix (une ligne par serveur : "
                                    "nom|adresse|port), puis cliquez sur \"Recharger\".")
                         .arg(QDir::toNativeSeparators(path)));
}

void TSpotForm::buildUi()
{
    // At least the classic width; a maximised window uses the whole area.
    setMinimumWidth(750);
    setMinimumHeight(600);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 0);
    root->setSpacing(4);

    // --- connection and announcement pages, details beside them
    auto *top = new QHBoxLayout;
    root->addLayout(top);
    m_topTabs = new QTabWidget(this);
    m_topTabs->setObjectName(QStringLiteral("TopPages"));
    top->addWidget(m_topTabs, 3);

    auto *connectTab = new QWidget;
    connectTab->setObjectName(QStringLiteral("ConnectTab"));
    m_topTabs->addTab(connectTab, QStringLiteral("Connexion"));
    auto *cg = new QGridLayout(connectTab);
    cg->setContentsMargins(6, 4, 6, 4);
    cg->setVerticalSpacing(1);
    m_ind = edit("INDEdit", connectTab);
    m_nom = edit("NOMEdit", connectTab);
    m_pass = edit("PASSEdit", connectTab);
    m_pass->setEchoMode(QLineEdit::Password);
    m_serv = new QComboBox(connectTab);
    m_serv->setObjectName(QStringLiteral("SERVCombo"));
    m_url = edit("URLEdit", connectTab);
    m_port = edit("PORTEdit", connectTab);
    const char *labels[] = {"Indicatif", "Prénom", "Mot de passe", "Serveur", "Adresse", "Port"};
    QWidget *fields[] = {m_ind, m_nom, m_pass, m_serv, m_url, m_port};
    // Rows 0 to 5 pair each caption with its field in column 1.
    for (int i = 0; i < 6; ++i) {
        cg->addWidget(new QLabel(QString::fromUtf8(labels[i]), connectTab), i, 0);
        cg->addWidget(fields[i], i, 1);
    }
    // The three Envoi buttons sit beside the callsign, first name and password fields. Button i
    // sends login field i + 1.
    for (int i = 0; i < 3; ++i) {
        m_envoi[i] = button(QStringLiteral("Envoi"), "", connectTab);
        m_envoi[i]->setObjectName(QStringLiteral("BitBtn%1").arg(i + 1));
        m_envoi[i]->setProperty("tag", i + 1);
        m_envoi[i]->setEnabled(false);
        cg->addWidget(m_envoi[i], i, 2);
        connect(m_envoi[i], &QPushButton::clicked, this, [this, i] { sendLogin(i + 1); });
    }
    m_connect = button(QStringLiteral("Connecter"), "ConnectBtn", connectTab);
    m_disconnect = button(QStringLiteral("Déconnecter"), "DisconnectBtn", connectTab);
    m_disconnect->setEnabled(false);
    // Connect and Disconnect share column 2 with the Envoi buttons, on the server and address
    // rows.
    cg->addWidget(m_connect, 3, 2);
    cg->addWidget(m_disconnect, 4, 2);
    cg->setColumnStretch(1, 1);

    auto *spotTab = new QWidget;
    spotTab->setObjectName(QStringLiteral("SpotTab"));
    m_topTabs->addTab(spotTab, QStringLiteral("Annonce"));
    auto *sg = new QGridLayout(spotTab);
    sg->setContentsMargins(6, 6, 6, 6);
    sg->setVerticalSpacing(3);
    m_spotEdit = edit("SPOTEdit", spotTab);
    // The cluster adds its own date, time and prefix to a spot, so the callsign and comment are
    // kept short.
    m_spotEdit->setMaxLength(12);
    m_frqEdit = edit("FRQEdit", spotTab);
    m_comEdit = edit("COMEdit", spotTab);
    m_comEdit->setMaxLength(25);
    sg->addWidget(new QLabel(QStringLiteral("Indicatif"), spotTab), 0, 0);
    sg->addWidget(new QLabel(QStringLiteral("Fréquence"), spotTab), 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Commentaire"), spotTab), 0, 2);
    sg->addWidget(m_spotEdit, 1, 0);
    sg->addWidget(m_frqEdit, 1, 1);
    sg->addWidget(m_comEdit, 1, 2);
    m_confBtn = button(QStringLiteral("Créer le message"), "CONFBtn", spotTab);
    sg->addWidget(m_confBtn, 1, 3);
    m_dxSpotEdit = edit("DXSpotEdit", spotTab);
    m_dxSpotEdit->setPlaceholderText(QStringLiteral("DX indicatif fréquence commentaire"));
    sg->addWidget(m_dxSpotEdit, 2, 0, 1, 3);
    m_dxBtn = button(QStringLiteral("Envoyer"), "DXBtn", spotTab);
    m_dxBtn->setEnabled(false);
    sg->addWidget(m_dxBtn, 2, 3);
    auto *help = new QLabel(
        QStringLiteral("Syntaxe: INDICATIF FREQUENCE COMMENTAIRES - L'indicatif est celui du DX, pas "
                       "le vôtre. Le format de la fréquence est 14025.0. Les commentaires (optionnels) "
                       "doivent être très courts car le cluster va y rajouter la date, l'heure et le "
                       "préfixe."),
        spotTab);
    help->setObjectName(QStringLiteral("SyntaxLabel"));
    help->setWordWrap(true);
    sg->addWidget(help, 3, 0, 1, 4);
    sg->setRowStretch(4, 1);

    auto *details = new QGroupBox(QStringLiteral(" DX Spot sélectionné "), this);
    details->setObjectName(QStringLiteral("DetailBox"));
    auto *dg = new QGridLayout(details);
    dg->setContentsMargins(6, 4, 6, 4);
    dg->setVerticalSpacing(2);
    // names and captions must stay index-aligned with each other and with the field order used in
    // showDetails.
    const char *names[] = {"HOURPanel", "INDPanel", "FRQPanel", "DXDPanel", "COMPanel", "PAYSPanel",
                           "CQPanel",   "ITUPanel", "WACPanel", "LATPanel", "LNGPanel"};
    const char *captions[] = {"Heure", "Indicatif", "Fréquence", "Annoncé par", "Commentaire", "Pays",
                              "CQ",    "ITU",       "WAC",       "Lat.",        "Long."};
    for (int i = 0; i < 11; ++i)
        m_panels[i] = panel(details, names[i]);
    int row = 0;
    // The first six details (time to country) each take a full row.
    for (int i = 0; i < 6; ++i, ++row) {
        dg->addWidget(new QLabel(QString::fromUtf8(captions[i]), details), row, 0);
        dg->addWidget(m_panels[i], row, 1, 1, 3);
    }
    // The last five are laid out in pairs: CQ and ITU, WAC and Lat., then Long. alone on the last
    // row.
    for (int i = 6; i < 11; i += 2, ++row) {
        dg->addWidget(new QLabel(QString::fromUtf8(captions[i]), details), row, 0);
        dg->addWidget(m_panels[i], row, 1);
        if (i + 1 < 11) {
            dg->addWidget(new QLabel(QString::fromUtf8(captions[i + 1]), details), row, 2);
            dg->addWidget(m_panels[i + 1], row, 3);
        }
    }
    dg->setColumnStretch(1, 1);
    dg->setColumnStretch(3, 1);
    top->addWidget(details, 2);

    // --- the four pages
    m_page = new QTabWidget(this);
    m_page->setObjectName(QStringLiteral("SpotPage"));
    root->addWidget(m_page, 1);

    m_gridPage = new QWidget;
    m_gridPage->setObjectName(QStringLiteral("GridPage"));
    auto *gl = new QVBoxLayout(m_gridPage);
    gl->setContentsMargins(0, 0, 0, 0);
    m_grid = new QTableView(m_gridPage);
    m_grid->setObjectName(QStringLiteral("SpotGrid"));
    m_grid->setModel(m_model);
    // A double-click tunes the radio to the spot (when the rig link runs).
    connect(m_grid, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        if (!i.isValid() || i.row() >= m_model->rows().size())
            return;
        // Cell 2 is the frequency in kHz, so for example "14025.0" becomes 14025000 Hz. The sixth
        // cell is passed along with it.
        const QStringList &c = m_model->rows()[i.row()].cells;
        bool ok = false;
        const double khz = c.value(2).trimmed().toDouble(&ok);
        // Text that does not parse, non-positive values and absurdly large values tune nothing.
        // llround avoids a truncation such as 7073999 Hz for 7074.0 kHz.
        if (ok && khz > 0 && khz < 1e9)
            RadioFeed::instance()->requestTune(quint64(std::llround(khz * 1000)), c.value(5));
    });
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(16);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->horizontalHeader()->setHighlightSections(false);
    // Both headers start hidden. The horizontal one is shown once rows arrive in handleLines or
    // reloadList.
    m_grid->horizontalHeader()->hide();
    m_grid->setWordWrap(false);
    QFont gridFont = m_grid->font();
    gridFont.setPointSize(8);
    m_grid->setFont(gridFont);
    m_grid->horizontalHeader()->setFont(gridFont);
    m_grid->setStyleSheet(QStringLiteral(
        "QTableView#SpotGrid { selection-background-color: #000080; selection-color: white; }"));
    gl->addWidget(m_grid);
    // The filter lets column widths follow the grid page's own resizes, not only the window's.
    m_gridPage->installEventFilter(this);
    m_page->addTab(m_gridPage, QStringLiteral("Liste des DX Spots"));
    // Moving the current row, including the jump to the newest row in handleLines, refreshes the
    // detail panels.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) { showDetails(cur.row()); });

    m_terminal = new SpotTerminal;
    m_page->addTab(m_terminal, QStringLiteral("Terminal"));
    connect(m_terminal, &SpotTerminal::typed, this, [this](const QString &t) {
        for (QChar c : t)
            m_session->sendKey(c);
    });

    // Created without a parent; addTab makes the tab widget its owner.
    m_chart = new SpotChart(nullptr);
    m_page->addTab(m_chart, QStringLiteral("Statistiques"));

    auto *config = new QWidget;
    config->setObjectName(QStringLiteral("ConfigPage"));
    auto *cfg = new QHBoxLayout(config);
    cfg->setContentsMargins(4, 4, 4, 4);
    m_info = new QListWidget(config);
    m_info->setObjectName(QStringLiteral("InfoList"));
    cfg->addWidget(m_info);
    auto *right = new QGridLayout;
    cfg->addLayout(right, 1);

    auto *soundBox = new QGroupBox(QStringLiteral(" Annonce sonore "), config);
    soundBox->setObjectName(QStringLiteral("SoundBox"));
    auto *sb = new QVBoxLayout(soundBox);
    sb->setSpacing(2);
    auto *wavRow = new QHBoxLayout;
    m_spotWav = edit("SpotWavEdit", soundBox);
    wavRow->addWidget(m_spotWav, 1);
    m_play = button(QStringLiteral("Ecouter maintenant"), "PlayBtn", soundBox);
    wavRow->addWidget(m_play);
    sb->addLayout(wavRow);
    auto *group = new QGroupBox(QStringLiteral("Annonce"), soundBox);
    group->setObjectName(QStringLiteral("SoundGroup"));
    auto *gv = new QGridLayout(group);
    gv->setVerticalSpacing(1);
    m_soundGroup = new QButtonGroup(group);
    const char *modes[] = {"Pas d'annonce sonore", "Activer l'annonce sonore",
                           "Annoncer l'indicatif complet", "Annoncer le préfixe seulement"};
    // Button ids 0 to 3 are the SoundType setting and are passed to SpotIntake as the sound mode.
    // They are laid out two per row.
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(modes[i]), group);
        r->setObjectName(QStringLiteral("SoundGroup%1").arg(i));
        m_soundGroup->addButton(r, i);
        gv->addWidget(r, i / 2, i % 2);
    }
    sb->addWidget(group);
    right->addWidget(soundBox, 0, 0, 1, 2);

    auto *alertBox = new QGroupBox(QStringLiteral(" Alerte "), config);
    alertBox->setObjectName(QStringLiteral("AlertBox"));
    auto *ab = new QVBoxLayout(alertBox);
    ab->setSpacing(2);
    m_alertEdit = edit("AlertEdit", alertBox);
    ab->addWidget(m_alertEdit);
    m_alertSound = new QCheckBox(QStringLiteral("M'alerter si cet indicatif est annoncé"), alertBox);
    m_alertSound->setObjectName(QStringLiteral("AlertSound"));
    ab->addWidget(m_alertSound);
    m_alertWav = edit("AlertWavEdit", alertBox);
    ab->addWidget(m_alertWav);
    m_play2 = button(QStringLiteral("Ecouter maintenant"), "PlayBtn2", alertBox);
    ab->addWidget(m_play2);
    right->addWidget(alertBox, 1, 0);

    auto *editBox = new QGroupBox(QStringLiteral(" Edition "), config);
    editBox->setObjectName(QStringLiteral("EditBox"));
    auto *eb = new QVBoxLayout(editBox);
    m_editBtn = button(QStringLiteral("Editer"), "EditBtn", editBox);
    m_listBtn = button(QStringLiteral("Recharger"), "SpotListBtn", editBox);
    m_listBtn->setToolTip(QStringLiteral("Relire la liste des serveurs (Cluster.dta)"));
    m_openBtn = button(QStringLiteral("Ouvrir une liste..."), "OpenListBtn", editBox);
    m_openBtn->setToolTip(QStringLiteral("Afficher une liste de spots enregistrée"));
    eb->addWidget(m_editBtn);
    eb->addWidget(m_listBtn);
    eb->addWidget(m_openBtn);
    eb->addStretch(1);
    right->addWidget(editBox, 1, 1);
    right->setColumnStretch(0, 3);
    right->setColumnStretch(1, 1);
    m_page->addTab(config, QStringLiteral("Configuration"));

    // --- status bar
    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    for (int i = 0; i < 3; ++i) {
        auto *w = new QWidget(status);
        auto *h = new QHBoxLayout(w);
        h->setContentsMargins(2, 0, 2, 0);
        m_statusIcon[i] = new QLabel(w);
        m_statusIcon[i]->setObjectName(QStringLiteral("StatusIcon%1").arg(i));
        m_statusText[i] = new QLabel(w);
        m_statusText[i]->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        h->addWidget(m_statusIcon[i]);
        h->addWidget(m_statusText[i], 1);
        status->addWidget(w, i == 2 ? 0 : 1);
    }
    m_statusIcon[2]->setPixmap(style()->standardIcon(QStyle::SP_DriveNetIcon).pixmap(16, 16));
    m_statusText[2]->setText(QStringLiteral("Cluster DX par telnet"));
    root->addWidget(status);

    // Every 5 s, checkInternet refreshes network status panel 0. The clock is stopped while a
    // session is open.
    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("Clock"));
    m_clock->setInterval(5000);
    connect(m_clock, &QTimer::timeout, this, &TSpotForm::checkInternet);

    // --- wiring
    connect(m_serv, &QComboBox::currentIndexChanged, this, &TSpotForm::serverChosen);
    connect(m_connect, &QPushButton::clicked, this, &TSpotForm::connectClicked);
    connect(m_disconnect, &QPushButton::clicked, this, &TSpotForm::disconnectClicked);
    connect(m_confBtn, &QPushButton::clicked, this, &TSpotForm::createMessage);
    connect(m_dxBtn, &QPushButton::clicked, this, &TSpotForm::sendSpot);
    connect(m_alertEdit, &QLineEdit::textChanged, this, &TSpotForm::updateDependentControls);
    connect(m_spotWav, &QLineEdit::textChanged, this, &TSpotForm::updateDependentControls);
    connect(m_alertWav, &QLineEdit::textChanged, this, &TSpotForm::updateDependentControls);
    // Each play button plays whatever path its field currently holds.
    connect(m_play, &QPushButton::clicked, this, [this] { UI().playSound(m_spotWav->text()); });
    connect(m_play2, &QPushButton::clicked, this, [this] { UI().playSound(m_alertWav->text()); });
    connect(m_editBtn, &QPushButton::clicked, this, &TSpotForm::editServers);
    connect(m_listBtn, &QPushButton::clicked, this, [this] { loadServers(true); });
    connect(m_openBtn, &QPushButton::clicked, this, &TSpotForm::reloadList);
}

// Folder of the connection sounds (succes.wav, echec.wav) and of the spelling files.
QString TSpotForm::soundDir() const
{
    return State().ProgramDir + QStringLiteral("Sons/");
}

QString TSpotForm::statusText(int panel) const
{
    return m_statusText[panel]->text();
}

bool TSpotForm::statusOk(int panel) const
{
    return m_statusOk[panel];
}

// Panel 0 shows the network state, panel 1 the session state; panel 2 keeps its fixed label.
void TSpotForm::setStatus(int panel, bool ok, const QString &text)
{
    m_statusOk[panel] = ok;
    m_statusIcon[panel]->setPixmap(statusPixmap(ok));
    m_statusText[panel]->setText(text);
}

void TSpotForm::addInfo(const QString &text)
{
    m_info->addItem(text);
    // takeItem hands the item back to the caller, so it is deleted here.
    while (m_info->count() > kMaxInfoLines)
        delete m_info->takeItem(0);
    m_info->scrollToBottom();
}

// ---- settings ----------------------------------------------------------------

void TSpotForm::readSettings()
{
    // "Néant" stands for no password when neither the settings nor the keychain supply one.
    QString password = kNone;
    try {
        Settings s;
        m_ind->setText(s.readString(kStation, QStringLiteral("CallSign"), QStringLiteral("QX0AA")));
        m_nom->setText(s.readString(kStation, QStringLiteral("Prenom"), QStringLiteral("Dominique")));
        // A password left in the settings by an older version moves to the keychain.
        if (s.contains(kSpots, QStringLiteral("Password"))) {
            password = s.readString(kSpots, QStringLiteral("Password"), kNone);
            m_legacyPassword = true;
        }
        const QString server = s.readString(kSpots, QStringLiteral("Serveur"), kNone);
        m_url->setText(s.readString(kSpots, QStringLiteral("Adresse"), kNone));
        m_port->setText(s.readString(kSpots, QStringLiteral("Port"), kNone));
        m_spotWav->setText(s.readString(kSpots, QStringLiteral("SpotWav"), QString()));
        m_alertWav->setText(s.readString(kSpots, QStringLiteral("AlertWav"), QString()));
        const int mode = s.readInteger(kSpots, QStringLiteral("SoundType"), 0);
        // An out-of-range stored mode is clamped to 0..3 instead of leaving no button checked.
        if (QAbstractButton *b = m_soundGroup->button(qBound(0, mode, 3)))
            b->setChecked(true);
        m_alertSound->setChecked(s.readBool(kSpots, QStringLiteral("AlertSound"), false));
        // With signals blocked, choosing the saved server keeps the saved address and port rather
        // than the list's. The placeholder shows the saved name when it is not in the list.
        const QSignalBlocker block(m_serv);
        m_serv->setCurrentIndex(m_serv->findText(server, Qt::MatchExactly));
        m_serv->setPlaceholderText(server);
    } catch (const SettingsError &e) {
        UI().warning(this, SettingsErrorTitle, e.userText());
    }
    // Covers a settings error that struck before the mode was read.
    if (!m_soundGroup->checkedButton())
        m_soundGroup->button(0)->setChecked(true);
    m_pass->setText(password);
    // m_passwordRead is what the keychain is known to hold. writeSettings writes to the keychain
    // only when the field differs from it.
    m_passwordRead = m_legacyPassword ? QString() : password;
    if (!m_legacyPassword) {
        // The reply can arrive later; it replaces the field only when the keychain holds an entry.
        Secrets().read(kPasswordKey, this, [this](bool found, const QString &value, const QString &error) {
            if (found) {
                m_pass->setText(value);
                m_passwordRead = value;
            } else if (!error.isEmpty()) {
                addInfo(QStringLiteral("Trousseau du système indisponible (%1) : le mot de passe "
                                       "ne sera pas retenu. Démarrez le trousseau de votre session "
                                       "(GNOME Keyring, KWallet) puis rouvrez cette fenêtre.")
                            .arg(error));
            }
        });
    }
}

void TSpotForm::writeSettings()
{
    try {
        Settings s;
        // With no listed server chosen, the name shown as placeholder is saved, so a name missing
        // from the list survives.
        s.writeString(kSpots, QStringLiteral("Serveur"), m_serv->currentIndex() >= 0
                                                             ? m_serv->currentText().trimmed()
                                                             : m_serv->placeholderText().trimmed());
        s.writeString(kSpots, QStringLiteral("Adresse"), m_url->text().trimmed());
        s.writeString(kSpots, QStringLiteral("Port"), m_port->text().trimmed());
        s.writeString(kSpots, QStringLiteral("SpotWav"), m_spotWav->text());
        s.writeString(kSpots, QStringLiteral("AlertWav"), m_alertWav->text());
        // checkedId is -1 when no button is checked; this stores 0 in that case.
        s.writeInteger(kSpots, QStringLiteral("SoundType"), qMax(0, m_soundGroup->checkedId()));
        s.writeBool(kSpots, QStringLiteral("AlertSound"), m_alertSound->isChecked());
        if (m_legacyPassword)
            s.remove(kSpots, QStringLiteral("Password"));
    } catch (const SettingsError &e) {
        UI().warning(this, SettingsErrorTitle, e.userText());
    }
    // Compared trimmed, so spaces alone never count as a change to store.
    const QString password = m_pass->text().trimmed();
    if (password != m_passwordRead) {
        // The failure warning has no parent window.
        Secrets().write(kPasswordKey, password, [](bool ok, const QString &error) {
            if (!ok)
                UI().warning(nullptr, kAttention,
                             QStringLiteral("Le mot de passe du cluster n'a pas pu être enregistré "
                                            "dans le trousseau du système : ")
                                 + error);
        });
    }
}

// ---- internet and connection ---------------------------------------------------

void TSpotForm::checkInternet()
{
    // Connect follows the system's network state on every tick.
    if (!InternetAvailable()) {
        m_connect->setEnabled(false);
        setStatus(0, false, QStringLiteral("Pas de connexion à Internet"));
        return;
    }
    m_connect->setEnabled(true);
    // The system's word is not enough: the node's name must resolve too.
    const QString host = m_url->text().trimmed();
    // With no usable host name there is nothing to resolve. While a lookup is pending, neither a
    // new lookup nor a status change happens, so its result is not overwritten.
    if (host.isEmpty() || host == kNone || m_lookupPending) {
        if (!m_lookupPending)
            setStatus(0, true, QStringLiteral("Réseau disponible"));
        return;
    }
    m_lookupPending = true;
    // Only one lookup runs at a time, and its result alone sets panel 0.
    QHostInfo::lookupHost(host, this, [this, host](const QHostInfo &info) {
        m_lookupPending = false;
        if (info.error() == QHostInfo::NoError && !info.addresses().isEmpty())
            setStatus(0, true, QStringLiteral("Accès à Internet établi"));
        else
            setStatus(0, false, QStringLiteral("Nom de serveur introuvable (DNS) : ") + host);
    });
}

void TSpotForm::serverChosen(int index)
{
    // -1 from a cleared or unmatched combo box is ignored, leaving the fields as they are.
    if (index < 0 || index >= m_servers.size())
        return;
    m_url->setText(m_servers[index].address);
    m_port->setText(m_servers[index].port);
    m_connect->setEnabled(true);
}

void TSpotForm::connectClicked()
{
    // The list stays: a failed or new connection must not lose received spots.
    m_page->setCurrentIndex(1);
    // A fresh splitter keeps a half line from the previous session from being joined to the new
    // one's first line.
    m_splitter = LineSplitter();
    m_userClosed = false;
    m_connect->setEnabled(false);
    m_listBtn->setEnabled(false);
    m_disconnect->setEnabled(true);
    // The clock would re-enable Connect during the session, so it is stopped here and restarted
    // only when the user disconnects.
    m_clock->stop();
    m_session->connectToHost(m_url->text(), m_port->text());
}

void TSpotForm::disconnectClicked()
{
    // Set before disconnecting, so that sessionClosed reports "à votre demande" instead of the
    // session's own reason.
    m_userClosed = true;
    m_session->disconnectFromHost();
    m_connect->setEnabled(true);
    m_listBtn->setEnabled(true);
    m_disconnect->setEnabled(false);
    m_clock->start();
}

void TSpotForm::sessionOpened()
{
    m_connected = true;
    // The Envoi buttons come alive for the login dialogue; sendLogin disables each after one use.
    for (QPushButton *b : m_envoi)
        b->setEnabled(true);
    m_sounds->play({soundDir() + QStringLiteral("succes.wav")});
    const QString text = QStringLiteral("Connecté au serveur ") + m_url->text();
    setStatus(1, true, text);
    addInfo(text);
}

void TSpotForm::sessionClosed()
{
    m_connected = false;
    // What the server sent last without a line end still counts.
    if (std::optional<QByteArray> rest = m_splitter.flush())
        handleLines({*rest});
    // During close, buttons, sounds and messages are left alone.
    if (m_closing)
        return;
    for (QPushButton *b : m_envoi)
        b->setEnabled(false);
    m_connect->setEnabled(true);
    m_disconnect->setEnabled(false);
    // Recharger works again whatever ended the session.
    m_listBtn->setEnabled(true);
    m_sounds->play({soundDir() + QStringLiteral("echec.wav")});
    QString text = QStringLiteral("Déconnecté du serveur ") + m_url->text();
    // An empty reason adds no parentheses.
    const QString reason = m_userClosed ? QStringLiteral("à votre demande") : m_session->closeReason();
    if (!reason.isEmpty())
        text += QStringLiteral(" (") + reason + u')';
    setStatus(1, false, text);
    addInfo(text);
}

void TSpotForm::sessionError(const QString &message)
{
    if (m_closing)
        return;
    UI().beep(Interaction::Beep::Error);
    addInfo(message);
    m_terminal->appendReceived(QStringLiteral("\n*** ") + message + u'\n');
}

void TSpotForm::sendLogin(int tag)
{
    // Tag 1 sends the callsign, tag 2 the first name, and any other tag the password.
    QLineEdit *field = tag == 1 ? m_ind : tag == 2 ? m_nom : m_pass;
    const QString text = field->text().trimmed() + QStringLiteral("\r\n");
    for (QChar c : text)
        m_session->sendKey(c);
    // The node does not echo (its echo offer was refused): show what went out.
    m_terminal->appendSent(tag == 3 ? QString(field->text().trimmed().size(), u'*') : field->text().trimmed());
    m_envoi[tag - 1]->setEnabled(false);
}

// ---- received data ---------------------------------------------------------------

void TSpotForm::receiveData(const QByteArray &data)
{
    // The terminal shows decoded text, while the spot parser works on the raw bytes; the two are
    // independent.
    m_terminal->appendReceived(decodeClusterText(data).remove(u'\r'));
    handleLines(m_splitter.feed(data));
}

void TSpotForm::handleLines(const QList<QByteArray> &lines)
{
    // Without the data module, no logbook table is passed to the intake.
    const TraficTable *table = TDM::instance() ? TDM::instance()->Table() : nullptr;
    SpotSoundChoice sound;
    sound.alertCall = m_alertEdit->text().trimmed();
    sound.alertOn = m_alertSound->isChecked();
    sound.mode = m_soundGroup->checkedId();
    // A new intake is built per block, but m_seen outlives it and is passed by pointer, so its
    // contents carry from block to block.
    SpotBlock block = SpotIntake(dxccList(), table, bandCounters(), &m_seen).take(lines, sound);
    // The time in these messages is UTC, written as hh:mm:ss.
    const QString now = QDateTime::currentDateTimeUtc().toString(QStringLiteral("hh:mm:ss"));
    for (const QString &call : std::as_const(block.alertCalls))
        addInfo(call + QStringLiteral(" signalé à ") + now);
    // Spot records are kept even when the block adds no grid rows; the chart total and the saved
    // list come from them.
    m_spots.append(block.spots);
    if (block.rows.isEmpty())
        return;
    m_model->appendRows(block.rows);
    m_grid->horizontalHeader()->show();
    const QModelIndex last = m_model->index(m_model->rowCount() - 1, 0);
    // Making the newest row current also refreshes the detail panels through currentRowChanged.
    m_grid->setCurrentIndex(last);
    m_grid->scrollTo(last);
    updateChart();
    // One sound per block: a burst of spots gives one announcement.
    if (block.alertSound)
        UI().playSound(m_alertWav->text());
    if (block.spotSound)
        UI().playSound(m_spotWav->text());
    // Spelling takes its time: the last spot of the block, and none while
    // the previous one is still being spelled.
    if (!block.spellText.isEmpty() && !m_sounds->busy()) {
        m_sounds->play(spellingFiles(soundDir(), block.spellText));
        addInfo(block.spelledCall + QStringLiteral(" signalé à ") + now);
    }
}

void TSpotForm::updateChart()
{
    // The title's total is the number of spot records kept this session.
    m_chart->setCounts(bandCounters(), int(m_spots.size()));
}

void TSpotForm::showDetails(int row)
{
    if (row < 0 || row >= m_model->rowCount())
        return;
    const SpotRow &r = m_model->rows()[row];
    const QString time = r.cells.value(0), call = r.cells.value(1);
    // Searches from the newest record, so the latest spot with the same time and callsign wins.
    // Rows loaded from a file have no record here, and the panels keep what they showed.
    for (qsizetype i = m_spots.size() - 1; i >= 0; --i) {
        const TDXSPOT &s = m_spots[i];
        if (s.SpotTime != time || s.SpotCall != call)
            continue;
        const QString texts[11] = {s.SpotTime,    s.SpotCall, s.SpotFreq, s.SpotBy,
                                   s.SpotComment, s.SpotCountry, s.SpotCQ, s.SpotITU,
                                   s.SpotContinent, s.SpotLat, s.SpotLon};
        for (int k = 0; k < 11; ++k)
            m_panels[k]->setText(texts[k]);
        // Panels 1 and 5 (callsign and country) take the row's band colour, with black text.
        for (QLabel *p : {m_panels[1], m_panels[5]}) {
            QPalette pal = p->palette();
            pal.setColor(QPalette::Window, r.colour);
            pal.setColor(QPalette::WindowText, Qt::black);
            p->setPalette(pal);
        }
        return;
    }
}

// ---- announcing -------------------------------------------------------------------

void TSpotForm::createMessage()
{
    // Builds for example "DX QX0AA 14025.0 test". The line stays editable before it is sent.
    m_dxSpotEdit->setText(QStringLiteral("DX ") + m_spotEdit->text() + u' ' + m_frqEdit->text() + u' '
                          + m_comEdit->text());
    // Sending is allowed once per created message; sendSpot disables it again.
    m_dxBtn->setEnabled(true);
}

void TSpotForm::sendSpot()
{
    m_session->sendText(m_dxSpotEdit->text().trimmed() + QStringLiteral("\r\n"));
    m_terminal->appendSent(m_dxSpotEdit->text().trimmed());
    m_dxBtn->setEnabled(false);
}

void TSpotForm::updateDependentControls()
{
    // An alert needs a callsign of at least three characters. Playing needs a path longer than ten
    // characters.
    m_alertSound->setEnabled(m_alertEdit->text().size() > 2);
    m_play->setEnabled(m_spotWav->text().size() > 10);
    m_play2->setEnabled(m_alertWav->text().size() > 10);
}

// ---- spot lists ----------------------------------------------------------------------

void TSpotForm::reloadList()
{
    const QString path = UI().openFileName(this, QStringLiteral("Ouvrir un fichier de Spots DX..."),
                                           spotSaveFolder(State().ProgramDir),
                                           QStringLiteral("Fichiers TRAFILOG (Texte)|*.txt"),
                                           QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        UI().warning(this, kAttention,
                     QStringLiteral("Erreur en lisant le fichier [") + QFileInfo(path).fileName()
                         + u']');
        return;
    }
    // A spot list is small; a file far larger is not one.
    const QByteArray bytes = f.read(64 * 1024 * 1024);
    QList<QStringList> table = spotRowsFromCsv(bytes);
    if (!table.isEmpty() && table.first() == SpotGridModel::headerTitles())
        table.removeFirst();
    const TraficTable *logbook = TDM::instance() ? TDM::instance()->Table() : nullptr;
    QList<SpotRow> rows;
    rows.reserve(table.size());
    for (QStringList &cells : table) {
        // Short rows are padded and long ones cut to exactly kColumns cells, so the cells[1] and
        // cells[2] reads below are in range.
        while (cells.size() < SpotGridModel::kColumns)
            cells << QString();
        SpotRow r;
        r.cells = cells.mid(0, SpotGridModel::kColumns);
        // The colour comes from the frequency cell; the worked flag comes from the callsign cell
        // checked against the logbook.
        r.colour = BandNumber(r.cells[2]).colour;
        r.worked = workedBefore(logbook, r.cells[1]);
        rows << r;
    }
    // The grid rows are replaced, but the session's spot records stay, so the chart and the saved
    // list are unchanged.
    m_model->setRows(rows);
    m_grid->horizontalHeader()->setVisible(!rows.isEmpty());
    m_page->setCurrentIndex(0);
}

bool TSpotForm::askSaveList()
{
    // With nothing received, no question is asked and the call reports success.
    if (m_spots.isEmpty())
        return true;
    const QString folder = spotSaveFolder(State().ProgramDir);
    const QDate day = QDate::currentDate();
    // Declining counts as success: nothing is written and nothing is reported.
    if (!UI().question(this, QStringLiteral("Question"),
                       QStringLiteral("Sauvegarder la liste de ces DX Spots ?\n\nElle sera ajoutée au fichier "
                                      "\"%1\"\ndu dossier %2")
                           .arg(spotSaveFileName(day), QDir::toNativeSeparators(folder)),
                       true))
        return true;
    QList<QStringList> rows;
    rows.reserve(m_spots.size());
    for (const TDXSPOT &s : m_spots)
        rows.append({s.SpotTime, s.SpotCall, s.SpotFreq, s.SpotBy, s.SpotCountry, s.SpotComment});
    const SpotSaveResult r = saveSpotRows(folder, day, rows);
    if (!r.ok) {
        UI().warning(this, kAttention, r.error);
        return false;
    }
    return true;
}

// ---- window life ------------------------------------------------------------------------

void TSpotForm::closeEvent(QCloseEvent *e)
{
    // m_closed makes the shutdown run once, even if close events repeat.
    if (!m_closed) {
        m_closed = true;
        // Set first, so session callbacks that still arrive leave the window alone.
        m_closing = true;
        m_clock->stop();
        // Emptying the queue keeps spelling from continuing after the window is gone.
        m_sounds->clear();
        writeSettings();
        // Its result does not stop the close; a write failure has already been shown to the user.
        askSaveList();
        // The session's signals are cut before disconnecting, so the closing connection reaches no
        // slot of this window.
        m_session->disconnect(this);
        m_session->disconnectFromHost();
        SendToMain(MainCode::CloseCluster);
    }
    // The close is always accepted.
    e->accept();
}

void TSpotForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // A frame placed smaller than the window's minimum grows to it.
    if (QWidget *frame = parentWidget(); frame && frame->inherits("QMdiSubWindow"))
        frame->setMinimumSize(frame->minimumSizeHint());
}

void TSpotForm::resizeEvent(QResizeEvent *e)
{
    QWidget::resizeEvent(e);
    // The information list takes a third of the window width; the sound and alert boxes get the
    // rest.
    m_info->setFixedWidth(width() / 3);
    applyColumnWidths();
}

bool TSpotForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_gridPage && e->type() == QEvent::Resize)
        applyColumnWidths();
    return QWidget::eventFilter(o, e);
}

void TSpotForm::applyColumnWidths()
{
    // Example for w = 900: the columns get 60, 112, 90, 112 and 225, totalling 599. The last
    // column gets 900 - 599 - 26 = 275, and never less than 20.
    const int w = m_gridPage->width();
    const int widths[5] = {w / 15, w / 8, w / 10, w / 8, w / 4};
    int used = 0;
    for (int i = 0; i < 5; ++i) {
        m_grid->setColumnWidth(i, widths[i]);
        used += widths[i];
    }
    m_grid->setColumnWidth(5, qMax(20, w - used - 26));
}

}  // namespace trafi
