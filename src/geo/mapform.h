#pragma once
// TMAPForm, the world map "Position": the day/night picture for the current
// UTC time with the sun's glow, the stations sent by the entry dialog (a red
// label and a white line from the own station), the pointer's coordinates
// and locator. 512 x 256 in a frame of its own; Escape closes it.
//
//   TMAPForm *map = OpenWorldMap(shell);   // geowindows.h
//   map->ShowStation(station);             // after each logged contact
//   map->UpdateMap(QDateTime::currentDateTimeUtc());   // at seconds 0 and 30
#include "geo/daynight.h"
#include "geo/locator.h"

#include <QDateTime>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

class QLabel;
class QTimer;

namespace trafi {

class TMAPForm : public QWidget {
    Q_OBJECT
public:
    explicit TMAPForm(QWidget *parent = nullptr);
    ~TMAPForm() override;

    // The pictures to blend instead of those of the map library (tests, bench).
    void setPictures(const DayNightPictures &pictures);
    // Its own clock redraws the map at seconds 0 and 30 (on at creation);
    // the entry dialog's clock takes over by switching it off.
    void setOwnClock(bool on);
    bool ownClock() const;

    // The drawn picture: day/night, station lines, grid.
    const QImage &canvas() const { return m_canvas; }
    QList<QLabel *> stationLabels() const;
    QString pointerCoordinates() const;  // label COO
    QString pointerLocator() const;      // label LOC

public slots:
    void UpdateMap(const QDateTime &utc);
    void ShowStation(const trafi::TStation &station);

protected:
    void paintEvent(QPaintEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void closeEvent(QCloseEvent *e) override;

private:
    QWidget *frame();
    bool loadPictures();
    void clockTick();
    void drawGrid();
    void askToClose();
    void storePlace();

    DayNightPictures m_pictures;
    bool m_picturesLoaded = false;
    bool m_missingShown = false;
    QImage m_canvas;
    QLabel *m_coo;
    QLabel *m_loc;
    QList<QPointer<QLabel>> m_radios;
    QTimer *m_clock;
    int m_lastClockKey = -1;
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_frameStart;
    bool m_closed = false;
};

} // namespace trafi
