#pragma once
// Checks that a task dialog shows all of its texts: every label and command
// link lies inside the dialog and is as tall as its text needs, folded and
// unfolded. Returns the texts that would be cut (empty when all fit).
#include "ui/taskdialog.h"

#include <QCommandLinkButton>
#include <QCoreApplication>
#include <QLabel>
#include <QStringList>

namespace trafi::testing {

inline QStringList taskDialogCuts(const TaskDialogInfo &info)
{
    QStringList cuts;
    TTaskDialog d(info);
    d.show();
    for (bool expanded : {false, true}) {
        d.setExpanded(expanded);
        QCoreApplication::processEvents();
        const QRect inside = d.rect();
        auto check = [&](QWidget *w, const QString &text, bool wraps) {
            if (!w->isVisible() || text.isEmpty())
                return;
            const QRect g(w->mapTo(&d, QPoint(0, 0)), w->size());
            const int need = w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height();
            if (!inside.contains(g) || w->height() < need || (!wraps && w->sizeHint().width() > w->width()))
                cuts << QStringLiteral("%1 (%2 x %3 in %4 x %5, needs height %6)")
                            .arg(text.left(40))
                            .arg(w->width())
                            .arg(w->height())
                            .arg(inside.width())
                            .arg(inside.height())
                            .arg(need);
        };
        for (QLabel *l : d.findChildren<QLabel *>())
            check(l, l->text(), l->wordWrap());
        for (QCommandLinkButton *b : d.findChildren<QCommandLinkButton *>())
            check(b, b->text() + QLatin1Char(' ') + b->description(), true);
        if (info.expandedText.isEmpty())
            break;
    }
    return cuts;
}

} // namespace trafi::testing
