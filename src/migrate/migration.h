#pragma once
// The conversions of trafimig's first two pages as plain functions: the window
// and the command line both call them.

#include <QString>
#include <QStringList>

#include <functional>

namespace trafi {
class DxccList;
class TableData;
class TraficTable;
}

namespace trafi::migrate {

// Called with the number of records done so far.
using Progress = std::function<void(int done)>;

// Lines of the error list and the flag "the last conversion left errors".
struct ErrorReport {
    QStringList lines;
    bool errors = false;
    void add(const QString &line) { lines << line; }
};

// "Islands" becomes "Isl." (every occurrence, any case) when the name holds it
// with that exact case; otherwise "Island" likewise.
QString normaliseCountryName(const QString &name);

// True when the table has a field named AdifCode (any case).
bool hasAdifCodeField(const TableData &data);

// Page 1, step 4: the country names of every record (field Pays_dxcc).
// Returns how many changed.
int normaliseCountries(TableData &data);

// Page 1, step 5: the logbook of 24 fields built from an old one (any field list
// that holds the 23 older fields by name), records in the old table's current
// order, numbered from 1, AdifCode from the country name (-1 and an error line
// when not found). The result is open on byNumero.
void rebuildWithAdifCodes(const TraficTable &old, const DxccList &list, TraficTable &out,
                          ErrorReport &report, const Progress &progress = {});

// Correcting missing countries: every record with AdifCode -1 gets the country
// and code of its callsign's prefix (at most 5 characters); the rest is listed.
struct CorrectionOutcome {
    int corrected = 0;
    int remaining = 0;
};
CorrectionOutcome correctCountries(TraficTable &table, const DxccList &list, ErrorReport &report,
                                   const Progress &progress = {});

// Page 2: a Paradox table read by field position into a new logbook. Throws
// MigrationError with the error-list line(s) when the file cannot be read or a
// row is bad; nothing is kept then.
void importParadox(const QString &dbPath, const DxccList &list, TraficTable &out,
                   ErrorReport &report, const Progress &progress = {});
// Number of rows of a Paradox table, -1 when it cannot be opened.
int paradoxRowCount(const QString &dbPath);

// Page 2, zeros and IOTA. The helpers show the rules on single values.
QString slashedZeros(const QString &callsign);
QString informationsWithoutCommas(const QString &text);
// The reference in the logbook's spelling ("EU-005"); a text that is no
// reference comes back trimmed with *suspect set.
QString cleanIota(const QString &iota, bool *suspect);
void fixZerosAndIota(TraficTable &table, ErrorReport &report, const Progress &progress = {});

// "Tmp_" + name in the same folder.
QString temporaryPathFor(const QString &path);
// The path with another extension (".tfb", ".adi", ".csv", ".txt").
QString withExtension(const QString &path, const QString &ext);

class MigrationError {
public:
    explicit MigrationError(QString message) : m_message(std::move(message)) {}
    const QString &message() const { return m_message; }

private:
    QString m_message;
};

} // namespace trafi::migrate
