#pragma once
// TGridPrintForm: how a grid is printed (title, orientation, margins in
// millimetres, font and sizes, borders, date and time, row spacing), then
// "Imprimer" or "Aperçu".
#include "awards/awardprint.h"

#include <QDialog>

class QCheckBox;
class QDoubleSpinBox;
class QFontComboBox;
class QLineEdit;
class QRadioButton;

namespace trafi {

class TGridPrintForm : public QDialog {
    Q_OBJECT
public:
    explicit TGridPrintForm(const GridPrintSettings &s, QWidget *parent = nullptr);
    GridPrintSettings settings() const;
    bool previewChosen() const { return m_preview; }

private:
    QLineEdit *m_title;
    QRadioButton *m_portrait, *m_landscape;
    QDoubleSpinBox *m_left, *m_top, *m_right, *m_bottom, *m_titleSize, *m_bodySize, *m_spacing;
    QFontComboBox *m_font;
    QCheckBox *m_borders, *m_dateTime;
    bool m_preview = false;
};

} // namespace trafi
