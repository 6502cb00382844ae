#pragma once
// TDxccChoix: which mode or band the DXCC summary by mode or band counts.
#include <QDialog>

class QButtonGroup;

namespace trafi {

class TDxccChoix : public QDialog {
    Q_OBJECT
public:
    explicit TDxccChoix(QWidget *parent = nullptr);
    // Index into DxccChoiceLabels().
    int choice() const;
    void setChoice(int i);

private:
    QButtonGroup *m_group;
};

} // namespace trafi
