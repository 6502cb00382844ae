#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace trafi {

class TraficTable;
class DuplicateIndex;

// The re-sort waiting for the record browser to close: 0 none, 1 callsign,
// 2 date, 3 band, 4 mode. One for the whole program.
int &PendingSort();

// Field list and question label of a pending sort code (empty for 0).
QString sortCodeFields(int code);
QString sortCodeLabel(int code);

// Sorts the table at once for a code (0 = number order) and makes it the
// pending sort.
void applySortCode(TraficTable &table, int code, bool descending = false);

// Gives the records the numbers 1, 2, 3... in the table's current order,
// each as an edit and a post (so the logbook is marked modified).
void renumberLogbook(TraficTable &table);

// Appends every record of `source` (first to last) to `dest` with new
// numbers; returns how many. The texts pass through their text forms; the
// printed, marked and DXCC flags are cleared. Throws TableError before
// adding anything when the source lacks the ADIF code field.
// progress(n) is called after the n-th record.
// Fields past the 24 (9.7, or a later release's) that dest has too, by name
// and kind, pass as they are; values of a type this release does not know
// are not merged.
// With skipExisting, the records it holds (logbook/duplicates.h) are left
// out and counted in *skipped.
int mergeLogbook(TraficTable &dest, TraficTable &source,
                 const std::function<void(int)> &progress = {},
                 const DuplicateIndex *skipExisting = nullptr, int *skipped = nullptr);

// How many records of `source` the index holds already (what a merge would
// bring twice).
int countExisting(const TraficTable &source, const DuplicateIndex &existing);

// Names of the fields of `source` past the 24 that hold a value in some
// record and that `dest` has not: what a merge would drop (a 9.7 logbook
// merged into a 9.6a one).
QStringList mergeDroppedFields(const TraficTable &dest, const TraficTable &source);

} // namespace trafi
