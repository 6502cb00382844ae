#pragma once
#include "ui/interaction.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QCheckBox;

namespace trafi {

// The usual task dialog: title, instruction, content, icon and standard
// buttons; nothing expandable, no link, no check box.
TaskDialogInfo taskInfo(const QString &title, const QString &instruction, const QString &content,
                        MsgIcon icon = MsgIcon::Information, QMessageBox::StandardButtons buttons = QMessageBox::Ok);
// Puts an expandable text behind its two captions.
void addDetails(TaskDialogInfo &info, const QString &text,
                const QString &expandCaption = QStringLiteral("En savoir plus"),
                const QString &collapseCaption = QStringLiteral("Cacher l'info"));

// Task dialog: icon, large instruction, content, an expandable text behind its
// own expand/collapse captions, command links with a second line, standard
// buttons, an optional check box and a footer.
class TTaskDialog : public QDialog {
    Q_OBJECT
public:
    explicit TTaskDialog(const TaskDialogInfo &info, QWidget *parent = nullptr);
    // Link id or standard button pressed (Cancel when closed otherwise).
    int resultId() const { return m_resultId; }
    bool verificationChecked() const;
    bool isExpanded() const;
    void setExpanded(bool on);
    // Presses the link or button with this id (tests, keyboard).
    void choose(int id);

private:
    static constexpr int kMinimumWidth = 460;
    static constexpr int kPreferredWidth = 560;
    void fitToContent();
    int m_resultId = QMessageBox::Cancel;
    QLabel *m_expanded = nullptr;
    QPushButton *m_expandBtn = nullptr;
    QCheckBox *m_verify = nullptr;
    QString m_expandCaption, m_collapseCaption;
};

} // namespace trafi
