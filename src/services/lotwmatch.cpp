/*
 * Reads a lotwreport.adi into LotwConfirmation values and matches each one against the logbook by
 * call, band, satellite, mode and a time window. readLotwReport refuses empty, web-page and
 * non-ADIF answers and takes APP_LoTW_LASTQSL and APP_LoTW_NUMREC from the header. It keeps only
 * records marked QSL_RCVD Y. LotwMatcher indexes the table once, with rows grouped by normalized
 * call and sorted by band and minute, so matchOne narrows the search by binary search. A match
 * needs exactly one fitting QSO; otherwise an LotwUnmatched records the first rule that failed and
 * the nearest row.
 */
#include "services/lotwmatch.h"

#include "adif/adifimport.h"
#include "adif/adifscanner.h"
#include "entry/vocabulary.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <tuple>

namespace trafi {

namespace {

// Half-width of the time window in minutes: a confirmation at 10:05 considers the QSOs from 09:35
// to 10:35 inclusive.
constexpr int kWindowMinutes = 30;
// The minute given to rows without a date. It sorts before every real minute, so such rows lie
// below every window start and never fit.
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min() / 4;

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
    // Compares only the first prefix.size() bytes, viewed in place through fromRawData.
    return text.size() >= prefix.size()
        && QByteArray::fromRawData(text.data(), prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

bool containsNoCase(QByteArrayView text, QByteArrayView word)
{
    return text.toByteArray().toLower().contains(word.toByteArray().toLower());
}

// A web page where a report was expected: LoTW answers one when the login is
// refused, a proxy or a captive portal when they stand in the way.
QString htmlError(QByteArrayView bytes)
{
    // Only the first 4096 bytes decide, after surrounding blanks and a UTF-8 byte order mark are
    // removed.
    QByteArrayView head = adif::trimmed(bytes.first(std::min<qsizetype>(bytes.size(), 4096)));
    if (head.startsWith("\xEF\xBB\xBF"))
        head = adif::trimmed(head.sliced(3));
    const bool html = startsWithNoCase(head, "<!doctype") || startsWithNoCase(head, "<html")
        || startsWithNoCase(head, "<?xml") || startsWithNoCase(head, "<head")
        || (containsNoCase(head, "<html") && !containsNoCase(head, "<eoh>") && !containsNoCase(head, "<eor>"));
    if (!html)
        return {};
    const QByteArray lower = bytes.first(std::min<qsizetype>(bytes.size(), 65536)).toByteArray().toLower();
    // Login words in the first 64 KiB tell a refused login apart from any other web page.
    if (lower.contains("password") || lower.contains("login") || lower.contains("mot de passe"))
        return QStringLiteral("LoTW a refusé la connexion (page d'identification reçue au lieu des "
                              "confirmations) : vérifiez l'indicatif et le mot de passe LoTW.");
    return QStringLiteral("La réponse reçue est une page web, pas un fichier ADIF de LoTW : "
                          "aucune confirmation n'a été lue.");
}

// Value of a field written in the header text ("<APP_LoTW_LASTQSL:19>..."), or empty.
QByteArray headerField(QByteArrayView header, QByteArrayView name)
{
    const QByteArray lower = header.toByteArray().toLower();
    const QByteArray tag = '<' + name.toByteArray().toLower() + ':';
    // The tag is sought in a lowercased copy, and the offset is used on the original because
    // per-byte lowering keeps the length.
    const qsizetype at = lower.indexOf(tag);
    if (at < 0)
        return {};
    qsizetype p = at + tag.size();
    qsizetype length = 0;
    // The digits after the colon give the value length: "<APP_LoTW_NUMREC:3>250" reads length 3
    // and returns "250". A missing '>' returns empty.
    while (p < header.size() && header[p] >= '0' && header[p] <= '9')
        length = length * 10 + (header[p++] - '0');
    while (p < header.size() && header[p] != '>')
        ++p; // an optional type indicator
    if (p >= header.size())
        return {};
    ++p;
    // The length is clamped to what remains, so a length running past the end takes the rest of
    // the header.
    return adif::trimmed(header.sliced(p, std::min(length, header.size() - p))).toByteArray();
}

QString text(QByteArrayView v, bool utf8)
{
    // Records the scanner flags as UTF-8 are decoded as such; all others are decoded as
    // Windows-1252.
    return utf8 ? QString::fromUtf8(v) : adif::fromCp1252(v);
}

bool knownBand(const QString &band)
{
    return bandList().contains(band);
}

ModeFamily familyOfWord(QStringView word)
{
    for (ModeFamily f : {ModeFamily::Cw, ModeFamily::Phone, ModeFamily::Data, ModeFamily::Image})
        if (word.compare(modeFamilyWord(f), Qt::CaseInsensitive) == 0)
            return f;
    return ModeFamily::None;
}

qint64 confirmationMinute(const LotwConfirmation &c)
{
    // Minutes from the dateToDays origin, with seconds dropped, on the same scale as minuteOf so
    // the two can be subtracted.
    return qint64(dateToDays(c.qsoDate)) * 1440 + c.timeOn.hour() * 60 + c.timeOn.minute();
}

} // namespace

bool LotwConfirmation::isSatellite() const
{
    // A satellite name alone makes the confirmation a satellite one, even without PROP_MODE SAT.
    return propMode.compare(u"SAT", Qt::CaseInsensitive) == 0 || !satName.isEmpty();
}

bool readConfirmation(const adif::RawRecord &rec, LotwConfirmation &c, QStringList &problems, QByteArrayView *qslDate,
                      QByteArrayView *rcvd)
{
    const bool utf8 = rec.utf8;
    QByteArrayView date, time;
    bool hasTime = false;
    for (const adif::RawField &f : rec.fields) {
        // Names are compared in upper case, so tags in any case are recognized; a repeated field
        // keeps its last value.
        const QByteArray name = f.name.toByteArray().toUpper();
        if (name == "CALL")
            c.call = text(f.value, utf8).toUpper();
        else if (name == "BAND")
            c.band = confirmationBand(text(f.value, utf8));
        else if (name == "MODE")
            c.mode = text(f.value, utf8).toUpper();
        else if (name == "SUBMODE")
            c.submode = text(f.value, utf8).toUpper();
        else if (name == "APP_LOTW_MODEGROUP")
            c.modeGroup = text(f.value, utf8).toUpper();
        else if (name == "PROP_MODE")
            c.propMode = text(f.value, utf8).toUpper();
        else if (name == "SAT_NAME")
            c.satName = text(f.value, utf8).toUpper();
        else if (name == "STATION_CALLSIGN")
            c.stationCall = text(f.value, utf8).toUpper();
        else if (name == "QSO_DATE")
            date = f.value;
        else if (name == "TIME_ON")
            time = f.value, hasTime = true;
        else if (name == "QSLRDATE" && qslDate)
            *qslDate = f.value;
        else if (name == "QSL_RCVD" && rcvd)
            *rcvd = f.value;
    }
    // ordinal and line are set by readLotwReport before the call and are used only in the
    // messages.
    const QString where = QStringLiteral("Enregistrement %1 (ligne %2) : ").arg(c.ordinal).arg(c.line);
    if (c.call.isEmpty()) {
        problems << where + QStringLiteral("sans indicatif, ignoré.");
        return false;
    }
    bool dateOk = false, timeOk = false;
    c.qsoDate = adif::importDate(date, &dateOk);
    if (!dateOk || !c.qsoDate.isValid()) {
        problems << where + QStringLiteral("%1 sans date valable (« %2 »), ignoré.").arg(c.call, text(date, utf8));
        return false;
    }
    // A record without TIME_ON leaves timeOk false and is refused like an unreadable time.
    c.timeOn = hasTime ? adif::importTime(time, &timeOk) : QTime();
    if (!timeOk || !c.timeOn.isValid()) {
        problems << where + QStringLiteral("%1 sans heure valable (« %2 »), ignoré.").arg(c.call, text(time, utf8));
        return false;
    }
    if (c.band.isEmpty()) {
        problems << where + QStringLiteral("%1 sans bande, ignoré.").arg(c.call);
        return false;
    }
    return true;
}

QString confirmationBand(QStringView band)
{
    // The band is lowered and its spaces removed, so " 20 M" becomes "20m", the form in which both
    // report and logbook bands are compared.
    QString b = band.trimmed().toString().toLower();
    b.remove(QLatin1Char(' '));
    return b;
}

LotwReport readLotwReport(QByteArrayView bytes)
{
    LotwReport report;
    if (adif::trimmed(bytes).isEmpty()) {
        report.error = QStringLiteral("La réponse de LoTW est vide : aucune confirmation n'a été lue.");
        return report;
    }
    report.error = htmlError(bytes);
    if (!report.error.isEmpty())
        return report;

    const auto notAReport = [&] {
        report.error = QStringLiteral("Ce fichier n'est pas un rapport LoTW (aucun enregistrement ADIF) : "
                                      "aucune confirmation n'a été lue.");
        return report;
    };
    // Text without any '<' cannot hold an ADIF tag.
    if (!bytes.contains('<'))
        return notAReport();
    adif::AdifScanner scanner(bytes);
    if (scanner.header() == adif::AdifScanner::Header::Unterminated) {
        report.error = QStringLiteral("Le fichier LoTW est incomplet ou n'est pas un fichier ADIF "
                                      "(pas de fin d'en-tête <EOH>) : aucune confirmation n'a été lue.");
        return report;
    }
    // The header lines are joined with newlines so headerField can search them as one text.
    const QByteArray header = scanner.headerLines().isEmpty() ? QByteArray() : [&] {
        QByteArray h;
        for (QByteArrayView line : scanner.headerLines())
            h += line.toByteArray() + '\n';
        return h;
    }();
    report.lastQsl = QString::fromLatin1(headerField(header, "APP_LoTW_LASTQSL"));
    bool ok = false;
    // numRec keeps its default when the field is absent or not a number.
    const int numRec = headerField(header, "APP_LoTW_NUMREC").toInt(&ok);
    if (ok)
        report.numRec = numRec;

    scanner.setKeepFields(true);
    adif::RawRecord rec;
    int records = 0;
    qsizetype counted = 0; // lines counted up to this offset
    int line = 1;
    while (scanner.next(rec)) {
        ++records;
        LotwConfirmation c;
        c.ordinal = rec.ordinal;
        // Newlines are counted only between the previous record's start and this one's, so the
        // text is scanned once in total, not once per record.
        line += int(bytes.sliced(counted, rec.start - counted).count('\n'));
        counted = rec.start;
        c.line = line;
        QByteArrayView qslDate, rcvd;
        if (!readConfirmation(rec, c, report.problems, &qslDate, &rcvd))
            continue;
        // Records not marked received are dropped silently, without a problem entry.
        c.confirmed = adif::trimmed(rcvd).compare("Y", Qt::CaseInsensitive) == 0;
        if (!c.confirmed)
            continue; // an uploaded QSO LoTW has not matched yet
        bool qslOk = false;
        // A missing or unreadable QSLRDATE leaves an invalid date, which import treats as "no date
        // given".
        c.qslDate = qslDate.isEmpty() ? QDate() : adif::importDate(qslDate, &qslOk);
        if (!qslOk)
            c.qslDate = QDate();
        report.confirmations << c;
    }
    // No records, no header and no stamp means this is not a report. A header with zero records is
    // a valid empty answer.
    if (records == 0 && scanner.header() == adif::AdifScanner::Header::None && report.lastQsl.isEmpty())
        return notAReport();
    return report;
}

QString LotwUnmatched::text() const
{
    switch (why) {
    case LotwMiss::NoCall:
        return QStringLiteral("indicatif absent du journal");
    case LotwMiss::UnknownBand:
        return QStringLiteral("bande inconnue du programme");
    case LotwMiss::OtherBand:
        return QStringLiteral("autre bande");
    case LotwMiss::Satellite:
        return QStringLiteral("satellite différent");
    case LotwMiss::OtherMode:
        return QStringLiteral("autre mode");
    case LotwMiss::TimeDifference:
        // minutes is the gap to the closest QSO of the same call, band, satellite and mode.
        return QStringLiteral("écart d'heure de %1 min").arg(minutes);
    case LotwMiss::Several:
        return QStringLiteral("%1 QSO correspondent").arg(fitting);
    }
    return {};
}

QByteArray LotwMatcher::normalCall(QByteArrayView cp1252)
{
    QByteArray out;
    out.reserve(cp1252.size());
    for (char ch : cp1252) {
        const unsigned char u = static_cast<unsigned char>(ch);
        // These two byte values are mapped to the digit 0, like the two characters the QString
        // overload replaces; spaces and tabs are dropped and ASCII letters are upper-cased.
        if (u == 0xD8 || u == 0xF8)
            out += '0';
        else if (u == ' ' || u == '\t')
            continue;
        else if (u >= 'a' && u <= 'z')
            out += char(u - 32);
        else
            out += ch;
    }
    return out;
}

QByteArray LotwMatcher::normalCall(const QString &call)
{
    QString c = call;
    c.replace(QChar(0x00D8), QLatin1Char('0')).replace(QChar(0x00F8), QLatin1Char('0'));
    // After the replacement, toLatin1 feeds the byte overload, so both overloads give the same key
    // for the same call.
    return normalCall(QByteArrayView(c.toLatin1()));
}

// Builds a compressed per-call index: m_rows[m_callStart[id] .. m_callStart[id+1]) holds the rows
// of call id, each group sorted by band id, minute and row. Deleted rows and rows without a call
// are left out. Counts {2, 1} give m_callStart {0, 2, 3}.
LotwMatcher::LotwMatcher(const TableData &data) : m_data(data), m_extended(hasExtendedFields(data))
{
    const int rows = data.rowCount();
    std::vector<int> callOf(size_t(rows), -1);
    m_band.assign(size_t(rows), -1);
    m_minute.assign(size_t(rows), kNoTime);
    m_callIds.reserve(rows / 2);
    std::vector<int> counts;
    for (int row = 0; row < rows; ++row) {
        if (data.status(row) == rsDeleted || data.isNull(row, QsoField::Indicatif))
            continue;
        const QByteArray key = normalCall(data.textBytes(row, QsoField::Indicatif));
        auto call = m_callIds.find(key);
        if (call == m_callIds.end()) {
            call = m_callIds.insert(key, int(m_callIds.size()));
            counts.push_back(0);
        }
        const int id = call.value();
        ++counts[size_t(id)];
        callOf[size_t(row)] = id;
        // Band ids are handed out in order of first appearance, so they serve only for grouping
        // and equality, not for band order.
        const QByteArray band = confirmationBand(data.asString(row, QsoField::Bande)).toUtf8();
        auto bandId = m_bandIds.find(band);
        if (bandId == m_bandIds.end())
            bandId = m_bandIds.insert(band, int(m_bandIds.size()));
        m_band[size_t(row)] = bandId.value();
        m_minute[size_t(row)] = minuteOf(row);
    }
    m_callStart.assign(counts.size() + 1, 0);
    for (size_t id = 0; id < counts.size(); ++id)
        m_callStart[id + 1] = m_callStart[id] + counts[id];
    m_rows.resize(size_t(m_callStart.back()));
    // fill holds the next free slot of each call's range and is advanced as rows are placed,
    // keeping each group in row order before the sort.
    std::vector<int> fill(m_callStart.begin(), m_callStart.end() - 1);
    for (int row = 0; row < rows; ++row)
        if (callOf[size_t(row)] >= 0)
            m_rows[size_t(fill[size_t(callOf[size_t(row)])]++)] = row;
    for (size_t id = 0; id < counts.size(); ++id)
        std::sort(m_rows.begin() + m_callStart[id], m_rows.begin() + m_callStart[id + 1], [this](int a, int b) {
            // The row number as the last key gives a fixed order among QSOs with equal band and
            // minute.
            return std::tie(m_band[size_t(a)], m_minute[size_t(a)], a)
                < std::tie(m_band[size_t(b)], m_minute[size_t(b)], b);
        });
}

qint64 LotwMatcher::minuteOf(int row) const
{
    if (m_data.isNull(row, QsoField::Date))
        return kNoTime;
    // The whole part of the date and the fractional part of the time are combined: day 46000 with
    // time 0.25 gives 46000*1440 + 360.
    const double day = std::floor(double(m_data.floatValue(row, QsoField::Date)));
    double fraction = 0;
    if (!m_data.isNull(row, QsoField::Heure)) {
        const double t = std::fabs(double(m_data.floatValue(row, QsoField::Heure)));
        fraction = t - std::floor(t);
    }
    return qint64(day) * 1440 + std::llround(fraction * 1440);
}

// Satellite QSOs are matched by satellite name, and only with each other.
bool LotwMatcher::fitsSatellite(const LotwConfirmation &c, int row) const
{
    bool rowSat = false;
    QString rowName;
    // Logbooks without extended fields carry no satellite data, so all their rows count as
    // non-satellite.
    if (m_extended && !m_data.isNull(row, QsoField::AdifExtra)) {
        const QString extra = m_data.asString(row, QsoField::AdifExtra);
        rowName = adifExtraValue(extra, u"SAT_NAME").trimmed().toUpper();
        rowSat = adifExtraValue(extra, u"PROP_MODE").trimmed().compare(u"SAT", Qt::CaseInsensitive) == 0
            || !rowName.isEmpty();
    }
    // A satellite confirmation needs a satellite row with the same name; any other confirmation
    // needs a non-satellite row.
    return c.isSatellite() ? rowSat && rowName == c.satName : !rowSat;
}

bool LotwMatcher::fitsMode(int row, const QString &base, int family) const
{
    const QString mode = m_data.asString(row, QsoField::Mode);
    const QString sub = m_extended ? m_data.asString(row, QsoField::SousMode) : QString();
    const QString rowBase = baseMode(mode, sub);
    const ModeFamily rowFamily = modeFamily(mode, sub);
    // A row fits when its base mode equals the confirmation's, or when both fall in the same mode
    // family.
    return (!rowBase.isEmpty() && rowBase == base)
        || (rowFamily != ModeFamily::None && int(rowFamily) == family);
}

LotwMatchResult LotwMatcher::match(const QList<LotwConfirmation> &confirmations) const
{
    LotwMatchResult out;
    out.matches.reserve(confirmations.size());
    for (int i = 0; i < confirmations.size(); ++i)
        matchOne(confirmations[i], i, out);
    return out;
}

void LotwMatcher::matchOne(const LotwConfirmation &c, int index, LotwMatchResult &out) const
{
    const qint64 when = confirmationMinute(c);
    using Span = std::pair<const int *, const int *>;
    // Returns the row with the smallest gap to `when`, the first one winning ties. A dateless row
    // gets a gap just below the maximum, so it is chosen only when nothing else exists. minutes
    // receives the gap, capped to int.
    const auto closest = [&](Span rows, int *minutes = nullptr) {
        int best = -1;
        qint64 bestGap = std::numeric_limits<qint64>::max();
        for (const int *p = rows.first; p != rows.second; ++p) {
            const qint64 m = m_minute[size_t(*p)];
            const qint64 gap = m == kNoTime ? std::numeric_limits<qint64>::max() - 1 : std::llabs(m - when);
            if (gap < bestGap)
                best = *p, bestGap = gap;
        }
        if (minutes)
            *minutes = int(std::min<qint64>(bestGap, std::numeric_limits<int>::max()));
        return best;
    };
    const auto span = [](const std::vector<int> &v) { return Span(v.data(), v.data() + v.size()); };
    const auto miss = [&](LotwMiss why, int row, int minutes = 0, int fitting = 0) {
        out.unmatched.append(LotwUnmatched{index, why, row, minutes, fitting});
    };

    Span sameCall(nullptr, nullptr);
    const auto it = m_callIds.constFind(normalCall(c.call));
    if (it != m_callIds.cend())
        sameCall = Span(m_rows.data() + m_callStart[size_t(it.value())],
                        m_rows.data() + m_callStart[size_t(it.value()) + 1]);
    // The band is checked before the call, so an unknown band is reported even when the call is
    // also absent.
    if (!knownBand(c.band))
        return miss(LotwMiss::UnknownBand, closest(sameCall));
    if (sameCall.first == sameCall.second)
        return miss(LotwMiss::NoCall, -1);

    // A band that no logbook QSO uses gets -1 and ends as OtherBand.
    const int band = m_bandIds.value(c.band.toUtf8(), -1);
    // Within the call's rows, sorted by band first, these two searches give the range of rows on
    // this band.
    const Span onBand(
        std::lower_bound(sameCall.first, sameCall.second, band,
                         [this](int row, int b) { return m_band[size_t(row)] < b; }),
        std::upper_bound(sameCall.first, sameCall.second, band,
                         [this](int b, int row) { return b < m_band[size_t(row)]; }));
    if (band < 0 || onBand.first == onBand.second)
        return miss(LotwMiss::OtherBand, closest(sameCall));

    const QString base = baseMode(c.mode, c.submode);
    ModeFamily family = modeFamily(c.mode, c.submode);
    // When the mode and submode give no family, the family comes from APP_LoTW_MODEGROUP.
    if (family == ModeFamily::None)
        family = familyOfWord(c.modeGroup);

    // The QSOs of the band are in time order: only the window is looked at.
    const int *from = std::lower_bound(onBand.first, onBand.second, when - kWindowMinutes,
                                       [this](int row, qint64 m) { return m_minute[size_t(row)] < m; });
    std::vector<int> fitting;
    // The loop stops at the first row past the window, because rows on one band are in minute
    // order.
    for (const int *p = from; p != onBand.second && m_minute[size_t(*p)] <= when + kWindowMinutes; ++p)
        if (fitsSatellite(c, *p) && fitsMode(*p, base, int(family)))
            fitting.push_back(*p);
    // Exactly one fitting QSO is a match; several make a Several miss with their count and the
    // closest of them.
    if (fitting.size() == 1)
        return out.matches.append(LotwMatch{index, fitting.front()});
    if (fitting.size() > 1)
        return miss(LotwMiss::Several, closest(span(fitting)), 0, int(fitting.size()));

    // No QSO fits: say which rule failed first, for the operator.
    std::vector<int> sameSat;
    // The diagnosis looks at the whole band, not only the window, so the reason names satellite
    // first, then mode, and time only when both of those fit somewhere.
    for (const int *p = onBand.first; p != onBand.second; ++p)
        if (fitsSatellite(c, *p))
            sameSat.push_back(*p);
    if (sameSat.empty())
        return miss(LotwMiss::Satellite, closest(onBand));
    std::vector<int> sameMode;
    for (int row : sameSat)
        if (fitsMode(row, base, int(family)))
            sameMode.push_back(row);
    if (sameMode.empty())
        return miss(LotwMiss::OtherMode, closest(span(sameSat)));
    int minutes = 0;
    const int row = closest(span(sameMode), &minutes);
    miss(LotwMiss::TimeDifference, row, minutes);
}

// Writes the marks straight into TableData and returns -1 when the logbook lacks extended fields.
// It counts each row whose flag or date changed and turns only rsUnchanged rows into rsModified.
// m.confirmation indexes report.confirmations, so the result must come from matching that list
// alone.
int applyLotwMatches(TableData &data, const LotwReport &report, const LotwMatchResult &result)
{
    if (!hasExtendedFields(data))
        return -1;
    int changed = 0;
    for (const LotwMatch &m : result.matches) {
        const LotwConfirmation &c = report.confirmations.at(m.confirmation);
        const int row = m.row;
        bool dirty = data.asString(row, QsoField::LotwRec) != u"Y";
        if (dirty)
            data.setAsString(row, QsoField::LotwRec, u"Y");
        if (c.qslDate.isValid()) {
            const long double days = dateToDays(c.qslDate);
            if (data.isNull(row, QsoField::LotwDateRec) || data.floatValue(row, QsoField::LotwDateRec) != days) {
                data.setAsFloat(row, QsoField::LotwDateRec, days);
                dirty = true;
            }
        }
        if (dirty) {
            ++changed;
            if (data.status(row) == rsUnchanged)
                data.setStatus(row, rsModified);
        }
    }
    return changed;
}

QString nextLotwLastQsl(const QString &kept, const LotwReport &report)
{
    // The kept stamp stands when the report failed or carried none; otherwise the later of the two
    // is kept, as text order equals time order for "yyyy-mm-dd hh:mm:ss".
    if (!report.error.isEmpty() || report.lastQsl.isEmpty())
        return kept;
    // "yyyy-mm-dd hh:mm:ss" sorts as text.
    return report.lastQsl > kept ? report.lastQsl : kept;
}

} // namespace trafi
