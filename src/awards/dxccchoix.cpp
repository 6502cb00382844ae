/*
 * Builds a modal choice of one DXCC mode or band. It shows one radio button per DxccChoiceLabels()
 * entry, and each button's id equals its label index, so choice() and setChoice() use the same
 * indices as the summary code.
 */
#include "awards/dxccchoix.h"

#include "awards/dxccsummary.h"
#include "ui/buttonrow.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trafi {

TDxccChoix::TDxccChoix(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDxccChoix"));
    setWindowTitle(QStringLiteral("Bilan pour quel type de DXCC?"));
    auto *box = new QGroupBox(QStringLiteral(" Mode ou bande "), this);
    box->setObjectName(QStringLiteral("ChoixGroup"));
    auto *grid = new QGridLayout(box);
    m_group = new QButtonGroup(this);
    const QStringList &labels = DxccChoiceLabels();
    // Labels fill two columns from top to bottom. With sixteen labels, perColumn is (16 + 1) / 2 =
    // 8, so label 9 lands at row 9 % 8 = 1, column 9 / 8 = 1.
    const int perColumn = int((labels.size() + 1) / 2);
    for (int i = 0; i < labels.size(); ++i) {
        auto *r = new QRadioButton(labels[i], box);
        r->setObjectName(QStringLiteral("Choix%1").arg(i));
        m_group->addButton(r, i);
        grid->addWidget(r, i % perColumn, i / perColumn);
    }
    m_group->button(0)->setChecked(true);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(box);
    lay->addLayout(OkCancelRow(this, QStringLiteral("Choisir"), QStringLiteral("Abandonner")));
}

int TDxccChoix::choice() const
{
    return m_group->checkedId();
}

void TDxccChoix::setChoice(int i)
{
    // An index with no button is ignored and leaves the current choice unchanged.
    if (auto *b = m_group->button(i))
        b->setChecked(true);
}

} // namespace trafi
