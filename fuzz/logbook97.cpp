// Any bytes as a 9.7 logbook: what loads with the 9.7 fields exports to
// ADIF 3.1, and that export, imported into a new 9.7 logbook, exports the
// same fields. The same bytes as an ADIF file imported losslessly behave the
// same way.
#include "adif/adifscanner.h"
#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsorecord.h"
#include "logbook/tfbfile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

struct Quiet : trafi::adif::ImportDecisions {
    void header(const QString &) override {}
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

const trafi::DxccList &dxcc()
{
    static trafi::DxccList list = [] {
        trafi::DxccList l;
        l.parse("F|France|27|14|48N|2E|EU|227\r\nDL|Germany|14|28|51N|10E|EU|230\r\n",
                trafi::AdifCodeRule::Required);
        return l;
    }();
    return list;
}

QByteArray exported(const trafi::TraficTable &t)
{
    return trafi::adif::exportTable(t, dxcc(), trafi::adif::Zeros::Slashed, QStringLiteral("f.tfb"),
                                    QDate(2024, 1, 1));
}

// The fields of each record, in a fixed order: what a round trip must keep
// (the order of a record's fields may change).
QList<QList<QByteArray>> fieldsOf(const QByteArray &adif)
{
    QList<QList<QByteArray>> out;
    trafi::adif::AdifScanner scanner(adif);
    scanner.setKeepFields(true);
    trafi::adif::RawRecord rec;
    while (scanner.next(rec)) {
        QList<QByteArray> fields;
        for (const trafi::adif::RawField &f : rec.fields)
            fields.append(f.name.toByteArray().toUpper() + ':' + f.type.toByteArray() + '>'
                          + f.value.toByteArray());
        std::sort(fields.begin(), fields.end());
        out.append(fields);
    }
    return out;
}

// Export, import into a new 9.7 logbook, export: twice the same fields.
void roundTrip(const QByteArray &first)
{
    using namespace trafi;
    TraficTable again;
    again.CreateLogbook(true, LogbookLayout::V97);
    Quiet q;
    adif::importIntoTable(first, again, dxcc(), q);
    TraficTable third;
    third.CreateLogbook(true, LogbookLayout::V97);
    adif::importIntoTable(exported(again), third, dxcc(), q);
    if (fieldsOf(exported(third)) != fieldsOf(exported(again))) {
        // TRAFI_FUZZ_SHOW=1 shows the two exports that differ.
        if (std::getenv("TRAFI_FUZZ_SHOW"))
        {
            const QByteArray a = exported(again), b = exported(third);
            std::fprintf(stderr, "--- first export\n");
            std::fwrite(a.constData(), 1, size_t(a.size()), stderr);
            std::fprintf(stderr, "\n--- second export\n");
            std::fwrite(b.constData(), 1, size_t(b.size()), stderr);
            std::fprintf(stderr, "\n");
        }
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace trafi;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    TableData d;
    bool loads = true;
    try {
        readTfb(bytes, d);
    } catch (const TableError &) {
        loads = false;
    }
    if (loads && isLogbookLayout(d) && hasExtendedFields(d)) {
        for (int r = 0; r < d.rowCount(); ++r)
            (void)parseAdifExtra(d.asString(r, QsoField::AdifExtra));
        TraficTable t;
        t.LoadFromData(std::move(d));
        roundTrip(exported(t));
    }
    // The same bytes as an ADIF file.
    TraficTable fromAdif;
    fromAdif.CreateLogbook(true, LogbookLayout::V97);
    Quiet q;
    const adif::ImportOutcome o = adif::importIntoTable(bytes, fromAdif, dxcc(), q);
    (void)o;
    roundTrip(exported(fromAdif));
    return 0;
}
