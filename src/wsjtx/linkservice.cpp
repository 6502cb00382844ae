/*
 * Runs the WSJT-X link as a single service created on first use. The receiver's signals feed it
 * QSO, Status, Heartbeat, Close and Decode messages. A QSO goes to the logger, unless the table is
 * being edited, in which case it waits in a deferred list that is retried every 500 ms. Status and
 * Heartbeat maintain a per-instance table that the indicator text reads, and a Decode may be
 * answered with a highlight colour. start() must run before the link listens, and apply() restarts
 * the receiver with new settings.
 */
#include "wsjtx/linkservice.h"

#include "dxcc/dxcclist.h"
#include "entry/radiofeed.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"

#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QSettings>

namespace trafi::wsjtx {

namespace {
const QString kSection = QStringLiteral("WSJTX");

// This is a function-local static, so the override exists whenever it is first asked for. An empty
// value means the default location is used.
QString &pendingPathOverride()
{
    static QString path;
    return path;
}

// Colours are stored as QColor names. A stored string that QColor cannot parse falls back to the
// default colour.
QColor readColour(const Settings &s, const char *key, const QColor &def)
{
    const QColor c(s.readString(kSection, QLatin1String(key), def.name()));
    return c.isValid() ? c : def;
}

// Returns null unless the data module, its table and the table's active state are all present, so
// callers need to test only one pointer.
TraficTable *openTable()
{
    TDM *dm = TDM::instance();
    return dm && dm->Table() && dm->Table()->Active() ? dm->Table() : nullptr;
}
} // namespace

LinkSettings readLinkSettings(const Settings &s)
{
    LinkSettings l;
    l.enabled = s.readBool(kSection, QStringLiteral("Enabled"), l.enabled);
    l.address = s.readString(kSection, QStringLiteral("Address"), l.address);
    const int port = s.readInteger(kSection, QStringLiteral("Port"), l.port);
    // A stored port outside 1..65535 falls back to the default port rather than being truncated.
    // For example, 70000 would otherwise wrap to 4464 as a quint16.
    l.port = port > 0 && port <= 65535 ? quint16(port) : LinkSettings().port;
    // Interfaces and Forward are semicolon-separated lists with empty pieces dropped. Forward
    // entries that parseEndpoint rejects are skipped silently.
    l.interfaces = s.readString(kSection, QStringLiteral("Interfaces"), QString()).split(u';', Qt::SkipEmptyParts);
    for (const QString &f : s.readString(kSection, QStringLiteral("Forward"), QString()).split(u';', Qt::SkipEmptyParts))
        if (const auto e = parseEndpoint(f))
            l.forward.append(*e);
    l.followStatus = s.readBool(kSection, QStringLiteral("FollowStatus"), l.followStatus);
    l.highlight = s.readBool(kSection, QStringLiteral("Highlight"), l.highlight);
    l.newDxcc = readColour(s, "NewDxccColour", l.newDxcc);
    l.newBand = readColour(s, "NewBandColour", l.newBand);
    l.workedBefore = readColour(s, "WorkedColour", l.workedBefore);
    l.text = readColour(s, "TextColour", l.text);
    return l;
}

// Writes the same keys that readLinkSettings reads. The lists are joined with ';' so that reading
// splits them back, and colours are written as QColor names that readColour parses.
void writeLinkSettings(Settings &s, const LinkSettings &l)
{
    s.writeBool(kSection, QStringLiteral("Enabled"), l.enabled);
    s.writeString(kSection, QStringLiteral("Address"), l.address.trimmed());
    s.writeInteger(kSection, QStringLiteral("Port"), l.port);
    s.writeString(kSection, QStringLiteral("Interfaces"), l.interfaces.join(u';'));
    QStringList forward;
    for (const Endpoint &e : l.forward)
        forward << endpointText(e);
    s.writeString(kSection, QStringLiteral("Forward"), forward.join(u';'));
    s.writeBool(kSection, QStringLiteral("FollowStatus"), l.followStatus);
    s.writeBool(kSection, QStringLiteral("Highlight"), l.highlight);
    s.writeString(kSection, QStringLiteral("NewDxccColour"), l.newDxcc.name());
    s.writeString(kSection, QStringLiteral("NewBandColour"), l.newBand.name());
    s.writeString(kSection, QStringLiteral("WorkedColour"), l.workedBefore.name());
    s.writeString(kSection, QStringLiteral("TextColour"), l.text.name());
}

LinkService *LinkService::instance()
{
    // The service is created on the first call and never deleted. Its constructor takes the
    // pending path at that moment, so setPendingPath has to be called before the first instance()
    // to take effect.
    static LinkService *service = new LinkService;
    return service;
}

QString LinkService::defaultPendingPath()
{
    // A non-empty override set by setPendingPath takes precedence over the location next to the
    // settings.
    if (!pendingPathOverride().isEmpty())
        return pendingPathOverride();
    // Beside the program's settings, so a test or the gallery on its own
    // settings folder has its own list too.
    const QSettings store(QStringLiteral("Norvane Software"), QStringLiteral("TRAFILOG"));
    // The list file goes in the same folder as the QSettings file for this organisation and
    // application name.
    return QFileInfo(store.fileName()).absoluteDir().filePath(QStringLiteral("qso-a-verifier.json"));
}

void LinkService::setPendingPath(const QString &path)
{
    pendingPathOverride() = path;
}

// Members are initialised in their header order: m_log comes before m_receiver and m_logger, which
// take its address, and m_pending exists before m_logger receives it.
LinkService::LinkService()
    : m_pending(new PendingQsos(defaultPendingPath(), this)), m_receiver(&m_log, this),
      m_logger(new QsoLogger(openTable, dxccList(), m_pending, &m_log, this)), m_worked(dxccList(), this)
{
    // A 9.6a logbook gets the question of the conversion before the first
    // QSO that brings a frequency.
    m_logger->setExtend([] { return TDM::instance() && TDM::instance()->RequestExtended(); });
    connect(&m_receiver, &Receiver::qsoReceived, this, &LinkService::onQso);
    connect(m_logger, &QsoLogger::logged, this, &LinkService::afterLogged);
    connect(&m_receiver, &Receiver::statusReceived, this, &LinkService::onStatus);
    // A Heartbeat creates the instance entry if it is missing but leaves its status untouched;
    // only onStatus sets hasStatus.
    connect(&m_receiver, &Receiver::heartbeatReceived, this, [this](const Message &m) {
        m_instances[m.id].id = m.id;
        m_instances[m.id].seen = QDateTime::currentDateTimeUtc();
        emit indicatorChanged();
    });
    // A Close forgets the instance. If that instance was the one shown in the indicator, the
    // choice is cleared, and the next Status from any instance takes it.
    connect(&m_receiver, &Receiver::closeReceived, this, [this](const QString &id) {
        m_instances.remove(id);
        if (m_transmitting == id)
            m_transmitting.clear();
        emit indicatorChanged();
    });
    connect(&m_receiver, &Receiver::decodeReceived, this, &LinkService::onDecode);
    connect(&m_receiver, &Receiver::listeningChanged, this, &LinkService::indicatorChanged);
    connect(m_pending, &PendingQsos::changed, this, &LinkService::indicatorChanged);
    // Deferred QSOs are retried every 500 ms until the table is back in Browse state.
    m_retry.setInterval(500);
    connect(&m_retry, &QTimer::timeout, this, &LinkService::retryDeferred);
}

void LinkService::start()
{
    // A second call does nothing until stop() clears m_started.
    if (m_started)
        return;
    m_started = true;
    // Load errors and the pending count go to the message log, where the indicator tip and the
    // pending window show them.
    const QString error = m_pending->load();
    if (!error.isEmpty())
        m_log.add(error);
    if (m_pending->count() > 0)
        m_log.add(QStringLiteral("%1 QSO reçus attendent d'être vérifiés.").arg(m_pending->count()));
    LinkSettings s;
    // If the settings store cannot be read, the LinkSettings defaults are applied, so the receiver
    // is started in either case.
    try {
        Settings store;
        s = readLinkSettings(store);
    } catch (const SettingsError &) {
        m_log.add(QStringLiteral("Réglages WSJT-X illisibles : valeurs par défaut."));
    }
    apply(s);
}

void LinkService::stop()
{
    m_receiver.stop();
    m_retry.stop();
    // A QSO held back is not lost: it waits in the list.
    for (const ReceivedQso &q : std::as_const(m_deferred))
        m_pending->add({q, QStringLiteral("Le carnet était en cours de modification."), QDateTime::currentDateTimeUtc()});
    m_deferred.clear();
    m_started = false;
}

void LinkService::apply(const LinkSettings &s)
{
    m_settings = s;
    // Applying forgets every known instance and the transmitting choice, and reattaches the worked
    // index to the current table, which may have changed since the last call.
    m_instances.clear();
    m_transmitting.clear();
    m_worked.setTable(TDM::instance() ? TDM::instance()->Table() : nullptr);
    m_receiver.start(s);
    emit indicatorChanged();
}

void LinkService::onQso(const ReceivedQso &q)
{
    // The operator is editing a record: appending now would take the edit
    // away, so the QSO waits until the record is posted or cancelled.
    TraficTable *t = openTable();
    // With no open table, the QSO is passed straight to the logger rather than deferred.
    if (t && t->state() != TraficTable::State::Browse) {
        m_deferred.append(q);
        m_retry.start();
        return;
    }
    m_logger->receive(q);
}

void LinkService::retryDeferred()
{
    TraficTable *t = openTable();
    if (t && t->state() != TraficTable::State::Browse)
        return;
    m_retry.stop();
    // std::exchange empties m_deferred before the loop, so the loop works on its own copy of the
    // waiting QSOs.
    const QList<ReceivedQso> waiting = std::exchange(m_deferred, {});
    for (const ReceivedQso &q : waiting)
        m_logger->receive(q);
}

void LinkService::afterLogged(const ReceivedQso &q)
{
    if (TraficTable *t = openTable()) {
        // The grid shows the new record, as after the entry dialog's save.
        t->GoToRow(t->Data().rowCount() - 1);
        SendToMain(MainCode::RecordCount, t->RecordCount());
    }
    // The automatic save is the main window's clock, as for typed QSOs.
    emit qsoLogged(q);
    emit indicatorChanged();
}

void LinkService::onStatus(const Message &m)
{
    InstanceState &st = m_instances[m.id];
    st.id = m.id;
    st.status = m.status;
    st.hasStatus = true;
    st.seen = QDateTime::currentDateTimeUtc();
    // The indicator follows the instance that is transmitting, or the first one to send a Status
    // while none is chosen. For example, if A reports first, A is shown; B then reporting idle
    // leaves A; B reporting transmitting switches to B.
    if (m.status.transmitting || m_transmitting.isEmpty())
        m_transmitting = m.id;
    // Each Status is republished as a radio reading. The mode is normalised first to the ADIF mode
    // and submode, then to the logbook's mode through recordMode.
    if (m_settings.followStatus) {
        RadioReading r;
        r.source = QStringLiteral("WSJT-X");
        r.frequencyHz = m.status.dialFrequency;
        r.band = bandOfHz(m.status.dialFrequency);
        ReceivedQso q;
        q.mode = m.status.mode;
        q.submode = m.status.subMode;
        const auto [mode, sub] = adifModeAndSubmode(q.mode, q.submode);
        q.mode = mode;
        q.submode = sub;
        r.mode = recordMode(q);
        r.dxCall = m.status.dxCall;
        RadioFeed::instance()->publish(r);
    }
    emit indicatorChanged();
}

LinkService::Highlight LinkService::highlightFor(const Message &decode)
{
    Highlight h;
    // If no callsign is found in the decoded text, the highlight returned has an invalid
    // background, so onDecode sends nothing.
    h.callsign = decodedCallsign(decode.decode.message);
    if (h.callsign.isEmpty())
        return h;
    const InstanceState st = m_instances.value(decode.id);
    // The band comes from the decoding instance's last Status. An instance that has only sent
    // Heartbeats gives an empty band.
    const QString band = st.hasStatus ? bandOfHz(st.status.dialFrequency) : QString();
    // WorkedStatus::Nothing leaves the background invalid. The text colour is set in every case.
    switch (m_worked.status(h.callsign, band)) {
    case WorkedStatus::NewDxcc:
        h.background = m_settings.newDxcc;
        break;
    case WorkedStatus::NewBand:
        h.background = m_settings.newBand;
        break;
    case WorkedStatus::WorkedBefore:
        h.background = m_settings.workedBefore;
        break;
    case WorkedStatus::Nothing:
        break;
    }
    h.foreground = m_settings.text;
    return h;
}

void LinkService::onDecode(const Message &m, const QHostAddress &sender, quint16 port)
{
    // Only decodes flagged as new are answered, and only when highlighting is enabled.
    if (!m_settings.highlight || !m.decode.isNew)
        return;
    const Highlight h = highlightFor(m);
    if (!h.background.isValid())
        return;
    // Unicast to the instance that decoded it, from the port it knows.
    m_receiver.sendTo(sender, port,
                      encodeHighlightCallsign(m.id, h.callsign, h.background, h.foreground, false, m.schema >= 3 ? 3 : 2));
}

QString LinkService::indicatorText() const
{
    QString text;
    // Checks in this order: disabled, not listening, no message received yet, then the last
    // message time with the shown instance's frequency and mode. The pending count is appended in
    // every case.
    if (!m_settings.enabled)
        text = QStringLiteral("WSJT-X : arrêté");
    else if (!m_receiver.listening())
        text = QStringLiteral("WSJT-X : pas d'écoute");
    else if (!m_receiver.lastMessage().isValid())
        text = QStringLiteral("WSJT-X : à l'écoute");
    else {
        text = QStringLiteral("WSJT-X %1").arg(m_receiver.lastMessage().time().toString(QStringLiteral("hh:mm:ss")));
        // Looking up an unknown or empty id gives a default InstanceState with hasStatus false, so
        // the frequency part is omitted.
        const InstanceState st = m_instances.value(m_transmitting);
        if (st.hasStatus)
            text += QStringLiteral(" · %1 %2 MHz %3")
                        .arg(st.id, megahertzText(st.status.dialFrequency), st.status.mode);
    }
    if (m_pending->count() > 0)
        text += QStringLiteral(" · %1 à vérifier").arg(m_pending->count());
    return text;
}

QString LinkService::indicatorTip() const
{
    QStringList lines;
    const auto &all = m_log.lines();
    // Shows at most the last five log lines, oldest first. qMax keeps the start index at 0 when
    // the log is shorter than five lines.
    for (qsizetype i = qMax<qsizetype>(0, all.size() - 5); i < all.size(); ++i)
        lines << all[i].when.time().toString(QStringLiteral("hh:mm:ss ")) + all[i].text;
    lines << QStringLiteral("Cliquer pour voir les QSO reçus à vérifier.");
    return lines.join(u'\n');
}

LinkIndicator::LinkIndicator(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("WsjtxIndicator"));
    setCursor(Qt::PointingHandCursor);
    // The single-shot 250 ms timer throttles updates. When it expires it refreshes once more, so a
    // change that arrived during the wait still appears.
    m_timer.setSingleShot(true);
    m_timer.setInterval(250);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        LinkService *s = LinkService::instance();
        setText(s->indicatorText());
        setToolTip(s->indicatorTip());
    });
    LinkService *s = LinkService::instance();
    connect(s, &LinkService::indicatorChanged, this, &LinkIndicator::refresh);
    // Each received message's time also triggers a refresh, so the time shown in the text keeps
    // advancing.
    connect(&s->receiver(), &Receiver::messageTime, this, &LinkIndicator::refresh);
    refresh();
}

void LinkIndicator::mousePressEvent(QMouseEvent *e)
{
    if (e->button() == Qt::LeftButton)
        emit clicked();
    // The base handler still runs after clicked is emitted, for any button.
    QLabel::mousePressEvent(e);
}

void LinkIndicator::refresh()
{
    // A stream of messages repaints the bar a few times a second at most.
    if (m_timer.isActive())
        return;
    m_timer.start();
    LinkService *s = LinkService::instance();
    setText(s->indicatorText());
    setToolTip(s->indicatorTip());
}

} // namespace trafi::wsjtx
