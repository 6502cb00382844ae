#pragma once
// The button row that closes most dialogs: the default button ("OKBtn")
// accepts, the other ("CancelBtn") rejects, both on the right.

class QDialog;
class QHBoxLayout;
class QString;

namespace trafi {

QHBoxLayout *OkCancelRow(QDialog *dialog, const QString &okText, const QString &cancelText);

} // namespace trafi
