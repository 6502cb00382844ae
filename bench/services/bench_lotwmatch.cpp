// 100,000 LoTW confirmations matched against a 1,000,000-QSO 9.7 logbook:
// index by call, then the band, mode and time rules (target <= 2 s for the
// index and the matching). The reading of the same confirmations as a
// lotwreport.adi is timed apart, and so are the same confirmations read as
// an eQSL inbox file and the marking of the matched QSOs in the logbook
// table (Edit/Post of each, as the eQSL download does), and the files of
// a first upload of the whole logbook to LoTW and to eQSL; and the whole
// LoTW import of the menu command (read, match, marks) into the open logbook.
// Run: build/bench/services/bench_lotwmatch
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "services/eqsl.h"
#include "services/lotwimport.h"
#include "services/lotwmatch.h"
#include "services/qslmarks.h"
#include "services/tqslupload.h"
#include "support/daynumbers.h"
#include "qsogen.h"

#include <QDate>

#include <chrono>
#include <cstdio>
#include <random>

using namespace trafi;
using namespace trafi::bench;

namespace {

constexpr int kQsos = 1000000;
constexpr int kConfirmations = 100000;

double seconds(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

QByteArray field(const char *name, const QByteArray &value)
{
    return '<' + QByteArray(name) + ':' + QByteArray::number(value.size()) + '>' + value;
}

} // namespace

int main()
{
    const QDate start(2004, 1, 1);
    const double day0 = double(dateToDays(start));
    TableData t;
    t.setFields(logbookFieldDefs(LogbookMaker::Trafilog, LogbookLayout::V97));
    t.reserveRows(kQsos, qsizetype(kQsos) * 16);
    t.appendNullRows(kQsos);
    QsoGenerator gen(1234);
    std::vector<GeneratedQso> qsos;
    qsos.reserve(kQsos);
    for (int row = 0; row < kQsos; ++row) {
        GeneratedQso q = gen.next();
        t.setInt(row, QsoField::NmrQso, row + 1);
        t.setTextBytes(row, QsoField::Indicatif, q.callsign);
        t.setDouble(row, QsoField::Date, day0 + q.day);
        t.setDouble(row, QsoField::Heure, q.minute / 1440.0);
        t.setTextBytes(row, QsoField::Bande, kBands[q.band]);
        t.setTextBytes(row, QsoField::Mode, kModes[q.mode]);
        qsos.push_back(std::move(q));
    }

    // Confirmations of random QSOs as LoTW writes them: zeros, upper case,
    // phone as USB, PSK31 as PSK with its submode, the time a few minutes off.
    std::mt19937 rng(99);
    std::uniform_int_distribution<int> pick(0, kQsos - 1), shift(-20, 20);
    QByteArray adi = "ARRL Logbook of the World Status Report\n<APP_LoTW_LASTQSL:19>2026-12-10 14:22:05\n"
                     "<APP_LoTW_NUMREC:6>100000\n<eoh>\n";
    QByteArray inbox = "ADIF 3 Export from eQSL.cc\n<PROGRAMID:21>eQSL.cc DownloadInBox\n<EOH>\n";
    QList<LotwConfirmation> confirmations;
    confirmations.reserve(kConfirmations);
    for (int i = 0; i < kConfirmations; ++i) {
        const GeneratedQso &q = qsos[size_t(pick(rng))];
        LotwConfirmation c;
        QByteArray call = q.callsign;
        call.replace('\xD8', '0');
        c.call = QString::fromLatin1(call);
        c.band = QString::fromLatin1(kBands[q.band]);
        const QByteArray mode = kModes[q.mode];
        c.mode = mode == "SSB" ? u"SSB"_qs : mode == "PSK31" ? u"PSK"_qs : QString::fromLatin1(mode);
        c.submode = mode == "SSB" ? u"USB"_qs : mode == "PSK31" ? u"PSK31"_qs : QString();
        const int minute = q.day * 1440 + q.minute + shift(rng);
        c.qsoDate = start.addDays(minute / 1440);
        c.timeOn = QTime(0, 0).addSecs((minute % 1440) * 60);
        c.qslDate = QDate(2026, 12, 10);
        c.confirmed = true;
        c.ordinal = i + 1;
        adi += field("CALL", call) + field("BAND", c.band.toUpper().toLatin1()) + field("MODE", c.mode.toLatin1())
            + (c.submode.isEmpty() ? QByteArray() : field("SUBMODE", c.submode.toLatin1()))
            + field("QSO_DATE", c.qsoDate.toString(u"yyyyMMdd").toLatin1())
            + field("TIME_ON", c.timeOn.toString(u"HHmmss").toLatin1()) + field("QSL_RCVD", "Y")
            + field("QSLRDATE", "20261210") + "\n<eor>\n";
        inbox += field("CALL", call) + field("QSO_DATE", c.qsoDate.toString(u"yyyyMMdd").toLatin1())
            + field("TIME_ON", c.timeOn.toString(u"HHmm").toLatin1()) + field("BAND", c.band.toUpper().toLatin1())
            + field("MODE", c.mode.toLatin1())
            + (c.submode.isEmpty() ? QByteArray() : field("SUBMODE", c.submode.toLatin1())) + field("QSL_SENT", "Y")
            + "<EOR>\n";
        confirmations.append(std::move(c));
    }

    auto t0 = std::chrono::steady_clock::now();
    const LotwReport report = readLotwReport(adi);
    const double read = seconds(t0);
    if (!report.error.isEmpty() || report.confirmations.size() != kConfirmations) {
        std::printf("report not read: %s\n", qPrintable(report.error));
        return 1;
    }

    t0 = std::chrono::steady_clock::now();
    const LotwMatcher matcher(t);
    const double index = seconds(t0);
    const LotwMatchResult result = matcher.match(confirmations);
    const double total = seconds(t0);

    std::printf("lotwreport.adi of %d confirmations (%.1f MB) read: %.3f s\n", kConfirmations,
                adi.size() / 1e6, read);
    std::printf("index of %d QSOs: %.3f s; %d confirmations matched: %.3f s in all (target <= 2 s) %s\n", kQsos,
                index, kConfirmations, total, total <= 2.0 ? "OK" : "TOO SLOW");
    std::printf("matched %lld, unmatched %lld\n", qlonglong(result.matches.size()),
                qlonglong(result.unmatched.size()));

    t0 = std::chrono::steady_clock::now();
    const EqslInbox eqsl = readEqslInbox(inbox, QDate(2026, 12, 13));
    const double eqslRead = seconds(t0);
    std::printf("eQSL inbox of %lld cards (%.1f MB) read: %.3f s\n", qlonglong(eqsl.cards.size()), inbox.size() / 1e6,
                eqslRead);

    const QList<int> numbers = matchedNumbers(t, result);
    TableData copy(t);
    copy.indexes = logbookIndexDefs();
    TraficTable table;
    table.LoadFromData(std::move(copy));
    table.SetIndexName(kByNumero);
    t0 = std::chrono::steady_clock::now();
    const int marked = markQslFields(table, numbers, {QsoField::eQSL, QsoField::eQslDateRec}, QDate(2026, 12, 13));
    std::printf("%d QSOs marked eQSL received in the table: %.3f s\n", marked, seconds(t0));

    {
        // The menu command's whole import, on a logbook of its own.
        TDM dm;
        dm.setSaveTimeWriter({});
        TableData logbook(t);
        logbook.indexes = logbookIndexDefs();
        dm.Table()->LoadFromData(std::move(logbook));
        dm.Table()->SetIndexName(kByNumero);
        t0 = std::chrono::steady_clock::now();
        const LotwImportOutcome imported = ImportLotwReport(dm, adi, QString());
        std::printf("LoTW report imported into the open logbook (read, match, %d QSOs marked): %.3f s %s\n",
                    imported.changed, seconds(t0), imported.error.isEmpty() ? "" : qPrintable(imported.error));
    }

    t0 = std::chrono::steady_clock::now();
    const LotwBatch lotw = pendingLotwUpload(t, QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC));
    std::printf("LoTW upload file of %lld QSOs (%.1f MB): %.3f s\n", qlonglong(lotw.numbers.size()),
                lotw.adif.size() / 1e6, seconds(t0));
    t0 = std::chrono::steady_clock::now();
    const EqslBatch out = pendingEqslUpload(t, QStringLiteral("Maison"), QDateTime(QDate(2026, 12, 13), QTime(12, 0), Qt::UTC));
    std::printf("eQSL upload file of %lld QSOs (%.1f MB): %.3f s\n", qlonglong(out.numbers.size()),
                out.adif.size() / 1e6, seconds(t0));
    return total <= 2.0 ? 0 : 1;
}
