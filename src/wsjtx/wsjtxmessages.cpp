/*
 * Turns one WSJT-X or JTDX datagram into a Message, and builds the Highlight Callsign reply.
 * decodeMessage checks the size, magic and schema, then reads the type and the sender id. It then
 * reads the fields of the known types through a Reader that records an overrun instead of
 * stopping. A bad date or time is kept in a separate flag, and both flags are checked only after
 * the type switch, so a message is ok only when every field read fit in the datagram. Optional
 * trailing fields are read only while bytes remain, and bytes after the last known field are left
 * unread. encodeHighlightCallsign writes with QDataStream instead.
 */
#include "wsjtx/wsjtxmessages.h"

#include <QDataStream>
#include <QIODevice>

#include <cstring>

namespace trafi::wsjtx {

namespace {

// A bounded big-endian reader: a read past the end sets the failure and
// returns zero, so a length field is never trusted beyond the datagram.
class Reader {
public:
    explicit Reader(QByteArrayView d) : m_d(d) {}
    bool failed() const { return m_fail; }
    bool atEnd() const { return m_pos >= m_d.size(); }

    // Builds one big-endian unsigned number, most significant byte first: bytes 01 02 give 0x0102.
    // Once m_fail is set, every later read returns zero without moving, so a caller may read a
    // whole type and check failed() once.
    quint64 uint(int bytes)
    {
        if (m_fail || m_d.size() - m_pos < bytes) {
            m_fail = true;
            return 0;
        }
        quint64 v = 0;
        for (int i = 0; i < bytes; ++i)
            v = (v << 8) | quint8(m_d[m_pos + i]);
        m_pos += bytes;
        return v;
    }
    quint8 u8() { return quint8(uint(1)); }
    quint32 u32() { return quint32(uint(4)); }
    // The 32-bit pattern is taken as two's complement: 0xFFFFFFF6 gives -10.
    qint32 i32() { return qint32(quint32(uint(4))); }
    quint64 u64() { return uint(8); }
    qint64 i64() { return qint64(uint(8)); }
    bool boolean() { return u8() != 0; }
    double f64()
    {
        // The bits that u64 assembled in big-endian order are copied unchanged as the IEEE 754
        // pattern of the double.
        const quint64 bits = u64();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    // utf8: a 32-bit length (0xffffffff for a null text) and the bytes.
    QString utf8()
    {
        const quint32 n = u32();
        // A null length and an earlier failure both give a null QString; the null length itself
        // does not set the failure.
        if (m_fail || n == 0xffffffffu)
            return QString();
        // Compared in 64 bits so a length near 4 GiB cannot wrap, and the text is never read past
        // the datagram.
        if (quint64(n) > quint64(m_d.size() - m_pos)) {
            m_fail = true;
            return QString();
        }
        const QString s = QString::fromUtf8(m_d.sliced(m_pos, qsizetype(n)));
        m_pos += qsizetype(n);
        return s;
    }
    QByteArray bytes()
    {
        const quint32 n = u32();
        if (m_fail || n == 0xffffffffu)
            return QByteArray();
        if (quint64(n) > quint64(m_d.size() - m_pos)) {
            m_fail = true;
            return QByteArray();
        }
        QByteArray b = m_d.sliced(m_pos, qsizetype(n)).toByteArray();
        m_pos += qsizetype(n);
        return b;
    }
    // QTime: milliseconds since midnight, 0xffffffff for a null time.
    QTime time(bool *bad)
    {
        const quint32 ms = u32();
        if (m_fail || ms == 0xffffffffu)
            return QTime();
        // 86400000 is the number of milliseconds in a day; a larger value is not a time of day, so
        // it marks the message bad instead of failing the stream.
        if (ms >= 86400000u) {
            *bad = true;
            return QTime();
        }
        return QTime::fromMSecsSinceStartOfDay(int(ms));
    }
    // QDateTime: Julian day, time, time kind (0 local, 1 UTC, 2 offset with
    // its seconds, 3 time zone). Local and UTC values are both taken as UTC:
    // WSJT-X sends UTC, JTDX sends its UTC values marked local.
    QDateTime dateTime(bool *local, bool *bad)
    {
        const qint64 jd = i64();
        const QTime t = time(bad);
        const quint8 timeKind = u8();
        // Returning before the offset is read leaves the position wrong for later fields; this
        // does not matter, because a set *bad rejects the whole message.
        if (m_fail || *bad)
            return QDateTime();
        qint32 offset = 0;
        if (timeKind == 2)
            offset = i32();
        else if (timeKind > 2) {
            // Zones are never used by the senders; their form depends on the
            // Qt version, so they are refused rather than guessed.
            *bad = true;
            return QDateTime();
        }
        if (m_fail)
            return QDateTime();
        // local may be null: the second date of QSO Logged passes nullptr, so only the first
        // date's kind is reported.
        if (local)
            *local = timeKind == 0;
        const QDate d = QDate::fromJulianDay(jd);
        if (!d.isValid() || !t.isValid()) {
            *bad = true;
            return QDateTime();
        }
        QDateTime dt(d, t, Qt::UTC);
        // The offset is in seconds east of UTC, so subtracting it gives UTC: 10:00 with offset
        // 3600 becomes 09:00.
        if (timeKind == 2)
            dt = dt.addSecs(-qint64(offset));
        return dt;
    }

private:
    QByteArrayView m_d;
    qsizetype m_pos = 0;
    bool m_fail = false;
};

QString typeName(quint32 type)
{
    switch (type) {
    case 0: return QStringLiteral("Heartbeat");
    case 1: return QStringLiteral("Status");
    case 2: return QStringLiteral("Decode");
    case 5: return QStringLiteral("QSO Logged");
    case 6: return QStringLiteral("Close");
    case 12: return QStringLiteral("Logged ADIF");
    default: return QStringLiteral("type %1").arg(type);
    }
}

// The dates a logbook can mean: a year 0 or a far future is a broken sender.
bool plausibleQsoDate(const QDateTime &dt)
{
    return dt.isValid() && dt.date().year() >= 1900 && dt.date().year() <= 2999;
}

} // namespace

DecodeResult decodeMessage(QByteArrayView datagram)
{
    DecodeResult r;
    // 12 bytes hold the magic, the schema and the type; anything shorter cannot be a message, and
    // the error gives its size.
    if (datagram.size() < 12) {
        r.error = QStringLiteral("Datagramme ignoré : trop court pour un message WSJT-X (%1 octets).")
                      .arg(datagram.size());
        return r;
    }
    Reader in(datagram);
    const quint32 magic = in.u32();
    if (magic != kMagic) {
        r.error = QStringLiteral("Datagramme ignoré : ce n'est pas un message WSJT-X (%1 octets).")
                      .arg(datagram.size());
        return r;
    }
    Message &m = r.message;
    m.schema = in.u32();
    // Schema 1 is accepted as well as 2 and 3; a higher schema is refused rather than read with an
    // unknown layout.
    if (m.schema < kMinSchema || m.schema > kMaxSchema) {
        r.error = QStringLiteral("Message WSJT-X ignoré : schéma %1 non pris en charge.").arg(m.schema);
        return r;
    }
    m.rawType = in.u32();
    // The cast keeps unknown numbers, which reach the default case and are marked ignored; rawType
    // keeps the number for typeName.
    m.type = MessageType(m.rawType);
    m.id = in.utf8();
    const QString name = typeName(m.rawType);
    // A failure here means the sender id ran past the end; no field of the type is read then.
    if (in.failed()) {
        r.error = QStringLiteral("Message WSJT-X %1 ignoré : tronqué ou mal formé.").arg(name);
        return r;
    }
    bool bad = false;
    switch (m.type) {
    case MessageType::Heartbeat:
        // Each Heartbeat field is optional; a missing maxSchema keeps the default of 2.
        if (!in.atEnd())
            m.heartbeat.maxSchema = in.u32();
        if (!in.atEnd())
            m.heartbeat.version = in.utf8();
        if (!in.atEnd())
            m.heartbeat.revision = in.utf8();
        break;
    case MessageType::Status: {
        Status &s = m.status;
        s.dialFrequency = in.u64();
        s.mode = in.utf8();
        s.dxCall = in.utf8();
        // Shorter senders stop anywhere after the DX call.
        if (!in.atEnd())
            s.report = in.utf8();
        if (!in.atEnd())
            s.txMode = in.utf8();
        if (!in.atEnd())
            s.txEnabled = in.boolean();
        if (!in.atEnd())
            s.transmitting = in.boolean();
        if (!in.atEnd())
            s.decoding = in.boolean();
        if (!in.atEnd()) {
            // The two DF values are read only to move past them; they are not stored.
            in.u32(); // Rx DF
            in.u32(); // Tx DF
            s.deCall = in.utf8();
            s.deGrid = in.utf8();
            s.dxGrid = in.utf8();
        }
        if (!in.atEnd()) {
            in.boolean(); // Tx watchdog
            s.subMode = in.utf8();
        }
        break;
    }
    case MessageType::Decode: {
        Decode &d = m.decode;
        d.isNew = in.boolean();
        d.time = in.time(&bad);
        d.snr = in.i32();
        d.deltaTime = in.f64();
        d.deltaFrequency = in.u32();
        d.mode = in.utf8();
        d.message = in.utf8();
        if (!in.atEnd())
            d.lowConfidence = in.boolean();
        if (!in.atEnd())
            d.offAir = in.boolean();
        break;
    }
    case MessageType::QsoLogged: {
        QsoLogged &q = m.qso;
        q.off = in.dateTime(&q.localTimeSpec, &bad);
        q.dxCall = in.utf8();
        q.dxGrid = in.utf8();
        q.txFrequency = in.u64();
        q.mode = in.utf8();
        q.reportSent = in.utf8();
        q.reportReceived = in.utf8();
        q.txPower = in.utf8();
        q.comments = in.utf8();
        q.name = in.utf8();
        // The on date is read only when the off date was good, because after a bad date the
        // position may be wrong.
        if (!in.atEnd() && !bad) {
            q.on = in.dateTime(nullptr, &bad);
            q.hasTimeOn = true;
        }
        // These six trailing fields are read in order while bytes remain; a sender that stops
        // early leaves the rest empty.
        QString *rest[] = {&q.operatorCall, &q.myCall, &q.myGrid, &q.exchangeSent, &q.exchangeReceived,
                           &q.propagationMode};
        for (QString *s : rest)
            if (!in.atEnd())
                *s = in.utf8();
        // Without Date & Time On, the QSO is taken to start when it ended.
        if (!q.hasTimeOn)
            q.on = q.off;
        // Checked only when nothing else failed, so a truncated message gets the truncation error
        // instead. The year shown is the on date's when that date is implausible, and the off
        // date's otherwise.
        if (!in.failed() && !bad && (!plausibleQsoDate(q.off) || !plausibleQsoDate(q.on))) {
            r.error = QStringLiteral("Message WSJT-X QSO Logged ignoré : date du QSO invalide (%1).")
                          .arg(QString::number((plausibleQsoDate(q.on) ? q.off : q.on).date().year()));
            return r;
        }
        break;
    }
    case MessageType::LoggedAdif:
        m.adif = in.bytes();
        break;
    case MessageType::Close:
    case MessageType::Clear:
        break;
    default:
        // ok is still set below, so the caller drops the message without an error.
        r.ignored = true;
        break;
    }
    // A bad date stops the reading: what follows it is not looked at.
    if (bad) {
        r.error = QStringLiteral("Message WSJT-X %1 ignoré : date ou heure invalide.").arg(name);
        return r;
    }
    // Checked after the switch, so a read past the end anywhere in the type's fields rejects the
    // message.
    if (in.failed()) {
        r.error = QStringLiteral("Message WSJT-X %1 ignoré : tronqué ou mal formé.").arg(name);
        return r;
    }
    r.ok = true;
    return r;
}

QByteArray encodeHighlightCallsign(const QString &id, const QString &callsign, const QColor &background,
                                   const QColor &foreground, bool highlightLast, quint32 schema)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::BigEndian);
    s.setVersion(schema >= 3 ? QDataStream::Qt_5_4 : QDataStream::Qt_5_2);
    // id and callsign go out as QByteArray, which is a 32-bit length followed by the UTF-8 bytes:
    // the same form that Reader::utf8 reads.
    s << kMagic << schema << quint32(MessageType::HighlightCallsign) << id.toUtf8() << callsign.toUtf8()
      << background << foreground << highlightLast;
    return out;
}

} // namespace trafi::wsjtx
