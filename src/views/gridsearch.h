#pragma once
#include "ui/interaction.h"

#include <QString>
#include <functional>

namespace trafi {

// Rules of the grid's search panel, kept apart from the window so a test can
// run them on plain lists.
struct GridSearch {
    QString text;          // already trimmed
    bool down = true;      // "Vers le bas"
    bool inInfo = false;   // compare Manager instead of Indicatif
    bool ignoreCase = false;
};

bool gridSearchMatches(const GridSearch &s, const QString &compared);

// Walks rows [0, count) from `current` in the search direction and returns the
// first matching row, or -1 when the end (or the start) is reached. When the
// current row is the last hit the walk starts one row further.
int gridSearchFrom(const GridSearch &s, int count, int current, bool currentIsLastHit,
                   const std::function<QString(int row)> &comparedText);

// The mouse hint of the grid for a vertical position in pixels.
QString gridHintAt(int y);

// Texts of the end-of-search dialog.
QString gridSearchEndContent(const GridSearch &s);
QString gridSearchEndPlain(const GridSearch &s);
// The whole end-of-search task dialog.
TaskDialogInfo gridSearchEndTask(const GridSearch &s);

} // namespace trafi
