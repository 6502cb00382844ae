// Generates the pictures of TRAFIMAP.rcc from open data (see data/maps/README.md).
//   mapgen --geo DIR --out DIR --xplanet DIR --dxcc FILE [--cty FILE] [--preview DIR] [names...]
// DIR of --geo is the output of extract.mjs. Without names every picture is made.
#include "areamap.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QStringDecoder>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numeric>
#include <optional>

namespace {

// Degrees-to-radians factor; every lon/lat angle goes through it before a trigonometric call.
constexpr double kDeg = M_PI / 180.0;
const char *kFont = "DejaVu Sans";

// Set once in main before any picture is saved; an empty gPreview means no PNG copies are written.
QString gOut, gPreview;

// Every unreadable input and every failed write ends here with exit status 1, so no caller checks
// for a failure result.
[[noreturn]] void die(const QString &msg)
{
    QTextStream(stderr) << "mapgen: " << msg << Qt::endl;
    std::exit(1);
}

void note(const QString &msg) { QTextStream(stdout) << msg << Qt::endl; }

// ---------------------------------------------------------------- geometry input

using Ring = QVector<QPointF>;

// One country: its lon/lat rings (outer rings, islands and holes together) are later filled
// even-odd as one path.
struct Feature {
    QString id, name;
    QVector<Ring> rings;
};

// Countries are filled one by one, land is filled and stroked as the coast, and borders are
// stroked as open lines only.
struct World {
    QVector<Feature> countries;
    QVector<Ring> land;
    QVector<Ring> borders;
};

// JSON that does not parse gives an empty object, so the readers below see empty arrays and build
// no shapes from it.
QJsonObject readJson(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1 (run extract.mjs first)").arg(path));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The array is flat: lon, lat, lon, lat and so on. The loop needs both values of a pair, so a
// trailing odd value is dropped; five values give two points.
Ring ringOf(const QJsonArray &a)
{
    Ring r;
    r.reserve(a.size() / 2);
    for (int i = 0; i + 1 < a.size(); i += 2)
        r.push_back(QPointF(a[i].toDouble(), a[i + 1].toDouble()));
    return r;
}

QVector<Ring> ringsOf(const QJsonArray &a)
{
    QVector<Ring> out;
    for (const auto &v : a)
        out.push_back(ringOf(v.toArray()));
    return out;
}

// A missing key reads as an empty array, giving a World with no countries, land or borders instead
// of an error.
World readWorld(const QString &path)
{
    QJsonObject o = readJson(path);
    World w;
    for (const auto &v : o["countries"].toArray()) {
        QJsonObject c = v.toObject();
        w.countries.push_back({c["id"].toString(), c["name"].toString(), ringsOf(c["rings"].toArray())});
    }
    w.land = ringsOf(o["land"].toArray());
    w.borders = ringsOf(o["borders"].toArray());
    return w;
}

// ---------------------------------------------------------------- output

void save(const QImage &img, const QString &name, const char *format, int quality = -1)
{
    // QSaveFile replaces the target only on commit, so a failed write leaves the previous picture
    // in place before die() exits.
    QString file = QDir(gOut).filePath(name);
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly) || !img.save(&f, format, quality) || !f.commit())
        die(QStringLiteral("cannot write %1").arg(file));
    note(QStringLiteral("%1: %2 x %3, %4 bytes").arg(name).arg(img.width()).arg(img.height())
             .arg(QFileInfo(file).size()));
    if (!gPreview.isEmpty()) {
        QImage shown(file);   // look at what was written, JPEG losses included
        shown.save(QDir(gPreview).filePath(QFileInfo(name).completeBaseName() + ".png"));
    }
}

// ---------------------------------------------------------------- projections

struct Projection {
    // Returns the picture pixel for a lon/lat point, or nothing when the point is not drawable;
    // pathOf skips points that return nothing.
    std::function<std::optional<QPointF>(double lon, double lat)> fn;   // to picture pixels
    double lon0 = 0;   // longitude at the centre; rings are unwrapped around it
};

// Maps lon/lat rings to picture paths. Longitudes are unwrapped along each ring
// around the centre, so that rings crossing the date line stay whole; a ring
// that goes round a pole is closed over that pole.
QPainterPath pathOf(const QVector<Ring> &rings, const Projection &pr, bool closed)
{
    QPainterPath path;
    for (const Ring &r : rings) {
        if (r.size() < 2) continue;
        QVector<QPointF> ll;
        // Starts from the first point's offset from the centre, brought into [-180, 180].
        double dl = std::remainder(r[0].x() - pr.lon0, 360.0);
        double latSum = 0;
        for (int i = 0; i < r.size(); ++i) {
            // Each step adds only the shortest signed difference. For example, with lon0 = 0 a
            // ring going 179 then -179 becomes 179 then 181 instead of jumping back by 358.
            if (i) dl += std::remainder(r[i].x() - r[i - 1].x(), 360.0);
            ll.push_back(QPointF(pr.lon0 + dl, r[i].y()));
            latSum += r[i].y();
        }
        // After unwrapping, a closed ring whose end lies more than 180 degrees from its start has
        // gone round the globe, so it encloses a pole. The sign of the summed latitudes picks the
        // north or south pole, and two points at that pole's latitude close the ring along the
        // picture edge.
        if (closed && std::abs(ll.back().x() - ll.front().x()) > 180) {
            double pole = latSum > 0 ? 90 : -90;
            ll.push_back(QPointF(ll.back().x(), pole));
            ll.push_back(QPointF(ll.front().x(), pole));
        }
        QPolygonF poly;
        for (QPointF q : ll)
            if (auto p = pr.fn(q.x(), q.y())) poly << *p;
        // One projected point cannot make a line, so such rings are left out.
        if (poly.size() < 2) continue;
        path.addPolygon(poly);
        if (closed) path.closeSubpath();
    }
    // Even-odd filling lets inner rings cut holes out of the rings around them.
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// Lambert conformal conic; output in arbitrary units, y up.
std::function<QPointF(double, double)> lambert(double lon0, double p1, double p2, double pOrigin)
{
    // Spherical Lambert conformal conic with standard parallels p1 and p2. n is the cone constant,
    // F the scale, and rho0 the radius of pOrigin, which maps to y = 0 at lon0.
    double f1 = p1 * kDeg, f2 = p2 * kDeg;
    double n = std::log(std::cos(f1) / std::cos(f2)) /
               std::log(std::tan(M_PI / 4 + f2 / 2) / std::tan(M_PI / 4 + f1 / 2));
    double F = std::cos(f1) * std::pow(std::tan(M_PI / 4 + f1 / 2), n) / n;
    double rho0 = F / std::pow(std::tan(M_PI / 4 + pOrigin * kDeg / 2), n);
    return [=](double lon, double lat) {
        // tan(pi/4 + la/2) is zero at -90 and infinite at +90. Clamping keeps rho finite for the
        // pole points that pathOf adds.
        double la = std::clamp(lat, -89.0, 89.5) * kDeg;
        double rho = F / std::pow(std::tan(M_PI / 4 + la / 2), n);
        double t = n * (lon - lon0) * kDeg;
        return QPointF(rho * std::sin(t), rho0 - rho * std::cos(t));
    };
}

// Equirectangular projection. x is shrunk by cos(stdLat) so scale is true along that parallel;
// stdLat 60 halves the width of each degree of longitude.
std::function<QPointF(double, double)> plateCarree(double lon0, double stdLat)
{
    double c = std::cos(stdLat * kDeg);
    return [=](double lon, double lat) { return QPointF((lon - lon0) * kDeg * c, lat * kDeg); };
}

// Fits the lon/lat box into at most maxW x maxH pixels; sets `size` to the picture size.
Projection fitted(std::function<QPointF(double, double)> raw, double lon0, double lonA, double lonB,
                  double latA, double latB, int maxW, int maxH, QSize &size)
{
    // Only the 240 points on the rim of a 61 x 61 grid over the lon/lat box are projected; their
    // extent is taken as the box's extent in projected units.
    double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
    for (int i = 0; i <= 60; ++i)
        for (int j = 0; j <= 60; ++j) {
            if (i != 0 && i != 60 && j != 0 && j != 60) continue;
            QPointF p = raw(lonA + (lonB - lonA) * i / 60, latA + (latB - latA) * j / 60);
            minX = std::min(minX, p.x()); maxX = std::max(maxX, p.x());
            minY = std::min(minY, p.y()); maxY = std::max(maxY, p.y());
        }
    // The smaller ratio keeps the aspect ratio and makes one side reach its limit. An extent of
    // 2.0 x 1.0 with a 1000 x 720 limit gives s = 500 and a 1000 x 500 picture.
    double s = std::min(maxW / (maxX - minX), maxH / (maxY - minY));
    size = QSize(int(std::ceil((maxX - minX) * s)), int(std::ceil((maxY - minY) * s)));
    Projection pr;
    pr.lon0 = lon0;
    // Shifts minX to the left edge and flips y, because raw output has y up while picture rows go
    // down.
    pr.fn = [=](double lon, double lat) -> std::optional<QPointF> {
        QPointF p = raw(lon, lat);
        return QPointF((p.x() - minX) * s, (maxY - p.y()) * s);
    };
    return pr;
}

// ---------------------------------------------------------------- world day and night

void makeWorld(const QString &xplanet, const World &w50)
{
    QImage day(QDir(xplanet).filePath("earth.jpg"));
    QImage lights(QDir(xplanet).filePath("night.jpg"));
    if (day.isNull() || lights.isNull())
        die("earth.jpg / night.jpg not found (Debian package xplanet-images)");
    // 2:1 equirectangular, so one degree is 1024/360 pixels across and 512/180 pixels down, the
    // same scale on both axes.
    const QSize size(1024, 512);
    day = day.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    lights = lights.convertToFormat(QImage::Format_RGB32).scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);

    // Night: the day picture darkened and cooled, with the city lights added on top,
    // so that the land stays readable on the dark side.
    QImage night(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *d = reinterpret_cast<const QRgb *>(day.constScanLine(y));
        const QRgb *l = reinterpret_cast<const QRgb *>(lights.constScanLine(y));
        QRgb *n = reinterpret_cast<QRgb *>(night.scanLine(y));
        for (int x = 0; x < size.width(); ++x) {
            // The day picture is kept at 14-22 %, with more blue kept than red, and the lights are
            // added with red boosted most. Day (200,200,200) with lights (100,80,0) gives
            // (158,126,44); each channel is capped at 255.
            int r = qRed(d[x]) * 14 / 100 + qRed(l[x]) * 13 / 10;
            int g = qGreen(d[x]) * 15 / 100 + qGreen(l[x]) * 12 / 10;
            int b = qBlue(d[x]) * 22 / 100 + qBlue(l[x]) * 9 / 10;
            n[x] = qRgb(std::min(r, 255), std::min(g, 255), std::min(b, 255));
        }
    }

    Projection pr;
    pr.lon0 = 0;
    // Captures size by reference; the lambda is only used by pathOf inside this function, while
    // size still exists.
    pr.fn = [&](double lon, double lat) -> std::optional<QPointF> {
        // Longitude -180 maps to x = 0 and latitude 90 maps to y = 0.
        return QPointF((lon + 180) / 360 * size.width(), (90 - lat) / 180 * size.height());
    };
    // Borders are open lines, so no ring is closed or closed over a pole.
    QPainterPath borders = pathOf(w50.borders, pr, false);
    for (QImage *img : {&day, &night}) {
        QPainter p(img);
        p.setRenderHint(QPainter::Antialiasing);
        // The white border lines are less opaque on the night picture than on the day one.
        p.setPen(QPen(QColor(255, 255, 255, img == &day ? 90 : 60), 0.8));
        p.drawPath(borders);
    }
    save(day, "MAP_DAY.jpg", "JPG", 85);
    save(night, "MAP_NIGHT.jpg", "JPG", 85);
}

// ---------------------------------------------------------------- sun symbol

void makeSun()
{
    // Rows of a multiple of 4 bytes: Qt's BMP writer leaves row padding unset.
    // The caller puts pixel (S/2, S/2) on the sub-solar point.
    const int S = 32;
    // S / 2 is integer division, so the centre is exactly 16.0, the pixel the caller puts on the
    // sub-solar point.
    const double c = S / 2;
    QImage rgb(S, S, QImage::Format_RGB888);
    // 8-bit with a grey palette (a grey picture would be converted on writing,
    // with unset row padding).
    QImage alpha(S, S, QImage::Format_Indexed8);
    // Palette index i is grey level i, so the byte stored per pixel at the end of the loop is the
    // alpha value itself.
    QList<QRgb> greys;
    for (int i = 0; i < 256; ++i) greys << qRgb(i, i, i);
    alpha.setColorTable(greys);
    rgb.fill(Qt::black);   // also clears the row padding, which the BMP writer copies
    alpha.fill(0);
    for (int y = 0; y < S; ++y)
        for (int x = 0; x < S; ++x) {
            double r = std::hypot(x - c, y - c);
            double ang = std::atan2(y - c, x - c);
            // A bright disc, a soft corona and eight short rays.
            double disc = std::clamp(6.5 - r, 0.0, 1.0);
            // A Gaussian falloff: about 0.31 at r = 9 and nearly zero past the picture edge.
            double corona = std::exp(-std::pow(r / 9.0, 2)) * 0.85;
            double reach = std::abs(std::cos(2 * ang)) > 0.7 ? 16.0 : 13.0;   // long rays N-S-E-W, short ones between
            // cos(8 ang) to the 20th power gives eight narrow lobes, 45 degrees apart. Each lobe
            // fades over the 6 px before its reach, and rays exist only outside the disc (r > 6).
            double ray = std::pow(std::max(0.0, std::cos(8 * ang)), 20) * std::clamp((reach - r) / 6, 0.0, 1.0) *
                         (r > 6 ? 0.9 : 0.0);
            double a = std::clamp(std::max({disc, corona, ray}), 0.0, 1.0);
            // The core is whiter towards the centre: at r = 0, G and B are 255, while past r = 4.5
            // the colour is yellow (G 200 falling to 170 by r = 16, B 60).
            double white = std::clamp(4.5 - r, 0.0, 1.0);
            int R = 255;
            int G = int(std::lround(200 + 55 * white - 30 * std::clamp((r - 6) / 10, 0.0, 1.0)));
            int B = int(std::lround(60 + 195 * white));
            rgb.setPixel(x, y, qRgb(R, std::clamp(G, 0, 255), std::clamp(B, 0, 255)));
            alpha.scanLine(y)[x] = uchar(std::lround(a * 255));
        }
    save(rgb, "SUN_BMP.bmp", "BMP");
    save(alpha, "SUN_ALPHA.bmp", "BMP");
}

// ---------------------------------------------------------------- shared map painting

const QColor kSea(0xC6, 0xE2, 0xF2), kCoast(0x2E, 0x5E, 0x8E), kBorder(0x90, 0x30, 0x30);
// Six fill colours for countries; the first one also fills land that no country covers.
const QVector<QColor> kPastels = {QColor(0xF4, 0xEC, 0xC8), QColor(0xDD, 0xEE, 0xC8), QColor(0xF3, 0xD9, 0xC4),
                                  QColor(0xE4, 0xDC, 0xEE), QColor(0xF6, 0xE0, 0xE4), QColor(0xE8, 0xE4, 0xC0)};

// Colours neighbouring countries differently (greedy on the pixel adjacency).
QVector<QColor> countryColours(const World &w, const Projection &pr, QSize size,
                               QVector<QPainterPath> &paths)
{
    // The country paths are handed back through paths so the caller fills exactly the shapes that
    // were measured here.
    paths.clear();
    for (const Feature &f : w.countries)
        paths.push_back(pathOf(f.rings, pr, true));
    // Each country is filled with its index + 1 in the low 24 bits and 0 stays for no country.
    // Where countries overlap, the later one wins. With antialiasing off, edge pixels carry a real
    // id rather than a blend.
    QImage ids(size, QImage::Format_RGB32);
    ids.fill(0);
    {
        QPainter p(&ids);
        p.setPen(Qt::NoPen);
        for (int i = 0; i < paths.size(); ++i)
            p.fillPath(paths[i], QColor::fromRgb(QRgb(0xFF000000u | unsigned(i + 1))));
    }
    QVector<QSet<int>> adj(paths.size());
    QVector<long> area(paths.size(), 0);
    // Looking at each pixel's right and lower neighbours covers every side-touching pair of
    // countries; each pair is stored in both directions, and area counts pixels.
    for (int y = 0; y < size.height(); ++y) {
        const QRgb *l = reinterpret_cast<const QRgb *>(ids.constScanLine(y));
        const QRgb *d = y + 1 < size.height() ? reinterpret_cast<const QRgb *>(ids.constScanLine(y + 1)) : nullptr;
        for (int x = 0; x < size.width(); ++x) {
            int a = int(l[x] & 0xFFFFFF) - 1;
            if (a < 0) continue;
            ++area[a];
            int nb[2] = {x + 1 < size.width() ? int(l[x + 1] & 0xFFFFFF) - 1 : -1, d ? int(d[x] & 0xFFFFFF) - 1 : -1};
            for (int b : nb)
                if (b >= 0 && b != a) { adj[a].insert(b); adj[b].insert(a); }
        }
    }
    QVector<int> order(paths.size());
    std::iota(order.begin(), order.end(), 0);
    // Largest countries pick first, so the big shapes get the widest choice of colour.
    std::sort(order.begin(), order.end(), [&](int a, int b) { return area[a] > area[b]; });
    QVector<int> pick(paths.size(), -1);
    for (int i : order) {
        QSet<int> used;
        for (int j : adj[i])
            if (pick[j] >= 0) used.insert(pick[j]);
        int c = 0;
        // Start from a hash so that lone islands do not all share the first colour.
        int start = int(qHash(w.countries[i].name) % kPastels.size());
        // Tries the six colours in turn starting at the hashed one, wrapping round. Start 4 with 4
        // and 5 used gives 0. If all six are used, c stays 0.
        for (int k = 0; k < kPastels.size(); ++k)
            if (!used.contains((start + k) % kPastels.size())) { c = (start + k) % kPastels.size(); break; }
        pick[i] = c;
    }
    QVector<QColor> out;
    for (int i = 0; i < paths.size(); ++i)
        out.push_back(kPastels[pick[i]]);
    return out;
}

// The order matters: sea, land, countries, then borders, and the coastline last so it lies on top
// of the country fills.
void paintPolitical(QPainter &p, const World &w, const Projection &pr, QSize size, double lineScale)
{
    p.fillRect(QRect(QPoint(0, 0), size), kSea);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath land = pathOf(w.land, pr, true);
    p.fillPath(land, kPastels[0]);
    QVector<QPainterPath> paths;
    QVector<QColor> colours = countryColours(w, pr, size, paths);
    for (int i = 0; i < paths.size(); ++i)
        p.fillPath(paths[i], colours[i]);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kBorder, 0.9 * lineScale, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(pathOf(w.borders, pr, false));
    p.setPen(QPen(kCoast, 0.8 * lineScale));
    p.drawPath(land);
}

// ---------------------------------------------------------------- European locator map

void makeLocEurope(const World &w10)
{
    // A fixed 29 px per degree on both axes, with longitude 0 at x = 308. Latitude 55 gives y =
    // 1655 - 1595 = 60, matching the first grid row below; the picture spans about 10.6 W to 24.3
    // E and 34.8 N to 57 N.
    const QSize size(1013, 645);
    Projection pr;
    pr.lon0 = 0;
    pr.fn = [](double lon, double lat) -> std::optional<QPointF> {
        // Pixel centres: the pixel x = 308 + 29 lon is the one covering lon.
        return QPointF(308 + 29 * lon + 0.5, 1655 - 29 * lat + 0.5);
    };
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    paintPolitical(p, w10, pr, size, 1.0);
    // The meridian 0 and the parallels 55, 50, 45 and 40 N, which the locator grid leaves to the picture.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(QPen(Qt::black, 1));
    // Without antialiasing the lines are exactly one pixel wide on the rows and column computed
    // from the mapping above.
    p.drawLine(308, 0, 308, size.height() - 1);
    for (int y : {60, 205, 350, 495})
        p.drawLine(0, y, size.width() - 1, y);
    p.end();
    save(img, "LOC_EUROPE.jpg", "JPG", 88);
}

// ---------------------------------------------------------------- regional DXCC maps

struct Entity {
    QString prefix;
    double lat = 0, lon = 0;
    QString continent;
};

// Reads a number followed by a hemisphere letter: S and W make it negative. An empty field or a
// non-number gives NaN, which the caller skips.
double coord(QString t)
{
    t = t.trimmed();
    if (t.isEmpty()) return std::nan("");
    QChar h = t.back().toUpper();
    bool ok = false;
    double v = t.left(t.size() - 1).toDouble(&ok);
    if (!ok) return std::nan("");
    return (h == 'S' || h == 'W') ? -v : v;
}

// One entity per ADIF code: the primary prefix of the country file when given,
// else the shortest prefix that starts with a letter; its position from Dxcc.dta.
QVector<Entity> readEntities(const QString &dxcc, const QString &cty)
{
    // ADIF code to primary prefix; the first line for a code wins and lines starting with '*' are
    // skipped. A missing or unreadable file just leaves the table empty.
    QHash<int, QString> primary;
    if (!cty.isEmpty()) {
        QFile f(cty);
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            while (!f.atEnd()) {
                QStringList c = QString::fromLatin1(f.readLine()).split(',');
                if (c.size() < 3 || c[0].startsWith('*')) continue;
                int adif = c[2].toInt();
                if (!primary.contains(adif)) primary.insert(adif, c[0].trimmed());
            }
        }
    }
    QFile f(dxcc);
    if (!f.open(QIODevice::ReadOnly))
        die(QStringLiteral("cannot read %1").arg(dxcc));
    // Decoded as Latin-1, so each byte becomes one character, including the U+00D8 character that
    // is turned into the digit 0 below.
    QString text = QStringDecoder(QStringDecoder::Latin1)(f.readAll());
    struct Rec { QString pfx; double lat, lon; QString cont; };
    // A std::map, so entities come out ordered by ADIF code.
    std::map<int, QVector<Rec>> byAdif;
    // Fields used: prefix at 0, latitude at 4, longitude at 5, continent at 6 and ADIF code at 7.
    // Lines with fewer fields or unreadable numbers are dropped.
    for (const QString &line : text.split(QRegularExpression("\r\n|\r|\n"), Qt::SkipEmptyParts)) {
        QStringList c = line.split('|');
        if (c.size() < 8) continue;
        bool ok = false;
        int adif = c[7].toInt(&ok);
        double lat = coord(c[4]), lon = coord(c[5]);
        if (!ok || std::isnan(lat) || std::isnan(lon)) continue;
        QString pfx = c[0];
        pfx.replace(QChar(0xD8), '0');
        byAdif[adif].push_back({pfx, lat, lon, c[6]});
    }
    QVector<Entity> out;
    for (auto &[adif, recs] : byAdif) {
        const Rec *pick = nullptr;
        QString want = primary.value(adif);
        if (!want.isEmpty()) {
            // Only the part before the first '/' is matched against the prefixes, so "A/B" looks
            // for "A".
            want = want.section('/', 0, 0);
            for (const Rec &r : recs)
                if (r.pfx == want) { pick = &r; break; }
        }
        // The label keeps the whole primary entry, uppercased, even when only its part before '/'
        // matched.
        QString label = primary.value(adif).toUpper();
        if (!pick) {
            // Prefixes starting with a digit cost 100 extra, so the shortest letter-first prefix
            // wins; on a tie min_element keeps the earliest one in file order.
            auto score = [](const Rec &r) { return (r.pfx.front().isDigit() ? 100 : 0) + int(r.pfx.size()); };
            pick = &*std::min_element(recs.begin(), recs.end(),
                                      [&](const Rec &a, const Rec &b) { return score(a) < score(b); });
            // A record's own prefix becomes the label only when the country file has no entry for
            // the code.
            if (label.isEmpty()) label = pick->pfx;
        }
        out.push_back({label, pick->lat, pick->lon, pick->cont});
    }
    return out;
}

// The lon/lat box lonA..lonB by latA..latB is fitted into maxW x maxH. For conic maps p1 and p2
// are the standard parallels; otherwise p1 is the true-scale latitude and p2 is unused.
struct Region {
    const char *name;
    QStringList continents;   // entities of these continents are labelled first
    double lon0, lonA, lonB, latA, latB;
    bool conic;
    double p1, p2;
    int maxW, maxH;
};

// A 3 px white outline is stroked first and the text filled over it, so labels stay readable
// across borders and graticule lines.
void drawHaloText(QPainter &p, QPointF at, const QString &s, const QColor &fg)
{
    QPainterPath path;
    path.addText(at, p.font(), s);
    p.setPen(QPen(QColor(255, 255, 255, 230), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
    p.setPen(Qt::NoPen);
    p.setBrush(fg);
    p.drawPath(path);
}

// Filled while the regional maps are drawn; main reads it once all regions are done.
QSet<QString> gShown;   // entities labelled on a map of their own continent

void makeRegion(const Region &rg, const World &w, const QVector<Entity> &entities)
{
    QSize size;
    // The conic origin is the middle latitude of the box. Any origin only shifts the picture, and
    // fitted removes that shift.
    auto raw = rg.conic ? lambert(rg.lon0, rg.p1, rg.p2, (rg.latA + rg.latB) / 2)
                        : plateCarree(rg.lon0, rg.p1);
    Projection pr = fitted(raw, rg.lon0, rg.lonA, rg.lonB, rg.latA, rg.latB, rg.maxW, rg.maxH, size);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    paintPolitical(p, w, pr, size, 1.0);

    // Graticule every 10 degrees.
    p.setPen(QPen(QColor(70, 110, 160, 90), 0.8, Qt::DashLine));
    p.setBrush(Qt::NoBrush);
    // Meridians every 10 degrees, sampled each degree. Unwrapping round lon0 keeps each meridian
    // on the map's side of the date line; the painter clips the parts outside.
    for (int lon = -180; lon < 180; lon += 10) {
        QPainterPath path;
        bool first = true;
        for (double lat = -80; lat <= 85; lat += 1) {
            double dl = std::remainder(lon - rg.lon0, 360.0);
            auto q = pr.fn(rg.lon0 + dl, lat);
            if (first) path.moveTo(*q), first = false; else path.lineTo(*q);
        }
        p.drawPath(path);
    }
    for (int lat = -80; lat <= 80; lat += 10) {
        QPainterPath path;
        bool first = true;
        // Parallels run from lon0 - 180 to lon0 + 180, so they cross the whole map without a
        // wrap-round jump.
        for (double dl = -180; dl <= 180; dl += 1) {
            auto q = pr.fn(rg.lon0 + dl, lat);
            if (first) path.moveTo(*q), first = false; else path.lineTo(*q);
        }
        p.drawPath(path);
    }

    // Prefixes: a dot at the reference position and the prefix beside it, placed
    // where it hides no other prefix; the region's own continents first.
    QFont font(kFont);
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    QFontMetrics fm(font);
    struct Item { QString text; QPointF at; bool own; };
    QVector<Item> items;
    // Dots must lie inside this 2 px inset, and labels must fit inside it entirely.
    const QRectF frame(2, 2, size.width() - 4, size.height() - 4);
    for (const Entity &e : entities) {
        // An entity outside the frame gets no dot and no label, and is not marked as shown.
        double dl = std::remainder(e.lon - rg.lon0, 360.0);
        auto q = pr.fn(rg.lon0 + dl, e.lat);
        if (!q || !frame.contains(*q)) continue;
        items.push_back({e.prefix, *q, rg.continents.contains(e.continent)});
        if (items.back().own) gShown.insert(e.prefix);
    }
    // Stable sort: own-continent entities come first and keep ADIF order within each group.
    // Placement is greedy, so earlier items get the nearer spots.
    std::stable_sort(items.begin(), items.end(), [](const Item &a, const Item &b) { return a.own > b.own; });
    QVector<QRectF> taken;
    // Every dot reserves a 6 x 6 box, so no label is placed over any dot.
    for (const Item &it : items)
        taken.push_back(QRectF(it.at - QPointF(3, 3), QSizeF(6, 6)));
    struct Placed { QString text; QPointF at; QRectF box; QPointF base; };
    QVector<Placed> placed;
    int dropped = 0;
    for (const Item &it : items) {
        // The label box is the text advance plus 2 wide and the ascent plus 1 high; descenders are
        // not counted.
        QSizeF ts(fm.horizontalAdvance(it.text) + 2, fm.ascent() + 1);
        QVector<QPointF> offsets;   // top-left corners of the label around the dot
        // 32 candidate spots: four distances, nearest first, each with right, left, above, below
        // and then the four diagonals.
        for (double r : {4.0, 12.0, 22.0, 34.0})
            for (QPointF d : {QPointF(r, -ts.height() / 2), QPointF(-r - ts.width(), -ts.height() / 2),
                              QPointF(-ts.width() / 2, -r - ts.height()), QPointF(-ts.width() / 2, r),
                              QPointF(r * 0.7, -r * 0.7 - ts.height()), QPointF(-r * 0.7 - ts.width(), -r * 0.7 - ts.height()),
                              QPointF(r * 0.7, r * 0.7), QPointF(-r * 0.7 - ts.width(), r * 0.7)})
                offsets.push_back(d);
        bool done = false;
        for (QPointF d : offsets) {
            QRectF box(it.at + d, ts);
            if (!frame.contains(box)) continue;
            bool clash = false;
            for (const QRectF &t : taken)
                if (t.intersects(box)) { clash = true; break; }
            for (const Placed &o : placed)
                if (o.box.intersects(box)) { clash = true; break; }
            if (clash) continue;
            // base is the baseline start for addText: 1 px in from the box's left and one ascent
            // down from its top.
            placed.push_back({it.text, it.at, box, box.topLeft() + QPointF(1, fm.ascent())});
            done = true;
            break;
        }
        // Only own-continent labels are forced in; others that find no free spot are counted as
        // dropped.
        if (!done && it.own) {
            // Crowded: the first spot inside the picture, even over another label.
            for (QPointF d : offsets) {
                QRectF box(it.at + d, ts);
                if (!frame.contains(box)) continue;
                placed.push_back({it.text, it.at, box, box.topLeft() + QPointF(1, fm.ascent())});
                done = true;
                break;
            }
        }
        if (!done) ++dropped;
    }
    p.setRenderHint(QPainter::Antialiasing);
    for (const Placed &pl : placed) {
        QPointF c = pl.box.center();
        // A leader line is drawn only when the label centre is over 14 px from its dot; clamping
        // the dot into the box gives the box's nearest point.
        if (QLineF(pl.at, c).length() > 14) {
            p.setPen(QPen(QColor(60, 60, 60), 0.8));
            QPointF edge(std::clamp(pl.at.x(), pl.box.left(), pl.box.right()),
                         std::clamp(pl.at.y(), pl.box.top(), pl.box.bottom()));
            p.drawLine(pl.at, edge);
        }
    }
    // Drawn after the leaders and before the labels, and for every item, including those whose
    // label was dropped.
    for (const Item &it : items) {
        p.setPen(QPen(Qt::white, 1));
        p.setBrush(QColor(0xC0, 0x10, 0x10));
        p.drawEllipse(it.at, 2.6, 2.6);
    }
    for (const Placed &pl : placed)
        drawHaloText(p, pl.base, pl.text, QColor(0x10, 0x10, 0x60));
    p.end();
    note(QStringLiteral("%1: %2 prefixes placed, %3 neighbours left out").arg(rg.name).arg(placed.size()).arg(dropped));
    save(img, QStringLiteral("%1.jpg").arg(rg.name), "JPG", 88);
}

// Built once on first call; main and the loops over regions all share this list.
const QVector<Region> &regions()
{
    static const QVector<Region> r = {
        {"AMNORTH", {"NA"}, -100, -166, -52, 14, 76, true, 30, 62, 1000, 720},
        {"AMCENT", {"NA"}, -86, -119, -57, 5, 33, false, 18, 0, 1000, 640},
        {"AMSOUTH", {"SA"}, -66, -112, -24, -70, 15, false, -25, 0, 800, 720},
        {"EUROPE", {"EU"}, 15, -32, 62, 33, 82, true, 42, 66, 1000, 720},
        {"AFRICA", {"AF"}, 25, -27, 80, -56, 39, false, 0, 0, 900, 720},
        {"MIDEAST", {"AS"}, 44, 24, 64, 11, 43, false, 28, 0, 1000, 700},
        {"ASIA", {"AS", "OC"}, 100, 54, 150, -11, 74, true, 20, 55, 1000, 720},
        {"PACIFIC", {"OC"}, 165, 95, 236, -56, 30, false, -12, 0, 1000, 720},
    };
    return r;
}

// ---------------------------------------------------------------- award maps

QPainterPath pixelPath(const QVector<Ring> &rings, QTransform t)
{
    QPainterPath path;
    for (const Ring &r : rings) {
        QPolygonF poly;
        for (QPointF q : r) poly << t.map(q);
        path.addPolygon(poly);
        path.closeSubpath();
    }
    path.setFillRule(Qt::OddEvenFill);
    return path;
}

// One CSV row per anchor, in the order of res.anchors; codes are written unquoted.
void writeAnchors(const AreaResult &res, const QString &name)
{
    QString file = QDir(gOut).filePath(name);
    QSaveFile f(file);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Text))
        die(QStringLiteral("cannot write %1").arg(file));
    QTextStream s(&f);
    s << "code,x,y\n";
    for (const AreaAnchor &a : res.anchors)
        s << a.code << ',' << a.pos.x() << ',' << a.pos.y() << '\n';
    s.flush();
    if (!f.commit())
        die(QStringLiteral("cannot write %1").arg(file));
    note(QStringLiteral("%1: %2 anchors").arg(name).arg(res.anchors.size()));
}

// Warnings are printed only and do not stop the picture from being written.
void report(const AreaResult &res, const char *what)
{
    for (const QString &w : res.warnings)
        note(QStringLiteral("%1 warning: %2").arg(what, w));
}

void makeUsa(const QString &geo)
{
    QJsonObject o = readJson(QDir(geo).filePath("usa.json"));
    const double scale = 1.0;
    const int margin = 12;
    QSize size(int(o["width"].toDouble() * scale) + 2 * margin - 7, int(o["height"].toDouble() * scale) + 2 * margin);
    // Qt applies the scale to points before the translation.
    QTransform t = QTransform::fromTranslate(margin - 6, margin).scale(scale, scale);
    QVector<AreaShape> shapes;
    QPainterPath dc;
    for (const auto &v : o["states"].toArray()) {
        QJsonObject st = v.toObject();
        QPainterPath path = pixelPath(ringsOf(st["rings"].toArray()), t);
        // DC is held aside; if there is none, dc stays empty and the union at the next step leaves
        // MD unchanged.
        if (st["code"].toString() == "DC") { dc = path; continue; }
        shapes.push_back({st["code"].toString(), path});
    }
    // The District of Columbia counts with Maryland.
    for (AreaShape &s : shapes)
        if (s.code == "MD") s.path = s.path.united(dc);
    // Sorting by code puts the anchors, which follow shape order, in code order in the CSV.
    std::sort(shapes.begin(), shapes.end(), [](auto &a, auto &b) { return a.code < b.code; });
    AreaOptions opt;
    opt.size = size;
    opt.minPart = 30;
    // Dashed frames round the two states drawn apart.
    QPainterPath frames;
    for (const AreaShape &s : shapes)
        if (s.code == "AK" || s.code == "HI")
            frames.addRect(s.path.boundingRect().adjusted(-8, -8, 8, 8).intersected(QRectF(QPointF(1, 1), size - QSizeF(3, 3))));
    opt.decorations = {frames};
    AreaResult res = buildAreaMap(shapes, opt);
    report(res, "USA");
    save(res.image, "USA.bmp", "BMP");
    writeAnchors(res, "USA_anchors.csv");
}

// The source coordinates are scaled by 1.3 and then shifted by the margin.
void makeFrance(const QString &geo)
{
    QJsonObject o = readJson(QDir(geo).filePath("france.json"));
    const double scale = 1.3;
    const int margin = 12;
    QSize size(int(o["width"].toDouble() * scale) + 2 * margin, int(o["height"].toDouble() * scale) + 2 * margin);
    // Indexed8 uses one byte per pixel, so a width rounded up to a multiple of 4 makes rows need
    // no padding: 613 becomes 616.
    size.setWidth((size.width() + 3) / 4 * 4);   // no row padding in the BMP
    QTransform t = QTransform::fromTranslate(margin, margin).scale(scale, scale);
    QVector<AreaShape> shapes;
    // Rings by code, while order keeps the file's order of the departements for the shape list.
    QHash<QString, QVector<Ring>> rings;
    QStringList order;
    for (const auto &v : o["departements"].toArray()) {
        QJsonObject d = v.toObject();
        rings.insert(d["code"].toString(), ringsOf(d["rings"].toArray()));
        order << d["code"].toString();
    }
    // Paris and its inner ring are too small at this scale: one grey patch on the
    // map and an enlarged inset, upper left, over the Channel.
    const QStringList inner = {"75", "92", "93", "94"};
    QPainterPath innerPatch;
    QRectF innerBox;
    // The patch is built at map scale, while innerBox is the bounds of the four codes in source
    // units, since the identity transform leaves them unscaled.
    for (const QString &c : inner) {
        QPainterPath pth = pixelPath(rings[c], t);
        innerPatch = innerPatch.united(pth);
        innerBox = innerBox.isNull() ? pixelPath(rings[c], QTransform()).boundingRect()
                                     : innerBox.united(pixelPath(rings[c], QTransform()).boundingRect());
    }
    for (const QString &c : order)
        if (!inner.contains(c)) shapes.push_back({c, pixelPath(rings[c], t)});
    // The empty code makes this the greyed patch without an anchor, drawn after the departements.
    shapes.push_back({QString(), innerPatch});
    const double zoom = 6.0 * scale;
    const QPointF insetAt(margin + 8, margin + 8);
    // The source is shifted so innerBox's corner sits at the origin, scaled by 7.8, then moved 10
    // px inside the frame; that corner lands at (30, 30).
    QTransform ti = QTransform::fromTranslate(insetAt.x() + 10, insetAt.y() + 10)
                        .scale(zoom, zoom).translate(-innerBox.left(), -innerBox.top());
    for (const QString &c : inner)
        shapes.push_back({c, pixelPath(rings[c], ti)});
    // The frame adds a 10 px border on every side of the enlarged inset.
    QRectF frame(insetAt, QSizeF(innerBox.width() * zoom + 20, innerBox.height() * zoom + 20));
    AreaOptions opt;
    opt.size = size;
    opt.minPart = 25;
    QPainterPath framePath;
    framePath.addRect(frame);
    opt.decorations = {framePath};
    AreaResult res = buildAreaMap(shapes, opt);
    report(res, "FRANCE");
    // Shapes are in file order with the inset last, so anchors are sorted by code after the build.
    std::sort(res.anchors.begin(), res.anchors.end(), [](auto &a, auto &b) { return a.code < b.code; });
    save(res.image, "FRANCE.bmp", "BMP");
    writeAnchors(res, "FRANCE_anchors.csv");
}

} // namespace

int main(int argc, char **argv)
{
    // Set before QGuiApplication is created, so the tool needs no display while fonts and painting
    // still work.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCommandLineParser cli;
    cli.addHelpOption();
    cli.addOption({"geo", "extract.mjs output folder", "dir"});
    cli.addOption({"out", "picture folder (data/maps)", "dir"});
    cli.addOption({"xplanet", "xplanet images folder", "dir", "/usr/share/xplanet/images"});
    cli.addOption({"dxcc", "Dxcc.dta", "file"});
    cli.addOption({"cty", "country file with the primary prefixes", "file", "/usr/share/hamradio-files/cty.csv"});
    cli.addOption({"preview", "also write PNG copies here", "dir"});
    cli.addPositionalArgument("names", "pictures to make (default: all)");
    cli.process(app);
    // showHelp prints usage and exits with status 2.
    if (!cli.isSet("geo") || !cli.isSet("out"))
        cli.showHelp(2);
    gOut = cli.value("out");
    gPreview = cli.value("preview");
    if (!gPreview.isEmpty()) QDir().mkpath(gPreview);
    QStringList want = cli.positionalArguments();
    // With no names on the command line, every picture is made.
    auto wanted = [&](const QString &n) { return want.isEmpty() || want.contains(n); };
    const QString geo = cli.value("geo");

    // Each world file is read at most once, and only when a wanted picture needs it.
    std::optional<World> w10, w50;
    auto world10 = [&]() -> const World & { if (!w10) w10 = readWorld(QDir(geo).filePath("world10.json")); return *w10; };
    auto world50 = [&]() -> const World & { if (!w50) w50 = readWorld(QDir(geo).filePath("world50.json")); return *w50; };

    if (wanted("MAP_DAY") || wanted("MAP_NIGHT")) makeWorld(cli.value("xplanet"), world50());
    if (wanted("SUN_BMP") || wanted("SUN_ALPHA")) makeSun();
    if (wanted("LOC_EUROPE")) makeLocEurope(world10());
    // The DXCC data is read only when at least one regional map is wanted, and --dxcc is required
    // then.
    bool anyRegion = std::any_of(regions().begin(), regions().end(), [&](const Region &r) { return wanted(r.name); });
    if (anyRegion) {
        if (!cli.isSet("dxcc")) die("--dxcc is needed for the regional maps");
        QVector<Entity> entities = readEntities(cli.value("dxcc"), cli.value("cty"));
        note(QStringLiteral("%1 DXCC entities").arg(entities.size()));
        for (const Region &r : regions())
            if (wanted(r.name)) makeRegion(r, world50(), entities);
        QStringList missing;
        // Antarctic entities are left out. When only some regions are made, entities of the other
        // continents are listed too.
        for (const Entity &e : entities)
            if (e.continent != "AN" && !gShown.contains(e.prefix)) missing << e.prefix + "(" + e.continent + ")";
        if (!missing.isEmpty()) note("not on a map of their continent: " + missing.join(' '));
    }
    if (wanted("USA")) makeUsa(geo);
    if (wanted("FRANCE")) makeFrance(geo);
    return 0;
}
