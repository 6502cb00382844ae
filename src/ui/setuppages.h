#pragma once
// Pages that subsystems add to the "Configuration" dialog (the WSJT-X link,
// the radio...). Each page reads its values from the settings store when the
// dialog opens, says in French what cannot be stored, and stores its values
// when the operator saves.
//
//   RegisterSetupPage(QStringLiteral("Radio"), [] { return new RigSetupPage; });
#include <QString>
#include <QWidget>

#include <functional>

namespace trafi {

class SetupPage : public QWidget {
    Q_OBJECT
public:
    using QWidget::QWidget;
    // Fills the controls (SettingsError propagates).
    virtual void load() = 0;
    // Empty when every value can be stored; otherwise the French message.
    virtual QString check() const { return QString(); }
    // Stores the values and applies them (SettingsError propagates).
    virtual void store() = 0;
};

using SetupPageFactory = std::function<SetupPage *()>;

struct SetupPageInfo {
    QString title;
    SetupPageFactory create;
};

// Pages come after the dialog's own, in registration order; a second
// registration under the same title replaces the first.
void RegisterSetupPage(const QString &title, SetupPageFactory create);
const QList<SetupPageInfo> &SetupPages();

} // namespace trafi
