/*
 * Invents a reproducible demo logbook. makeDemoQsos opens a session with a band and a mode, then
 * for each contact draws a weighted country, a call that the DXCC list resolves back to that
 * country, reports, a locator and paper and eQSL flags, all from one Rng seeded by the caller.
 * After every contact exists, a second Rng on a derived seed fills the 9.7 fields through
 * extendedFields, so the first stream, and with it every 9.6a field, does not depend on them. The
 * two generators are the only shared state, and the order of draws matters: adding, removing or
 * moving a draw changes every later contact.
 */
#include "demoqsos.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"

#include <QtMath>
#include <algorithm>

namespace trafi {

namespace {

// Small fixed generator so the file is the same on every machine.
class Rng {
public:
    // With a zero state every shift-and-xor gives zero again, so a zero seed is replaced by a
    // fixed nonzero constant.
    explicit Rng(quint32 seed) : m_s(seed ? seed : 0x9E3779B9u) {}
    // Three shift-and-xor steps, each invertible, so a nonzero state stays nonzero; the new state
    // is also the value returned.
    quint32 next()
    {
        m_s ^= m_s << 13;
        m_s ^= m_s >> 17;
        m_s ^= m_s << 5;
        return m_s;
    }
    // Gives 0..n-1 by modulo; n <= 0 returns 0 without drawing, so the stream does not advance.
    int below(int n) { return n <= 0 ? 0 : int(next() % quint32(n)); }
    // Always draws once: chance(30) holds for 30 of the 100 values, chance(0) never holds and
    // chance(100) always does.
    bool chance(int percent) { return below(100) < percent; }
    template <class T> const T &pick(const QVector<T> &v) { return v[below(int(v.size()))]; }

private:
    quint32 m_s;
};

// Prefixes worked by a French station and how often (European traffic first).
struct Weighted {
    const char *prefix;
    int weight;
};
// Weights are relative: a prefix's share is its weight over the sum of the weights of those
// prefixes the loaded list knows.
const Weighted kCountries[] = {
    {"F", 60},   {"DL", 45}, {"EA", 30}, {"I", 30},   {"G", 25},   {"ON", 15},  {"PA", 15},
    {"HB", 10},  {"OE", 10}, {"SP", 12}, {"OK", 10},  {"OM", 6},   {"HA", 8},   {"YO", 6},
    {"LZ", 5},   {"SV", 6},  {"9A", 5},  {"S5", 4},   {"CT", 8},   {"EI", 5},   {"GM", 5},
    {"GW", 3},   {"LA", 5},  {"SM", 7},  {"OH", 6},   {"OZ", 5},   {"ES", 3},   {"YL", 3},
    {"LY", 3},   {"UA", 15}, {"UR", 8},  {"EA8", 6},  {"CT3", 3},  {"EA6", 3},  {"TK", 4},
    {"W", 35},   {"VE", 10}, {"JA", 12}, {"VK", 6},   {"ZL", 3},   {"PY", 8},   {"LU", 5},
    {"ZS", 4},   {"CN", 5},  {"5R", 1},  {"FR", 3},   {"FM", 3},   {"FG", 3},   {"FY", 2},
    {"TF", 2},   {"4X", 3},  {"A6", 2},  {"VU", 3},   {"BY", 4},   {"HL", 3},   {"UA9", 6},
    {"YB", 2},   {"XE", 2},  {"KP4", 2}, {"9H", 2},   {"ZB", 1},   {"OY", 1},   {"3A", 1},
};

struct BandUse {
    const char *band;
    int weight;
};
const BandUse kBands[] = {{"160m", 2}, {"80m", 10}, {"40m", 24}, {"30m", 8},  {"20m", 30},
                          {"17m", 9},  {"15m", 12}, {"12m", 5},  {"10m", 10}, {"6m", 3},
                          {"2m", 3}};
const BandUse kModes[] = {{"SSB", 40}, {"CW", 30}, {"FT8", 22}, {"RTTY", 5}, {"PSK31", 3}};

// Cumulative walk over the weights. With kModes the total is 100; for r = 75, SSB leaves 35, CW
// leaves 5, and 5 < 22 picks FT8.
template <class T, size_t N> const char *pickWeighted(Rng &rng, const T (&table)[N])
{
    int total = 0;
    for (const T &t : table)
        total += t.weight;
    int r = rng.below(total);
    for (const T &t : table) {
        if (r < t.weight)
            return t.band;
        r -= t.weight;
    }
    // r is below the total, so the loop returns first unless no weight is positive (total 0, below
    // gives 0).
    return table[0].band;
}

const char *const kFirstNames[] = {"Jean", "Pierre", "Marc", "Alain", "Bernard", "Hans", "Klaus",
                                   "Paolo", "Juan", "Mike", "Bob", "John", "Yuri", "Taro",
                                   "Jan", "Erik", "Luis", "Ana", "Maria", "Tom"};
const char *const kFrenchDeps[] = {"29", "35", "44", "56", "75", "69", "13", "33", "31", "59",
                                   "67", "38", "06", "34", "21", "45", "49", "85", "17", "64"};
const char *const kStates[] = {"CA", "TX", "NY", "FL", "OH", "PA", "IL", "MI", "WA", "AZ",
                               "CO", "MA", "VA", "NC", "GA", "MN", "OR", "TN", "WI", "MO"};

// "48N" / "2.35E" style coordinates of the list; anything else reads 0.
double coordinate(const QString &text)
{
    // "48N" gives 48, "2.35W" gives -2.35; a trailing S or W makes the value negative, and text
    // that is not a number after the letter is removed gives 0.
    QString t = text.trimmed().toUpper();
    if (t.isEmpty())
        return 0;
    double sign = 1;
    const QChar h = t.back();
    if (h == QLatin1Char('S') || h == QLatin1Char('W')) {
        sign = -1;
        t.chop(1);
    } else if (h == QLatin1Char('N') || h == QLatin1Char('E')) {
        t.chop(1);
    }
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok ? sign * v : 0;
}

QString locatorOf(double lat, double lon)
{
    // Six-character Maidenhead locator. Clamping keeps each pair inside A..R, e.g. 359.999 / 20
    // gives 17. Worked: lat 48.85, lon 2.35 shift to 138.85 and 182.35, giving J, N, 1, 8, e, u,
    // so "JN18eu".
    lon = std::clamp(lon + 180.0, 0.0, 359.999);
    lat = std::clamp(lat + 90.0, 0.0, 179.999);
    QString l;
    l += QChar('A' + int(lon / 20));
    l += QChar('A' + int(lat / 10));
    l += QChar('0' + int(std::fmod(lon, 20) / 2));
    l += QChar('0' + int(std::fmod(lat, 10)));
    l += QChar('a' + int(std::fmod(lon, 2) * 12));
    l += QChar('a' + int(std::fmod(lat, 1) * 24));
    return l.left(4).toUpper() + l.mid(4).toLower();
}

QString inventCall(Rng &rng, const QString &prefix)
{
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    QString call = prefix;
    // A prefix not ending in a digit gets a district digit: 0 with 15 %, otherwise 1..9.
    if (call.isEmpty() || !call.back().isDigit()) {
        // Common districts first so the calls look familiar.
        call += QChar('0' + (rng.chance(15) ? 0 : 1 + rng.below(9)));
    }
    // One to three letters: one when both chances miss (0.2 × 0.35 = 7 %), three when both hit
    // (0.8 × 0.65 = 52 %), two otherwise.
    const int suffix = 1 + (rng.chance(20) ? 0 : 1) + (rng.chance(65) ? 1 : 0);
    for (int i = 0; i < suffix; ++i)
        call += QLatin1Char(letters[rng.below(26)]);
    // As typed in the program: zeros are slashed.
    call.replace(QLatin1Char('0'), QChar(0x00D8));
    // After Ø replaces 0, e.g. "DL" can become "DL3ABC" and "F" can become "FØXY".
    return call.left(12);
}

// Compares record pointers, so both the slashed and the plain spelling must land on the very same
// list entry.
bool resolvesTo(const DxccList &dxcc, const QString &call, const TPAYSDXCC *c)
{
    QString plain = call;
    plain.replace(QChar(0x00D8), QLatin1Char('0'));
    return resolvePrefix(dxcc, call) == c && resolvePrefix(dxcc, plain) == c;
}

QString report(Rng &rng, const QString &mode)
{
    if (mode == QLatin1String("FT8"))
    {
        // below(26) - 22 gives -22..+3 dB, printed with sign and two digits: -7 is "-07", 0 is
        // "+00".
        const int db = rng.below(26) - 22;
        return (db < 0 ? QStringLiteral("-") : QStringLiteral("+"))
            + QStringLiteral("%1").arg(qAbs(db), 2, 10, QLatin1Char('0'));
    }
    // SSB gets a two-digit report from "55" to "59".
    if (mode == QLatin1String("SSB"))
        return QStringLiteral("5%1").arg(5 + rng.below(5));
    // Every other mode gets three digits: 5, then 5..9, then 9 with 80 % or 8, e.g. "579".
    return QStringLiteral("5%1%2").arg(5 + rng.below(5)).arg(rng.chance(80) ? 9 : 8);
}

} // namespace

// Where on the band each mode is worked, in MHz (CW, FT8 and RTTY/PSK, phone).
struct BandPlan {
    const char *band;
    double cw, ft8, data, phone;
};
const BandPlan kPlans[] = {
    {"160m", 1.825, 1.840, 1.838, 1.870},    {"80m", 3.520, 3.573, 3.580, 3.700},
    {"40m", 7.020, 7.074, 7.040, 7.150},     {"30m", 10.115, 10.136, 10.142, 10.130},
    {"20m", 14.025, 14.074, 14.080, 14.200}, {"17m", 18.080, 18.100, 18.105, 18.140},
    {"15m", 21.030, 21.074, 21.080, 21.250}, {"12m", 24.900, 24.915, 24.920, 24.950},
    {"10m", 28.030, 28.074, 28.080, 28.450}, {"6m", 50.090, 50.313, 50.300, 50.150},
    {"2m", 144.050, 144.174, 144.140, 144.300},
};

// The 9.7 fields of one QSO: a frequency in the mode's part of the band, the
// sideband, LoTW uploads of all but the last days and the answers they got,
// eQSLs sent now and then (always when one was received).
void extendedFields(Rng &rng, DemoQso &q, const QDate &last)
{
    // Only the plan whose band matches sets the frequency; a band missing from kPlans leaves
    // freqMhz at 0.
    for (const BandPlan &p : kPlans) {
        if (q.band != QLatin1String(p.band))
            continue;
        // RTTY, PSK31 and any other mode not named take the data frequency.
        const double base = q.mode == QLatin1String("CW")    ? p.cw
                            : q.mode == QLatin1String("FT8") ? p.ft8
                            : q.mode == QLatin1String("SSB") ? p.phone
                                                             : p.data;
        // FT8 keeps its dial frequency; the others spread over a few kHz.
        const int khz = qRound(base * 1000) + (q.mode == QLatin1String("FT8") ? 0 : rng.below(20));
        // Worked: 20m CW starts at 14025 kHz, plus a draw of 7 gives 14.032 MHz. The draw only
        // happens for non-FT8 modes.
        q.freqMhz = khz / 1000.0;
        if (q.mode == QLatin1String("SSB"))
            q.submode = q.freqMhz < 10 ? QStringLiteral("LSB") : QStringLiteral("USB");
    }
    // Every contact more than 10 days before the last one is uploaded; the 30 % chance is drawn
    // only for the recent ones.
    if (q.date.daysTo(last) > 10 || rng.chance(30)) {
        q.lotwSent = QStringLiteral("Y");
        q.lotwSentDate = q.date.addDays(1 + rng.below(10));
        // Answer rates by mode: 60 % for FT8, 40 % for CW, 30 % for the rest; the answer comes
        // 0..44 days after the upload.
        const int answers = q.mode == QLatin1String("FT8") ? 60 : q.mode == QLatin1String("CW") ? 40 : 30;
        q.lotwRcvd = rng.chance(answers) ? QStringLiteral("Y") : QStringLiteral("N");
        if (q.lotwRcvd == QLatin1String("Y"))
            q.lotwRcvdDate = q.lotwSentDate.addDays(rng.below(45));
    }
    // The 50 % chance is drawn only when no eQSL was received; the sent date falls 1..20 days and
    // the received date 2..61 days after the contact.
    if (q.eqsl || rng.chance(50)) {
        q.eqslSent = QStringLiteral("Y");
        q.eqslSentDate = q.date.addDays(1 + rng.below(20));
        if (q.eqsl)
            q.eqslRcvdDate = q.date.addDays(2 + rng.below(60));
    }
}

QVector<DemoQso> makeDemoQsos(const DxccList &dxcc, int count, quint32 seed, const QDate &first)
{
    Rng rng(seed);
    // The xor gives the extended stream a seed of its own, so its draws never come from the main
    // stream.
    Rng extended(seed ^ 0x5bd1e995u);
    struct Entry {
        const TPAYSDXCC *rec;
        int weight;
    };
    QVector<Entry> countries;
    int total = 0;
    // Prefixes the list does not know are dropped, with their weight, instead of failing.
    for (const Weighted &w : kCountries) {
        if (const TPAYSDXCC *r = dxcc.findPrefix(QString::fromLatin1(w.prefix))) {
            countries.append({r, w.weight});
            total += w.weight;
        }
    }
    // A list without the usual prefixes still gives a log.
    if (countries.isEmpty())
        for (int i = 0; i < dxcc.count() && i < 60; ++i, ++total)
            countries.append({&dxcc.at(i), 1});

    QVector<DemoQso> out;
    out.reserve(count);
    // The clock starts at 07:12 UTC on the first day and only moves forward, so dates never
    // decrease.
    QDateTime when(first, QTime(7, 12), Qt::UTC);
    QString band = QStringLiteral("20m"), mode = QStringLiteral("SSB");
    for (int i = 0; i < count && total > 0; ++i) {
        // Sessions of a few contacts on one band and mode, days apart.
        if (i == 0 || rng.chance(18)) {
            when = when.addDays(rng.below(4)).addSecs(rng.below(9 * 3600));
            // Night hours are pushed six hours on, so 02:40 becomes 08:40.
            if (when.time().hour() < 6)
                when = when.addSecs(6 * 3600);
            band = QString::fromLatin1(pickWeighted(rng, kBands));
            mode = QString::fromLatin1(pickWeighted(rng, kModes));
        } else {
            // Inside a session contacts come 60..239 seconds apart in FT8 and 60..659 seconds
            // apart otherwise.
            when = when.addSecs(60 + rng.below(mode == QLatin1String("FT8") ? 180 : 600));
        }
        // Same cumulative walk as pickWeighted, over the countries found in the list.
        int r = rng.below(total);
        const TPAYSDXCC *c = countries[0].rec;
        for (const Entry &e : countries) {
            if (r < e.weight) {
                c = e.rec;
                break;
            }
            r -= e.weight;
        }
        DemoQso q;
        // The country is the one the list gives for the call, with slashed
        // or plain zeros (CT8 is the Azores, not Portugal): a call that
        // resolves elsewhere is invented again, and at worst the list wins.
        q.call = inventCall(rng, c->FPFX);
        // At most 50 more tries for a call that resolves to the chosen country in both spellings.
        for (int tries = 0; tries < 50 && !resolvesTo(dxcc, q.call, c); ++tries)
            q.call = inventCall(rng, c->FPFX);
        // When no try succeeded, the country becomes the one the list gives for the call, if it
        // gives any, so the record and the call agree.
        if (!resolvesTo(dxcc, q.call, c)) {
            if (const TPAYSDXCC *r = resolvePrefix(dxcc, q.call))
                c = r;
        }
        q.date = when.date();
        // Seconds are dropped; the log keeps hours and minutes.
        q.time = QTime(when.time().hour(), when.time().minute());
        q.band = band;
        q.mode = mode;
        q.rstSent = report(rng, mode);
        q.rstRcvd = report(rng, mode);
        q.country = c->FPYS;
        q.cq = c->FCQZ;
        q.itu = c->FITU;
        q.wac = c->FWAC;
        q.adif = c->FADI;
        // The country's point is moved by -2.00..+1.99 degrees of latitude and -3.00..+2.99 of
        // longitude in 0.01 steps, so locators vary within a country.
        const double lat = coordinate(c->FLAT) + (rng.below(400) - 200) / 100.0;
        const double lon = coordinate(c->FLON) + (rng.below(600) - 300) / 100.0;
        if (rng.chance(70))
            q.locator = locatorOf(lat, lon);
        // Tested on the record's prefix after any change at 422, so a call that ended elsewhere
        // gets that country's extras.
        if (c->FPFX == QLatin1String("F") && rng.chance(60))
            q.wasDdfm = QString::fromLatin1(kFrenchDeps[rng.below(20)]);
        if (c->FPFX == QLatin1String("W") && rng.chance(80))
            q.wasDdfm = QString::fromLatin1(kStates[rng.below(20)]);
        if (c->FPFX == QLatin1String("TK"))
            q.iota = QStringLiteral("EU-014");
        if (c->FPFX == QLatin1String("EA8"))
            q.iota = QStringLiteral("AF-004");
        if (rng.chance(45)) {
            q.info = QString::fromLatin1(kFirstNames[rng.below(20)]);
            if (rng.chance(30))
                q.info += QStringLiteral(", QSL via bureau");
        }
        // Days from this contact to the day count/2 after first (day 200 for 400 contacts); older
        // contacts get paper QSLs more often.
        const qint64 age = when.date().daysTo(first.addDays(count / 2));
        q.qslEnv = rng.chance(age > 0 ? 70 : 25);
        // A card is only received if one was sent; the second chance is drawn only then.
        q.qslRec = q.qslEnv && rng.chance(age > 0 ? 55 : 10);
        q.eqsl = rng.chance(mode == QLatin1String("FT8") ? 40 : 12);
        out.append(q);
    }
    // The last contact's date is also the latest, since the clock never goes back; it anchors the
    // 10-day LoTW rule.
    const QDate last = out.isEmpty() ? first : out.last().date;
    // A second pass, after all contacts exist, so the extended stream is consumed in contact order
    // and the main stream is left untouched.
    for (DemoQso &q : out)
        extendedFields(extended, q, last);
    return out;
}

} // namespace trafi
