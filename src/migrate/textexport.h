#pragma once
// CSV and plain-text copies of a logbook table, and the one-line-per-QSO dump.

#include <QByteArray>
#include <QString>

namespace trafi {
class TraficTable;
}

namespace trafi::migrate {

struct TextExportSettings {
    char fieldSeparator = ',';
    char quote = '"';          // 0: texts are written bare
    char recordDelimiter = ';';
    bool withDefinitions = true;

    static TextExportSettings csv() { return {}; }
    static TextExportSettings text()
    {
        TextExportSettings s;
        s.quote = 0;
        return s;
    }
};

// The whole table in its current order, Windows-1252, CR LF:
//   @@TABLEDEF START@@ / one "Name=Type,Size" line per field / @@TABLEDEF END@@
//   @@INDEXDEF START@@ / one "Name=Fields,options" line per index / @@INDEXDEF END@@
//   the field names, then one line per record; every line of names or values
//   ends with the record delimiter. Booleans are True/False, dates dd/mm/yyyy,
//   times hh:mm, null values empty.
QByteArray tableToText(const TraficTable &table, const TextExportSettings &settings);

// One line per record in the table's current order: the fields' text forms as the
// program shows them, separated by "|". Line breaks inside a value become blanks.
QString dumpTable(const TraficTable &table);

} // namespace trafi::migrate
