#pragma once
// The LoTW confirmation commands of the main window: "LotwDownloadClick"
// (download from the service into the open logbook), "LotwImportClick" (the
// same from a lotwreport.adi saved earlier) and "LotwUnmatchedClick" (the
// window of confirmations that found no certain QSO).
class QWidget;

namespace trafi {

class IShell;

void LotwDownloadClick(IShell &shell);
void LotwImportClick(IShell &shell);
QWidget *LotwUnmatchedClick(IShell &shell);

void RegisterLotwCommands();

}  // namespace trafi
