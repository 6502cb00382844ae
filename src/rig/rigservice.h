#pragma once
// The radio in the running program: the rigctld client started with the
// program from the settings ("Radio" section), rigctld itself when the
// program manages it, the readings handed to the entry dialogs, the tune
// requests of the spot windows, the status bar's indicator and the setup
// page's "Tester".
#include "rig/rigclient.h"
#include "rig/rigprocess.h"

#include <QLabel>
#include <QPointer>

#include <functional>

namespace trafi {
class Settings;
}

namespace trafi::rig {

struct RigSettings {
    bool enabled = false;
    QString host = QStringLiteral("127.0.0.1");
    quint16 port = 4532;
    int pollMs = 1000;
    bool managed = false;        // the program starts rigctld itself
    ManagedRig rig;
    QString dataMode = QStringLiteral("FT8"); // what PKTUSB means in the logbook
    friend bool operator==(const RigSettings &a, const RigSettings &b)
    {
        return a.enabled == b.enabled && a.host == b.host && a.port == b.port && a.pollMs == b.pollMs
               && a.managed == b.managed && a.rig.model == b.rig.model && a.rig.device == b.rig.device
               && a.rig.speed == b.rig.speed && a.rig.extra == b.rig.extra && a.dataMode == b.dataMode;
    }
};

RigSettings readRigSettings(const Settings &s);
void writeRigSettings(Settings &s, const RigSettings &r);

// One try with these settings, apart from the running link: connects (and
// starts a rigctld of its own on a free port when managed), reads the radio
// once, and calls done with one French sentence. Nothing waits.
class RigProbe : public QObject {
    Q_OBJECT
public:
    RigProbe(const RigSettings &s, QObject *parent = nullptr);
    void run(std::function<void(bool ok, const QString &text)> done);

private:
    void finish(bool ok, const QString &text);
    RigSettings m_settings;
    RigClient m_client;
    RigProcess m_process;
    QTimer m_limit;
    std::function<void(bool, const QString &)> m_done;
};

class RigService : public QObject {
    Q_OBJECT
public:
    static RigService *instance();

    void start();                       // from the settings store
    void stop();
    void apply(const RigSettings &s);
    const RigSettings &settings() const { return m_settings; }
    RigClient &client() { return m_client; }
    RigProcess &process() { return m_process; }
    // "Radio : 14.074000 MHz USB", "Radio non connectée"; empty when off.
    QString indicatorText() const;
    QString indicatorTip() const;

signals:
    void indicatorChanged();

private:
    RigService();
    void onState(const RigState &s);
    void tune(quint64 hz, const QString &hint);

    RigSettings m_settings;
    RigClient m_client;
    RigProcess m_process;
    QString m_processError;
};

class RigIndicator : public QLabel {
    Q_OBJECT
public:
    explicit RigIndicator(QWidget *parent = nullptr);

private:
    void refresh();
};

} // namespace trafi::rig
