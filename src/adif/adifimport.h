#pragma once
// ADIF import: record conversion and the reading loop shared by trafilog's
// import command and trafimig. Decisions (messages, questions, progress),
// country resolution and appending are injected by the caller.

#include "adif/adifextended.h"
#include "adif/adifscanner.h"

#include <QDate>
#include <QString>
#include <QTime>

#include <array>
#include <atomic>
#include <functional>

namespace trafi {
struct TPAYSDXCC;
class DuplicateIndex;
}

namespace trafi::adif {

// The texts of a record as Windows-1252 bytes (views into the file, or into
// the converted record for a UTF-8 file), for callers that store bytes;
// valid during the append call only. The memo takes any text: manager is UTF-8.
struct QsoBytes {
    QByteArrayView indicatif, mode, rstLui, rstMoi, iota, wasDdfm, locator;
    QByteArray bande;   // lower case
    QByteArray manager; // joined, UTF-8
};

// One QSO as read from a record, before the country fields are resolved.
struct ImportedQso {
    QString indicatif;
    QDate date;
    QTime heure;
    QString bande;
    QString mode;
    QString rstLui;   // RST_SENT
    QString rstMoi;   // RST_RCVD
    QString iota;
    QString wasDdfm;  // STATE
    QString manager;  // NAME (or NOM), QTH and COMMENT
    QString locator;  // GRIDSQUARE
    bool qslRec = false;
    bool qslEnv = false;
    // Country fields, filled from the DXCC list through the callsign.
    QString paysDxcc;
    QString zoneCQ;
    QString zoneITU;
    QString zoneWAC;
    qint32 adifCode = 0;
    const TPAYSDXCC *country = nullptr; // the record resolved to, when known
    // Always set during the append call; the texts above other than the
    // callsign are left empty when the import reads bytes only.
    const QsoBytes *bytes = nullptr;
    // The 9.7 values, when the import keeps every field (null otherwise).
    const ExtendedValues *extended = nullptr;
};

// The time used when a record has none.
inline QTime defaultTime() { return QTime(11, 45); }

// Result of converting one record.
enum class Conversion {
    Ok,
    BadDate,   // QSO_DATE present but not a date (yyyymmdd or yymmdd)
    BadTime    // TIME_ON present but not hhmm[ss]
};

struct ConvertedRecord {
    ImportedQso qso;
    QsoBytes bytes;
    bool missingDate = false;  // no date: the record is skipped
    bool missingTime = false;
    Conversion status = Conversion::Ok;
    QString badValue;          // the offending text for BadDate / BadTime
    // Values of a UTF-8 file with characters that Windows-1252 fields cannot
    // hold (stored with "?" in their place).
    int lostValues = 0;
    std::array<QByteArray, 8> converted; // storage behind the views of bytes
    QByteArray standardLocator, standardIota; // the locator and IOTA as stored, when they differ
    ExtendedValues extended;             // filled when rec.fields lists every field
};

// Band text of the vocabulary for a frequency in MHz given as text, or empty.
using BandFromFrequency = std::function<QString(const QString &mhz)>;

// Converts a scanned record (values as Windows-1252 bytes). When the scanner
// listed every field (setKeepFields), the 9.7 values are filled too.
// textFields false: only the callsign is made text, the rest stays in bytes.
void convertRecord(const RawRecord &rec, const BandFromFrequency &bandOf, ConvertedRecord &out,
                   bool textFields = true);

// Date and time conversions of the import, exposed for tests.
// Date: 8 characters yyyymmdd or 6 characters yymmdd (yy < 26: 20yy, else 19yy).
QDate importDate(QByteArrayView value, bool *ok);
// Time: hours in characters 1-2, minutes in 3-4, anything after is dropped.
QTime importTime(QByteArrayView value, bool *ok);

// Windows-1252 bytes to text.
QString fromCp1252(QByteArrayView bytes);

// What the reading loop asks its caller.
class ImportDecisions {
public:
    enum class Missing { UseDefault, UseDefaultForRest };
    virtual ~ImportDecisions() = default;
    // Text "EN-TETE DU FICHIER :" and the header lines; shown before reading.
    virtual void header(const QString &text) = 0;
    // A record without time: message is the warning to show.
    virtual Missing missingTime(const QString &message) = 0;
    virtual void progress(qsizetype position, qsizetype size) { Q_UNUSED(position) Q_UNUSED(size) }
    // `count` QSOs of the file are already in the logbook: asked once,
    // before anything is appended, when there are some.
    enum class Duplicates { Keep, Skip, Cancel };
    virtual Duplicates duplicates(int count) { Q_UNUSED(count) return Duplicates::Keep; }
};

// Copies a resolved country into the QSO; returns false when the callsign
// resolves to no country (the four texts stay empty and the code 0).
using CountryResolver = std::function<bool(const QString &callsign, ImportedQso &qso)>;
// Appends one QSO; returns an empty text, or the reason it could not be appended.
using QsoAppender = std::function<QString(const ImportedQso &qso)>;

struct ImportOutcome {
    enum class Status { Done, HeaderNeverEnds, BadRecord, AppendFailed, OutOfMemory };
    Status status = Status::Done;
    int imported = 0;     // QSOs appended
    int lostValues = 0;   // values appended with "?" for characters the fields cannot hold
    int skipped = 0;      // records without callsign or date, left out
    int duplicates = 0;   // QSOs already in the logbook, left out at the operator's choice
    bool cancelled = false; // the operator stopped at the duplicate question: nothing appended
    QString message;      // French text for any status but Done
    bool ok() const { return status == Status::Done; }
};

// Texts shown by the import.
QString headerMessage(const QList<QByteArrayView> &lines, bool utf8 = false);
// Closing note when lostValues > 0 (empty otherwise).
QString lostValuesMessage(int lostValues);
// Closing note when skipped > 0 (empty otherwise).
QString skippedMessage(int skipped);
// Closing note when duplicates > 0 (empty otherwise).
QString duplicatesSkippedMessage(int duplicates);
QString missingTimeMessage(const QString &callsign);
QString headerNeverEndsMessage();
// The import ran out of memory after `imported` QSOs were added.
QString outOfMemoryMessage(int imported);

// Reads a whole ADIF file held in memory and appends its records in file order.
// A record without CALL or QSO_DATE is no contact: it is left out and counted.
// Stops at the first record whose date or time cannot be converted; the QSOs
// appended before it stay. Locators and IOTA references are stored the
// standard way ("JN18du", "EU-005").
// With `existing`, the QSOs it holds are counted first and the decisions
// asked whether to keep or skip them (or stop).
// A large file is read in two parts at once: the records from `from` on
// (just after an <EOR>) on a thread of their own while the caller reads
// those before. The part appends up to the end or up to the first record
// that needs the operator or stops the import (no time, a date or time that
// is not one): that record and the rest are left to the caller.
struct PartOutcome {
    bool usable = false;      // false: nothing of the part counts, its QSOs are dropped
    int records = 0;          // records read before stoppedAt
    int imported = 0, skipped = 0, lostValues = 0;
    qsizetype stoppedAt = -1; // where the record left to the caller starts; -1: none left
};
PartOutcome importAdifPart(QByteArrayView data, qsizetype from, const CountryResolver &resolve,
                           const BandFromFrequency &bandOf, const QsoAppender &append, bool extended,
                           const std::atomic<bool> &stop, std::atomic<qsizetype> &position);

// The caller's side of a part (see above): taken over when the reading here
// ends a record exactly where the part starts, dropped otherwise.
struct ImportPart {
    qsizetype start = 0;
    std::function<qsizetype()> progress;          // bytes of the part read so far
    std::function<PartOutcome(bool take)> finish; // waits for it; take: its QSOs follow those appended so far
};

ImportOutcome importAdif(QByteArrayView data, ImportDecisions &decisions,
                         const CountryResolver &resolve, const BandFromFrequency &bandOf,
                         const QsoAppender &append, bool textFields = true,
                         bool extended = false, const DuplicateIndex *existing = nullptr,
                         ImportPart *part = nullptr);

} // namespace trafi::adif
