#pragma once
// TPROPForm: the propagation window. Gathers the engine's inputs (solar flux
// from the daily bulletin, station, power, antenna, minimum angle, a target
// clicked on the world map), recomputes after every change and shows the
// 25-hour x 15-frequency table.
#include "propag/engine.h"
#include "propag/solar.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QImage>
#include <QPointer>
#include <QWidget>

class QButtonGroup;
class QDoubleSpinBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTableView;

namespace trafi {

// The result table as the grid shows it.
class PropTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit PropTableModel(const PropagationTable *table, QObject *parent = nullptr)
        : QAbstractTableModel(parent), m_table(table)
    {
    }
    int rowCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() ? 0 : PropagationTable::Rows;
    }
    int columnCount(const QModelIndex &p = {}) const override
    {
        return p.isValid() ? 0 : PropagationTable::Columns;
    }
    QVariant data(const QModelIndex &index, int role) const override;
    void refresh();

private:
    const PropagationTable *m_table;
};

// The 360 x 180 world map with the target and own-station markers.
class PropMap : public QWidget {
    Q_OBJECT
public:
    explicit PropMap(QWidget *parent = nullptr);
    bool setPicture(const QImage &img);
    QFrame *target() const { return m_cc; }
    QFrame *station() const { return m_sta; }

signals:
    void pointerMoved(int x, int y);
    void clickedAt(int x, int y);

protected:
    void paintEvent(QPaintEvent *) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;

private:
    QImage m_img;
    QFrame *m_cc, *m_sta;
};

// Four text sections under the grid.
class PropHeader : public QWidget {
    Q_OBJECT
public:
    PropHeader(const char *name, QWidget *parent);
    void setTexts(const QString (&t)[4]);
    QString text(int i) const;

private:
    QLabel *m_sections[4];
};

class TPROPForm : public QWidget {
    Q_OBJECT
public:
    explicit TPROPForm(QWidget *parent = nullptr, int solarTimeoutMs = 20000);
    ~TPROPForm() override;

    PropagationState &state() { return m_state; }
    bool bulletinPending() const { return m_fetch->pending(); }
    // A click on the map at (x, y), as the mouse gives it.
    void clickMap(int x, int y);
    void showInformation();

protected:
    void closeEvent(QCloseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void buildUi();
    void readSettings();
    bool writeSettings();
    void bulletinDone(bool ok, const SolarBulletin &b);
    void compute();
    void cellClicked(const QModelIndex &index);
    void placeMarkers();
    // The station's place, call, power and angle as the settings hold them now.
    void readStation();
    void showStation();
    void showSolarStatus();

    PropagationState m_state;
    PropTableModel *m_model = nullptr;
    SolarFetch *m_fetch = nullptr;
    long double m_lat = 0, m_lonEast = 0;
    QString m_call;
    QString m_server;
    int m_distLon = 0, m_distLat = 0;
    int m_nfoLeft = 100, m_nfoTop = 100;
    bool m_shownOnce = false;
    bool m_closed = false;
    bool m_loading = true;
    bool m_fluxTouched = false;
    // Where the flux in use comes from, shown beside it.
    enum class FluxSource { Default, Typed, Bulletin };
    FluxSource m_fluxSource = FluxSource::Default;
    double m_typedFlux = 0;   // last flux the user typed (0: none), kept between sessions
    QDate m_typedDate;
    SolarBulletin m_bulletin;
    bool m_bulletinFailed = false;
    bool m_settingFlux = false;  // the program sets the flux, not the user
    QPoint m_dragFrom;

    QTabWidget *m_tab;
    QFrame *m_mapPanel;
    PropMap *m_map;
    QLabel *m_lbl;
    QTableView *m_grid;
    QButtonGroup *m_display, *m_antenna;
    QPushButton *m_modif, *m_info;
    QFrame *m_setup;
    QGroupBox *m_local, *m_solar;
    QLabel *m_origLon, *m_origLat;
    QSpinBox *m_pwr, *m_ang;
    QDoubleSpinBox *m_flx;
    QPushButton *m_closeBtn;
    QLabel *m_flxPanel, *m_tchPanel, *m_solarStatus, *m_legend;
    PropHeader *m_h10, *m_h20;
    QPointer<QWidget> m_nfo;
};

}  // namespace trafi
