#pragma once
// TRulesForm: a rule text of an award in a read-only box above "&Fermer".
#include <QDialog>

class QPlainTextEdit;
class QPushButton;

namespace trafi {

class TRulesForm : public QDialog {
    Q_OBJECT
public:
    explicit TRulesForm(QWidget *parent = nullptr);
    // Loads a text file (Windows-1252 or with a byte-order mark); false when
    // it cannot be read (the box is then left as it was).
    bool loadFile(const QString &path);
    void setText(const QString &text);
    QString text() const;

protected:
    void hideEvent(QHideEvent *e) override;

private:
    void storePosition();
    QPlainTextEdit *m_memo;
    bool m_stored = false;
};

// The DXCC and LOTW rules of the DXCC window: loads "Dxcc.nfo" / "Lotw.nfo"
// from the program's folder, or shows the missing-file title and text (with
// the exclamation sound). lotw selects the LOTW text.
void LoadDxccRules(TRulesForm &form, const QString &programDir, bool lotw);

} // namespace trafi
