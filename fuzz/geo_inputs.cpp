// Arbitrary locator texts, country coordinate texts and coordinates must
// never crash the arithmetic nor give a text reading "nan"/"inf".
#include "geo/locator.h"
#include "geo/mapgeometry.h"
#include "propag/engine.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace trafi;

namespace {

// Aborts when the text, lowered so that "NaN" and "-INF" match too, contains "nan" or "inf".
void check(const QString &t)
{
    const QString l = t.toLower();
    if (l.contains(u"nan") || l.contains(u"inf"))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckLocatorText(text);
    check(CheckLocatorTyping(text));
    check(LocatorToLatLonText(text, LocatorCoord::Latitude));
    check(LocatorToLatLonText(text, LocatorCoord::Longitude));
    // One input gives two coordinate texts: for 5 characters, half is 2, so "ab" and "cde".
    const qsizetype half = text.size() / 2;
    if (auto t = CountryDistanceTexts(44.73, -1.04, text.left(half), text.mid(half))) {
        check(t->distance);
        check(t->azimuth);
    }

    // Copies up to 32 input bytes as four doubles, so any bit pattern, NaN and infinity included,
    // reaches the arithmetic; a shorter input leaves the rest at zero.
    double v[4] = {0, 0, 0, 0};
    std::memcpy(v, data, std::min(size, sizeof v));
    check(LatLonToLocator(v[0], v[1]));
    check(FormatDegMin(v[0]));
    if (auto t = ToolsDistanceTexts(v[0], v[1], v[2], v[3])) {
        check(t->distance);
        check(t->azimuth);
    }
    // Size-derived pointer positions: size 0 gives (-300, -100).
    check(MapPointerTexts(int(size) * 7 - 300, int(size) * 3 - 100).coo);

    if (size >= 6) {
        // Whole-degree targets like the window's map clicks.
        PropagationState s;
        // Byte % 181 - 90 gives -90..90, and % 361 - 180 gives -180..180.
        s.SetOwnStation(data[0] % 181 - 90.0, data[1] % 361 - 180.0);
        s.SetTarget(data[2] % 181 - 90.0, data[3] % 361 - 180.0);
        // MinAngle spans 1..90, Display 1..4, GainTable 0..2 and Flux 1..511.
        s.MinAngle = 1 + data[4] % 90;
        s.LongPath = data[5] & 1;
        s.Display = 1 + (data[5] >> 1) % 4;
        s.GainTable = Antenna((data[5] >> 3) % 3);
        s.Flux = 1 + data[5] * 2;
        s.ComputeMUF();
        for (int c = 0; c < PropagationTable::Columns; ++c)
            for (int r = 0; r < PropagationTable::Rows; ++r)
                check(s.Table.text(c, r));
        for (const QString &h : s.Header.h20)
            check(h);
    }
    return 0;
}
