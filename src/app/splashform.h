#pragma once
#include <QDialog>

class QLabel;
class QTimer;

namespace trafi {

// "Version 9.6a - Build " and the four numbers of the program version.
QString SplashVersionLine();

// Splash window at start-up, reused modally as the "about" window.
class TSplashForm : public QDialog {
    Q_OBJECT
public:
    // about: shown modally, timer stopped, a click on the picture closes it.
    explicit TSplashForm(QWidget *parent = nullptr, bool about = false);
    QTimer *timer() const { return m_timer; }
    // True once the 2500 ms timer has fired.
    bool timerFired() const { return m_fired; }

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    QTimer *m_timer;
    QLabel *m_version;
    bool m_fired = false;
};

} // namespace trafi
