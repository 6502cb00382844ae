/*
 * Answers every logbook query with closed, empty or failed, and does nothing on close or create;
 * only the modified flag keeps state.
 */
#include "app/tdmlink.h"

namespace trafi {

namespace {
bool g_modified = false;
}

bool TdmTableOpen() { return false; }
bool TdmModified() { return g_modified; }
void TdmSetModified(bool on) { g_modified = on; }
int TdmRecordCount() { return 0; }
bool TdmOpenLogbook(const QString &) { return false; }
void TdmCloseLogbook() {}
void TdmCreate() {}

} // namespace trafi
