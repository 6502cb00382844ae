// Any bytes: the reader ends, every value lies inside the data, and what it
// reads, written back by the writer, reads again to the same QSOs. The same
// bytes as a file, mapped and imported into a new logbook as trafimig does,
// give as many QSOs.
#include "adif/adifexport.h"
#include "adif/adifimport.h"
#include "adif/adiftable.h"
#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
#include "support/filebytes.h"
#include "scratchfile.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct Quiet : trafi::adif::ImportDecisions {
    void header(const QString &) override {}
    Missing missingTime(const QString &) override { return Missing::UseDefaultForRest; }
};

QList<trafi::adif::ImportedQso> readAll(QByteArrayView bytes)
{
    Quiet q;
    QList<trafi::adif::ImportedQso> out;
    trafi::adif::importAdif(bytes, q, {}, {}, [&out](const trafi::adif::ImportedQso &qso) {
        out.append(qso);
        out.last().bytes = nullptr;
        return QString();
    });
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    using namespace trafi::adif;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    AdifScanner scanner(bytes);
    RawRecord rec;
    while (scanner.next(rec)) {
        for (int t = 0; t < TagCount; ++t) {
            const QByteArrayView v = rec.values[size_t(t)];
            if (rec.present[size_t(t)] && !v.isEmpty()
                && (v.data() < bytes.data() || v.data() + v.size() > bytes.data() + bytes.size()))
                std::abort();
        }
    }
    const QList<ImportedQso> first = readAll(bytes);
    {
        trafi::FileBytes mapped;
        if (!mapped.open(fuzzScratchFile(".adi", data, size)) || mapped.bytes() != bytes)
            std::abort();
        static const trafi::DxccList noCountries;
        trafi::TraficTable table;
        Quiet q;
        const ImportOutcome o = importIntoNewTable(mapped.bytes(), table, noCountries, q);
        if (o.imported != first.size() || table.RecordCount() != o.imported)
            std::abort();
    }
    QByteArray file = adifHeader(QStringLiteral("fuzz"), QDate(2024, 1, 1));
    for (const ImportedQso &q : first) {
        ExportRow r;
        r.indicatif = q.indicatif;
        r.date = q.date;
        r.heure = q.heure;
        r.bande = q.bande;
        r.mode = q.mode;
        r.manager = q.manager;
        appendQso(file, r, Zeros::Slashed, -1);
    }
    file += adifFooter();
    const QList<ImportedQso> again = readAll(file);
    if (again.size() != first.size())
        std::abort();
    // Windows-1252 bytes that happen to form UTF-8 ("Ã¤") read back as UTF-8:
    // the texts are compared only when the written file reads as Windows-1252.
    const bool sameTexts = !adifIsUtf8(file);
    for (qsizetype i = 0; i < first.size(); ++i) {
        if (again[i].date != first[i].date || again[i].heure != first[i].heure)
            std::abort();
        if (sameTexts && (again[i].indicatif != first[i].indicatif || again[i].mode != first[i].mode))
            std::abort();
    }
    return 0;
}
