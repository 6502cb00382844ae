#pragma once
// Converting an open 9.6a logbook to 9.7: the question that says what
// changes, the 9.6a copy kept in the backup folder, and the menu command.
// TDM::RequestExtended asks through the asker installed here.

#include "ui/interaction.h"

#include <QString>

class QWidget;

namespace trafi {
class TraficTable;
}

namespace trafi::adif {

// The question. onImport: asked because a file brings what 9.6a drops.
TaskDialogInfo upgradeTask(const QString &backupPath, bool onImport);
inline constexpr int kUpgradeYes = 100;
inline constexpr int kUpgradeNo = 101;

// Asks, then writes the logbook as it is (9.6a) to backupPath. True: convert
// now. False: the operator said no, or the copy could not be written (said).
bool askUpgrade(Interaction &ui, QWidget *parent, const TraficTable &table,
                const QString &backupPath, bool onImport);

// Installs the asker and registers "UpgradeLogbookClick" (menu command).
void RegisterUpgradeCommands();

} // namespace trafi::adif
