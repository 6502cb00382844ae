/*
 * Builds a modal dialog whose controls are filled from a GridPrintSettings value; settings() reads
 * the same controls back into a new value. A field added to GridPrintSettings therefore needs a
 * control, a line in the constructor and a line in settings(). "Imprimer" and "Aperçu" both accept
 * the dialog. Only "Aperçu" sets the flag that previewChosen() reports, so after an accepted
 * exec() the caller checks that flag to tell them apart. Each control gets an object name, so it
 * can be found by name.
 */
#include "awards/gridprintform.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace trafi {

namespace {
QDoubleSpinBox *spin(QWidget *parent, const char *name, double value, double max,
                     const QString &suffix)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(0, max);
    s->setDecimals(1);
    s->setSuffix(suffix);
    s->setValue(value);
    return s;
}
} // namespace

TGridPrintForm::TGridPrintForm(const GridPrintSettings &s, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TGridPrintForm"));
    m_title = new QLineEdit(s.title, this);
    m_title->setObjectName(QStringLiteral("TitleEdit"));

    auto *orient = new QGroupBox(QStringLiteral(" Orientation "), this);
    auto *ol = new QHBoxLayout(orient);
    m_portrait = new QRadioButton(QStringLiteral("Portrait"), orient);
    m_portrait->setObjectName(QStringLiteral("PortraitBtn"));
    m_landscape = new QRadioButton(QStringLiteral("Paysage"), orient);
    m_landscape->setObjectName(QStringLiteral("PaysageBtn"));
    (s.orientation == QPageLayout::Landscape ? m_landscape : m_portrait)->setChecked(true);
    // Exactly one button was checked just above: QPageLayout::Landscape checks "Paysage", and any
    // other orientation checks "Portrait". Both buttons share the group box as parent, so they
    // stay mutually exclusive.
    ol->addWidget(m_portrait);
    ol->addWidget(m_landscape);

    const QString mm = QStringLiteral(" mm");
    auto *margins = new QGroupBox(QStringLiteral(" Marges "), this);
    auto *ml = new QGridLayout(margins);
    // Each margin is limited to 0 to 80 mm; a larger saved margin comes back from settings() as
    // 80.
    m_left = spin(margins, "LeftSpin", s.left, 80, mm);
    m_top = spin(margins, "TopSpin", s.top, 80, mm);
    m_right = spin(margins, "RightSpin", s.right, 80, mm);
    m_bottom = spin(margins, "BottomSpin", s.bottom, 80, mm);
    ml->addWidget(new QLabel(QStringLiteral("Gauche"), margins), 0, 0);
    ml->addWidget(m_left, 0, 1);
    ml->addWidget(new QLabel(QStringLiteral("Haut"), margins), 0, 2);
    ml->addWidget(m_top, 0, 3);
    ml->addWidget(new QLabel(QStringLiteral("Droite"), margins), 1, 0);
    ml->addWidget(m_right, 1, 1);
    ml->addWidget(new QLabel(QStringLiteral("Bas"), margins), 1, 2);
    ml->addWidget(m_bottom, 1, 3);

    auto *fonts = new QGroupBox(QStringLiteral(" Polices "), this);
    auto *fl = new QFormLayout(fonts);
    m_font = new QFontComboBox(fonts);
    m_font->setObjectName(QStringLiteral("FontCombo"));
    // Only the family name is taken from the settings; the point sizes are held separately by the
    // two spin boxes below, up to 36 pt for the title and 24 pt for the body.
    m_font->setCurrentFont(QFont(s.fontFamily));
    m_titleSize = spin(fonts, "TitleSizeSpin", s.titlePoints, 36, QStringLiteral(" pt"));
    m_bodySize = spin(fonts, "BodySizeSpin", s.bodyPoints, 24, QStringLiteral(" pt"));
    fl->addRow(QStringLiteral("Police"), m_font);
    fl->addRow(QStringLiteral("Titre"), m_titleSize);
    fl->addRow(QStringLiteral("Texte"), m_bodySize);

    m_borders = new QCheckBox(QStringLiteral("Bordures"), this);
    m_borders->setObjectName(QStringLiteral("BordersBox"));
    m_borders->setChecked(s.borders);
    m_dateTime = new QCheckBox(QStringLiteral("Date et heure"), this);
    m_dateTime->setObjectName(QStringLiteral("DateTimeBox"));
    m_dateTime->setChecked(s.dateTime);
    // Row spacing is limited to 0 to 20 mm and, unlike the other spins, is parented directly to
    // the dialog.
    m_spacing = spin(this, "SpacingSpin", s.rowSpacing, 20, mm);

    auto *print = new QPushButton(QStringLiteral("&Imprimer"), this);
    print->setObjectName(QStringLiteral("PrintBtn"));
    // As the default button, "Imprimer" is also triggered by Enter.
    print->setDefault(true);
    auto *preview = new QPushButton(QStringLiteral("&Aperçu"), this);
    preview->setObjectName(QStringLiteral("PreviewBtn"));
    auto *cancel = new QPushButton(QStringLiteral("A&nnuler"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(print, &QPushButton::clicked, this, &QDialog::accept);
    // The flag is set before accept(), so it is already true when exec() returns. "Imprimer"
    // leaves it false.
    connect(preview, &QPushButton::clicked, this, [this] {
        m_preview = true;
        accept();
    });
    // Rejecting leaves m_preview unchanged, so after a cancel the caller should look at the exec()
    // result, not at previewChosen().
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto *lay = new QVBoxLayout(this);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("Titre"), m_title);
    lay->addLayout(top);
    lay->addWidget(orient);
    lay->addWidget(margins);
    lay->addWidget(fonts);
    auto *opts = new QHBoxLayout;
    opts->addWidget(m_borders);
    opts->addWidget(m_dateTime);
    opts->addWidget(new QLabel(QStringLiteral("Interligne"), this));
    opts->addWidget(m_spacing);
    lay->addLayout(opts);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(print);
    row->addWidget(preview);
    row->addWidget(cancel);
    lay->addLayout(row);
}

// Reads every control back at the moment of the call, so it reflects whatever the user last
// entered, even after a cancel.
GridPrintSettings TGridPrintForm::settings() const
{
    GridPrintSettings s;
    s.title = m_title->text();
    // Yields only the two orientations: Portrait whenever "Paysage" is not checked.
    s.orientation = m_landscape->isChecked() ? QPageLayout::Landscape : QPageLayout::Portrait;
    s.left = m_left->value();
    s.top = m_top->value();
    s.right = m_right->value();
    s.bottom = m_bottom->value();
    s.fontFamily = m_font->currentFont().family();
    s.titlePoints = m_titleSize->value();
    s.bodyPoints = m_bodySize->value();
    s.borders = m_borders->isChecked();
    s.dateTime = m_dateTime->isChecked();
    s.rowSpacing = m_spacing->value();
    return s;
}

} // namespace trafi
