#pragma once
#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace trafi {

// Information window for long operations: caption "Information", an icon,
// an instruction, a content text, a progress bar (step 5) and "Parfait",
// which hides and frees the window. Always on top, centred.
class TMsgForm : public QDialog {
    Q_OBJECT
public:
    explicit TMsgForm(QWidget *parent = nullptr);

    void setInstruction(const QString &text);
    void setContent(const QString &text);
    QString instruction() const;
    QString content() const;
    void setRange(int min, int max);
    void setPosition(int value);
    void stepIt();
    QProgressBar *progressBar() const { return m_bar; }
    // Shows the window and paints it at once (callers then run their loop).
    void showNow();
    // Lets the window repaint from inside a long loop.
    void refresh();

private:
    QLabel *m_instruction;
    QLabel *m_content;
    QProgressBar *m_bar;
    QPushButton *m_ok;
};

} // namespace trafi
