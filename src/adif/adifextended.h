#pragma once
// ADIF for a 9.7 logbook: every field of a record kept (the columns of
// qsorecord.h take what they hold whole, AdifExtra the rest, verbatim), and
// the ADIF 3.1 export that gives it all back. docs/logbook-layout.md lists
// the normalisations.

#include "adif/adifexport.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QTime>

#include <optional>

namespace trafi {
class TableData;
}

namespace trafi::adif {

struct RawRecord;

// The values of a record for the 9.7 columns. Texts are Windows-1252 bytes
// as the columns keep them; memo is UTF-8, ready for AdifExtra.
struct ExtendedValues {
    std::optional<qint64> freqHz, freqRxHz;
    std::optional<double> txPower;
    QTime timeOff; // null when absent
    QDate lotwSent, lotwRcvd, eqslSent, eqslRcvd, qslSent, qslRcvd; // dates
    QByteArray submode, stationCall, operatorCall, myGrid, qslVia;
    QByteArray lotwSentFlag, lotwRcvdFlag, eqslSentFlag;
    bool eqslConfirmed = false;
    // Our own mode and band texts when the record carried them.
    QByteArray ownMode, ownBand;
    bool hasOwnMode = false, hasOwnBand = false;
    QByteArrayView fileDxcc; // the record's DXCC value, compared after resolution
    qsizetype dxccFrom = -1, dxccTo = -1; // its element in memo
    QByteArray memo;
    void clear();
};

// Fills `out` from every field of the record (rec.fields), the 9.6a values
// being those convertRecord gave (`bytes`, `heure` gets its seconds here).
struct QsoBytes;
void convertExtended(const RawRecord &rec, QsoBytes &bytes, QTime &heure, ExtendedValues &out);
// After the country resolution: the file's DXCC kept when it differs.
void keepFileDxcc(ExtendedValues &x, int resolvedCode);

// True when some record of the file carries a value a 9.6a logbook cannot
// keep whole (a field no column takes, a longer text, seconds, ...).
bool adifNeedsExtended(QByteArrayView data);

// The ADIF 3.1 header (UTF-8): a line of text, ADIF_VER, PROGRAMID,
// PROGRAMVERSION, CREATED_TIMESTAMP (UTC), <EOH>.
QByteArray adif31Header(const QString &source, const QDateTime &createdUtc);
inline constexpr char kAdifVersion[] = "3.1.4";

// One record of a 9.7 table as ADIF 3.1 (UTF-8, lengths in bytes), one line
// per record ended by <EOR>.
void appendExtendedQso(QByteArray &out, const TableData &d, int row, Zeros zeros);

// Number of UTF-16 units of UTF-8 bytes (the memo's lengths).
qsizetype utf16Length(QByteArrayView utf8);

} // namespace trafi::adif
