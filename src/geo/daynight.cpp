/*
 * Draws the day/night world map. The night picture, scaled to 512 pixels wide, is pulled towards
 * the day picture pixel by pixel, with a weight taken from the sun's elevation at that point. The
 * sun position is simplified: the declination comes from the day of the year and the hour angle
 * from the seconds of the day. ComputeDayNight checks the pictures, precomputes one cosine term
 * per column and shares the rows between one or two TMapCalcThread workers. The workers write
 * disjoint row ranges of the same image, and once all have finished the sun glow is added. The
 * QDateTime overloads convert to UTC and forward.
 */
#include "geo/daynight.h"

#include "geo/locator.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace trafi {

int DayOfYear(int month, int day)
{
    // February is always 28 days long and the day number is not checked. For example, month 3, day
    // 1 gives 31 + 28 + 1 = 60.
    static constexpr int kLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    int n = day;
    // Clamping the month to 1..13 keeps the index inside the table: month 13 adds all twelve
    // lengths, and a month of 0 or less adds none.
    for (int m = 1; m < std::clamp(month, 1, 13); ++m)
        n += kLengths[m - 1];
    return n;
}

SunPosition SunAt(int month, int day, int secondsOfDay)
{
    SunPosition s;
    // The angle falls from 2π at 0 s to 0 at 86400 s. At 43200 s it is π.
    s.angle = 2 * kPi - 2 * kPi * secondsOfDay / 86400.0L;
    const int n = DayOfYear(month, day);
    // The cosine reaches −1 at n = 7, which gives the most negative declination, about −0.41 rad.
    // Half a year later it gives the most positive one.
    s.declination = std::asin(0.3987491L * std::cos(2 * kPi * (n - 7) / 365.0L + kPi));
    return s;
}

SunPosition SunAt(const QDateTime &utc)
{
    const QDateTime t = utc.toUTC();
    const QTime time = t.time();
    return SunAt(t.date().month(), t.date().day(),
                 time.hour() * 3600 + time.minute() * 60 + time.second());
}

QPoint SunSymbolCentre(const SunPosition &sun, int height)
{
    // An angle of 2π, at 0 seconds, gives x = 512, which wraps to 0.
    int x0 = int(std::trunc(512 * sun.angle / (2 * kPi)));
    if (x0 >= 512)
        x0 -= 512;
    // A negative declination moves the symbol below the middle. With height 256 and declination
    // −0.41, trunc(−33.4) = −33, so y = 128 + 33 = 161.
    int y0 = height / 2 - int(std::trunc(height * sun.declination / kPi));
    if (y0 >= height)
        y0 -= height;
    return {x0, y0};
}

// For row r the latitude phi runs from π/2 at the top downwards. The sine of the elevation is
// sin(decl)·sin(phi) + cos(phi)·cos(decl)·cos(lon − angle), and the last factor comes precomputed
// per column in cosLongs. A weight of 0 keeps the night byte, 256 copies the day pixel, and any
// weight in between blends the two.
void TMapCalcThread::computeRows(const QImage &day, QImage &combined,
                                 const std::vector<long double> &cosLongs, long double sinZLat,
                                 int height, int width3, int top, int bottom)
{
    for (int r = top; r <= bottom; ++r) {
        const long double phi = kPi / 2 - r * kPi / height;
        const long double a = sinZLat * std::sin(phi);
        const long double c = std::cos(phi);
        const uchar *d = day.constScanLine(r);
        uchar *n = combined.scanLine(r);
        // x steps through the bytes of the row 3 at a time, up to and including width3, so col
        // covers every pixel from 0 to width−1.
        for (int x = 0, col = 0; x <= width3; x += 3, ++col) {
            const int b = TwilightWeight(a + c * cosLongs[col]);
            if (b <= 0)
                continue;
            if (b >= 256) {
                n[x] = d[x];
                n[x + 1] = d[x + 1];
                n[x + 2] = d[x + 2];
            } else {
                n[x] = BlendByte(n[x], d[x], b);
                n[x + 1] = BlendByte(n[x + 1], d[x + 1], b);
                n[x + 2] = BlendByte(n[x + 2], d[x + 2], b);
            }
        }
    }
}

// Every pointer field must be set before start(): run() dereferences them without checking.
void TMapCalcThread::run()
{
    computeRows(*EarthDay, *EarthCombined, *CosLongs, SinZLat, Height, Width3, TopLine,
                BottomLine);
}

namespace {

// The conversion to RGB888 gives each pixel the 3 bytes the row loops step over. The scale ignores
// the aspect ratio and uses no smoothing.
QImage stretched(const QImage &src, int width, int height)
{
    QImage img = src.convertToFormat(QImage::Format_RGB888);
    if (img.width() != width || img.height() != height)
        img = img.scaled(width, height, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    return img;
}

// The sun picture is centred on the given point, and rows or columns falling off the map are
// skipped. Each byte adds opacity/255 × the sun byte, capped at 255. For example, opacity 128 and
// a sun byte of 200 add trunc(100.4) = 100. Without an alpha picture the opacity is 0 and nothing
// is added.
void drawSunGlow(QImage &combined, const QImage &sunPicture, const QImage &alphaPicture,
                 QPoint centre)
{
    if (sunPicture.isNull())
        return;
    const QImage sun = sunPicture.convertToFormat(QImage::Format_RGB888);
    const QImage alpha = alphaPicture.isNull()
                             ? QImage()
                             : alphaPicture.convertToFormat(QImage::Format_Grayscale8);
    const int w = combined.width(), h = combined.height();
    const int left = centre.x() - sun.width() / 2;
    const int top = centre.y() - sun.height() / 2;
    for (int row = 0; row < sun.height(); ++row) {
        const int y = top + row;
        if (y < 0 || y >= h)
            continue;
        const uchar *s = sun.constScanLine(row);
        const uchar *a = (!alpha.isNull() && row < alpha.height()) ? alpha.constScanLine(row)
                                                                   : nullptr;
        uchar *c = combined.scanLine(y);
        for (int k = 0; k < sun.width() * 3; ++k) {
            const int px = left + k / 3;
            if (px < 0 || px >= w)
                continue;
            const int opacity = (a && k / 3 < alpha.width()) ? a[k / 3] : 0;
            const int add = int(std::trunc(opacity / 255.0L * s[k]));
            c[px * 3 + k % 3] = uchar(std::min(255, c[px * 3 + k % 3] + add));
        }
    }
}

}  // namespace

DayNightResult ComputeDayNight(const DayNightPictures &pictures, int month, int day,
                               int secondsOfDay, int workers)
{
    DayNightResult result;
    if (pictures.day.isNull() || pictures.night.isNull()) {
        result.status = DayNightStatus::MissingPictures;
        return result;
    }
    if (pictures.day.size() != pictures.night.size()) {
        result.status = DayNightStatus::SizeMismatch;
        return result;
    }
    const int width = 512;
    // The height follows the day picture's aspect ratio: a 1024×512 picture gives 512/1024 × 512 =
    // 256 rows.
    const int height = int(std::trunc(512.0L / pictures.day.width() * pictures.day.height()));
    if (height <= 0) {
        result.status = DayNightStatus::SizeMismatch;
        return result;
    }
    const QImage earthDay = stretched(pictures.day, width, height);
    QImage earthCombined = stretched(pictures.night, width, height);
    // A picture already at the map size comes back shared with the caller's:
    // detach here, never inside the workers' scanLine() calls.
    earthCombined.bits();

    const SunPosition sun = SunAt(month, day, secondsOfDay);
    const long double cosDecl = std::cos(sun.declination);
    // Column x stands for the longitude 2πx/width, measured against the sun's angle.
    std::vector<long double> cosLongs(width);
    for (int x = 0; x < width; ++x) {
        const long double f = 2 * kPi * x / width;
        cosLongs[x] = cosDecl * std::cos(f - sun.angle);
    }
    const long double sinZLat = std::sin(sun.declination);
    // For a width of 512, width3 is 1533, the offset of the last pixel's first byte.
    const int width3 = width * 3 - 3;

    const int half = height / 2;
    // With two workers and height 256, the rows split into 0..128 and 129..255. With fewer than
    // two workers, a single one takes 0..height−1.
    const int ranges[2][2] = {{0, workers >= 2 ? half : height - 1}, {half + 1, height - 1}};
    const int count = workers >= 2 ? 2 : 1;
    // The workers run at idle priority when the calling thread does; otherwise they inherit its
    // priority.
    const bool idle = QThread::currentThread()->priority() == QThread::IdlePriority;
    std::unique_ptr<TMapCalcThread> threads[2];
    for (int i = 0; i < count; ++i) {
        auto t = std::make_unique<TMapCalcThread>();
        t->EarthDay = &earthDay;
        t->EarthCombined = &earthCombined;
        t->CosLongs = &cosLongs;
        t->SinZLat = sinZLat;
        t->Height = height;
        t->Width3 = width3;
        t->TopLine = ranges[i][0];
        t->BottomLine = ranges[i][1];
        t->start(idle ? QThread::IdlePriority : QThread::InheritPriority);
        threads[i] = std::move(t);
    }
    // Both workers must finish before the sun glow is drawn over the same image.
    for (int i = 0; i < count; ++i)
        threads[i]->wait();

    drawSunGlow(earthCombined, pictures.sun, pictures.sunAlpha,
                SunSymbolCentre(sun, height));
    result.image = earthCombined;
    return result;
}

// The date and time are taken in UTC and turned into month, day and seconds of the day for the
// main overload.
DayNightResult ComputeDayNight(const DayNightPictures &pictures, const QDateTime &utc,
                               int workers)
{
    const QDateTime t = utc.toUTC();
    const QTime time = t.time();
    return ComputeDayNight(pictures, t.date().month(), t.date().day(),
                           time.hour() * 3600 + time.minute() * 60 + time.second(), workers);
}

}  // namespace trafi
