// The WSJT-X network messages (also sent by JTDX): datagrams of a big-endian
// QDataStream, a magic number, a schema number, a type and the sender's id,
// then the fields of the type. Only what the logbook uses is decoded; other
// types are recognised and ignored, and fields added after the ones known
// here are skipped, as the protocol asks.
//
//   const DecodeResult r = decodeMessage(datagram);
//   if (!r.ok) log(r.error);                  // French, one line
//   else if (r.message.type == MessageType::QsoLogged) ... r.message.qso ...
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QColor>
#include <QDateTime>
#include <QString>
#include <QTime>

namespace trafi::wsjtx {

inline constexpr quint32 kMagic = 0xadbccbda;
// Schemas 2 (Qt 5.2 streams) and 3 (Qt 5.4 streams); 1 was the broken Qt 5.0 one.
inline constexpr quint32 kMinSchema = 1;
inline constexpr quint32 kMaxSchema = 3;

enum class MessageType : quint32 {
    Heartbeat = 0,
    Status = 1,
    Decode = 2,
    Clear = 3,
    Reply = 4,
    QsoLogged = 5,
    Close = 6,
    Replay = 7,
    HaltTx = 8,
    FreeText = 9,
    WsprDecode = 10,
    Location = 11,
    LoggedAdif = 12,
    HighlightCallsign = 13,
};

struct Heartbeat {
    quint32 maxSchema = 2; // older senders do not send it: 2
    QString version, revision;
};

struct Status {
    quint64 dialFrequency = 0; // Hz
    QString mode, dxCall, report, txMode;
    bool txEnabled = false, transmitting = false, decoding = false;
    QString deCall, deGrid, dxGrid;
    QString subMode;
};

struct Decode {
    bool isNew = true;
    QTime time;
    qint32 snr = 0;
    double deltaTime = 0;
    quint32 deltaFrequency = 0;
    QString mode, message;
    bool lowConfidence = false, offAir = false;
};

struct QsoLogged {
    QDateTime off, on;       // UTC
    bool localTimeSpec = false; // sent as local time (JTDX does, with UTC values)
    QString dxCall, dxGrid;
    quint64 txFrequency = 0; // Hz
    QString mode, reportSent, reportReceived, txPower, comments, name;
    QString operatorCall, myCall, myGrid, exchangeSent, exchangeReceived, propagationMode;
    bool hasTimeOn = false;  // the shortest senders stop before "Date & Time On"
};

struct Message {
    MessageType type = MessageType::Heartbeat;
    quint32 rawType = 0;
    quint32 schema = 0;
    QString id;              // the sending instance, e.g. "WSJT-X"
    Heartbeat heartbeat;
    Status status;
    Decode decode;
    QsoLogged qso;
    QByteArray adif;         // Logged ADIF: the text as sent (UTF-8)
};

struct DecodeResult {
    bool ok = false;
    // A type this program does not use (Clear, Reply...): ok, nothing to do.
    bool ignored = false;
    Message message;
    QString error;           // when !ok: one French line, without the sender
};

// Never throws, never allocates more than the datagram holds.
DecodeResult decodeMessage(QByteArrayView datagram);

// Type 13: colours a callsign in the sender's "Band Activity". An invalid
// colour clears the highlighting of that callsign.
QByteArray encodeHighlightCallsign(const QString &id, const QString &callsign, const QColor &background,
                                   const QColor &foreground, bool highlightLast = false,
                                   quint32 schema = 2);

} // namespace trafi::wsjtx
