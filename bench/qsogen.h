#pragma once
// Generated QSOs shaped like a real logbook's, shared by the benchmarks:
// callsigns of the usual prefixes (typed with the slashed zero), twenty years
// of dates, the common bands and modes, a few countries, short notes.
//
//   QsoGenerator gen(1234 + n);
//   for (int i = 0; i < n; ++i) { const GeneratedQso q = gen.next(); ... }
#include <QByteArray>

#include <random>

namespace trafi::bench {

inline constexpr const char *kBands[] = {"160m", "80m", "40m", "30m", "20m", "17m",
                                         "15m",  "12m", "10m", "6m",  "2m",  "70cm"};
// Frequencies in MHz, one per band above.
inline constexpr const char *kFrequencies[] = {"1.838",  "3.573",  "7.074",  "10.136",
                                               "14.074", "18.100", "21.074", "24.915",
                                               "28.074", "50.313", "144.174", "432.065"};
inline constexpr const char *kModes[] = {"SSB", "CW", "FM", "RTTY", "PSK31", "FT8"};
inline constexpr const char *kCountries[] = {"France",     "Allemagne", "Angleterre", "Espagne",
                                             "Italie",     "Etats-Unis", "Japon",     "Australie",
                                             "Belgique",   "Pays-Bas"};
inline constexpr const char *kNames[] = {"Jean", "Pierre", "Hans", "John", "Marco",
                                         "Akira", "Bruce", "Luc", "Jan", "Carlos"};
inline constexpr const char *kQths[] = {"Paris", "Berlin", "London", "Madrid", "Roma",
                                        "Boston", "Tokyo", "Sydney", "Bruxelles", "Utrecht"};

struct GeneratedQso {
    QByteArray callsign;   // Windows-1252: the slashed zero is byte D8
    int day = 0;           // days after 2004-01-01
    int minute = 0;        // minute of the day
    int band = 0;          // index in kBands
    int mode = 0;          // index in kModes
    int country = 0;       // index in kCountries
    bool iota = false;     // "EU-064"
    int manager = 0;       // 0 none, 1 "QSL via bureau", 2 a long note
    bool qslRec = false, qslEnv = false, printed = false, eqsl = false;
    QByteArray locator;    // "JNxy"
    bool named = false;    // the ADIF file gives NAME and QTH
    bool commented = false;
};

inline constexpr const char kBureau[] = "QSL via bureau";
inline constexpr const char kLongNote[] = "Jean-Pierre, QTH Bordeaux, ant. dip\xC3\xB4le 20 m, 100 W"; // UTF-8

class QsoGenerator {
public:
    explicit QsoGenerator(unsigned seed) : m_rng(seed) {}

    GeneratedQso next()
    {
        static const char *const prefixes[] = {"F",  "F",  "F",  "DL", "G",  "EA",  "I",  "K",  "W",  "JA",
                                               "VK", "ON", "PA", "OH", "SP", "UA", "HB9", "LU", "PY", "ZS"};
        GeneratedQso q;
        q.callsign = prefixes[pct() % 20];
        const int digit = m_digit(m_rng);
        q.callsign += digit == 0 ? '\xD8' : char('0' + digit);
        for (int k = 1 + pct() % 3; k > 0; --k)
            q.callsign += char('A' + m_letter(m_rng));
        q.day = m_day(m_rng);
        q.minute = m_minute(m_rng);
        q.band = pct() % 12;
        q.mode = pct() % 6;
        q.country = pct() % 10;
        q.iota = pct() < 5;
        const int r = pct();
        q.manager = r < 30 ? 1 : r < 40 ? 2 : 0;
        q.qslRec = pct() < 40;
        q.qslEnv = pct() < 60;
        q.printed = pct() < 30;
        q.locator = "JN" + QByteArray::number(pct() % 10) + QByteArray::number(pct() % 10);
        q.eqsl = pct() < 10;
        q.named = pct() < 25;
        q.commented = pct() < 8;
        return q;
    }

private:
    int pct() { return m_pct(m_rng); }
    std::mt19937 m_rng;
    std::uniform_int_distribution<int> m_pct{0, 99}, m_day{0, 7300}, m_minute{0, 1439}, m_digit{0, 9},
        m_letter{0, 25};
};

} // namespace trafi::bench
