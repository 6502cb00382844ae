/*
 * Stores the duplicate window in minutes under "Divers"/"DoublonMinutes", clamped to 0..1440 on
 * both read and write. It also asks the skip, keep or cancel question for QSOs already in the
 * logbook. The question goes through the Interaction layer, so scripted runs can answer it by link
 * id.
 */
#include "ui/duplicateminutes.h"

#include "support/numtext.h"
#include "ui/interaction.h"
#include "ui/settings.h"

#include <QtGlobal>

namespace trafi {

namespace {
constexpr int kDefault = 10;
constexpr int kMost = 1440; // a day: more would join separate contacts
} // namespace

int DuplicateMinutes()
{
    try {
        // A stored 2000 reads back as 1440 and -5 as 0; an unreadable store falls back to 10.
        return qBound(0, Settings().readInteger(QStringLiteral("Divers"), QStringLiteral("DoublonMinutes"), kDefault),
                      kMost);
    } catch (const SettingsError &) {
        return kDefault;
    }
}

void SetDuplicateMinutes(int minutes)
{
    Settings().writeInteger(QStringLiteral("Divers"), QStringLiteral("DoublonMinutes"), qBound(0, minutes, kMost));
}

DuplicateChoice AskDuplicates(Interaction &ui, QWidget *parent, const QString &title, int count, const QString &rule)
{
    TaskDialogInfo task;
    task.title = title;
    task.instruction = countText(count, u"QSO est déjà dans le carnet", u"QSO sont déjà dans le carnet");
    task.content = QStringLiteral("Le carnet contient déjà ")
        + plural(count, u"un QSO de ce fichier", u"des QSO de ce fichier") + QStringLiteral(" (")
        + rule + QStringLiteral(").\r\nQue souhaitez-vous faire ")
        + plural(count, u"de ce doublon ?", u"de ces doublons ?");
    task.icon = MsgIcon::Warning;
    // The two links carry the ids declared in the header, which is how scripted answers pick them.
    task.links = {{kSkipDuplicatesId, QStringLiteral("Ignorer les doublons"),
                   QStringLiteral("Seuls les QSO absents du carnet sont ajoutés")},
                  {kKeepDuplicatesId, QStringLiteral("Les garder"),
                   QStringLiteral("Tous les QSO sont ajoutés, même ceux qui sont déjà dans le carnet")}};
    task.buttons = QMessageBox::Cancel;
    // Skipping is preselected. Cancel, closing the dialog or any other id maps to
    // DuplicateChoice::Cancel.
    task.defaultId = kSkipDuplicatesId;
    switch (ui.taskDialog(parent, task).id) {
    case kSkipDuplicatesId: return DuplicateChoice::Skip;
    case kKeepDuplicatesId: return DuplicateChoice::Keep;
    default: return DuplicateChoice::Cancel;
    }
}

} // namespace trafi
