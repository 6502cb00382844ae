/*
 * Asks which variant of the DDFM or the WAZ award is pursued, reusing one dialog for both.
 * setupDdfm and setupWaz re-label the six type buttons, refill the editable special combo, show or
 * hide the band group and select type 0. typeChosen and bandChosen keep the type, the combo and
 * the band in step: for the WAZ some types force a band and some bands force a type, while m_busy
 * keeps bandChosen out while typeChosen is adjusting widgets. wazChoice turns the answers into a
 * WazChoice, with types counted from 1.
 */
#include "awards/diploform.h"

#include "ui/interaction.h"
#include "ui/buttonrow.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trafi {

namespace {
// Six radio slots are made once; the DDFM hides those it has no label for, and the WAZ uses all
// six, so WazTypeLabels must hold at least six texts.
constexpr int kTypeSlots = 6;
// Band item ids (positions in WazBandItems) and WAZ type ids that typeChosen and bandChosen tie
// together.
constexpr int k160 = 0, k80 = 1, kSat = 9;
constexpr int kWazFive = 3, kWaz160 = 4, kWazSat = 5;
} // namespace

TDiploForm::TDiploForm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TDiploForm"));
    m_typLabel = new QLabel(this);
    m_typLabel->setObjectName(QStringLiteral("TypLabel"));
    QFont f = m_typLabel->font();
    f.setBold(true);
    m_typLabel->setFont(f);

    m_typeBox = new QGroupBox(this);
    m_typeBox->setObjectName(QStringLiteral("TypeGroup"));
    auto *tl = new QVBoxLayout(m_typeBox);
    m_type = new QButtonGroup(this);
    for (int i = 0; i < kTypeSlots; ++i) {
        auto *r = new QRadioButton(m_typeBox);
        r->setObjectName(QStringLiteral("TypeGroup%1").arg(i));
        m_type->addButton(r, i);
        tl->addWidget(r);
        m_typeButtons.append(r);
    }
    connect(m_type, &QButtonGroup::idClicked, this, &TDiploForm::typeChosen);

    m_spLabel = new QLabel(this);
    m_spLabel->setObjectName(QStringLiteral("SPLabel"));
    m_spec = new QComboBox(this);
    m_spec->setObjectName(QStringLiteral("SpecEdit"));
    m_spec->setEditable(true);
    m_spec->setMinimumWidth(140);

    m_bdBox = new QGroupBox(QStringLiteral(" Bandes "), this);
    m_bdBox->setObjectName(QStringLiteral("BDGroup"));
    auto *bl = new QGridLayout(m_bdBox);
    m_band = new QButtonGroup(this);
    const QStringList &bands = WazBandItems();
    for (int i = 0; i < bands.size(); ++i) {
        auto *r = new QRadioButton(bands[i], m_bdBox);
        r->setObjectName(QStringLiteral("BDGroup%1").arg(i));
        m_band->addButton(r, i);
        // Five rows per column: item i goes to row i % 5, column i / 5, so item 7 lands in row 2
        // of the second column.
        bl->addWidget(r, i % 5, i / 5);
    }
    connect(m_band, &QButtonGroup::idClicked, this, &TDiploForm::bandChosen);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(m_typLabel);
    auto *mid = new QHBoxLayout;
    mid->addWidget(m_typeBox);
    mid->addWidget(m_bdBox);
    lay->addLayout(mid);
    auto *sp = new QHBoxLayout;
    sp->addWidget(m_spLabel);
    sp->addWidget(m_spec, 1);
    lay->addLayout(sp);
    lay->addLayout(OkCancelRow(this, QStringLiteral("OK"), QStringLiteral("Abandonner")));
}

void TDiploForm::setupDdfm()
{
    m_waz = false;
    setWindowTitle(QStringLiteral("DDFM choisi"));
    m_typLabel->setText(QStringLiteral("Quel type de DDFM ?"));
    m_typeBox->setTitle(QStringLiteral(" Type de DDFM "));
    m_spLabel->setText(QStringLiteral("Mention spéciale ?"));
    const QStringList &labels = DdfmVariantLabels();
    for (int i = 0; i < kTypeSlots; ++i) {
        auto *b = m_type->button(i);
        // Slots beyond the DDFM's labels are hidden, keeping their ids free.
        b->setVisible(i < labels.size());
        if (i < labels.size())
            b->setText(labels[i]);
    }
    m_spec->clear();
    m_spec->addItems(DdfmSpecialModes());
    m_bdBox->hide();
    m_type->button(0)->setChecked(true);
    // setChecked does not emit idClicked, so typeChosen is called by hand to set the combo and
    // band group for type 0.
    typeChosen(0);
    adjustSize();
}

void TDiploForm::setupWaz()
{
    m_waz = true;
    setWindowTitle(QStringLiteral("WAZ choisi"));
    m_typLabel->setText(QStringLiteral("Quel type de WAZ ?"));
    m_typeBox->setTitle(QStringLiteral(" Type de WAZ "));
    m_spLabel->setText(QStringLiteral("Mode de trafic ?"));
    const QStringList &labels = WazTypeLabels();
    for (int i = 0; i < kTypeSlots; ++i) {
        m_type->button(i)->setVisible(true);
        m_type->button(i)->setText(labels[i]);
    }
    m_spec->clear();
    m_spec->addItems(WazModes());
    m_bdBox->show();
    m_type->button(0)->setChecked(true);
    typeChosen(0);
    adjustSize();
}

int TDiploForm::typeIndex() const
{
    return m_type->checkedId();
}

int TDiploForm::bandIndex() const
{
    return m_band->checkedId();
}

QString TDiploForm::specText() const
{
    return m_spec->currentText();
}

void TDiploForm::setSpecText(const QString &t)
{
    // An item matching exactly is selected; any other text is typed into the edit field without
    // being added as an item.
    const int i = m_spec->findText(t);
    if (i >= 0)
        m_spec->setCurrentIndex(i);
    else
        m_spec->setEditText(t);
}

void TDiploForm::setTypeIndex(int i)
{
    // An id with no button is ignored; otherwise the type is chosen with all its side effects.
    if (auto *b = m_type->button(i)) {
        b->setChecked(true);
        typeChosen(i);
    }
}

void TDiploForm::setBandIndex(int i)
{
    if (auto *b = m_band->button(i)) {
        b->setChecked(true);
        bandChosen(i);
    }
}

void TDiploForm::setBand(int i)
{
    // Only moves the check mark: setChecked emits no idClicked, so bandChosen does not run and the
    // type is left as it is.
    if (auto *b = m_band->button(i))
        b->setChecked(true);
}

void TDiploForm::typeChosen(int i)
{
    if (m_busy)
        return;
    // While set, bandChosen returns at once, so band changes made here never switch the type.
    m_busy = true;
    if (!m_waz) {
        // Only the special DDFM variant asks for a mention, preset to CW/MOBILE.
        const bool special = i == int(DdfmVariant::Special);
        m_spLabel->setVisible(special);
        m_spec->setVisible(special);
        if (special)
            setSpecText(QStringLiteral("CW/MOBILE"));
        m_busy = false;
        return;
    }
    // WAZ types 1 and 2 ask for a traffic mode, preset to SSB; bands can be picked only from type
    // 2 on.
    const bool withMode = i == 1 || i == 2;
    m_spLabel->setVisible(withMode);
    m_spec->setVisible(withMode);
    if (withMode)
        setSpecText(QStringLiteral("SSB"));
    m_bdBox->setEnabled(i >= 2);
    // Type 2 and the five-band type start on 80 m, the 160 m type on 160 m and the satellite type
    // on the satellite band; types 0 and 1 keep the band they had.
    if (i == 2 || i == kWazFive)
        setBand(k80);
    else if (i == kWaz160)
        setBand(k160);
    else if (i == kWazSat)
        setBand(kSat);
    m_busy = false;
    if (i == kWazFive)
        UI().information(this, QStringLiteral("Information"),
                         QStringLiteral("Pour le 5BDWAZ, vous devrez faire un tri pour chacune "
                                        "des\r\ncinq bandes WAZ (80m, 40m, 20m, 15m et 10m)."));
}

void TDiploForm::bandChosen(int i)
{
    if (m_busy || !m_waz)
        return;
    // Picking the 160 m or satellite band switches to the matching WAZ type, which then checks
    // that band itself.
    if (i == k160) {
        setTypeIndex(kWaz160);
        return;
    }
    if (i == kSat) {
        setTypeIndex(kWazSat);
        return;
    }
    const int type = typeIndex();
    // The 160 m type allows no other band, and the five-band type refuses a band outside its five
    // with a beep and a message, falling back to 80 m.
    if (type == kWaz160) {
        setBand(k160);
    } else if (type == kWazFive && !WazFiveBandItem(i)) {
        UI().beep();
        UI().information(this, QStringLiteral("Information"),
                         QStringLiteral("Cette bande ne fait pas partie du 5BDWAZ"));
        setBand(k80);
    }
}

WazChoice TDiploForm::wazChoice()
{
    WazChoice c;
    // Button ids count from 0 but the type from 1, so type 3 is button 2 (any band) and type 4 is
    // the five-band button 3; other types leave the band empty, as does a refused five-band item
    // after the warning.
    c.type = typeIndex() + 1;
    c.mode = specText();
    const int item = bandIndex();
    if (c.type == 3) {
        c.band = WazBandText(item);
    } else if (c.type == 4) {
        if (WazFiveBandItem(item))
            c.band = WazBandText(item);
        else
            UI().warning(this, QStringLiteral("Attention !"), QStringLiteral("Erreur de bande !"));
    }
    return c;
}

} // namespace trafi
