// Any bytes as ADX: the reader refuses them whole or gives ADI text that the
// import reads; what a 9.7 logbook exports as ADX reads back to the same ADI.
#include "adif/adiftable.h"
#include "adif/adx.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Quiet : trafi::adif::ImportDecisions {
    void header(const QString &) override {}
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace trafi;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    QByteArray adi;
    QString why;
    if (!adif::adxToAdi(bytes, &adi, &why)) {
        if (why.isEmpty() || !adi.isEmpty())
            std::abort();
        return 0;
    }
    static DxccList list = [] {
        DxccList l;
        l.parse("F|France|27|14|48N|2E|EU|227\r\n", AdifCodeRule::Required);
        return l;
    }();
    TraficTable t;
    t.CreateLogbook(true, LogbookLayout::V97);
    Quiet q;
    adif::importIntoTable(adi, t, list, q);
    const QByteArray out = adif::exportTable(t, list, adif::Zeros::Slashed, QString(), QDate(2024, 1, 1));
    QByteArray back;
    if (!adif::adxToAdi(adif::adiToAdx(out), &back, &why))
        std::abort(); // our own ADX must read
    TraficTable t2;
    t2.CreateLogbook(true, LogbookLayout::V97);
    adif::importIntoTable(back, t2, list, q);
    const QByteArray out2 =
        adif::exportTable(t2, list, adif::Zeros::Slashed, QString(), QDate(2024, 1, 1));
    if (adif::adiToAdx(out2) != adif::adiToAdx(out))
        std::abort();
    return 0;
}
