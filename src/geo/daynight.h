// Day/night picture of the world map: the day and night pictures blended by
// the sun's elevation, with an additive sun glow at the sub-solar point.
#pragma once

#include <QDateTime>
#include <QImage>
#include <QPoint>
#include <QThread>
#include <vector>

namespace trafi {

// Day of the year with February always 28 days.
int DayOfYear(int month, int day);

struct SunPosition {
    long double angle = 0;        // A = 2 pi - 2 pi s / 86400, radians
    long double declination = 0;  // radians
};

SunPosition SunAt(int month, int day, int secondsOfDay);
SunPosition SunAt(const QDateTime &utc);

// Centre of the sun symbol on a 512-wide map of the given height.
QPoint SunSymbolCentre(const SunPosition &sun, int height);

// Blend weight ceil((e + 0.15) x 1020) from the sine e of the sun's
// elevation, brought to 0 (night) .. 256 (day). Written without ceil(): the
// library call costs more than the rest of the pixel.
inline int TwilightWeight(long double sinElevation)
{
    const long double x = (sinElevation + 0.15L) * 1020;
    if (!(x > 0))
        return 0;
    if (x > 255)
        return 256;
    int b = int(x);
    if (b < x)
        ++b;
    return b;
}
// One colour byte for a weight from TwilightWeight.
inline unsigned char BlendByte(unsigned char night, unsigned char day, int weight)
{
    if (weight <= 0)
        return night;
    if (weight >= 256)
        return day;
    // Arithmetic shift: floor division, also for a darker day byte.
    return static_cast<unsigned char>(night + (((int(day) - int(night)) * weight) >> 8));
}

// Worker computing rows TopLine..BottomLine of EarthCombined in place.
class TMapCalcThread : public QThread
{
public:
    const QImage *EarthDay = nullptr;
    QImage *EarthCombined = nullptr;
    const std::vector<long double> *CosLongs = nullptr;
    long double SinZLat = 0;
    int Height = 0;
    int Width3 = 0;  // row length in bytes minus 3
    int TopLine = 0;
    int BottomLine = -1;

    static void computeRows(const QImage &day, QImage &combined,
                            const std::vector<long double> &cosLongs, long double sinZLat,
                            int height, int width3, int top, int bottom);

protected:
    void run() override;
};

struct DayNightPictures {
    QImage day;       // "MAP_DAY"
    QImage night;     // "MAP_NIGHT"
    QImage sun;       // "SUN_BMP"
    QImage sunAlpha;  // "SUN_ALPHA", 8-bit opacity
};

enum class DayNightStatus {
    Ok,
    MissingPictures,  // the caller shows "Images introuvables"
    SizeMismatch      // nothing is drawn
};

struct DayNightResult {
    DayNightStatus status = DayNightStatus::Ok;
    QImage image;  // 512 wide, RGB888
};

inline const QString kMsgImagesIntrouvables = QStringLiteral("Images introuvables");

// The combined picture for a UTC time. workers = 2 splits the rows in two
// halves as the map always did; 1 is kept for measurements.
DayNightResult ComputeDayNight(const DayNightPictures &pictures, int month, int day,
                               int secondsOfDay, int workers = 2);
DayNightResult ComputeDayNight(const DayNightPictures &pictures, const QDateTime &utc,
                               int workers = 2);

}  // namespace trafi
