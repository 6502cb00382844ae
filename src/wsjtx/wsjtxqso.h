// A QSO as WSJT-X or JTDX report it (QSO Logged or Logged ADIF), what the
// logbook makes of it, and the filter that logs one QSO once although
// WSJT-X reports it twice.
#pragma once

#include "entry/fieldchecks.h"
#include "dxcc/prefixes.h"
#include "entry/qsoentry.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <deque>
#include <optional>

namespace trafi {
class DxccList;
}

namespace trafi::wsjtx {

struct Message;

struct ReceivedQso {
    QString instance;          // the sender's id ("WSJT-X", "JTDX"...)
    QString callsign;          // as sent
    QDateTime on, off;         // UTC
    quint64 frequencyHz = 0;   // transmit frequency
    QString mode, submode;     // ADIF form: "MFSK" + "FT4"
    QString rstSent, rstReceived;
    QString locator, name, comments, txPower;
    QString operatorCall, stationCall, myGrid;
    QString exchangeSent, exchangeReceived, propagationMode;
    // Every other ADIF field of a Logged ADIF message, tag and value.
    QList<QPair<QString, QString>> otherFields;

    QJsonObject toJson() const;
    static ReceivedQso fromJson(const QJsonObject &o);
    friend bool operator==(const ReceivedQso &, const ReceivedQso &) = default;
};

ReceivedQso fromQsoLogged(const Message &m);
// The ADIF record of a Logged ADIF message; nullopt (and a French line in
// *error) when the text holds no readable record with a callsign.
std::optional<ReceivedQso> fromLoggedAdif(const Message &m, QString *error);

// The band word of a frequency in hertz, from the amateur band edges; empty
// outside every band.
QString bandFromHz(quint64 hz);
// "14.074000": megahertz with six decimals, as ADIF writes FREQ.
QString megahertzText(quint64 hz);
// A mode as the senders name it, in the ADIF form: FT4, FST4, JS8... are
// submodes of MFSK; the others are modes of their own.
QPair<QString, QString> adifModeAndSubmode(const QString &mode, const QString &submode);

// The country fields the entry dialog shows for a callsign typed key by key
// (zeros already slashed), then matched whole once more.
CountryFields resolveCountry(const DxccList &list, const QString &callsign);
// Upper case, zeros slashed: a callsign as the entry dialog stores it.
QString typedCallsign(const QString &callsign);

// What the entry dialog would have saved: callsign in upper case with its
// zeros slashed, date and time on, band from the frequency, country and
// zones replayed from the callsign keystroke by keystroke.
QsoEntry toEntry(const ReceivedQso &q, const DxccList &list);
// The mode the 24-field record keeps: the submode when there is one ("FT4"),
// since the record has no field for it.
QString recordMode(const ReceivedQso &q);

// The entry dialog's checks on that QSO. Empty when it may be logged;
// otherwise the French reasons (one per line).
QString checkProblems(const QsoEntry &e);

// One QSO, whichever message brought it: callsign (zeros either way), the
// minute it started and the band.
QString duplicateKey(const ReceivedQso &q);

// Remembers the QSOs of the last minutes, so the second report of a QSO
// (type 5 then 12, or 12 then 5) is recognised.
class DuplicateFilter {
public:
    explicit DuplicateFilter(int keepSeconds = 600, int keepCount = 2000)
        : m_keepSeconds(keepSeconds), m_keepCount(keepCount) {}
    // True the first time a key is seen (and remembers it).
    bool firstTime(const QString &key, const QDateTime &now);
    void clear();

private:
    int m_keepSeconds, m_keepCount;
    std::deque<std::pair<QDateTime, QString>> m_order;
    QHash<QString, int> m_count;
};

} // namespace trafi::wsjtx
