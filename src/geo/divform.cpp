/*
 * Builds the window with two tabs: a web map for locators and antenna bearing, and a world clock
 * grid. The constructor lays out widgets, wires each button to its slot, calls FormCreate to fill
 * the clock names and the own station from the settings, then starts a one-second timer and loads
 * the map page. Map work goes through m_wb as JavaScript calls built from the panel texts, so the
 * texts of m_latPanel, m_lonPanel and m_orgLocPanel are the state shared by the marker methods. A
 * floating frame over the map computes a locator from typed or clicked coordinates. m_closed makes
 * sure the shell gets CloseDivers once, from closeEvent or else from the destructor.
 */
#include "geo/divform.h"

#include "geo/locator.h"
#include "geo/worldclock.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/shellstate.h"
#include "ui/webview.h"

#include <QCloseEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace trafi {

namespace {
// Settings section read by FormCreate for the call sign, coordinates and locator.
const QString kStation = QStringLiteral("Station");

// Read-only display cell: sunken frame, centred text, and text the user can select to copy.
QLabel *panel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setFrameShape(QFrame::Panel);
    l->setFrameShadow(QFrame::Sunken);
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumHeight(20);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

// Centred line edit the user cannot type into; the code fills it with distance and azimuth.
QLineEdit *readOnlyEdit(QWidget *parent, const QString &name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(true);
    e->setAlignment(Qt::AlignCenter);
    return e;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

// The pop-up of a marker; every text is escaped for HTML.
QString popup(const QString &title, const QString &loc, const QString &lat, const QString &lon)
{
    // Uses "</b></br>" as the line separator between the four fields; the marker receives this
    // string through JsString.
    return QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b></br>")
           + QStringLiteral("Locator <b>") + loc.toHtmlEscaped() + QStringLiteral("</b></br>")
           + QStringLiteral("Latitude <b>") + lat.toHtmlEscaped() + QStringLiteral("</b></br>")
           + QStringLiteral("Longitude <b>") + lon.toHtmlEscaped() + QStringLiteral("</b>");
}

// Turns an edit or panel text into a number, or nothing when it does not parse, so callers can
// refuse to compute rather than use 0.
std::optional<long double> number(const QString &text)
{
    bool ok = false;
    // Surrounding spaces are removed first, so " 44.7 " parses, while a comma decimal such as
    // "44,7" fails and yields nullopt.
    const double v = text.trimmed().toDouble(&ok);  // C locale: "." only
    if (!ok)
        return std::nullopt;
    // Widened to long double only because the locator and distance helpers take that type;
    // precision stays that of double.
    return (long double)v;
}
} // namespace

TDivForm::TDivForm(QWidget *parent, const QString &pagePath) : QWidget(parent)
{
    setObjectName(QStringLiteral("TDivForm"));
    setWindowTitle(QStringLiteral("Locators, orientation d'antenne et horaires"));

    // m_pager owns both pages; the "divers_horaires" gallery shot finds it by the object name
    // "PageControl" and selects index 1.
    m_pager = new QTabWidget(this);
    m_pager->setObjectName(QStringLiteral("PageControl"));

    // ---- page "Locators et orientation"
    auto *locPage = new QWidget(m_pager);
    locPage->setObjectName(QStringLiteral("LocTab"));
    m_wb = new TWebPageView(locPage);
    m_wb->setObjectName(QStringLiteral("WB"));
    // Passes this form to the web view as its external window.
    m_wb->setExternalWindow(this);

    auto *right = new QWidget(locPage);
    // Fixed width so the map on the left takes all extra width when the window is resized (stretch
    // 1 below).
    right->setFixedWidth(225);
    auto *rl = new QVBoxLayout(right);
    rl->setContentsMargins(4, 4, 4, 4);
    rl->setSpacing(6);

    m_ownGroup = new QGroupBox(QStringLiteral(" Station locale "), right);
    m_ownGroup->setObjectName(QStringLiteral("OwnGroup"));
    auto *og = new QGridLayout(m_ownGroup);
    m_latPanel = panel(m_ownGroup, QStringLiteral("LatPanel"));
    m_lonPanel = panel(m_ownGroup, QStringLiteral("LonPanel"));
    m_orgLocPanel = panel(m_ownGroup, QStringLiteral("ORGLOCPANEL"));
    m_voirBtn = button(m_ownGroup, QStringLiteral("VoirBtn"), QStringLiteral("Voir sur la carte"));
    og->addWidget(new QLabel(QStringLiteral("Latitude"), m_ownGroup), 0, 0);
    og->addWidget(m_latPanel, 0, 1);
    og->addWidget(new QLabel(QStringLiteral("Longitude"), m_ownGroup), 1, 0);
    og->addWidget(m_lonPanel, 1, 1);
    og->addWidget(new QLabel(QStringLiteral("Locator"), m_ownGroup), 2, 0);
    og->addWidget(m_orgLocPanel, 2, 1);
    og->addWidget(m_voirBtn, 3, 0, 1, 2);

    auto *remoteGroup = new QGroupBox(QStringLiteral(" Station distante "), right);
    remoteGroup->setObjectName(QStringLiteral("RemoteGroup"));
    auto *rg = new QGridLayout(remoteGroup);
    m_lttPanel = panel(remoteGroup, QStringLiteral("LTTPanel"));
    m_lngPanel = panel(remoteGroup, QStringLiteral("LNGPanel"));
    m_locEdit = new QLineEdit(remoteGroup);
    m_locEdit->setObjectName(QStringLiteral("LOCEdit"));
    m_locEdit->setAlignment(Qt::AlignCenter);
    // Six is the only length that LOCEditChange acts on, so the edit never holds more than a full
    // locator.
    m_locEdit->setMaxLength(6);
    m_locEdit->setToolTip(QStringLiteral("Entrez le locator de la\r\nstation distante ici"));
    m_remoteBtn = button(remoteGroup, QStringLiteral("RemoteBtn"), QStringLiteral("Centrer la carte"));
    // Stays disabled until LOCEditChange has placed a remote station, since RemoteBtnClick centres
    // on the remote panels, which are empty before then.
    m_remoteBtn->setEnabled(false);
    rg->addWidget(new QLabel(QStringLiteral("Latitude"), remoteGroup), 0, 0);
    rg->addWidget(m_lttPanel, 0, 1);
    rg->addWidget(new QLabel(QStringLiteral("Longitude"), remoteGroup), 1, 0);
    rg->addWidget(m_lngPanel, 1, 1);
    rg->addWidget(new QLabel(QStringLiteral("Locator"), remoteGroup), 2, 0);
    rg->addWidget(m_locEdit, 2, 1);
    rg->addWidget(m_remoteBtn, 3, 0, 1, 2);

    auto *whereGroup = new QGroupBox(QStringLiteral(" Localisation "), right);
    whereGroup->setObjectName(QStringLiteral("WhereGroup"));
    auto *wg = new QGridLayout(whereGroup);
    m_azmEdit = readOnlyEdit(whereGroup, QStringLiteral("AZMEdit"));
    m_distEdit = readOnlyEdit(whereGroup, QStringLiteral("DISTEdit"));
    wg->addWidget(new QLabel(QStringLiteral("Azimut"), whereGroup), 0, 0);
    wg->addWidget(m_azmEdit, 0, 1);
    wg->addWidget(new QLabel(QStringLiteral("Distance"), whereGroup), 1, 0);
    wg->addWidget(m_distEdit, 1, 1);

    m_deleteBtn = button(right, QStringLiteral("DeleteBtn"), QStringLiteral("Supprimer tous\nles marqueurs"));
    m_computeLocBtn = button(right, QStringLiteral("ComputeLocBtn"), QStringLiteral("Calculer un \nQTH Locator"));
    for (QPushButton *b : {m_deleteBtn, m_computeLocBtn})
        b->setMinimumHeight(40);

    rl->addWidget(m_ownGroup);
    rl->addWidget(remoteGroup);
    rl->addWidget(whereGroup);
    // The stretch pushes the two large buttons to the bottom of the column.
    rl->addStretch(1);
    rl->addWidget(m_deleteBtn);
    rl->addWidget(m_computeLocBtn);

    auto *pl = new QHBoxLayout(locPage);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->setSpacing(0);
    pl->addWidget(m_wb, 1);
    pl->addWidget(right);

    // The floating locator panel over the map.
    m_locPanel = new QFrame(locPage);
    m_locPanel->setObjectName(QStringLiteral("LOCPanel"));
    m_locPanel->setFrameShape(QFrame::Panel);
    m_locPanel->setFrameShadow(QFrame::Raised);
    m_locPanel->setLineWidth(2);
    m_locPanel->setAutoFillBackground(true);
    auto *lp = new QGridLayout(m_locPanel);
    auto *explain = new QLabel(
        QStringLiteral("Entrez les coordonnées dont vous cherchez le QTH locator. Vous pouvez aussi "
                       "cliquer sur la carte et rappeler les coordonnées de ce point. Pour cela, "
                       "cliquez sur [Coordonnées du nouveau marqueur]."),
        m_locPanel);
    explain->setWordWrap(true);
    m_latEdit = new QLineEdit(m_locPanel);
    m_latEdit->setObjectName(QStringLiteral("LATEdit"));
    m_lonEdit = new QLineEdit(m_locPanel);
    m_lonEdit->setObjectName(QStringLiteral("LONEDit"));
    m_newBtn = button(m_locPanel, QStringLiteral("NewBtn"), QStringLiteral("Coordonnées du \nnouveau marqueur"));
    m_calculBtn = button(m_locPanel, QStringLiteral("CalculBtn"), QStringLiteral("Calculer le \nQTH Locator"));
    m_closeBtn = button(m_locPanel, QStringLiteral("CloseBtn"), QStringLiteral("Fermer"));
    m_myLocPanel = panel(m_locPanel, QStringLiteral("MYLOCPanel"));
    QFont big = m_myLocPanel->font();
    big.setBold(true);
    big.setPointSize(big.pointSize() + 2);
    m_myLocPanel->setFont(big);
    lp->addWidget(explain, 0, 0, 1, 3);
    lp->addWidget(new QLabel(QStringLiteral("Latitude"), m_locPanel), 1, 0);
    lp->addWidget(m_latEdit, 1, 1);
    lp->addWidget(new QLabel(QStringLiteral("Longitude"), m_locPanel), 2, 0);
    lp->addWidget(m_lonEdit, 2, 1);
    lp->addWidget(m_newBtn, 1, 2, 2, 1);
    lp->addWidget(new QLabel(QStringLiteral("Locator"), m_locPanel), 3, 0);
    lp->addWidget(m_myLocPanel, 3, 1);
    lp->addWidget(m_calculBtn, 3, 2);
    lp->addWidget(m_closeBtn, 4, 2);
    for (QPushButton *b : {m_newBtn, m_calculBtn})
        b->setMinimumHeight(40);
    // The fixed width lets adjustSize compute the height the wrapped explanation needs at that
    // width.
    m_locPanel->setFixedWidth(360);
    m_locPanel->adjustSize();
    m_locPanel->move(20, 20);
    // Hidden until ComputeLocBtnClick; the event filter lets the user drag it by its frame.
    m_locPanel->hide();
    m_locPanel->installEventFilter(this);

    // ---- page "Horaires dans le monde"
    auto *clockPage = new QWidget(m_pager);
    clockPage->setObjectName(QStringLiteral("HoursTab"));
    auto *cl = new QVBoxLayout(clockPage);
    cl->setContentsMargins(4, 4, 4, 4);
    auto *title = new QLabel(QStringLiteral("Heure locale de plusieurs villes et régions du monde"), clockPage);
    title->setObjectName(QStringLiteral("TimeTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setAutoFillBackground(true);
    QPalette tp = title->palette();
    tp.setColor(QPalette::Window, QColor(0, 51, 153));
    tp.setColor(QPalette::WindowText, Qt::white);
    title->setPalette(tp);
    QFont tf = title->font();
    tf.setBold(true);
    title->setFont(tf);
    title->setMinimumHeight(24);
    // Two rows per line of cells: a row of names, then the row of times below it.
    m_timeGrid = new QTableWidget(2 * kClockNameRows, kClockColumns, clockPage);
    m_timeGrid->setObjectName(QStringLiteral("TimeGrid"));
    m_timeGrid->horizontalHeader()->hide();
    m_timeGrid->verticalHeader()->hide();
    m_timeGrid->horizontalHeader()->setMinimumSectionSize(10);
    m_timeGrid->verticalHeader()->setMinimumSectionSize(10);
    m_timeGrid->horizontalHeader()->setDefaultSectionSize(86);
    m_timeGrid->verticalHeader()->setDefaultSectionSize(32);
    m_timeGrid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timeGrid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_timeGrid->setSelectionMode(QAbstractItemView::NoSelection);
    m_timeGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_timeGrid->setFocusPolicy(Qt::NoFocus);
    // Exactly columns × 86 and rows × 32 pixels plus the frame on both sides, matching the default
    // section sizes, so every cell shows with the scroll bars off.
    m_timeGrid->setFixedSize(kClockColumns * 86 + 2 * m_timeGrid->frameWidth(),
                             2 * kClockNameRows * 32 + 2 * m_timeGrid->frameWidth());
    QFont small = m_timeGrid->font();
    small.setPointSize(8);
    m_timeGrid->setFont(small);
    cl->addWidget(title);
    cl->addWidget(m_timeGrid, 0, Qt::AlignHCenter);
    cl->addStretch(1);

    m_pager->addTab(locPage, QStringLiteral("Locators et orientation"));
    m_pager->addTab(clockPage, QStringLiteral("Horaires dans le monde"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(m_pager);

    // LOCEdit's textChanged runs LOCEditChange on every keystroke; the other signals are button
    // clicks.
    connect(m_voirBtn, &QPushButton::clicked, this, &TDivForm::AfficheStation);
    connect(m_locEdit, &QLineEdit::textChanged, this, &TDivForm::LOCEditChange);
    connect(m_remoteBtn, &QPushButton::clicked, this, &TDivForm::RemoteBtnClick);
    connect(m_deleteBtn, &QPushButton::clicked, this, &TDivForm::DeleteBtnClick);
    connect(m_computeLocBtn, &QPushButton::clicked, this, &TDivForm::ComputeLocBtnClick);
    connect(m_closeBtn, &QPushButton::clicked, this, &TDivForm::CloseBtnClick);
    connect(m_newBtn, &QPushButton::clicked, this, &TDivForm::NewBtnClick);
    connect(m_calculBtn, &QPushButton::clicked, this, &TDivForm::CalculBtnClick);

    m_horloge = new QTimer(this);
    m_horloge->setObjectName(QStringLiteral("Horloge"));
    // Each tick rewrites all time cells; the first tick comes one second after start, so the times
    // stay blank until then.
    m_horloge->setInterval(1000);
    connect(m_horloge, &QTimer::timeout, this, &TDivForm::AfficheDateHeure);

    // Must run after m_timeGrid exists, because it creates the items that AfficheDateHeure later
    // writes into.
    FormCreate();
    m_horloge->start();
    resize(784, 500);

    // An empty pagePath falls back to the program directory's map page; the gallery and the shell
    // both use the default.
    const QString page = pagePath.isEmpty() ? State().ProgramDir + QStringLiteral("locator.html") : pagePath;
    m_wb->loadMapPage(page, TWebPageView::tilesWanted());
}

TDivForm::~TDivForm()
{
    // closeEvent sets m_closed after notifying the shell, so this sends CloseDivers only when the
    // form is destroyed without ever being closed.
    if (!m_closed)
        SendToMain(MainCode::CloseDivers);
}

void TDivForm::FormCreate()
{
    // One bold font copied from the grid's small font, shared by every name item.
    QFont bold = m_timeGrid->font();
    bold.setBold(true);
    const QList<ClockCell> &cells = WorldClockCells();
    for (int i = 0; i < cells.size(); ++i) {
        auto *item = new QTableWidgetItem(cells[i].name);
        item->setFont(bold);
        item->setTextAlignment(Qt::AlignCenter);
        // Cell i takes column i mod kClockColumns and row pair i div kClockColumns: for example
        // cell kClockColumns + 1 puts its name in row 2, column 1, and its time in row 3, column
        // 1.
        m_timeGrid->setItem(2 * (i / kClockColumns), i % kClockColumns, item);
        auto *time = new QTableWidgetItem;
        time->setTextAlignment(Qt::AlignCenter);
        m_timeGrid->setItem(2 * (i / kClockColumns) + 1, i % kClockColumns, time);
    }
    // These defaults stay in force when reading the settings throws, so the panels then show 0, 0
    // and an empty locator.
    long double lat = 0, lon = 0;
    QString loc;
    try {
        Settings s;
        // "QX0AA" is used when the key is absent; if the Settings constructor itself throws,
        // m_callsign stays empty and the group title shows just the spaces.
        m_callsign = s.readString(kStation, QStringLiteral("CallSign"), QStringLiteral("QX0AA"));
        // Either the coordinates or the locator may have been left empty.
        const StationPosition p = ResolveStationPosition(s.readExtended(kStation, QStringLiteral("Latitude")),
                                                         s.readExtended(kStation, QStringLiteral("Longitude")),
                                                         s.readString(kStation, QStringLiteral("Locator"), QString()));
        lon = p.longitudeEast;
        lat = p.latitude;
        loc = p.locator;
    } catch (const SettingsError &e) {
        // The error is only shown; the form still opens with whatever values were read before the
        // throw.
        UI().warning(this, SettingsErrorTitle, e.userText());
    }
    m_ownGroup->setTitle(QStringLiteral(" ") + m_callsign + QStringLiteral(" "));
    m_lonPanel->setText(ShortestDecimalText(lon));
    m_latPanel->setText(ShortestDecimalText(lat));
    m_orgLocPanel->setText(loc);
}

QString TDivForm::ownMarkerCall() const
{
    return m_callsign;
}

// Draws the own station from the panel texts rather than from the settings, so it shows exactly
// what the panels display; the popup repeats call sign, locator and coordinates.
void TDivForm::placeOwnMarker()
{
    const QString lat = m_latPanel->text().trimmed();
    const QString lon = m_lonPanel->text().trimmed();
    const QString loc = m_orgLocPanel->text().trimmed();
    m_wb->ExecJScript(JsCall(QStringLiteral("CreateMarker"),
                             {JsNumber(lat), JsNumber(lon), JsString(m_callsign),
                              JsString(popup(m_callsign, loc, lat, lon))}));
}

void TDivForm::AfficheStation()
{
    // The marker is created before CenterMap so it is already on the map when the view moves to
    // it; "14" is passed unchanged as CenterMap's third argument.
    placeOwnMarker();
    m_wb->ExecJScript(JsCall(QStringLiteral("CenterMap"),
                             {JsNumber(m_latPanel->text()), JsNumber(m_lonPanel->text()),
                              QStringLiteral("14")}));
}

void TDivForm::LOCEditChange(const QString &text)
{
    // Disabled first, so any early return below (short or rejected text) leaves the button off
    // until a valid locator is entered.
    m_remoteBtn->setEnabled(false);
    // Typing partial locators does nothing; only the sixth character starts the work, for example
    // "PM95U" is ignored and "PM95UQ" proceeds.
    if (text.size() != 6)
        return;
    // A nonzero code from CheckLocatorText picks the warning text; the panels and map keep their
    // previous state.
    const int wrong = CheckLocatorText(text);
    if (wrong != 0) {
        UI().message(this, MsgIcon::Warning, kCaptionAttention, CheckLocatorTextMessage(wrong),
                     QMessageBox::Ok, QMessageBox::Ok);
        return;
    }
    // Clearing all overlays removes the own marker too, which is why placeOwnMarker is called
    // again below before the new line is traced.
    m_wb->ExecJScript(QStringLiteral("deleteOverlays();"));
    // Upper-cased for the conversion; the popup below still shows the text as typed, trimmed.
    const QString upper = text.toUpper();
    m_lttPanel->setText(LocatorToLatLonText(upper, LocatorCoord::Latitude));
    m_lngPanel->setText(LocatorToLatLonText(upper, LocatorCoord::Longitude));
    placeOwnMarker();
    const QString rlat = m_lttPanel->text().trimmed(), rlon = m_lngPanel->text().trimmed();
    const QString remote = QStringLiteral("Station distante");
    m_wb->ExecJScript(JsCall(QStringLiteral("CreateMarker"),
                             {JsNumber(rlat), JsNumber(rlon), JsString(remote),
                              JsString(popup(remote, m_locEdit->text().trimmed(), rlat, rlon))}));
    const QString olat = m_latPanel->text().trimmed(), olon = m_lonPanel->text().trimmed();
    m_wb->ExecJScript(JsCall(QStringLiteral("TracePolyLine"),
                             {JsNumber(olat), JsNumber(olon), JsNumber(rlat), JsNumber(rlon)}));
    // All four coordinates must parse; any that fails, or an empty result from ToolsDistanceTexts,
    // leads to the kMsgSameLocator warning and leaves the distance and azimuth fields unchanged.
    const auto a = number(olat), b = number(olon), c = number(rlat), d = number(rlon);
    const std::optional<DistanceTexts> texts =
        a && b && c && d ? ToolsDistanceTexts(*a, *b, *c, *d) : std::nullopt;
    if (texts) {
        m_distEdit->setText(texts->distance);
        m_azmEdit->setText(texts->azimuth);
    } else {
        UI().message(this, MsgIcon::Warning, kCaptionErreur, kMsgSameLocator, QMessageBox::Ok,
                     QMessageBox::Ok);
    }
    // Enabled in both branches, since the remote marker and its panels exist even when no distance
    // could be computed.
    m_remoteBtn->setEnabled(true);
}

void TDivForm::RemoteBtnClick()
{
    // Centres on the remote coordinates taken from the panels filled by LOCEditChange, with the
    // same third argument as AfficheStation.
    m_wb->ExecJScript(JsCall(QStringLiteral("CenterMap"),
                             {JsNumber(m_lttPanel->text()), JsNumber(m_lngPanel->text()),
                              QStringLiteral("14")}));
}

void TDivForm::DeleteBtnClick()
{
    m_wb->ExecJScript(QStringLiteral("deleteOverlays();"));
}

void TDivForm::ComputeLocBtnClick()
{
    // raise comes first so the panel is drawn above the web view, which is its sibling in locPage.
    m_locPanel->raise();
    m_locPanel->show();
}

void TDivForm::CloseBtnClick()
{
    m_locPanel->hide();
    // Lowered as well as hidden, so it does not stay above the map in the sibling stacking order.
    m_locPanel->lower();
}

void TDivForm::NewBtnClick()
{
    // The page answers after this call returns; the QPointer becomes null if the form is destroyed
    // first, and the callback then does nothing.
    QPointer<TDivForm> self(this);
    m_wb->readForm(QStringLiteral("localisation"), {QStringLiteral("latitude"), QStringLiteral("longitude")},
                   [self](bool ok, const QStringList &v) {
                       if (!self)
                           return;
                       if (!ok) {
                           UI().message(self, MsgIcon::None, QString(), kTextErreur, QMessageBox::Ok,
                                        QMessageBox::Ok);
                           return;
                       }
                       // QStringList::value gives an empty string for a missing index, so a short
                       // answer clears the edit rather than failing.
                       self->m_latEdit->setText(v.value(0));
                       self->m_lonEdit->setText(v.value(1));
                   });
}

void TDivForm::CalculBtnClick()
{
    const auto lat = number(m_latEdit->text());
    const auto lon = number(m_lonEdit->text());
    // Both edits must parse; an empty result from LatLonToLocator is handled the same way as
    // unparsed input, by the kMsgCoordError warning.
    const QString loc = lat && lon ? LatLonToLocator(*lat, *lon) : QString();
    if (loc.isEmpty()) {
        UI().message(this, MsgIcon::Warning, kCaptionErreur, kMsgCoordError, QMessageBox::Ok,
                     QMessageBox::Ok);
        return;
    }
    // Only the result panel changes; the map gets no marker from this computation.
    m_myLocPanel->setText(loc);
}

void TDivForm::AfficheDateHeure()
{
    // Both UTC and local time are read once per tick, so every cell of the tick is computed from
    // the same moment.
    const QDateTime utc = QDateTime::currentDateTimeUtc();
    const QDateTime local = QDateTime::currentDateTime();
    const QList<ClockCell> &cells = WorldClockCells();
    for (int i = 0; i < cells.size(); ++i)
        if (QTableWidgetItem *item = m_timeGrid->item(2 * (i / kClockColumns) + 1, i % kClockColumns))
            item->setText(ClockCellTextAt(cells[i], utc, local));
}

// Only events sent to m_locPanel itself are filtered; presses that its buttons and edits accept
// never reach it, so dragging starts only outside them.
bool TDivForm::eventFilter(QObject *watched, QEvent *event)
{
    // The locator panel moves with the mouse held on its free area.
    if (watched == m_locPanel) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton) {
                m_panelDrag = true;
                // The grab point in panel coordinates: pressing at (10, 5) keeps that point of the
                // panel under the cursor during the drag.
                m_panelDragOffset = me->position().toPoint();
                return true;
            }
        } else if (event->type() == QEvent::MouseMove && m_panelDrag) {
            auto *me = static_cast<QMouseEvent *>(event);
            // mapToParent gives the cursor in locPage coordinates; subtracting the grab point
            // gives the panel's new top-left corner.
            m_locPanel->move(m_locPanel->mapToParent(me->position().toPoint()) - m_panelDragOffset);
            // Returning true consumes the event so nothing else handles a press, move or release
            // that belongs to a drag.
            return true;
        } else if (event->type() == QEvent::MouseButtonRelease && m_panelDrag) {
            m_panelDrag = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TDivForm::closeEvent(QCloseEvent *e)
{
    if (!m_closed) {
        m_closed = true;
        // The timer stops at close so the clock grid is no longer rewritten once the window is
        // closing.
        m_horloge->stop();
        // The shell stores the placement of its child windows as they close.
        SendToMain(MainCode::CloseDivers);
    }
    // The close is always accepted; m_closed only limits the notification to once.
    e->accept();
}

} // namespace trafi
