#pragma once
// Who wants to hear of each QSO the operator logs one at a time (the entry
// dialogs, the WSJT-X link), as it is appended: Club Log's real-time upload.
// Imports, merges and edits tell nobody. The listeners are registered at
// start-up by the program (src/app), so that the logbook knows none of them.
//
//   AddQsoLoggedListener([](const TableData &d, int row) { upload(d, row); });
//   table.AppendRecord(values);
//   NotifyQsoLogged(table.Data(), table.Data().rowCount() - 1);
#include "logbook/tabledata.h"

#include <functional>

namespace trafi {

using QsoLoggedListener = std::function<void(const TableData &data, int row)>;

void AddQsoLoggedListener(QsoLoggedListener listener);
// Calls every listener, in the order they were added, on the UI thread.
void NotifyQsoLogged(const TableData &data, int row);
void ClearQsoLoggedListeners();

} // namespace trafi
