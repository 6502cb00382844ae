#pragma once
#include <QString>

namespace trafi {

// What the main window needs of the data module and its logbook table.
bool TdmTableOpen();
bool TdmModified();
void TdmSetModified(bool on);
int TdmRecordCount();
// Loads a logbook into the table (used when no subsystem took the open
// commands over); false when it cannot be read.
bool TdmOpenLogbook(const QString &path);
void TdmCloseLogbook();
// Creates the data module (once, at start).
void TdmCreate();

} // namespace trafi
