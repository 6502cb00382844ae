/*
 * Sizes a multiple-document frame once, flagging it with a dynamic "fitted" property so later
 * showings keep the user's size.
 */
#include "ui/framefit.h"

#include <QMdiSubWindow>
#include <QVariant>

namespace trafi {

void FitFrameOnce(QWidget *window, QSize atLeast)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(window->parentWidget());
    if (!sub || sub->property("fitted").toBool())
        return;
    sub->setProperty("fitted", true);
    const QSize want = atLeast.expandedTo(window->minimumSizeHint()).expandedTo(window->minimumSize());
    // Adding the client difference keeps the frame's borders and title bar unchanged.
    sub->resize(sub->size() + (want - window->size()));
}

} // namespace trafi
