/*
 * A modal two-tab dialog edits, in place, the caller's column records and grid style, both held by
 * reference. Lambdas connected in the constructor write each widget change straight into those
 * shared values. The dialog therefore keeps no copy, and rejecting it does not undo edits already
 * made. showColumn and showGeneral copy values into the widgets under m_filling, which stops the
 * signals they trigger from writing back. paintPreviews and chooseColor repaint two labels that
 * preview the header and the alternate band.
 */
#include "views/colform.h"

#include "ui/interaction.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Builds a titled group of radio buttons whose ids are their item indices, e.g. the sizes 8, 9,
// 10, 11 get ids 0 to 3. The group is returned through the reference argument and owned by the
// box, and each button is named objectName plus its index.
QGroupBox *radioGroup(QWidget *parent, const QString &objectName, const QString &title,
                      const QStringList &items, QButtonGroup *&group, bool horizontal)
{
    auto *box = new QGroupBox(title, parent);
    box->setObjectName(objectName);
    QBoxLayout *lay = horizontal ? static_cast<QBoxLayout *>(new QHBoxLayout(box))
                                 : static_cast<QBoxLayout *>(new QVBoxLayout(box));
    group = new QButtonGroup(box);
    group->setObjectName(objectName + QStringLiteral("Buttons"));
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], box);
        b->setObjectName(objectName + QString::number(i));
        group->addButton(b, i);
        lay->addWidget(b);
    }
    return box;
}

QPushButton *button(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    return b;
}

void selectFont(QFontComboBox *box, const QString &name)
{
    // setCurrentFont emits currentFontChanged; callers hold m_filling so a substituted family does
    // not overwrite the stored name.
    box->setCurrentFont(QFont(name));
    // The installed fonts may lack the stored one: keep its name shown.
    if (box->currentText() != name)
        box->setEditText(name);
}

} // namespace

TColForm::ColorChooser &TColForm::colorChooser()
{
    // One static chooser serves the whole program; since a reference is returned, assigning
    // through it changes what every later chooseColor uses. A cancelled dialog or an invalid
    // colour both yield no value.
    static ColorChooser chooser = [](const QColor &initial, QWidget *parent) -> std::optional<QColor> {
        bool ok = false;
        const QColor c = UI().chooseColor(parent, initial, &ok);
        if (!ok || !c.isValid())
            return std::nullopt;
        return c;
    };
    return chooser;
}

TColForm::TColForm(TColRecs &cols, TGridStyle &style, QWidget *parent)
    : QDialog(parent), m_cols(cols), m_style(style)
{
    setObjectName(QStringLiteral("TColForm"));
    setWindowTitle(QStringLiteral("Configuration du tableau"));
    setModal(true);

    auto *pages = new QTabWidget(this);
    pages->setObjectName(QStringLiteral("PageControl"));

    // --- "Aspect général"
    auto *general = new QWidget(pages);
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto *genLay = new QHBoxLayout(general);

    auto *lignes = new QGroupBox(QStringLiteral(" Lignes "), general);
    auto *ligLay = new QVBoxLayout(lignes);
    auto *tabPolice = new QGroupBox(QStringLiteral(" Police "), lignes);
    auto *tpLay = new QGridLayout(tabPolice);
    tpLay->addWidget(new QLabel(QStringLiteral("Nom"), tabPolice), 0, 0);
    m_tabFont = new QFontComboBox(tabPolice);
    m_tabFont->setObjectName(QStringLiteral("TABFONTBOX"));
    tpLay->addWidget(m_tabFont, 0, 1);
    // Both size groups share this list, which makes point size equal to button id plus 8.
    const QStringList sizes{QStringLiteral("8"), QStringLiteral("9"), QStringLiteral("10"), QStringLiteral("11")};
    tpLay->addWidget(radioGroup(tabPolice, QStringLiteral("TABSize"), QStringLiteral(" Taille "), sizes,
                                m_tabSize, true),
                     1, 0, 1, 2);
    ligLay->addWidget(tabPolice);
    m_altBnd = new QLabel(QStringLiteral("Configuration actuelle des lignes du tableau"), lignes);
    m_altBnd->setObjectName(QStringLiteral("ALTBND"));
    m_altBnd->setAlignment(Qt::AlignCenter);
    m_altBnd->setAutoFillBackground(true);
    m_altBnd->setFrameShape(QFrame::Panel);
    m_altBnd->setMinimumHeight(32);
    ligLay->addWidget(m_altBnd);
    auto *altBtn = button(lignes, QStringLiteral("ALTColorBtn"), QStringLiteral("Couleur de bande alternée"));
    ligLay->addWidget(altBtn);
    auto *defBtn = button(lignes, QStringLiteral("DefaultBtn"), QStringLiteral("Retour aux valeurs\npar défaut"));
    defBtn->setMinimumHeight(40);
    ligLay->addWidget(defBtn);
    ligLay->addStretch();
    genLay->addWidget(lignes);

    auto *entete = new QGroupBox(QStringLiteral("En-tête de la liste des QSO"), general);
    auto *entLay = new QVBoxLayout(entete);
    m_header = new QLabel(QStringLiteral("Configuration actuelle de l'en-tête du tableau"), entete);
    m_header->setObjectName(QStringLiteral("HEADER"));
    m_header->setAlignment(Qt::AlignCenter);
    m_header->setAutoFillBackground(true);
    m_header->setFrameShape(QFrame::Panel);
    m_header->setMinimumHeight(32);
    entLay->addWidget(m_header);
    auto *hdPolice = new QGroupBox(QStringLiteral(" Police "), entete);
    auto *hpLay = new QGridLayout(hdPolice);
    hpLay->addWidget(new QLabel(QStringLiteral("Nom"), hdPolice), 0, 0);
    m_headerFont = new QFontComboBox(hdPolice);
    m_headerFont->setObjectName(QStringLiteral("HEADERFONTBOX"));
    hpLay->addWidget(m_headerFont, 0, 1);
    hpLay->addWidget(radioGroup(hdPolice, QStringLiteral("HEADERFNTSIZE"), QStringLiteral(" Taille "), sizes,
                                m_headerSize, true),
                     1, 0, 1, 2);
    m_headerBold = new QCheckBox(QStringLiteral("Caractères gras"), hdPolice);
    m_headerBold->setObjectName(QStringLiteral("HEADERFNTSTYLE"));
    hpLay->addWidget(m_headerBold, 2, 0, 1, 2);
    auto *hdFntColor = button(hdPolice, QStringLiteral("HEADERFntColorBtn"), QStringLiteral("Couleur de police"));
    hpLay->addWidget(hdFntColor, 3, 0, 1, 2);
    entLay->addWidget(hdPolice);
    auto *hdColor = button(entete, QStringLiteral("HEADERColorBtn"), QStringLiteral("Couleur de l'en-tête du tableau"));
    entLay->addWidget(hdColor);
    entLay->addStretch();
    genLay->addWidget(entete);
    pages->addTab(general, QStringLiteral("Aspect général"));

    // --- "Colonnes"
    auto *colPage = new QWidget(pages);
    colPage->setObjectName(QStringLiteral("ColumnsPage"));
    auto *cpLay = new QVBoxLayout(colPage);
    auto *cfg = new QGroupBox(QStringLiteral(" Configuration des colonnes "), colPage);
    auto *cfgLay = new QHBoxLayout(cfg);
    m_colBox = new QListWidget(cfg);
    m_colBox->setObjectName(QStringLiteral("ColBox"));
    // showColumn takes each row of this list as a column index into m_cols.
    m_colBox->addItems(columnBoxLabels());
    cfgLay->addWidget(m_colBox);
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("Texte de l'en-tête"), cfg));
    m_nomEdit = new QLineEdit(cfg);
    m_nomEdit->setObjectName(QStringLiteral("NOMEdit"));
    right->addWidget(m_nomEdit);
    right->addWidget(radioGroup(cfg, QStringLiteral("COLAlignGroup"), QStringLiteral(" Alignement "),
                                {QStringLiteral("Gauche"), QStringLiteral("Centré"), QStringLiteral("Droite")},
                                m_align, false));
    right->addWidget(radioGroup(cfg, QStringLiteral("COLVisiGroup"), QStringLiteral(" Visibilité "),
                                {QStringLiteral("Colonne visible"), QStringLiteral("Colonne non visible")},
                                m_visi, false));
    m_gras = new QCheckBox(QStringLiteral("Colonne en caractères gras"), cfg);
    m_gras->setObjectName(QStringLiteral("COLGrasBox"));
    right->addWidget(m_gras);
    auto *colColor = button(cfg, QStringLiteral("COLFONTCOLORBtn"), QStringLiteral("Couleur de police de la colonne"));
    right->addWidget(colColor);
    right->addStretch();
    cfgLay->addLayout(right);
    cpLay->addWidget(cfg);
    pages->addTab(colPage, QStringLiteral("Colonnes"));

    auto *okBtn = button(this, QStringLiteral("OKBtn"), QStringLiteral("Accepter"));
    okBtn->setToolTip(QStringLiteral("Appliquer et quitter"));
    okBtn->setDefault(true);
    auto *cancelBtn = button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Annuler"));
    auto *btnLay = new QHBoxLayout;
    btnLay->addStretch();
    btnLay->addWidget(okBtn);
    btnLay->addWidget(cancelBtn);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(pages);
    lay->addLayout(btnLay);

    // Accept and reject only close the dialog; the values were already written while editing.
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);

    // Every edit goes at once into the shared values.
    connect(m_colBox, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 arrives when the list has no current item and is ignored.
        if (row >= 0)
            showColumn(row);
    });
    connect(m_nomEdit, &QLineEdit::textChanged, this, [this](const QString &t) {
        // m_sel is the column showColumn last displayed; every column edit below goes to it.
        if (!m_filling)
            m_cols[m_sel].title = t;
    });
    // Ids follow item order: 0 left, 1 centred, 2 right. setChecked in showColumn does not emit
    // idClicked, so no m_filling check is needed.
    connect(m_align, &QButtonGroup::idClicked, this, [this](int id) { m_cols[m_sel].align = id; });
    // Id 0 is "Colonne visible", so only the first button makes the column visible.
    connect(m_visi, &QButtonGroup::idClicked, this, [this](int id) { m_cols[m_sel].visible = id == 0; });
    connect(m_gras, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_cols[m_sel].bold = on;
    });
    // paint is false because no preview shows column colours.
    connect(colColor, &QPushButton::clicked, this, [this] { chooseColor(m_cols[m_sel].fontColor, false); });
    connect(m_tabFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (!m_filling)
            m_style.tableFontName = f.family();
    });
    // e.g. the third size button, id 2, stores 10 points.
    connect(m_tabSize, &QButtonGroup::idClicked, this, [this](int id) { m_style.tableFontSize = id + 8; });
    connect(m_headerFont, &QFontComboBox::currentFontChanged, this, [this](const QFont &f) {
        if (!m_filling)
            m_style.titleFontName = f.family();
    });
    connect(m_headerSize, &QButtonGroup::idClicked, this, [this](int id) { m_style.titleFontSize = id + 8; });
    connect(m_headerBold, &QCheckBox::toggled, this, [this](bool on) {
        if (!m_filling)
            m_style.titleFontBold = on;
    });
    // These three colours appear in the previews, so they repaint at once.
    connect(hdFntColor, &QPushButton::clicked, this, [this] { chooseColor(m_style.titleFontColor, true); });
    connect(hdColor, &QPushButton::clicked, this, [this] { chooseColor(m_style.titleBandColor, true); });
    connect(altBtn, &QPushButton::clicked, this, [this] { chooseColor(m_style.alternateColor, true); });
    connect(defBtn, &QPushButton::clicked, this, &TColForm::DefaultBtnClick);

    m_colBox->setCurrentRow(0);
    // Widgets are filled only after all connections exist, and under m_filling, so filling writes
    // nothing back.
    showColumn(0);
    showGeneral();
    paintPreviews();
    // The size is fixed from the hint of the filled dialog, so later preview font changes do not
    // resize it.
    setFixedSize(sizeHint());
}

void TColForm::showColumn(int index)
{
    // Clamps into the column range, so an index past the end shows the last column and a negative
    // one the first.
    m_sel = qBound(0, index, GridColumnCount - 1);
    const TColRec &c = m_cols[m_sel];
    m_filling = true;
    m_nomEdit->setText(c.title);
    // An align outside 0 to 2 has no button and leaves the previous radio checked.
    if (auto *b = m_align->button(c.align))
        b->setChecked(true);
    // The visibility group always has both buttons, so this lookup needs no check.
    m_visi->button(c.visible ? 0 : 1)->setChecked(true);
    m_gras->setChecked(c.bold);
    m_filling = false;
}

void TColForm::showGeneral()
{
    m_filling = true;
    selectFont(m_tabFont, m_style.tableFontName);
    selectFont(m_headerFont, m_style.titleFontName);
    // The inverse of id plus 8: a size of 10 checks button 2, while a size outside 8 to 11 finds
    // no button and leaves the group as it was.
    if (auto *b = m_tabSize->button(m_style.tableFontSize - 8))
        b->setChecked(true);
    if (auto *b = m_headerSize->button(m_style.titleFontSize - 8))
        b->setChecked(true);
    m_headerBold->setChecked(m_style.titleFontBold);
    m_filling = false;
}

void TColForm::paintPreviews()
{
    QPalette hp = m_header->palette();
    // The labels fill their background, so Window gives the band colour and WindowText the text
    // colour.
    hp.setColor(QPalette::Window, toQColor(m_style.titleBandColor));
    hp.setColor(QPalette::WindowText, toQColor(m_style.titleFontColor));
    m_header->setPalette(hp);
    // Built from the stored name, so a family missing on the system falls back as QFont resolves
    // it.
    QFont hf(m_style.titleFontName);
    hf.setPointSize(m_style.titleFontSize);
    hf.setBold(m_style.titleFontBold);
    m_header->setFont(hf);

    QPalette ap = m_altBnd->palette();
    ap.setColor(QPalette::Window, toQColor(m_style.alternateColor));
    m_altBnd->setPalette(ap);
    QFont af(m_style.tableFontName);
    af.setPointSize(m_style.tableFontSize);
    m_altBnd->setFont(af);
}

void TColForm::chooseColor(TColor &target, bool paint)
{
    // target refers into m_cols or m_style, so the chosen colour is stored there directly; a
    // chooser returning nothing leaves it unchanged.
    const std::optional<QColor> c = colorChooser()(toQColor(target), this);
    if (!c)
        return;
    target = fromQColor(*c);
    if (paint) {
        // Only the colours follow at once; font choices show at the next opening.
        QPalette hp = m_header->palette();
        hp.setColor(QPalette::Window, toQColor(m_style.titleBandColor));
        hp.setColor(QPalette::WindowText, toQColor(m_style.titleFontColor));
        m_header->setPalette(hp);
        QPalette ap = m_altBnd->palette();
        ap.setColor(QPalette::Window, toQColor(m_style.alternateColor));
        m_altBnd->setPalette(ap);
    }
}

void TColForm::DefaultBtnClick()
{
    // Both shared values are replaced whole, then the general page is refilled under m_filling and
    // the previews repainted with the defaults.
    m_style = resetStyle();
    m_cols = resetColumns();
    showGeneral();
    paintPreviews();
    // The "Colonnes" page is left as it is; selecting a column shows its new values.
}

} // namespace trafi
