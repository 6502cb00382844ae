/*
 * Command-line conversions of trafimig, run without any window. runCommandLine takes the operation
 * from the first argument, checks the arguments that follow and calls one file-local operation.
 * Each operation loads the DXCC list when it needs one, loads or imports a table, transforms it,
 * saves it and prints a summary to out. A Failure, a TableError or a bad_alloc thrown anywhere is
 * turned into one message on err and exit status 1. Every operation that writes a file first
 * refuses an output that is the same file as its input.
 */
#include "migrate/cli.h"

#include "adif/adiftable.h"
#include "adif/adx.h"
#include "dxcc/dxcclist.h"
#include "logbook/duplicates.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "migrate/migration.h"
#include "migrate/textexport.h"
#include "support/filebytes.h"
#include "support/numtext.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <sys/stat.h>

#include <new>

namespace trafi::migrate {

namespace {

// Multi-line French messages use CR LF; a terminal wants plain line ends.
QString forTerminal(QString s)
{
    s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return s;
}

// Carries a message ready for the user; runCommandLine is the only place that catches it.
struct Failure {
    QString message;
};

void loadDxcc(DxccList &list, const QString &programDir)
{
    DxccLoadError e;
    // On a failed load the list's own error text becomes the message.
    if (!list.load(dxccFilePath(programDir), AdifCodeRule::MinusOneWhenInvalid, &e))
        throw Failure{e.message()};
}

void loadLogbook(TraficTable &table, const QString &path)
{
    try {
        table.LoadFromFile(path);
    } catch (const TableError &e) {
        // Wraps the table's error text with the path, so the user sees which logbook failed.
        throw Failure{QStringLiteral("Impossible de charger le carnet %1 : %2").arg(path, e.message())};
    }
}

void requireLogbookLayout(const TraficTable &table, const QString &path)
{
    if (!isLogbookLayout(table.Data()))
        throw Failure{QStringLiteral("Le fichier %1 n'est pas un carnet de trafic TRAFILOG "
                                     "(les 24 champs du QSO sont attendus).").arg(path)};
}

// True when both names lead to the same file (links and ".." resolved).
bool sameFile(const QString &a, const QString &b)
{
    const QFileInfo fa(a), fb(b);
    // A file that does not exist yet can't be the input, so a new output name always passes.
    if (!fa.exists() || !fb.exists())
        return false;
    if (fa.canonicalFilePath() == fb.canonicalFilePath())
        return true;
    // Equal device and inode numbers catch names that canonical paths don't equate, such as two
    // hard links to one file.
    struct stat sa {}, sb {};
    return ::stat(QFile::encodeName(fa.absoluteFilePath()).constData(), &sa) == 0
        && ::stat(QFile::encodeName(fb.absoluteFilePath()).constData(), &sb) == 0
        && sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

// A conversion never writes over its own input.
void requireDistinct(const QString &in, const QString &outPath)
{
    if (sameFile(in, outPath))
        throw Failure{QStringLiteral("Le fichier de sortie %1 est le fichier d'entrée lui-même : "
                                     "il serait écrasé. Choisissez un autre nom pour le fichier "
                                     "de sortie. Aucun fichier n'a été modifié.").arg(outPath)};
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QString error;
    if (!adif::writeWholeFile(path, bytes, &error))
        throw Failure{error};
}

// Without anybody to ask: the header is printed, a missing time is said once
// and the default is used for the rest of the file.
class CliDecisions : public adif::ImportDecisions {
public:
    CliDecisions(QTextStream &out, QTextStream &err) : m_out(out), m_err(err) {}
    void header(const QString &text) override { m_out << forTerminal(text) << '\n'; }
    // Answers UseDefaultForRest, so the import doesn't ask again for later QSOs without a time.
    Missing missingTime(const QString &message) override
    {
        m_err << forTerminal(message) << QStringLiteral(" (heure 11:45 utilisée pour ce contact et les suivants sans heure)\n");
        return Missing::UseDefaultForRest;
    }

private:
    QTextStream &m_out;
    QTextStream &m_err;
};

// Leaves out the QSOs that repeat an earlier one of the same table (no one
// to ask on a command line) and numbers the rest again from 0. Returns how many.
int dropRepeatedQsos(TraficTable &table)
{
    // duplicateRows gives the data rows to leave out, under the default minute window.
    std::vector<int> rows = duplicateRows(table.Data(), kDefaultDuplicateMinutes);
    if (rows.empty())
        return 0;
    const TableData &src = table.Data();
    // One flag per data row, so each record is checked in constant time in the loop below.
    std::vector<char> drop(size_t(src.rowCount()), 0);
    for (int r : rows)
        drop[size_t(r)] = 1;
    TableData d;
    d.setFields(src.fields);
    d.indexes = src.indexes;
    d.reserveRows(src.rowCount() - qsizetype(rows.size()));
    // In number order, so that the numbers keep the file's order.
    table.SetIndexName(kByNumero);
    qint64 number = 0;
    for (int pos = 0; pos < table.RecordCount(); ++pos) {
        const int r = table.RowAt(pos);
        if (drop[size_t(r)])
            continue;
        const int row = d.appendRow();
        d.copyRow(row, src, r);
        // Renumbers without gaps: numbers 0, 1, 2, 3 with 1 dropped become 0, 1, 2.
        d.setInt(row, QsoField::NmrQso, number++);
    }
    // Replaces the table's contents with the filtered copy; the index is set again so the table is
    // left in number order.
    table.LoadFromData(std::move(d));
    table.SetIndexName(kByNumero);
    return int(rows.size());
}

void importAdif(const QString &in, const QString &outPath, const QString &programDir,
                bool keepDuplicates, QTextStream &out, QTextStream &err)
{
    DxccList list;
    loadDxcc(list, programDir);
    FileBytes data;
    QString error;
    if (!adif::openWholeFile(in, &data, &error))
        throw Failure{error};
    // Declared outside the branch because bytes may view it until the import ends.
    QByteArray fromAdx;
    QByteArrayView bytes = data.bytes();
    // ADX is detected by the file name or by the bytes themselves, and converted to ADI before the
    // import.
    if (adif::isAdxPath(in) || adif::looksLikeAdx(bytes)) {
        if (!adif::adxToAdi(bytes, &fromAdx, &error))
            throw Failure{error};
        bytes = fromAdx;
    }
    TraficTable table;
    CliDecisions decisions(out, err);
    const adif::ImportOutcome o = adif::importIntoNewTable(bytes, table, list, decisions);
    if (!o.ok())
        throw Failure{o.message + QStringLiteral("\r\nLe fichier %1 n'a pas été écrit.").arg(outPath)};
    if (o.lostValues > 0)
        err << forTerminal(adif::lostValuesMessage(o.lostValues)) << '\n';
    if (o.skipped > 0)
        err << forTerminal(adif::skippedMessage(o.skipped)) << '\n';
    // With --keep-duplicates nothing is dropped and the count stays 0.
    const int repeated = keepDuplicates ? 0 : dropRepeatedQsos(table);
    if (repeated > 0)
        err << forTerminal(countText(repeated, u"QSO noté deux fois dans le fichier a été ignoré",
                                     u"QSO notés deux fois dans le fichier ont été ignorés")
                           + QStringLiteral(" (") + duplicateRuleText(kDefaultDuplicateMinutes) + QStringLiteral(", --keep-duplicates "
                                                                                    "pour les garder)."))
            << '\n';
    try {
        table.SaveToFile(outPath);
    } catch (const TableError &e) {
        throw Failure{e.message()};
    }
    // The summary counts the QSOs actually saved: imported minus dropped repeats.
    out << QStringLiteral("%1 QSO importés de %2 dans %3\n").arg(o.imported - repeated).arg(in, outPath);
}

void exportAdif(const QString &in, const QString &outPath, bool plainZeros,
                const QString &programDir, QTextStream &out)
{
    DxccList list;
    loadDxcc(list, programDir);
    TraficTable table;
    loadLogbook(table, in);
    requireLogbookLayout(table, in);
    // The export follows QSO numbers rather than the file's record order.
    table.SetIndexName(kByNumero);
    const QByteArray bytes = adif::exportTable(
        table, list, plainZeros ? adif::Zeros::Plain : adif::Zeros::Slashed,
        QFileInfo(in).fileName(), QDate::currentDate());
    // The output is converted to ADX only when its name asks for ADX.
    writeFile(outPath, adif::isAdxPath(outPath) ? adif::adiToAdx(bytes) : bytes);
    out << QStringLiteral("%1 QSO exportés de %2 dans %3\n").arg(table.RecordCount()).arg(in, outPath);
}

void exportText(const QString &in, const QString &outPath, const TextExportSettings &settings,
                QTextStream &out)
{
    TraficTable table;
    loadLogbook(table, in);
    writeFile(outPath, tableToText(table, settings));
    out << QStringLiteral("%1 enregistrements écrits dans %2\n").arg(table.RecordCount()).arg(outPath);
}

void saveTable(const TraficTable &table, const QString &path)
{
    try {
        table.SaveToFile(path);
    } catch (const TableError &e) {
        throw Failure{e.message()};
    }
}

void printReport(const ErrorReport &report, QTextStream &out)
{
    for (const QString &line : report.lines)
        out << forTerminal(line) << '\n';
}

// Page 1 without its dialogs: load, names, rebuild with the ADIF codes,
// correction by prefix, save.
void migrateOld(const QString &in, const QString &outPath, const QString &programDir, QTextStream &out)
{
    requireDistinct(in, outPath);
    DxccList list;
    loadDxcc(list, programDir);
    TraficTable old;
    loadLogbook(old, in);
    // A logbook that already has the ADIF code field is refused without writing anything.
    if (hasAdifCodeField(old.Data()))
        throw Failure{QStringLiteral("Base de données déjà été modifiée : %1 contient déjà un champ ADIF, "
                                     "rien n'a été converti.").arg(in)};
    {
        // Country names are normalised on a copy, which then replaces the table's data.
        TableData d = old.Data();
        normaliseCountries(d);
        old.LoadFromData(std::move(d));
    }
    // Number order is used only when the logbook defines that index.
    if (old.Data().indexDefIndex(kByNumero) >= 0)
        old.SetIndexName(kByNumero);
    ErrorReport report;
    TraficTable rebuilt;
    try {
        rebuildWithAdifCodes(old, list, rebuilt, report);
    } catch (const MigrationError &e) {
        throw Failure{e.message()};
    }
    const CorrectionOutcome c = correctCountries(rebuilt, list, report);
    // The table is saved before the report is printed, so a failed save stops before any report
    // lines appear.
    saveTable(rebuilt, outPath);
    printReport(report, out);
    out << QStringLiteral("%1 QSO convertis de %2 dans %3 (%4 contrées corrigées, %5 sans contrée)\n")
               .arg(rebuilt.RecordCount())
               .arg(in, outPath)
               .arg(c.corrected)
               .arg(c.remaining);
}

// Page 2 without its dialogs: Paradox table, zeros and IOTA, correction, save.
void importParadoxTable(const QString &in, const QString &outPath, const QString &programDir,
                        QTextStream &out)
{
    requireDistinct(in, outPath);
    DxccList list;
    loadDxcc(list, programDir);
    ErrorReport report;
    TraficTable table;
    try {
        importParadox(in, list, table, report);
    } catch (const MigrationError &e) {
        // Adds that the output wasn't written, as the ADIF import does.
        throw Failure{e.message() + QStringLiteral("\r\nLe fichier %1 n'a pas été écrit.").arg(outPath)};
    }
    fixZerosAndIota(table, report);
    const CorrectionOutcome c = correctCountries(table, list, report);
    saveTable(table, outPath);
    printReport(report, out);
    out << QStringLiteral("%1 QSO importés de %2 dans %3 (%4 contrées corrigées, %5 sans contrée)\n")
               .arg(table.RecordCount())
               .arg(in, outPath)
               .arg(c.corrected)
               .arg(c.remaining);
}

// A 9.6a logbook with the 9.7 fields added, every value kept.
void upgrade(const QString &in, const QString &outPath, QTextStream &out)
{
    requireDistinct(in, outPath);
    TraficTable table;
    loadLogbook(table, in);
    requireLogbookLayout(table, in);
    // A logbook that already has the 9.7 fields is refused, so the fields are never added twice.
    if (hasExtendedFields(table.Data()))
        throw Failure{QStringLiteral("Le carnet %1 est déjà au format 9.7 : rien n'a été converti.")
                          .arg(in)};
    if (table.Data().indexDefIndex(kByNumero) >= 0)
        table.SetIndexName(kByNumero);
    // The new field definitions are appended to the existing ones, keeping every value.
    table.AppendFieldDefs(extendedFieldDefs());
    saveTable(table, outPath);
    out << QStringLiteral("%1 QSO convertis au format 9.7 de %2 dans %3\n")
               .arg(table.RecordCount())
               .arg(in, outPath);
}

void dump(const QString &in, QTextStream &out)
{
    TraficTable table;
    loadLogbook(table, in);
    out << dumpTable(table);
}

} // namespace

QString usageText()
{
    return QStringLiteral(
        "Utilisation : trafimig [option]\n"
        "Sans option, trafimig ouvre sa fenêtre.\n"
        "\n"
        "  --import-adif ENTREE.adi SORTIE.tfb [--keep-duplicates]\n"
        "        importe un fichier ADIF (ou ADX, .adx) dans un nouveau carnet de trafic ;\n"
        "        un QSO noté deux fois dans le fichier (même indicatif, même bande et\n"
        "        même mode à 10 minutes près) n'est gardé qu'une fois, sauf avec\n"
        "        --keep-duplicates\n"
        "  --export-adif ENTREE.tfb SORTIE.adi|SORTIE.adx [--plain-zeros]\n"
        "        exporte un carnet au format ADIF (zéros barrés conservés,\n"
        "        ou remplacés par des zéros normaux avec --plain-zeros)\n"
        "  --export-csv ENTREE.tfb SORTIE.csv\n"
        "        copie d'un carnet au format CSV\n"
        "  --export-txt ENTREE.tfb SORTIE.txt\n"
        "        copie d'un carnet au format texte (CSV sans guillemets)\n"
        "  --migrate ENTREE.tfb SORTIE.tfb\n"
        "        convertit un carnet de la version 9.5c (sans code ADIF) : noms de\n"
        "        contrées, codes ADIF de la liste DXCC, contrées manquantes\n"
        "        retrouvées d'après l'indicatif\n"
        "  --import-paradox ENTREE.db SORTIE.tfb\n"
        "        importe une table Paradox (versions 8.3 et avant) : zéros barrés,\n"
        "        références IOTA, codes ADIF, contrées manquantes\n"
        "  --upgrade ENTREE.tfb SORTIE.tfb\n"
        "        convertit un carnet 9.6a au format 9.7 (fréquence, sous-mode,\n"
        "        LoTW, eQSL, autres champs ADIF) ; l'entrée n'est pas modifiée\n"
        "  --dump ENTREE.tfb\n"
        "        affiche les QSO d'un carnet, un par ligne, tous les champs séparés\n"
        "        par \"|\"\n"
        "  --help\n"
        "        affiche cette aide\n"
        "  --list-shots, --shot PAGE SORTIE.png\n"
        "        noms des images de la fenêtre, image d'une page (galerie)\n"
        "\n"
        "La liste DXCC (Dxcc.dta) est lue dans le dossier du programme.\n");
}

bool isCommandLine(const QStringList &args)
{
    for (const QString &a : args)
        if (a.startsWith(QLatin1String("--")))
            return true;
    return false;
}

int runCommandLine(const QStringList &args, const QString &programDir, QTextStream &out,
                   QTextStream &err)
{
    // Used for wrong usage: prints the reason and a pointer to --help, status 1.
    auto bad = [&err](const QString &why) {
        err << "trafimig : " << why << '\n'
            << QStringLiteral("Tapez « trafimig --help » pour l'aide.\n");
        err.flush();
        return 1;
    };
    if (args.isEmpty())
        return bad(QStringLiteral("aucune option."));
    const QString op = args.first();
    const QStringList rest = args.mid(1);
    // True only for an exact argument count after the operation.
    auto want = [&](qsizetype n) { return rest.size() == n; };
    // out is flushed first, so lines already printed come before the error on a shared terminal.
    auto fail = [&](const QString &message) {
        out.flush();
        err << "trafimig : " << forTerminal(message) << '\n';
        err.flush();
        return 1;
    };
    try {
        if (op == QLatin1String("--help")) {
            if (!want(0))
                return bad(QStringLiteral("--help ne prend pas d'argument."));
            out << usageText();
        } else if (op == QLatin1String("--import-adif")) {
            QStringList files = rest;
            // The flag may stand anywhere after the operation; removing it leaves exactly the two
            // file names. A repeated flag is removed too.
            const bool keep = files.removeAll(QStringLiteral("--keep-duplicates")) > 0;
            if (files.size() != 2)
                return bad(QStringLiteral("--import-adif attend ENTREE.adi SORTIE.tfb."));
            requireDistinct(files[0], files[1]);
            importAdif(files[0], files[1], programDir, keep, out, err);
        } else if (op == QLatin1String("--export-adif")) {
            bool plain = false;
            QStringList files = rest;
            if (files.removeAll(QStringLiteral("--plain-zeros")) > 0)
                plain = true;
            // The rest.size() check rejects a repeated --plain-zeros: with it twice, two files
            // remain but rest holds four items.
            if (files.size() != 2 || rest.size() > 3)
                return bad(QStringLiteral("--export-adif attend ENTREE.tfb SORTIE.adi [--plain-zeros]."));
            requireDistinct(files[0], files[1]);
            exportAdif(files[0], files[1], plain, programDir, out);
        } else if (op == QLatin1String("--export-csv")) {
            if (!want(2))
                return bad(QStringLiteral("--export-csv attend ENTREE.tfb SORTIE.csv."));
            requireDistinct(rest[0], rest[1]);
            exportText(rest[0], rest[1], TextExportSettings::csv(), out);
        } else if (op == QLatin1String("--export-txt")) {
            if (!want(2))
                return bad(QStringLiteral("--export-txt attend ENTREE.tfb SORTIE.txt."));
            requireDistinct(rest[0], rest[1]);
            exportText(rest[0], rest[1], TextExportSettings::text(), out);
        } else if (op == QLatin1String("--migrate")) {
            if (!want(2))
                return bad(QStringLiteral("--migrate attend ENTREE.tfb SORTIE.tfb."));
            migrateOld(rest[0], rest[1], programDir, out);
        } else if (op == QLatin1String("--import-paradox")) {
            if (!want(2))
                return bad(QStringLiteral("--import-paradox attend ENTREE.db SORTIE.tfb."));
            importParadoxTable(rest[0], rest[1], programDir, out);
        } else if (op == QLatin1String("--upgrade")) {
            if (!want(2))
                return bad(QStringLiteral("--upgrade attend ENTREE.tfb SORTIE.tfb."));
            upgrade(rest[0], rest[1], out);
        } else if (op == QLatin1String("--dump")) {
            if (!want(1))
                return bad(QStringLiteral("--dump attend ENTREE.tfb."));
            dump(rest[0], out);
        } else {
            return bad(QStringLiteral("option inconnue « %1 ».").arg(op));
        }
    } catch (const Failure &f) {
        return fail(f.message);
    } catch (const TableError &e) {
        return fail(e.message());
    } catch (const std::bad_alloc &) {
        // Every output goes through a save file: nothing half-written is left.
        return fail(QStringLiteral("mémoire insuffisante pour traiter ce fichier. L'opération est "
                                   "abandonnée ; aucun fichier n'a été modifié."));
    }
    // Both streams are flushed before returning, so all output is written even when the caller
    // exits at once.
    out.flush();
    err.flush();
    return 0;
}

} // namespace trafi::migrate
