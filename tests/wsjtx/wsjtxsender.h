#pragma once
// A stand-in for WSJT-X and JTDX in tests: builds datagrams field by field
// after the message layout WSJT-X publishes (big-endian QDataStream, magic
// 0xadbccbda, schema, type, id, then the fields of the type), with Qt's own
// stream operators for the times and colours, as WSJT-X itself does. It owns
// a UDP socket and sends only to 127.0.0.1.
#include <QByteArray>
#include <QDataStream>
#include <QDateTime>
#include <QHostAddress>
#include <QIODevice>
#include <QUdpSocket>

namespace wsjtxtest {

// The fields of QSO Logged (type 5) in their published order.
struct Logged {
    QString id = QStringLiteral("WSJT-X");
    QDateTime off, on;
    QString dxCall, dxGrid;
    quint64 txFrequency = 0;
    QString mode, reportSent, reportReceived, txPower, comments, name;
    QString operatorCall, myCall, myGrid, exchangeSent, exchangeReceived, propMode;
};

enum class Form {
    WsjtX,  // every field, times in UTC
    Jtdx,   // stops after "Date & Time On", times marked local although UTC
};

class Message {
public:
    Message(quint32 schema, quint32 type, const QString &id) : m_out(&m_bytes, QIODevice::WriteOnly)
    {
        m_out.setByteOrder(QDataStream::BigEndian);
        m_out.setVersion(schema >= 3 ? QDataStream::Qt_5_4 : QDataStream::Qt_5_2);
        m_out << quint32(0xadbccbda) << schema << type;
        utf8(id);
    }
    // utf8: 32-bit length then the bytes; a null text is the length 0xffffffff.
    Message &utf8(const QString &s)
    {
        if (s.isNull()) {
            m_out << quint32(0xffffffff);
        } else {
            const QByteArray b = s.toUtf8();
            m_out << quint32(b.size());
            m_out.writeRawData(b.constData(), int(b.size()));
        }
        return *this;
    }
    template <class T> Message &operator<<(const T &v)
    {
        m_out << v;
        return *this;
    }
    QByteArray bytes() const { return m_bytes; }

private:
    QByteArray m_bytes;
    QDataStream m_out;
};

inline QByteArray heartbeat(quint32 schema, const QString &id = QStringLiteral("WSJT-X"))
{
    Message m(schema, 0, id);
    m << quint32(3);
    m.utf8(QStringLiteral("2.6.1")).utf8(QStringLiteral("0d9b96"));
    return m.bytes();
}

inline QByteArray status(quint32 schema, const QString &id, quint64 dialHz, const QString &mode, const QString &dxCall,
                         bool transmitting, const QString &subMode = QString())
{
    Message m(schema, 1, id);
    m << dialHz;
    m.utf8(mode).utf8(dxCall).utf8(QStringLiteral("-12")).utf8(mode);
    m << true << transmitting << false << quint32(1500) << quint32(1520);
    m.utf8(QStringLiteral("F5XYZ")).utf8(QStringLiteral("JN18")).utf8(QStringLiteral("FN42"));
    m << false;
    m.utf8(subMode);
    m << false << quint8(0) << quint32(0xffffffff) << quint32(15);
    m.utf8(QStringLiteral("Default")).utf8(QStringLiteral("CQ F5XYZ JN18"));
    return m.bytes();
}

inline QByteArray qsoLogged(quint32 schema, const Logged &q, Form form = Form::WsjtX)
{
    Message m(schema, 5, q.id);
    const Qt::TimeSpec timeKind = form == Form::Jtdx ? Qt::LocalTime : Qt::UTC;
    m << QDateTime(q.off.date(), q.off.time(), timeKind);
    m.utf8(q.dxCall).utf8(q.dxGrid);
    m << q.txFrequency;
    m.utf8(q.mode).utf8(q.reportSent).utf8(q.reportReceived).utf8(q.txPower).utf8(q.comments).utf8(q.name);
    m << QDateTime(q.on.date(), q.on.time(), timeKind);
    if (form == Form::WsjtX) {
        m.utf8(q.operatorCall).utf8(q.myCall).utf8(q.myGrid).utf8(q.exchangeSent).utf8(q.exchangeReceived);
        m.utf8(q.propMode);
    }
    return m.bytes();
}

inline QByteArray loggedAdif(quint32 schema, const QString &id, const QByteArray &adif)
{
    Message m(schema, 12, id);
    m << adif; // QByteArray: length then bytes
    return m.bytes();
}

// The ADIF text WSJT-X sends with type 12 for the same QSO.
inline QByteArray adifOf(const Logged &q, const QString &mode, const QString &submode)
{
    QByteArray a = "\n<adif_ver:5>3.1.0\n<programid:6>WSJT-X\n<EOH>\n";
    auto f = [&a](const char *tag, const QString &v) {
        if (v.isEmpty())
            return;
        const QByteArray b = v.toUtf8();
        a += '<' + QByteArray(tag) + ':' + QByteArray::number(b.size()) + '>' + b + ' ';
    };
    f("call", q.dxCall);
    f("gridsquare", q.dxGrid);
    f("mode", mode);
    f("submode", submode);
    f("rst_sent", q.reportSent);
    f("rst_rcvd", q.reportReceived);
    f("qso_date", q.on.date().toString(QStringLiteral("yyyyMMdd")));
    f("time_on", q.on.time().toString(QStringLiteral("HHmmss")));
    f("qso_date_off", q.off.date().toString(QStringLiteral("yyyyMMdd")));
    f("time_off", q.off.time().toString(QStringLiteral("HHmmss")));
    f("freq", QString::number(double(q.txFrequency) / 1e6, 'f', 6));
    f("station_callsign", q.myCall);
    f("my_gridsquare", q.myGrid);
    f("tx_pwr", q.txPower);
    f("comment", q.comments);
    f("name", q.name);
    f("operator", q.operatorCall);
    a += "<EOR>";
    return a;
}

inline QByteArray decode(quint32 schema, const QString &id, const QString &text)
{
    Message m(schema, 2, id);
    m << true << quint32(12 * 3600 * 1000) << qint32(-7) << 0.2 << quint32(1234);
    m.utf8(QStringLiteral("~")).utf8(text);
    m << false << false;
    return m.bytes();
}

inline QByteArray close(quint32 schema, const QString &id)
{
    return Message(schema, 6, id).bytes();
}

class Sender {
public:
    explicit Sender(quint16 port) : m_port(port) {}
    void send(const QByteArray &datagram)
    {
        m_socket.writeDatagram(datagram, QHostAddress::LocalHost, m_port);
    }
    QUdpSocket &socket() { return m_socket; }

private:
    quint16 m_port;
    QUdpSocket m_socket;
};

} // namespace wsjtxtest
