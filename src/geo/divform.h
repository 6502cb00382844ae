#pragma once
// TDivForm, "Locators, orientation d'antenne et horaires": the web map of the
// own and a remote station (locator, line, distance and azimuth), the panel
// that computes the locator of a point, and the world clock.
#include <QString>
#include <QWidget>

class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QTableWidget;
class QTimer;

namespace trafi {

class TWebPageView;

class TDivForm : public QWidget {
    Q_OBJECT
public:
    // pagePath: the page to load (default: ProgramDir + "locator.html").
    explicit TDivForm(QWidget *parent = nullptr, const QString &pagePath = QString());
    ~TDivForm() override;

    TWebPageView *browser() const { return m_wb; }
    QTableWidget *timeGrid() const { return m_timeGrid; }

public slots:
    void AfficheStation();
    void RemoteBtnClick();
    void DeleteBtnClick();
    void ComputeLocBtnClick();
    void CloseBtnClick();
    void NewBtnClick();
    void CalculBtnClick();
    void AfficheDateHeure();

protected:
    void closeEvent(QCloseEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormCreate();
    void LOCEditChange(const QString &text);
    QString ownMarkerCall() const;
    void placeOwnMarker();

    QTabWidget *m_pager;
    TWebPageView *m_wb;
    QGroupBox *m_ownGroup;
    QLabel *m_latPanel, *m_lonPanel, *m_orgLocPanel;
    QPushButton *m_voirBtn;
    QLabel *m_lttPanel, *m_lngPanel;
    QLineEdit *m_locEdit;
    QPushButton *m_remoteBtn;
    QLineEdit *m_azmEdit, *m_distEdit;
    QPushButton *m_deleteBtn, *m_computeLocBtn;
    QFrame *m_locPanel;
    QLineEdit *m_latEdit, *m_lonEdit;
    QPushButton *m_newBtn, *m_calculBtn, *m_closeBtn;
    QLabel *m_myLocPanel;
    QTableWidget *m_timeGrid;
    QTimer *m_horloge;
    QString m_callsign;
    bool m_closed = false;
    bool m_panelDrag = false;
    QPoint m_panelDragOffset;
};

} // namespace trafi
