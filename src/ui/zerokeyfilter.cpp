#include "ui/zerokeyfilter.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace trafi {

ZeroKeyFilter::ZeroKeyFilter(QObject *parent) : QObject(parent) {}

ZeroKeyFilter *ZeroKeyFilter::install(QWidget *widget)
{
    auto *filter = new ZeroKeyFilter(widget);
    widget->installEventFilter(filter);
    if (auto *combo = qobject_cast<QComboBox *>(widget)) {
        // The combo box forwards keys to its line edit; either may hold the focus.
        if (QLineEdit *edit = combo->lineEdit())
            edit->installEventFilter(filter);
    }
    return filter;
}

bool ZeroKeyFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    const auto shortcutModifiers = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (key->text() != QStringLiteral("0") || (key->modifiers() & shortcutModifiers))
        return false;
    // Replay the key as "Ø"; the replacement no longer matches, so it passes through.
    QKeyEvent slashed(QEvent::KeyPress, Qt::Key_Ooblique, key->modifiers(), QStringLiteral("\u00D8"),
                      key->isAutoRepeat(), ushort(key->count()));
    QCoreApplication::sendEvent(watched, &slashed);
    return true;
}

} // namespace trafi
