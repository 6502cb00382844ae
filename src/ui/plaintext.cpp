#include "ui/plaintext.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>

namespace trafi {

bool PlainTextGuard::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Polish) {
        // Tool tips are labels too: they become plain text with the rest.
        if (auto *label = qobject_cast<QLabel *>(watched); label && label->textFormat() == Qt::AutoText)
            label->setTextFormat(Qt::PlainText);
    }
    return QObject::eventFilter(watched, event);
}

void installPlainTextGuard()
{
    static QPointer<PlainTextGuard> guard;
    if (guard || !qApp)
        return;
    guard = new PlainTextGuard(qApp);
    qApp->installEventFilter(guard);
}

}  // namespace trafi
