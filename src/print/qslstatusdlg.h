#pragma once
#include <QDialog>

class QCheckBox;

namespace trafi::print {

// "Statut de ces QSL ?": whether the labels about to be printed stand for
// QSL received and/or sent.
class TQslStatusDlg : public QDialog {
    Q_OBJECT
public:
    explicit TQslStatusDlg(QWidget *parent = nullptr);
    QCheckBox *receivedBox() const { return m_rec; }
    QCheckBox *sentBox() const { return m_env; }

    // Asks through the interaction layer; a close other than OK answers
    // both unticked.
    static void Ask(QWidget *parent, bool *received, bool *sent);

private:
    QCheckBox *m_rec;
    QCheckBox *m_env;
};

} // namespace trafi::print
