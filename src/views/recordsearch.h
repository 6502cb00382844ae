#pragma once
// What the record browser does to the logbook, without the window: the
// free-text search through fields 1 to 15, the duplicate report and the
// compaction with its index rebuild.
#include <QList>
#include <QString>

#include <functional>

namespace trafi {

class TraficTable;

// Upper case of the locale, as the search compares.
QString searchUpper(const QString &text);

// Fields 1 to 15 (Indicatif to Manager) of a data row in their text forms,
// joined without separator and upper-cased with the locale.
QString joinedSearchText(const TraficTable &table, int row);

// The search of the browser over the table's current order.
// `from`: 0-based position of the current record; `onHit`: the current record
// is the last hit, so the search starts one record further. Returns the
// position of the first record (from there, in the direction) whose joined
// text holds `text` in any case, or -1 when the end of the table is reached.
int searchRecords(const TraficTable &table, const QString &text, int from, bool forward, bool onHit);

// A QSO that repeats an earlier one (the rule of logbook/duplicates.h).
struct DuplicateQso {
    QString call, date, time, band, mode;
};
// The duplicate report: "byIndicatif" made current, the duplicates reported
// in its order.
QList<DuplicateQso> findDuplicates(TraficTable &table, int minutes = 10);
// "Cet enregistrement est probablement dupliqué. ..." for one duplicate.
QString duplicateMessage(const DuplicateQso &d);

// Compaction: index definitions dropped and the five defined again, the
// duplicates reported through `report` (one call each), the table packed
// and left on "byNumero". On failure (TableError) the table keeps its index
// definitions, order and records, and the error propagates.
void compactLogbook(TraficTable &table, const std::function<void(const DuplicateQso &)> &report,
                    int minutes = 10);

} // namespace trafi
