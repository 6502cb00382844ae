#include "services/lotwmatch.h"

#include "adif/adifimport.h"
#include "adif/adifscanner.h"
#include "entry/vocabulary.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace trafi {

namespace {

constexpr int kWindowMinutes = 30;
constexpr qint64 kNoTime = std::numeric_limits<qint64>::min() / 4;

bool startsWithNoCase(QByteArrayView text, QByteArrayView prefix)
{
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
    QByteArrayView head = adif::trimmed(bytes.first(std::min<qsizetype>(bytes.size(), 4096)));
    if (head.startsWith("\xEF\xBB\xBF"))
        head = adif::trimmed(head.sliced(3));
    const bool html = startsWithNoCase(head, "<!doctype") || startsWithNoCase(head, "<html")
        || startsWithNoCase(head, "<?xml") || startsWithNoCase(head, "<head")
        || (containsNoCase(head, "<html") && !containsNoCase(head, "<eoh>") && !containsNoCase(head, "<eor>"));
    if (!html)
        return {};
    const QByteArray lower = bytes.first(std::min<qsizetype>(bytes.size(), 65536)).toByteArray().toLower();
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
    const qsizetype at = lower.indexOf(tag);
    if (at < 0)
        return {};
    qsizetype p = at + tag.size();
    qsizetype length = 0;
    while (p < header.size() && header[p] >= '0' && header[p] <= '9')
        length = length * 10 + (header[p++] - '0');
    while (p < header.size() && header[p] != '>')
        ++p; // an optional type indicator
    if (p >= header.size())
        return {};
    ++p;
    return adif::trimmed(header.sliced(p, std::min(length, header.size() - p))).toByteArray();
}

QString text(QByteArrayView v, bool utf8)
{
    return utf8 ? QString::fromUtf8(v) : adif::fromCp1252(v);
}

QString bandWord(QStringView band)
{
    QString b = band.trimmed().toString().toLower();
    b.remove(QLatin1Char(' '));
    return b;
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
    return qint64(dateToDays(c.qsoDate)) * 1440 + c.timeOn.hour() * 60 + c.timeOn.minute();
}

} // namespace

bool LotwConfirmation::isSatellite() const
{
    return propMode.compare(u"SAT", Qt::CaseInsensitive) == 0 || !satName.isEmpty();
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
    if (!bytes.contains('<'))
        return notAReport();
    adif::AdifScanner scanner(bytes);
    if (scanner.header() == adif::AdifScanner::Header::Unterminated) {
        report.error = QStringLiteral("Le fichier LoTW est incomplet ou n'est pas un fichier ADIF "
                                      "(pas de fin d'en-tête <EOH>) : aucune confirmation n'a été lue.");
        return report;
    }
    const QByteArray header = scanner.headerLines().isEmpty() ? QByteArray() : [&] {
        QByteArray h;
        for (QByteArrayView line : scanner.headerLines())
            h += line.toByteArray() + '\n';
        return h;
    }();
    report.lastQsl = QString::fromLatin1(headerField(header, "APP_LoTW_LASTQSL"));
    bool ok = false;
    const int numRec = headerField(header, "APP_LoTW_NUMREC").toInt(&ok);
    if (ok)
        report.numRec = numRec;

    scanner.setKeepFields(true);
    adif::RawRecord rec;
    int records = 0;
    while (scanner.next(rec)) {
        ++records;
        LotwConfirmation c;
        c.ordinal = rec.ordinal;
        c.line = scanner.lineOf(rec.start);
        QByteArrayView date, time, qslDate, rcvd;
        bool hasTime = false;
        for (const adif::RawField &f : rec.fields) {
            const QByteArray name = f.name.toByteArray().toUpper();
            if (name == "CALL")
                c.call = text(f.value, rec.utf8).toUpper();
            else if (name == "BAND")
                c.band = bandWord(text(f.value, rec.utf8));
            else if (name == "MODE")
                c.mode = text(f.value, rec.utf8).toUpper();
            else if (name == "SUBMODE")
                c.submode = text(f.value, rec.utf8).toUpper();
            else if (name == "APP_LOTW_MODEGROUP")
                c.modeGroup = text(f.value, rec.utf8).toUpper();
            else if (name == "PROP_MODE")
                c.propMode = text(f.value, rec.utf8).toUpper();
            else if (name == "SAT_NAME")
                c.satName = text(f.value, rec.utf8).toUpper();
            else if (name == "STATION_CALLSIGN")
                c.stationCall = text(f.value, rec.utf8).toUpper();
            else if (name == "QSO_DATE")
                date = f.value;
            else if (name == "TIME_ON")
                time = f.value, hasTime = true;
            else if (name == "QSLRDATE")
                qslDate = f.value;
            else if (name == "QSL_RCVD")
                rcvd = f.value;
        }
        const QString where = QStringLiteral("Enregistrement %1 (ligne %2) : ").arg(c.ordinal).arg(c.line);
        if (c.call.isEmpty()) {
            report.problems << where + QStringLiteral("sans indicatif, ignoré.");
            continue;
        }
        bool dateOk = false, timeOk = false;
        c.qsoDate = adif::importDate(date, &dateOk);
        if (!dateOk || !c.qsoDate.isValid()) {
            report.problems << where + QStringLiteral("%1 sans date valable (« %2 »), ignoré.")
                                           .arg(c.call, text(date, rec.utf8));
            continue;
        }
        c.timeOn = hasTime ? adif::importTime(time, &timeOk) : QTime();
        if (!timeOk || !c.timeOn.isValid()) {
            report.problems << where + QStringLiteral("%1 sans heure valable (« %2 »), ignoré.")
                                           .arg(c.call, text(time, rec.utf8));
            continue;
        }
        if (c.band.isEmpty()) {
            report.problems << where + QStringLiteral("%1 sans bande, ignoré.").arg(c.call);
            continue;
        }
        c.confirmed = adif::trimmed(rcvd).compare("Y", Qt::CaseInsensitive) == 0;
        if (!c.confirmed)
            continue; // an uploaded QSO LoTW has not matched yet
        bool qslOk = false;
        c.qslDate = qslDate.isEmpty() ? QDate() : adif::importDate(qslDate, &qslOk);
        if (!qslOk)
            c.qslDate = QDate();
        report.confirmations << c;
    }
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
    return normalCall(QByteArrayView(c.toLatin1()));
}

LotwMatcher::LotwMatcher(const TableData &data) : m_data(data), m_extended(hasExtendedFields(data))
{
    const int rows = data.rowCount();
    m_next.assign(size_t(rows), -1);
    m_first.reserve(rows / 2);
    // Walked from the end so that each call's chain is in row order.
    for (int row = rows - 1; row >= 0; --row) {
        if (data.status(row) == rsDeleted || data.isNull(row, QsoField::Indicatif))
            continue;
        const QByteArray key = normalCall(data.textBytes(row, QsoField::Indicatif));
        const auto it = m_first.find(key);
        if (it == m_first.end()) {
            m_first.insert(key, row);
        } else {
            m_next[size_t(row)] = it.value();
            it.value() = row;
        }
    }
}

qint64 LotwMatcher::minuteOf(int row) const
{
    if (m_data.isNull(row, QsoField::Date))
        return kNoTime;
    const double day = std::floor(double(m_data.floatValue(row, QsoField::Date)));
    double fraction = 0;
    if (!m_data.isNull(row, QsoField::Heure)) {
        const double t = std::fabs(double(m_data.floatValue(row, QsoField::Heure)));
        fraction = t - std::floor(t);
    }
    return qint64(day) * 1440 + std::llround(fraction * 1440);
}

QString LotwMatcher::bandOf(int row) const
{
    return bandWord(m_data.asString(row, QsoField::Bande));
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
    const auto closest = [&](const std::vector<int> &rows, int *minutes = nullptr) {
        int best = -1;
        qint64 bestGap = std::numeric_limits<qint64>::max();
        for (int row : rows) {
            const qint64 m = minuteOf(row);
            const qint64 gap = m == kNoTime ? std::numeric_limits<qint64>::max() - 1 : std::llabs(m - when);
            if (gap < bestGap)
                best = row, bestGap = gap;
        }
        if (minutes)
            *minutes = int(std::min<qint64>(bestGap, std::numeric_limits<int>::max()));
        return best;
    };
    const auto miss = [&](LotwMiss why, int row, int minutes = 0, int fitting = 0) {
        out.unmatched.append(LotwUnmatched{index, why, row, minutes, fitting});
    };

    std::vector<int> sameCall;
    const auto it = m_first.constFind(normalCall(c.call));
    if (it != m_first.cend())
        for (int row = it.value(); row >= 0; row = m_next[size_t(row)])
            sameCall.push_back(row);
    if (!knownBand(c.band))
        return miss(LotwMiss::UnknownBand, closest(sameCall));
    if (sameCall.empty())
        return miss(LotwMiss::NoCall, -1);

    std::vector<int> sameBand;
    for (int row : sameCall)
        if (bandOf(row) == c.band)
            sameBand.push_back(row);
    if (sameBand.empty())
        return miss(LotwMiss::OtherBand, closest(sameCall));

    // Satellite QSOs are matched by satellite name, and only with each other.
    std::vector<int> sameSat;
    const bool sat = c.isSatellite();
    for (int row : sameBand) {
        bool rowSat = false;
        QString rowName;
        if (m_extended && !m_data.isNull(row, QsoField::AdifExtra)) {
            const QString extra = m_data.asString(row, QsoField::AdifExtra);
            rowName = adifExtraValue(extra, u"SAT_NAME").trimmed().toUpper();
            rowSat = adifExtraValue(extra, u"PROP_MODE").trimmed().compare(u"SAT", Qt::CaseInsensitive) == 0
                || !rowName.isEmpty();
        }
        if (sat ? rowSat && rowName == c.satName : !rowSat)
            sameSat.push_back(row);
    }
    if (sameSat.empty())
        return miss(LotwMiss::Satellite, closest(sameBand));

    const QString base = baseMode(c.mode, c.submode);
    ModeFamily family = modeFamily(c.mode, c.submode);
    if (family == ModeFamily::None)
        family = familyOfWord(c.modeGroup);
    std::vector<int> sameMode;
    for (int row : sameSat) {
        const QString mode = m_data.asString(row, QsoField::Mode);
        const QString sub = m_extended ? m_data.asString(row, QsoField::SousMode) : QString();
        const QString rowBase = baseMode(mode, sub);
        const ModeFamily rowFamily = modeFamily(mode, sub);
        if ((!rowBase.isEmpty() && rowBase == base) || (rowFamily != ModeFamily::None && rowFamily == family))
            sameMode.push_back(row);
    }
    if (sameMode.empty())
        return miss(LotwMiss::OtherMode, closest(sameSat));

    std::vector<int> fitting;
    for (int row : sameMode) {
        const qint64 m = minuteOf(row);
        if (m != kNoTime && std::llabs(m - when) <= kWindowMinutes)
            fitting.push_back(row);
    }
    if (fitting.empty()) {
        int minutes = 0;
        const int row = closest(sameMode, &minutes);
        return miss(LotwMiss::TimeDifference, row, minutes);
    }
    if (fitting.size() > 1)
        return miss(LotwMiss::Several, closest(fitting), 0, int(fitting.size()));
    out.matches.append(LotwMatch{index, fitting.front()});
}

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
    if (!report.error.isEmpty() || report.lastQsl.isEmpty())
        return kept;
    // "yyyy-mm-dd hh:mm:ss" sorts as text.
    return report.lastQsl > kept ? report.lastQsl : kept;
}

} // namespace trafi
