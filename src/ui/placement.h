#pragma once
// Where windows go: the stored position, size and state of a child or
// top-level window, kept on the screens.
#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace trafi {

class Settings;

// Placement of a child window in section "Divers" (empty key: not stored).
struct Placement {
    QString left, top, width, height, state;
    int defLeft = 0, defTop = 0, defWidth = 0, defHeight = 0, defState = 1;
};

// Places w from settings (missing keys: defaults). A state of 0 minimises,
// 1 is normal, anything else maximises. Settings errors propagate.
void RestorePlacement(QWidget *w, const Placement &p, const Settings &s);
// Stores position (and size/state where keys are given) of w.
void StorePlacement(const QWidget *w, const Placement &p, Settings &s);
// A top-level window as stored: the top-left corner of its frame and the
// size of its inside, in the normal state (also while maximised or
// minimised). RestoreWindowRect() puts it back exactly there, so storing,
// restoring and storing again gives the same numbers.
QRect StoredWindowRect(const QWidget *w);
void RestoreWindowRect(QWidget *w, const QRect &stored);
// The stored rectangle moved (and shrunk if needed) so that its title bar
// lies on one of the screens; unchanged when it already does.
QRect KeepOnScreens(const QRect &stored, const QList<QRect> &screens);
// The available areas of the screens, the primary one first.
QList<QRect> AvailableScreenAreas();

// 0 minimised, 1 normal, 2 maximised.
int WindowStateCode(const QWidget *w);
void ApplyWindowStateCode(QWidget *w, int code);

} // namespace trafi
