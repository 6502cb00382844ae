#pragma once
#include <QDate>
#include <QDialog>

class QCheckBox;
class QLabel;

namespace trafi {

// The 31 tips, numbered 0 to 30.
const QStringList &TipTexts();
// Tip shown first on a given day: the day of the month minus one.
int TipOfDay(const QDate &date);

// "Conseils": tip of the day with previous/next and the start-up check box.
class TTipForm : public QDialog {
    Q_OBJECT
public:
    explicit TTipForm(QWidget *parent = nullptr, const QDate &today = QDate::currentDate());
    int currentTip() const { return m_tip; }
    void showTip(int n);

public slots:
    void NextClick();
    void PrevClick();
    void CloseClick();

private:
    int m_tip = 0;
    bool m_checkTouched = false;
    QLabel *m_tipLabel;
    QLabel *m_number;
    QCheckBox *m_check;
};

} // namespace trafi
