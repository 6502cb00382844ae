// HF propagation prediction: path geometry, hop count, MINIMUF 3.5 per UTC
// hour, E/F-layer limits, D-layer absorption, signal levels and the 26 x 16
// result table shown by the propagation window.
#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace trafi {

// Hop-mode flags.
enum HopFlag : unsigned {
    DayPoint = 1,
    NightPoint = 2,
    BelowSensitivity = 4,
    BelowEMuf = 8,
    Multipath = 16,
};

struct HopRecord {
    long double MufE = 0;
    long double MufF = 0;
    long double Absorption = 0;
    long double Elevation = 0;   // radians
    long double PathLength = 0;  // km
    long double Level = 0;       // dBm
    unsigned Flags = 0;
};

enum class Antenna { Isotropic = 0, Dipole = 1, Yagi = 2 };

// Display modes of the result table (setting "Display").
enum DisplayMode { DisplayLevel = 1, DisplayAngle = 2, DisplayDelay = 3, DisplayBest = 4 };

struct ResultCell {
    QString text;
    QColor background = Qt::black;
    QColor foreground = Qt::black;
    bool bold = false;
};

// Plain result table: column 0 the frequency labels, columns 1..25 the hours
// 0..24; rows 0..14 the frequencies 30 down to 2 MHz, row 15 the hours.
class PropagationTable
{
public:
    static constexpr int Columns = 26;
    static constexpr int Rows = 16;
    ResultCell &at(int col, int row) { return m_cells[col][row]; }
    const ResultCell &at(int col, int row) const { return m_cells[col][row]; }
    QString text(int col, int row) const { return m_cells[col][row].text; }
    void clear();

private:
    std::array<std::array<ResultCell, Rows>, Columns> m_cells;
};

enum class PathStatus {
    Ok,
    SamePoint,   // target on the own station: the table stays empty
    TooManyHops  // the minimum angle needs more than kMaxHops hops: table empty
};

// The per-hop table holds 1..30 and each run uses n..n+3.
inline constexpr int kMaxHops = 27;
inline constexpr int kHourSteps = 25;
inline constexpr int kFrequencies = 15;
inline constexpr long double kEarthRadius = 6371.2L;
inline constexpr long double kSensitivity = -123.0L;  // dBm
// Solar zenith angle 100.8 degrees: beyond it a reflection point is at night.
inline constexpr long double kDayLimit = 1.7592918860102842L;

struct PropagationHeader {
    bool valid = false;       // azimuth and distance are defined
    bool hasDelay = false;    // a hop count was found
    long double azimuthDeg = 0;
    long double distanceKm = 0;
    long double delayMs = 0;
    long double flux = 0;
    long double spots = 0;
    long double powerDbw = 0;
    QString h10[4];  // "Bases du calcul -> ", flux, sunspots, power
    QString h20[4];  // "Résultats -> ", azimuth, distance, delay
};

long double FluxToSpots(long double flux);
inline int Sign(long double x) { return x >= 0 ? 1 : -1; }

// MINIMUF 3.5. Radians, west-positive longitudes, hour in UTC hours. Always
// finite, at most 100 MHz; always works on the short path.
long double MiniMuf(int month, int day, long double hour, long double ownLat,
                    long double ownLon, long double targetLat, long double targetLon,
                    long double spots);

// Sun for an hour step of the prediction: declination (radians) of the day
// and west-positive longitude (radians) of the sub-solar point.
long double PropagDeclination(int month, int day);
long double PropagSunLongitude(int hour);

// One reflection point at solar zenith angle chi: raises mufE, adds the
// absorption index and returns DayPoint or NightPoint.
unsigned IonPoint(long double chi, long double spots, long double cosIE, long double &mufE,
                  long double &absorption);

// Antenna gain curves (dBi) for take-off angles 0, 2, ..., 90 degrees.
long double AntennaTableValue(Antenna antenna, int row, int column);

class PropagationState
{
public:
    PropagationState();

    // Inputs.
    long double Flux = 100;
    long double OwnLat = 0, OwnLon = 0;        // radians, west-positive
    long double TargetLat = 0, TargetLon = 0;  // radians, west-positive
    int MinAngle = 10;                         // degrees, 1..90
    bool LongPath = false;
    int Month = 1, Day = 1;
    int Power = 100;  // watts
    Antenna GainTable = Antenna::Isotropic;
    int Display = DisplayLevel;
    int CurrentHour = 0;  // UTC hour highlighted in the hour row

    // Degrees helpers: own station as stored (east-positive), target as clicked
    // (west-positive whole degrees).
    void SetOwnStation(long double latDeg, long double lonEastDeg);
    void SetTarget(long double latDeg, long double lonWestDeg);

    // Results.
    long double Spots = 0;
    long double DeltaLon = 0;
    long double PathAngle = 0;
    long double Azimuth = 0;
    long double Declination = 0;
    long double SunLon = 0;
    int MinHops = 0;
    std::array<HopRecord, 31> Hops{};  // 1..30
    PathStatus Status = PathStatus::Ok;
    PropagationHeader Header;
    PropagationTable Table;
    std::array<long double, kHourSteps> Muf{};           // per hour step
    std::array<std::array<int, kFrequencies>, kHourSteps> BestHop{};  // 0 = none

    void ComputeMUF();

    long double Zenith(long double x) const;
    void Ion(int i, long double d, long double fc);
    int Pathloss(int n, long double f);
    long double Antgain(long double f, long double beta) const;
    void Dsx(int hour, int j, int k);
    void VideTableau();
    QString CellText(const HopRecord &mode, int k) const;

private:
    void writeLabels();
    void colour();
    long double frequencyTerm(long double f) const;
    long double cosIE(int i);

    // Values that only change with their inputs, kept so that a run calls
    // the slow extended-precision functions once per input, not per mode.
    struct ZenithTerms {
        long double ownLat = 0, azimuth = 0, declination = 0;
        long double sinO = 0, cosO = 1, cosAz = 1, sinDecl = 0, cosDecl = 1;
    };
    mutable ZenithTerms m_zenith;
    mutable bool m_zenithValid = false;
    std::array<long double, 31> m_cosIEElevation{};
    std::array<long double, 31> m_cosIE{};
    std::array<bool, 31> m_cosIEValid{};
    std::array<long double, kFrequencies + 1> m_freqTerm{};  // index j, f = 2j
    long double m_powerDbw = 20;
    int m_powerWatts = 0;
};

}  // namespace trafi
