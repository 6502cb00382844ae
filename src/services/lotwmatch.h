#pragma once
// LoTW confirmations: reading a lotwreport.adi (downloaded or saved) and
// matching each confirmation to one QSO of the logbook by LoTW's own rule:
// same call (a slashed zero counts as a zero), same band, same mode or same
// mode group, start times at most 30 minutes apart, satellite QSOs by
// satellite name; a match only when exactly one QSO fits.
//
//   LotwReport report = readLotwReport(bytes);
//   if (!report.error.isEmpty()) { warn(report.error); return; }  // nothing changed
//   LotwMatcher matcher(table.Data());
//   LotwMatchResult result = matcher.match(report.confirmations);
//   if (dataModule.RequestExtended())       // a 9.6a logbook: ask to upgrade first
//       applyLotwMatches(table.Data(), report, result);
//   lastQsl = nextLotwLastQsl(lastQsl, report);  // kept per logbook
//
// A 9.6a logbook has no LoTW columns: matching works on it (the list of what
// would match), applying refuses. The caller asks DataModule::RequestExtended()
// first; when the operator declines, nothing is applied and the last
// APP_LoTW_LASTQSL is kept as it was, so the next download brings the same
// confirmations again.
#include "logbook/tabledata.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QTime>

#include <vector>

namespace trafi {

namespace adif {
struct RawRecord;
}

// One record of the report.
struct LotwConfirmation {
    QString call;          // upper case, as LoTW writes it
    QString band;          // lower case ("20m", "70cm")
    QString mode, submode; // ADIF mode and submode
    QString modeGroup;     // APP_LoTW_MODEGROUP: CW, PHONE, DATA, IMAGE (may be empty)
    QString propMode, satName;
    QString stationCall;
    QDate qsoDate;
    QTime timeOn;
    QDate qslDate;         // QSLRDATE, the day LoTW matched it
    bool confirmed = false; // QSL_RCVD=Y
    int ordinal = 0;        // 1 for the first record
    int line = 0;           // line of the record in the report
    bool isSatellite() const;
};

struct LotwReport {
    // Empty when the bytes are a report; else the French reason, and nothing
    // below is to be used.
    QString error;
    QString lastQsl;        // APP_LoTW_LASTQSL of the header, "yyyy-mm-dd hh:mm:ss"
    int numRec = -1;        // APP_LoTW_NUMREC, -1 when absent
    QList<LotwConfirmation> confirmations; // the records with QSL_RCVD=Y
    QStringList problems;   // records skipped (no call, bad date...), in French
};

// Reads the bytes of a lotwreport.adi. An HTML page (LoTW's answer when the
// login is refused, or any web page) gives an error, never a report.
LotwReport readLotwReport(QByteArrayView bytes);

// One confirmation record (LoTW's report, eQSL's inbox): reads the fields
// both services write and passes the checks every record passes (a call, a
// valid date and time, a band). False when the record is to be skipped, with
// the French reason added to problems. qslDate and rcvd, when given, get
// QSLRDATE and QSL_RCVD.
bool readConfirmation(const adif::RawRecord &rec, LotwConfirmation &c, QStringList &problems,
                      QByteArrayView *qslDate = nullptr, QByteArrayView *rcvd = nullptr);

// A band as the services and the logbook are compared: "20M " -> "20m".
QString confirmationBand(QStringView band);

// Why a confirmation found no QSO.
enum class LotwMiss { NoCall, UnknownBand, OtherBand, Satellite, OtherMode, TimeDifference, Several };

struct LotwUnmatched {
    int confirmation = 0;   // index in the report's confirmations
    LotwMiss why = LotwMiss::NoCall;
    int closestRow = -1;    // the nearest QSO in time among those that failed last; -1 when none
    int minutes = 0;        // TimeDifference: minutes to the closest QSO
    int fitting = 0;        // Several: how many QSOs fit
    QString text() const;   // the reason in French
};

struct LotwMatch {
    int confirmation = 0;
    int row = 0;
};

struct LotwMatchResult {
    QList<LotwMatch> matches;
    QList<LotwUnmatched> unmatched;
};

// Index of a logbook's QSOs by normalised call. Rows added or edited after
// it was built are not seen: build it right before matching.
class LotwMatcher {
public:
    explicit LotwMatcher(const TableData &data);
    LotwMatchResult match(const QList<LotwConfirmation> &confirmations) const;

    // Upper case, slashed zeros (Ø, ø) as zeros, blanks removed.
    static QByteArray normalCall(QByteArrayView cp1252);
    static QByteArray normalCall(const QString &call);

private:
    void matchOne(const LotwConfirmation &c, int index, LotwMatchResult &out) const;
    qint64 minuteOf(int row) const;
    bool fitsSatellite(const LotwConfirmation &c, int row) const;
    bool fitsMode(int row, const QString &base, int family) const;

    const TableData &m_data;
    bool m_extended = false;
    QHash<QByteArray, int> m_callIds;  // normalised call -> id
    QHash<QByteArray, int> m_bandIds;  // band as compared ("20m") -> id
    std::vector<int> m_callStart;      // id -> first position in m_rows; one more at the end
    std::vector<int> m_rows;           // rows by call, then band, then time
    std::vector<int> m_band;           // row -> band id
    std::vector<qint64> m_minute;      // row -> start in minutes
};

// Sets LoTW received ("Y") and its date (QSLRDATE) on the matched rows; the
// rows are marked modified. Returns how many rows changed; -1 when the table
// has no 9.7 fields (nothing done).
int applyLotwMatches(TableData &data, const LotwReport &report, const LotwMatchResult &result);

// The APP_LoTW_LASTQSL to keep after this report: the later of the two.
QString nextLotwLastQsl(const QString &kept, const LotwReport &report);

} // namespace trafi
