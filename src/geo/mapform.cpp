/*
 * Implements the world map window around one 512 x 256 RGB canvas. UpdateMap refills it with the
 * day/night blend, ShowStation and drawGrid paint on it, and paintEvent only copies it to the
 * screen. Callsigns and the pointer readout are child labels above the canvas, so a new picture
 * leaves them in place. A half-second timer drives UpdateMap at UTC seconds 0 and 30. The main
 * window is told of the closing once, from closeEvent or else from the destructor.
 */
#include "geo/mapform.h"

#include "geo/mapgeometry.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace trafi {

namespace {
const QString kDivers = QStringLiteral("Divers");
const QString kHint = QStringLiteral("Click gauche pour fermer\nControl-Click pour déplacer\n"
                                     "Click droit pour le quadrillage");

// Builds the small white-on-translucent readout label used for both COO and LOC.
QLabel *readoutLabel(QWidget *parent, const QString &name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    QFont f = l->font();
    f.setPixelSize(10);
    l->setFont(f);
    l->setStyleSheet(QStringLiteral("color: white; background: rgba(0, 0, 0, 110); padding: 0 3px;"));
    // Mouse events pass through to the map, so moving or clicking over a readout still updates it,
    // drags or closes.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}
} // namespace

TMAPForm::TMAPForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TMAPForm"));
    setWindowTitle(QStringLiteral("Position"));
    // The size matches kMapWidth x kMapHeight, which is what MapPoint and MapPointerTexts compute
    // pixels for.
    setFixedSize(kMapWidth, kMapHeight);
    // Without tracking, mouseMoveEvent would arrive only while a button is held, and the readout
    // would not follow the bare pointer.
    setMouseTracking(true);
    setToolTip(kHint);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The format matters: UpdateMap swaps in a result only when its size and format equal these.
    m_canvas = QImage(kMapWidth, kMapHeight, QImage::Format_RGB888);
    m_canvas.fill(Qt::black);

    m_coo = readoutLabel(this, QStringLiteral("COO"));
    m_loc = readoutLabel(this, QStringLiteral("LOC"));
    m_coo->move(2, kMapHeight - 28);
    m_loc->move(2, kMapHeight - 14);
    // Shown once the pointer has been over the map.
    m_coo->hide();
    m_loc->hide();

    m_clock = new QTimer(this);
    m_clock->setObjectName(QStringLiteral("MapClock"));
    // At 500 ms, at least one tick normally lands inside each second, so seconds 0 and 30 are not
    // skipped.
    m_clock->setInterval(500);
    connect(m_clock, &QTimer::timeout, this, &TMAPForm::clockTick);
    m_clock->start();
}

TMAPForm::~TMAPForm()
{
    // Covers destruction without a close event; closeEvent sets m_closed so the message is sent
    // only once.
    if (!m_closed)
        SendToMain(MainCode::CloseWorldMap);
}

void TMAPForm::setPictures(const DayNightPictures &pictures)
{
    m_pictures = pictures;
    m_picturesLoaded = true;
}

void TMAPForm::setOwnClock(bool on)
{
    if (on)
        m_clock->start();
    else
        m_clock->stop();
}

bool TMAPForm::ownClock() const
{
    return m_clock->isActive();
}

QList<QLabel *> TMAPForm::stationLabels() const
{
    QList<QLabel *> out;
    // A label deleted elsewhere becomes null in its QPointer and is left out.
    for (const QPointer<QLabel> &l : m_radios)
        if (l)
            out.append(l);
    return out;
}

QString TMAPForm::pointerCoordinates() const
{
    return m_coo->text();
}

QString TMAPForm::pointerLocator() const
{
    return m_loc->text();
}

QWidget *TMAPForm::frame()
{
    // Inside an MDI area, the sub-window is what must move and whose position is stored.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        return sub;
    return window();
}

bool TMAPForm::loadPictures()
{
    if (m_picturesLoaded)
        return true;
    DayNightPictures p;
    // Day and night pictures are required. The sun bitmaps' results are not checked, so a missing
    // sun does not stop the map.
    if (!LoadMapJpeg(QStringLiteral("MAP_DAY"), p.day) || !LoadMapJpeg(QStringLiteral("MAP_NIGHT"), p.night))
        return false;
    LoadMapBitmap(QStringLiteral("SUN_BMP"), p.sun);
    LoadMapBitmap(QStringLiteral("SUN_ALPHA"), p.sunAlpha);
    // Decoded once per window: every redraw blends the same pictures.
    m_pictures = p;
    m_picturesLoaded = true;
    return true;
}

void TMAPForm::UpdateMap(const QDateTime &utc)
{
    if (!loadPictures()) {
        // Said once per window: the clock redraws every 30 seconds.
        if (!m_missingShown) {
            m_missingShown = true;
            UI().warning(this, QStringLiteral("Attention !"), kMsgImagesIntrouvables);
        }
        return;
    }
    DayNightResult r = ComputeDayNight(m_pictures, utc);
    // On any other status the previous canvas stays on screen unchanged.
    if (r.status != DayNightStatus::Ok)
        return;
    // Moving the result in replaces the whole canvas, so station lines and the grid painted
    // earlier do not carry over; the TRadio labels do.
    if (r.image.size() == m_canvas.size() && r.image.format() == m_canvas.format())
        m_canvas = std::move(r.image);
    else {
        // A picture of another proportion is drawn at the top-left.
        QPainter p(&m_canvas);
        p.drawImage(0, 0, r.image);
    }
    update();
}

void TMAPForm::ShowStation(const TStation &station)
{
    const StationDrawing d = ShowStationGeometry(station);
    auto *radio = new QLabel(station.RadioCall, this);
    radio->setObjectName(QStringLiteral("TRadio"));
    radio->setAlignment(Qt::AlignCenter);
    QFont f = radio->font();
    f.setPixelSize(8);
    radio->setFont(f);
    radio->setStyleSheet(QStringLiteral("background: red; color: white; padding: 0; margin: 0;"));
    // The label's top-left corner is the station's pixel, 6 px wide per character of the callsign.
    radio->setGeometry(d.label);
    radio->setAttribute(Qt::WA_TransparentForMouseEvents);
    radio->show();
    m_radios.append(radio);
    {
        QPainter p(&m_canvas);
        p.setPen(QPen(Qt::white, 1));
        // The line from the own station to this one is painted into the canvas, not kept as a
        // widget.
        p.drawLine(d.own, d.station);
    }
    setWindowTitle(d.caption);
    update();
}

void TMAPForm::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.drawImage(0, 0, m_canvas);
}

void TMAPForm::mousePressEvent(QMouseEvent *e)
{
    // Control takes precedence over the button, so Control with either button starts a drag
    // instead of closing or drawing the grid.
    if (e->modifiers() & Qt::ControlModifier) {
        m_dragging = true;
        m_dragStart = e->globalPosition().toPoint();
        m_frameStart = frame()->pos();
        return;
    }
    if (e->button() == Qt::LeftButton)
        askToClose();
    else if (e->button() == Qt::RightButton)
        drawGrid();
}

void TMAPForm::mouseMoveEvent(QMouseEvent *e)
{
    if (m_dragging) {
        // The frame follows the pointer's global displacement since the press, applied to the
        // frame's starting position.
        frame()->move(m_frameStart + e->globalPosition().toPoint() - m_dragStart);
        return;
    }
    const QPoint at = e->position().toPoint();
    const MapPointerReadout r = MapPointerTexts(at.x(), at.y());
    m_coo->setText(r.coo);
    m_coo->adjustSize();
    m_loc->setText(r.loc);
    m_loc->adjustSize();
    m_coo->show();
    m_loc->show();
}

void TMAPForm::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void TMAPForm::drawGrid()
{
    QPainter p(&m_canvas);
    p.setPen(QPen(QColor(0x80, 0x80, 0x80), 1));
    for (const QLine &l : MapGridLines())
        p.drawLine(l);
    update();
}

void TMAPForm::askToClose()
{
    if (!UI().question(this, QStringLiteral("Confirmation"), QStringLiteral("Fermer la mappemonde ?")))
        return;
    // A failed settings write only warns; the map still closes.
    try {
        Settings s;
        const QPoint pos = frame()->pos();
        s.writeInteger(kDivers, QStringLiteral("MpmLeft"), pos.x());
        s.writeInteger(kDivers, QStringLiteral("MpmTop"), pos.y());
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
    }
    close();
}

void TMAPForm::clockTick()
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const int s = now.time().second();
    if (s != 0 && s != 30)
        return;
    // One key per half minute, for example 14:07:30 gives 14*120 + 7*2 + 1 = 1695. Two ticks
    // inside the same second then redraw only once.
    const int key = now.time().hour() * 120 + now.time().minute() * 2 + (s == 30 ? 1 : 0);
    if (key == m_lastClockKey)
        return;
    m_lastClockKey = key;
    UpdateMap(now);
}

void TMAPForm::closeEvent(QCloseEvent *e)
{
    // Stopping the clock here prevents a redraw on a closing window.
    if (!m_closed) {
        m_closed = true;
        m_clock->stop();
        SendToMain(MainCode::CloseWorldMap);
    }
    e->accept();
}

} // namespace trafi
