#pragma once
// TColForm, "Configuration du tableau": the grid's columns (shown, order,
// width, alignment, colours, font) as the operator sets them.
#include <QDialog>
#include <functional>
#include <optional>

#include "views/colrec.h"

class QButtonGroup;
class QCheckBox;
class QFontComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace trafi {

// "Configuration du tableau": edits the shared column settings and style in
// memory; the grid applies and stores them when the dialog ends with OK.
class TColForm : public QDialog {
    Q_OBJECT
public:
    // Colour chooser preset to a value; no value when cancelled.
    using ColorChooser = std::function<std::optional<QColor>(const QColor &initial, QWidget *parent)>;

    explicit TColForm(TColRecs &cols, TGridStyle &style, QWidget *parent = nullptr);

    // The colour chooser of the interaction layer unless a test replaces it.
    static ColorChooser &colorChooser();

    int selectedColumn() const { return m_sel; }

private:
    void showColumn(int index);
    void showGeneral();
    void paintPreviews();
    void chooseColor(TColor &target, bool paint);
    void DefaultBtnClick();

    TColRecs &m_cols;
    TGridStyle &m_style;
    int m_sel = 0;
    bool m_filling = false;

    QFontComboBox *m_tabFont = nullptr;
    QButtonGroup *m_tabSize = nullptr;
    QLabel *m_altBnd = nullptr;
    QLabel *m_header = nullptr;
    QFontComboBox *m_headerFont = nullptr;
    QButtonGroup *m_headerSize = nullptr;
    QCheckBox *m_headerBold = nullptr;
    QListWidget *m_colBox = nullptr;
    QLineEdit *m_nomEdit = nullptr;
    QButtonGroup *m_align = nullptr;
    QButtonGroup *m_visi = nullptr;
    QCheckBox *m_gras = nullptr;
};

} // namespace trafi
