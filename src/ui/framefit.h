#pragma once
// A window inside the multiple-document area: on its first showing its frame
// is sized so that the window gets its own client size, never smaller than
// its contents need.
#include <QSize>

class QWidget;

namespace trafi {

// Once per frame: the client becomes atLeast, grown to the window's minimum
// size (hint). Nothing for a window that is not in the area.
void FitFrameOnce(QWidget *window, QSize atLeast = QSize());

} // namespace trafi
