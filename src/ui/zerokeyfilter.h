// Callsign-like fields carry the slashed zero: a typed "0" becomes "Ø" (U+00D8) before
// the field sees it. Only key presses are touched, so pasted or programmatically set
// text keeps its zeros.
#pragma once

#include <QObject>

class QWidget;

namespace trafi {

class ZeroKeyFilter : public QObject {
    Q_OBJECT
public:
    explicit ZeroKeyFilter(QObject *parent = nullptr);

    // Installs one filter, owned by the widget, on a QLineEdit, an editable QComboBox
    // (its line edit too) or a QPlainTextEdit. Returns the filter.
    static ZeroKeyFilter *install(QWidget *widget);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};

} // namespace trafi
