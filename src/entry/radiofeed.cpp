/*
 * Keeps one process-wide RadioFeed that stores the latest reading and signals it, and maps a
 * frequency to its band word by a linear search of the band edges.
 */
#include "entry/radiofeed.h"

namespace trafi {

namespace {
struct BandEdge {
    quint64 low, high; // Hz, both included
    const char16_t *band;
};
// The amateur bands as ADIF bounds them, named with the words of the band
// list (902 MHz is "35cm" there).
constexpr BandEdge kBands[] = {
    {135700, 137800, u"2200m"},
    {472000, 479000, u"630m"},
    {1800000, 2000000, u"160m"},
    {3500000, 4000000, u"80m"},
    {5060000, 5450000, u"60m"},
    {7000000, 7300000, u"40m"},
    {10100000, 10150000, u"30m"},
    {14000000, 14350000, u"20m"},
    {18068000, 18168000, u"17m"},
    {21000000, 21450000, u"15m"},
    {24890000, 24990000, u"12m"},
    {26965000, 27405000, u"11m"},
    {28000000, 29700000, u"10m"},
    {50000000, 54000000, u"6m"},
    {70000000, 71000000, u"4m"},
    {144000000, 148000000, u"2m"},
    {222000000, 225000000, u"1.25m"},
    {420000000, 450000000, u"70cm"},
    {902000000, 928000000, u"35cm"},
    {1240000000, 1300000000, u"23cm"},
    {2300000000ull, 2450000000ull, u"13cm"},
    {3300000000ull, 3500000000ull, u"9cm"},
    {5650000000ull, 5925000000ull, u"6cm"},
    {10000000000ull, 10500000000ull, u"3cm"},
    {24000000000ull, 24250000000ull, u"1.25cm"},
    {47000000000ull, 47200000000ull, u"6mm"},
    {75500000000ull, 81000000000ull, u"4mm"},
    {119980000000ull, 123000000000ull, u"2.5mm"},
    {134000000000ull, 149000000000ull, u"2mm"},
    {241000000000ull, 250000000000ull, u"1mm"},
};
} // namespace

RadioFeed *RadioFeed::instance()
{
    // The function-local static is built on the first call and shared by every caller afterwards.
    static RadioFeed feed;
    return &feed;
}

void RadioFeed::publish(const RadioReading &r)
{
    // m_last is stored before the signal so that a slot calling last() already sees this reading;
    // every publish emits, even when the reading equals the previous one.
    m_last = r;
    emit reading(r);
}

QString bandOfHz(quint64 hz)
{
    // Bounds are inclusive and the first matching band wins; for example 14074000 Hz falls in
    // 14000000-14350000 and gives "20m".
    for (const BandEdge &b : kBands)
        if (hz >= b.low && hz <= b.high)
            return QString::fromUtf16(b.band);
    return QString();
}

} // namespace trafi
