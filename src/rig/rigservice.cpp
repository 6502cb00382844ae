/*
 * Reads and writes the Radio settings section, runs a one-off probe for the setup page, and holds
 * the single service that owns the running rigctld client and, when managed, the rigctld process.
 * apply() tears both down before restarting them. Client states become RadioFeed readings, and
 * tune requests from RadioFeed go to the radio. Each change emits indicatorChanged(), so the
 * status-bar label rereads its text and tooltip.
 */
#include "rig/rigservice.h"

#include "entry/radiofeed.h"
#include "rig/rigmodes.h"
#include "ui/settings.h"

#include <QCoreApplication>
#include <QTcpServer>

namespace trafi::rig {

namespace {
const QString kSection = QStringLiteral("Radio");
} // namespace

RigSettings readRigSettings(const Settings &s)
{
    RigSettings r;
    r.enabled = s.readBool(kSection, QStringLiteral("Enabled"), r.enabled);
    r.host = s.readString(kSection, QStringLiteral("Host"), r.host);
    const int port = s.readInteger(kSection, QStringLiteral("Port"), r.port);
    // A stored port outside 1..65535 falls back to 4532; a poll of 200 ms is raised to 500.
    r.port = port > 0 && port <= 65535 ? quint16(port) : RigSettings().port;
    r.pollMs = qBound(RigClient::kMinPollMs, s.readInteger(kSection, QStringLiteral("PollMs"), r.pollMs),
                      RigClient::kMaxPollMs);
    r.managed = s.readBool(kSection, QStringLiteral("Managed"), r.managed);
    r.rig.model = s.readInteger(kSection, QStringLiteral("Model"), r.rig.model);
    r.rig.device = s.readString(kSection, QStringLiteral("Device"), r.rig.device);
    r.rig.speed = s.readInteger(kSection, QStringLiteral("Speed"), r.rig.speed);
    r.rig.extra = s.readString(kSection, QStringLiteral("Extra"), r.rig.extra);
    // The managed rigctld listens on the client's port; writeRigSettings stores no separate value
    // for it.
    r.rig.port = r.port;
    r.dataMode = s.readString(kSection, QStringLiteral("DataMode"), r.dataMode);
    return r;
}

void writeRigSettings(Settings &s, const RigSettings &r)
{
    s.writeBool(kSection, QStringLiteral("Enabled"), r.enabled);
    s.writeString(kSection, QStringLiteral("Host"), r.host.trimmed());
    s.writeInteger(kSection, QStringLiteral("Port"), r.port);
    s.writeInteger(kSection, QStringLiteral("PollMs"), r.pollMs);
    s.writeBool(kSection, QStringLiteral("Managed"), r.managed);
    s.writeInteger(kSection, QStringLiteral("Model"), r.rig.model);
    s.writeString(kSection, QStringLiteral("Device"), r.rig.device.trimmed());
    s.writeInteger(kSection, QStringLiteral("Speed"), r.rig.speed);
    s.writeString(kSection, QStringLiteral("Extra"), r.rig.extra.trimmed());
    s.writeString(kSection, QStringLiteral("DataMode"), r.dataMode.trimmed());
}

// ---- the probe of "Tester" -------------------------------------------------

RigProbe::RigProbe(const RigSettings &s, QObject *parent) : QObject(parent), m_settings(s)
{
    m_limit.setSingleShot(true);
}

void RigProbe::run(std::function<void(bool, const QString &)> done)
{
    m_done = std::move(done);
    QString host = m_settings.host;
    quint16 port = m_settings.port;
    if (m_settings.managed) {
        // A rigctld of its own on a free port: the running one is left alone.
        QTcpServer probe;
        // Port 0 lets the system pick a free port, which is read back and released for rigctld;
        // the host is then forced to the loopback, where that rigctld listens.
        probe.listen(QHostAddress::LocalHost, 0);
        port = probe.serverPort();
        probe.close();
        ManagedRig r = m_settings.rig;
        r.port = port;
        host = QStringLiteral("127.0.0.1");
        if (!m_process.start(r)) {
            // A failed start calls done before run() returns.
            finish(false, m_process.lastError());
            return;
        }
        connect(&m_process, &RigProcess::finished, this, [this](const QString &why) { finish(false, why); });
    }
    m_client.setServer(host, port);
    m_client.setPollInterval(RigClient::kMinPollMs);
    connect(&m_client, &RigClient::stateChanged, this, [this](const RigState &s) {
        // Success needs a connected state that has a mode, not just a TCP link.
        if (s.connected && !s.mode.isEmpty()) {
            QString text = QStringLiteral("Radio trouvée : %1").arg(radioStatusText(true, s.frequencyHz, s.mode));
            if (!s.vfo.isEmpty())
                text += QStringLiteral(" (%1)").arg(s.vfo);
            finish(true, text + u'.');
        }
    });
    // A managed rigctld needs a moment to open the radio: a few tries.
    m_limit.setInterval(m_settings.managed ? 6000 : 4000);
    // At the deadline the client's last error, if there is one, becomes the message.
    connect(&m_limit, &QTimer::timeout, this, [this] {
        const QString why = m_client.lastError();
        finish(false, why.isEmpty() ? QStringLiteral("Pas de réponse de la radio.") : why + u'.');
    });
    m_limit.start();
    m_client.start();
}

void RigProbe::finish(bool ok, const QString &text)
{
    // m_done is cleared before the call, so only the first outcome is reported; later timer, state
    // or process signals stop here. Everything is stopped before the callback runs.
    if (!m_done)
        return;
    m_limit.stop();
    m_client.stop();
    m_process.stop();
    auto done = std::exchange(m_done, {});
    done(ok, text);
}

// ---- the service ---------------------------------------------------------------

RigService *RigService::instance()
{
    static RigService *service = new RigService;
    return service;
}

RigService::RigService()
{
    connect(&m_client, &RigClient::stateChanged, this, &RigService::onState);
    connect(&m_client, &RigClient::problem, this, &RigService::indicatorChanged);
    connect(&m_process, &RigProcess::finished, this, [this](const QString &why) {
        m_processError = why;
        emit indicatorChanged();
    });
    connect(RadioFeed::instance(), &RadioFeed::tuneRequested, this, &RigService::tune);
    // A rigctld the program started never outlives it.
    if (QCoreApplication::instance())
        connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this, &RigService::stop);
}

void RigService::start()
{
    RigSettings s;
    try {
        Settings store;
        s = readRigSettings(store);
    } catch (const SettingsError &) {
    }
    // A store that cannot be read leaves the defaults, which are disabled, so apply() only stops
    // everything.
    apply(s);
}

void RigService::stop()
{
    m_client.stop();
    m_process.stop();
    emit indicatorChanged();
}

void RigService::apply(const RigSettings &s)
{
    m_settings = s;
    // Both are stopped first, so new settings never run beside the old link or an old rigctld.
    m_client.stop();
    m_process.stop();
    m_processError.clear();
    if (s.enabled) {
        QString host = s.host;
        if (s.managed) {
            ManagedRig r = s.rig;
            r.port = s.port;
            host = QStringLiteral("127.0.0.1");
            // A failed start is only recorded for the tooltip; the client is still started against
            // the loopback.
            if (!m_process.start(r))
                m_processError = m_process.lastError();
        }
        m_client.setServer(host, s.port);
        m_client.setPollInterval(s.pollMs);
        m_client.start();
    }
    emit indicatorChanged();
}

void RigService::onState(const RigState &st)
{
    RadioReading r;
    r.source = QStringLiteral("Radio");
    r.connected = st.connected;
    // Frequency, band and mode are filled only while connected; with data mode FT8, for example,
    // PKTUSB is logged as FT8.
    if (st.connected) {
        r.frequencyHz = st.frequencyHz;
        r.band = bandOfHz(st.frequencyHz);
        r.mode = logbookMode(st.mode, m_settings.dataMode);
    }
    RadioFeed::instance()->publish(r);
    emit indicatorChanged();
}

void RigService::tune(quint64 hz, const QString &hint)
{
    // Nothing is sent while disabled or not connected.
    if (!m_settings.enabled || !m_client.state().connected)
        return;
    m_client.setFrequency(hz);
    // The hint and frequency choose the radio mode: no hint at 7.1 MHz means SSB, hence LSB; at
    // 14.074 MHz it means FT8, hence PKTUSB; "CW" stays CW. An empty result leaves the mode
    // unchanged.
    const QString mode = rigModeFor(spotMode(hint, hz), hz);
    if (!mode.isEmpty())
        m_client.setMode(mode);
}

QString RigService::indicatorText() const
{
    // An empty text hides the indicator (see RigIndicator::refresh).
    if (!m_settings.enabled)
        return QString();
    const RigState &s = m_client.state();
    if (!s.connected)
        return kNotConnected;
    QString text = QStringLiteral("Radio : ") + radioStatusText(true, s.frequencyHz, s.mode);
    if (s.ptt == 1)
        text += QStringLiteral(" · émission");
    return text;
}

QString RigService::indicatorTip() const
{
    // Tooltip priority: a rigctld process error first, then the client's reason, then where it is
    // connected.
    if (!m_processError.isEmpty())
        return m_processError;
    if (!m_client.state().connected)
        return m_client.lastError().isEmpty() ? QStringLiteral("Connexion à rigctld en cours…") : m_client.lastError();
    return QStringLiteral("rigctld sur %1:%2").arg(m_client.host()).arg(m_client.port());
}

RigIndicator::RigIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("RigIndicator"));
    connect(RigService::instance(), &RigService::indicatorChanged, this, &RigIndicator::refresh);
    // Called once here so the label shows the current state before the first signal.
    refresh();
}

void RigIndicator::refresh()
{
    RigService *s = RigService::instance();
    const QString text = s->indicatorText();
    setText(text);
    setToolTip(s->indicatorTip());
    setVisible(!text.isEmpty());
}

} // namespace trafi::rig
