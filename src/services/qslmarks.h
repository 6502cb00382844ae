#pragma once
// Marks that the confirmation services leave on QSOs found by their number
// (NmrQso): the QSOs were picked when a transfer started and the logbook may
// have been sorted, filtered or edited while it ran, so rows are looked up
// again at the end.
//
//   const int n = markQslFields(table, numbers, {QsoField::LotwEnv, QsoField::LotwDateEnv}, today);
//
// The 9.7 fields need the upgrade (the caller asks TDM::RequestExtended
// first); the eQSL flag is a 9.6a field, set alone when the date field is
// missing. Each change is an Edit/Post of the table, so the logbook is
// marked modified and the views get one reset.
#include "logbook/logbooktable.h"

#include <QDate>
#include <QList>

namespace trafi {

struct QslMark {
    int flag = -1;   // a String 1 field set to "Y", or the Boolean eQSL set to true
    int date = -1;   // its Date field; -1: none
};

// Returns how many QSOs changed (a QSO already marked on that day is left
// alone); -1 when the table has no such flag field.
int markQslFields(TraficTable &table, const QList<int> &numbers, QslMark mark, QDate day);

} // namespace trafi
