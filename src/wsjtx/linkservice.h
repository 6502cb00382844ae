#pragma once
// The WSJT-X link of the running program: one receiver started with the
// program from the settings ("WSJTX" section), its QSOs logged into the open
// logbook as the entry dialog logs them (count, grid on the new row,
// automatic save), the list of QSOs to check, the worked-before colours sent
// back to WSJT-X, the entry dialogs following the Status message when asked,
// and the status bar's indicator.
//
//   LinkService::instance()->start();            // with the program
//   LinkService::instance()->apply(settings);    // the setup page stored new ones
#include "wsjtx/messagelog.h"
#include "wsjtx/pendingqsos.h"
#include "wsjtx/qsologger.h"
#include "wsjtx/receiver.h"
#include "wsjtx/workedindex.h"

#include <QHash>
#include <QLabel>
#include <QTimer>

namespace trafi {
class Settings;
}

namespace trafi::wsjtx {

// Section "WSJTX" of the settings store; missing keys give the defaults.
LinkSettings readLinkSettings(const Settings &s);
void writeLinkSettings(Settings &s, const LinkSettings &l);

// What a WSJT-X instance last said about itself.
struct InstanceState {
    QString id;
    Status status;
    bool hasStatus = false;
    QDateTime seen; // UTC
};

class LinkService : public QObject {
    Q_OBJECT
public:
    static LinkService *instance();
    // The file of the QSOs to check (tests point it elsewhere before start()).
    static QString defaultPendingPath();
    static void setPendingPath(const QString &path);

    // Reads the settings and the list to check, then listens. Once.
    void start();
    void stop();
    // New settings: stored by the caller, applied here (the receiver restarts).
    void apply(const LinkSettings &s);
    const LinkSettings &settings() const { return m_settings; }
    bool started() const { return m_started; }

    MessageLog &log() { return m_log; }
    PendingQsos &pending() { return *m_pending; }
    Receiver &receiver() { return m_receiver; }
    QsoLogger &logger() { return *m_logger; }
    WorkedIndex &worked() { return m_worked; }
    const QHash<QString, InstanceState> &instances() const { return m_instances; }
    // QSOs held back while the logbook is being edited.
    int deferred() const { return int(m_deferred.size()); }

    // "WSJT-X : écoute", "WSJT-X 14:05:12 · 14.074000 MHz FT8"...
    QString indicatorText() const;
    QString indicatorTip() const;

    // What to answer a Decode with (an invalid background: nothing to send).
    struct Highlight {
        QString callsign;
        QColor background, foreground;
    };
    Highlight highlightFor(const Message &decode);

signals:
    void indicatorChanged();
    void qsoLogged(const trafi::wsjtx::ReceivedQso &q);

private:
    LinkService();
    void onQso(const ReceivedQso &q);
    void retryDeferred();
    void afterLogged(const ReceivedQso &q);
    void onStatus(const Message &m);
    void onDecode(const Message &m, const QHostAddress &sender, quint16 port);

    LinkSettings m_settings;
    MessageLog m_log;
    PendingQsos *m_pending;
    Receiver m_receiver;
    QsoLogger *m_logger;
    WorkedIndex m_worked;
    QHash<QString, InstanceState> m_instances;
    QString m_transmitting; // id of the instance that last transmitted
    QList<ReceivedQso> m_deferred;
    QTimer m_retry;
    bool m_started = false;
};

// The status bar's indicator: its text follows the link; a click opens the
// list of QSOs to check.
class LinkIndicator : public QLabel {
    Q_OBJECT
public:
    explicit LinkIndicator(QWidget *parent = nullptr);
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    void refresh();
    QTimer m_timer;
};

} // namespace trafi::wsjtx
