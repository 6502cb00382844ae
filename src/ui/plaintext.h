#pragma once
// Text that comes from outside (cluster lines, web answers, files, logbook
// values) is never read as markup. Qt takes a label's or tool tip's text for
// rich text as soon as it looks like HTML; the guard turns every label to
// plain text when it is first polished, so a window cannot forget one.
// A label that shows markup on purpose says so with setTextFormat(Qt::RichText)
// before it is shown.
#include <QObject>

class QCoreApplication;

namespace trafi {

class PlainTextGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// Installs the guard on the application (once; later calls do nothing).
void installPlainTextGuard();

}  // namespace trafi
