#pragma once
// Contacts logged twice, as the operator sees them: how many minutes apart
// two QSOs of the same callsign, band and mode may start and still be one
// contact ("Divers", "DoublonMinutes"), and the question of an import or a
// merge that brings QSOs already in the logbook.
#include <QString>

class QWidget;

namespace trafi {

class Interaction;

// The stored value, 10 when none (or when the store cannot be read).
int DuplicateMinutes();
// Throws SettingsError when it cannot be stored.
void SetDuplicateMinutes(int minutes);

enum class DuplicateChoice { Skip, Keep, Cancel };
// Task dialog titled `title`: "N QSO sont déjà dans le carnet", the rule in
// words, "Ignorer les doublons" (the default), "Les garder" and Annuler.
DuplicateChoice AskDuplicates(Interaction &ui, QWidget *parent, const QString &title, int count,
                              const QString &rule);
// Link ids of that dialog, for scripted answers.
inline constexpr int kSkipDuplicatesId = 100;
inline constexpr int kKeepDuplicatesId = 101;

} // namespace trafi
