/*
 * Builds the search, sort and print window over the logbook table. The first tab shows the logbook
 * through FindGridModel, which colours, aligns and bolds the first six columns from settings; a
 * search runs against the TraficTable, and chosen rows go into a PrintSelection through the Add
 * buttons or a right-button drag onto the print list, whose lines show their details and can be
 * removed, marked or set as QSL received and sent. The second tab picks the report type, the data
 * (whole file or the list), the label model and its geometry, then previews, prints or writes a
 * PDF through the Document that BuildReport makes. Closing stores placement and label model and
 * tells the main window.
 */
#include "search/findform.h"

#include "ui/zerokeyfilter.h"
#include "logbook/logbooktable.h"
#include "logbook/traficsource.h"
#include "print/labelsketch.h"
#include "print/qslstatusdlg.h"
#include "ui/framefit.h"
#include "ui/interaction.h"
#include "ui/msgform.h"
#include "ui/printer.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/defaults.h"
#include "ui/shellstate.h"
#include "ui/shellregistry.h"
#include "views/tcolor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QDrag>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace trafi::print {

namespace Q = QsoField;

namespace {
const QString kAttention = QStringLiteral("Attention !");
const QString kConfirmation = QStringLiteral("Confirmation");
const QString kDivers = QStringLiteral("Divers");
// Private format for rows dragged from the grid; the print list only accepts drops that carry it.
const QString kDragMime = QStringLiteral("application/x-trafilog-findrows");

// Stored colour values (0x00BBGGRR) of the defaults.
constexpr qint32 kRed = 0x000000FF;
constexpr qint32 kNavy = 0x00800000;
constexpr qint32 kGreen = 0x00008000;

// The busy cursor lasts as long as the object; the destructor restores it even when an exception
// leaves the scope.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Registering under id lets idClicked and button(id) find the button.
QRadioButton *radio(const QString &text, QButtonGroup *group, int id, QWidget *parent)
{
    auto *b = new QRadioButton(text, parent);
    group->addButton(b, id);
    return b;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

Qt::Alignment alignOf(int a)
{
    // Stored codes: 0 left, 2 right, anything else centred, always centred vertically.
    return (a == 0 ? Qt::AlignLeft : a == 2 ? Qt::AlignRight : Qt::AlignHCenter) | Qt::AlignVCenter;
}
} // namespace

// ---- grid look -------------------------------------------------------------------

FindGridLook DefaultFindGridLook()
{
    FindGridLook l;
    l.titleBand = tcolor::GradientInactiveCaption;
    l.titleFont = tcolor::WindowText;
    l.alternate = tcolor::InactiveCaption;
    // All six columns are bold; column 1 alone is left-aligned (0), the others centred (1), with
    // red, navy, green, green, navy, navy text.
    const qint32 colors[6] = {kRed, kNavy, kGreen, kGreen, kNavy, kNavy};
    for (int i = 0; i < 6; ++i)
        l.cols[i] = FindColumnLook{i == 1 ? 0 : 1, colors[i], true};
    return l;
}

void ReadFindGridLook(const Settings &s, FindGridLook &l)
{
    // Each key falls back to what l already holds, so passing the defaults in keeps them for
    // missing keys; per-column keys are numbered, e.g. ColAlign0 to ColAlign5.
    l.titleBand = s.readInteger(kDivers, QStringLiteral("TitleBandColor"), l.titleBand);
    l.titleFont = s.readInteger(kDivers, QStringLiteral("TitleFontColor"), l.titleFont);
    l.alternate = s.readInteger(kDivers, QStringLiteral("AlternateColor"), l.alternate);
    for (int i = 0; i < 6; ++i) {
        l.cols[i].align = s.readInteger(kDivers, QStringLiteral("ColAlign%1").arg(i), l.cols[i].align);
        l.cols[i].color = s.readInteger(kDivers, QStringLiteral("ColFColor%1").arg(i), l.cols[i].color);
        l.cols[i].bold = s.readBool(kDivers, QStringLiteral("ColFBold%1").arg(i), l.cols[i].bold);
    }
}

FindGridModel::FindGridModel(QObject *parent) : QIdentityProxyModel(parent)
{
    m_look = DefaultFindGridLook();
}

void FindGridModel::setLook(const FindGridLook &look)
{
    m_look = look;
    // Views repaint on dataChanged; an empty model has no valid index range, so nothing is
    // emitted.
    if (rowCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

QVariant FindGridModel::data(const QModelIndex &index, int role) const
{
    const int c = index.column();
    // Only style roles of columns 0 to 5 are overridden; display data and every other column pass
    // through from the source.
    if (c >= 0 && c < 6) {
        switch (role) {
        case Qt::ForegroundRole: return toQColor(m_look.cols[c].color);
        case Qt::TextAlignmentRole: return QVariant::fromValue(alignOf(m_look.cols[c].align));
        case Qt::FontRole: {
            QFont f;
            f.setBold(m_look.cols[c].bold);
            return f;
        }
        case Qt::BackgroundRole:
            // Odd rows get the alternate colour; even rows return an empty variant so the view's
            // default background shows.
            return index.row() % 2 ? QVariant(toQColor(m_look.alternate)) : QVariant();
        default: break;
        }
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant FindGridModel::headerData(int section, Qt::Orientation o, int role) const
{
    // These six captions replace the source headers for the visible columns.
    static const char *titles[6] = {"N°", "INDICATIF", "DATE", "HEURE", "BANDE", "MODE"};
    if (o == Qt::Horizontal && section >= 0 && section < 6) {
        if (role == Qt::DisplayRole)
            return QString::fromUtf8(titles[section]);
        if (role == Qt::ForegroundRole)
            return toQColor(m_look.titleFont);
        if (role == Qt::BackgroundRole)
            return toQColor(m_look.titleBand);
    }
    return QIdentityProxyModel::headerData(section, o, role);
}

// ---- the window --------------------------------------------------------------------

TFindForm::TFindForm(TraficTable &table, QAbstractItemModel *source, IShell *shell, QWidget *parent)
    : QWidget(parent), m_table(table), m_shell(shell)
{
    setObjectName(QStringLiteral("TFindForm"));
    setWindowTitle(QStringLiteral("Recherches, tris et impression"));

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl"));
    auto *search = new QWidget;
    search->setObjectName(QStringLiteral("SearchPage"));
    auto *printPage = new QWidget;
    printPage->setObjectName(QStringLiteral("PrintPage"));
    m_pages->addTab(search, QStringLiteral("Recherche et tri des QSO"));
    m_pages->addTab(printPage, QStringLiteral("Impression"));
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(4, 4, 4, 4);
    lay->addWidget(m_pages);

    m_model = new FindGridModel(this);
    m_model->setSourceModel(source);
    buildSearchPage(search);
    buildPrintPage(printPage);
    // Settings are read after both pages exist, since readSettings checks a label model button and
    // draws the sketch.
    readSettings();

    // The state at opening.
    for (QPushButton *b : {m_addBtn, m_addAllBtn, m_removeBtn, m_emptyBtn, m_markBtn, m_qslBtn,
                           m_findBtn, m_zeroBtn, m_printBtn})
        b->setEnabled(false);
    m_label29->setText(QStringLiteral("0 Qso dans la liste"));
    m_panel8->setText(QStringLiteral("Liste vide"));
    setInfo(QStringLiteral(" Informations"));
    // Checking a button does not emit idClicked, so the handler is called by hand to show the
    // matching input.
    m_kinds->button(Indicatif)->setChecked(true);
    FindRadioGroupClick(Indicatif);
    // Same for the report type: the QSO list is set up by calling its handler.
    m_reportType->button(1)->setChecked(true);
    ReportTypeClick(1);
    m_pages->setCurrentIndex(0);
    resize(900, 560);
}

void TFindForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Never narrower than its contents: the search panel would lie over the grid.
    FitFrameOnce(this, QSize(900, 560));
}

TFindForm::~TFindForm() = default;

void TFindForm::buildSearchPage(QWidget *page)
{
    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("FINDGrid"));
    m_grid->setModel(m_model);
    // Only the first six columns are shown, the ones FindGridModel styles and titles.
    for (int c = 6; c < m_model->columnCount(); ++c)
        m_grid->setColumnHidden(c, true);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Row height is the font height plus 4 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(m_grid->fontMetrics().height() + 4);
    m_grid->verticalHeader()->hide();
    m_grid->setToolTip(QStringLiteral(
        "Sélectionnez un ou plusieurs QSO et faites un click-droit pour \r\nles tirer dans la liste "
        "de droite et les ajouter à la série \r\ndes QSO ou QSL à imprimer. Maintenir la touche enfoncée."));
    m_grid->setColumnWidth(0, 50);
    m_grid->setColumnWidth(1, 90);
    m_grid->setColumnWidth(2, 90);
    m_grid->setColumnWidth(3, 48);
    m_grid->setColumnWidth(4, 52);
    m_grid->setColumnWidth(5, 60);
    m_grid->setMinimumWidth(410);
    // The viewport filter takes right-button presses and moves to start a drag without changing
    // the selection.
    m_grid->viewport()->installEventFilter(this);
    m_grid->setAcceptDrops(false);
    // A double click adds the selected rows, like the Add button.
    connect(m_grid, &QTableView::doubleClicked, this, [this] { AddBtnClick(); });

    // Search kinds.
    auto *kindBox = new QGroupBox(QStringLiteral(" Chercher "), page);
    kindBox->setObjectName(QStringLiteral("FindRadioGroup"));
    m_kinds = new QButtonGroup(this);
    auto *kg = new QGridLayout(kindBox);
    kg->setVerticalSpacing(1);
    for (int k = 0; k < SearchKindCount; ++k)
        kg->addWidget(radio(SearchItem(k), m_kinds, k, kindBox), k % 6, k / 6);
    connect(m_kinds, &QButtonGroup::idClicked, this, &TFindForm::FindRadioGroupClick);

    m_prompt = new QLabel(QStringLiteral("Chercher..."), page);
    m_prompt->setObjectName(QStringLiteral("Label17"));
    m_text = new QLineEdit(page);
    m_text->setObjectName(QStringLiteral("FindEdit"));
    m_text->setMaxLength(12);
    ZeroKeyFilter::install(m_text);
    // This filter clears the field on each focus-in; see eventFilter.
    m_text->installEventFilter(this);
    // Typed text is upper-cased in place with the cursor kept; setText emits no textEdited, so
    // this does not recurse.
    connect(m_text, &QLineEdit::textEdited, this, [this](const QString &t) {
        const QString up = t.toUpper();
        if (up != t) {
            const int pos = m_text->cursorPosition();
            m_text->setText(up);
            m_text->setCursorPosition(pos);
        }
        updateFindBtn();
    });
    m_date = new QDateEdit(page);
    m_date->setObjectName(QStringLiteral("FindDate"));
    m_date->setCalendarPopup(true);
    m_date->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    m_date->setDate(QDate::currentDate());
    m_band = new QComboBox(page);
    m_band->setObjectName(QStringLiteral("FindBand"));
    m_band->addItems(FindBands());
    // No band is chosen at first (index -1), which keeps Chercher off until one is picked; the
    // mode combo below does the same.
    m_band->setCurrentIndex(-1);
    m_mode = new QComboBox(page);
    m_mode->setObjectName(QStringLiteral("FindMode"));
    m_mode->addItems(FindModes());
    m_mode->setCurrentIndex(-1);
    m_num1 = new QLineEdit(page);
    m_num1->setObjectName(QStringLiteral("NumEdit1"));
    // The mask limits the field to five digits, with a blank shown for places not yet entered.
    m_num1->setInputMask(QStringLiteral("99999; "));
    m_num2 = new QLineEdit(page);
    m_num2->setObjectName(QStringLiteral("NumEdit2"));
    m_num2->setInputMask(QStringLiteral("99999; "));
    m_prompt2 = new QLabel(QStringLiteral("Numéro fin"), page);
    m_prompt2->setObjectName(QStringLiteral("Label18"));
    for (QLineEdit *e : {m_num1, m_num2})
        connect(e, &QLineEdit::textChanged, this, &TFindForm::updateFindBtn);
    connect(m_date, &QDateEdit::dateChanged, this, &TFindForm::updateFindBtn);
    connect(m_band, &QComboBox::currentIndexChanged, this, &TFindForm::updateFindBtn);
    connect(m_mode, &QComboBox::currentIndexChanged, this, &TFindForm::updateFindBtn);

    m_findBtn = button("FindBtn", QStringLiteral("&Chercher"), page);
    m_zeroBtn = button("ZeroBtn", QStringLiteral("&Annuler le tri"), page);
    m_addBtn = button("AddBtn", QStringLiteral("&Ajouter"), page);
    m_addAllBtn = button("AddAllBtn", QStringLiteral("&Tout ajouter"), page);
    connect(m_findBtn, &QPushButton::clicked, this, &TFindForm::FindBtnClick);
    connect(m_zeroBtn, &QPushButton::clicked, this, &TFindForm::ZeroBtnClick);
    connect(m_addBtn, &QPushButton::clicked, this, &TFindForm::AddBtnClick);
    connect(m_addAllBtn, &QPushButton::clicked, this, &TFindForm::AddAllBtnClick);

    // The print list and the details of its chosen line.
    m_list = new QListWidget(page);
    m_list->setObjectName(QStringLiteral("PrintList"));
    m_list->viewport()->setAcceptDrops(true);
    m_list->viewport()->installEventFilter(this);
    m_list->setMinimumWidth(110);
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        // Row -1 comes from a cleared list and is skipped, so no details are looked up.
        if (row >= 0)
            PrintListClick(row);
    });
    m_label29 = new QLabel(page);
    m_label29->setObjectName(QStringLiteral("Label29"));

    auto *details = new QGroupBox(page);
    details->setObjectName(QStringLiteral("DetailsPanel"));
    auto *dg = new QGridLayout(details);
    dg->setVerticalSpacing(2);
    // Names and captions run in step with the twelve detail labels; an empty caption makes the
    // label span both columns with no caption beside it.
    static const char *names[12] = {"INDQso", "DTEQso", "HREQso", "FRQQso", "MDEQso", "RSLQso",
                                    "RSMQso", "PYSQso", "CQZQso", "ITZQso", "WCZQso", "MNGQso"};
    static const char *captions[12] = {"", "Contacté le", "Heure", "Bande", "Mode", "Lui",
                                       "Moi", "", "CQ", "ITU", "WAC", ""};
    int row = 0;
    for (int i = 0; i < 12; ++i) {
        m_details[i] = new QLabel(details);
        m_details[i]->setObjectName(QLatin1String(names[i]));
        m_details[i]->setEnabled(false);
        // The first label, the call sign, is bold and three points larger.
        if (i == 0) {
            QFont f = m_details[i]->font();
            f.setBold(true);
            f.setPointSize(f.pointSize() + 3);
            m_details[i]->setFont(f);
            dg->addWidget(m_details[i], row++, 0, 1, 2);
        } else if (*captions[i]) {
            dg->addWidget(new QLabel(QString::fromUtf8(captions[i]), details), row, 0);
            dg->addWidget(m_details[i], row++, 1);
        } else {
            m_details[i]->setWordWrap(true);
            dg->addWidget(m_details[i], row++, 0, 1, 2);
        }
    }
    static const char *flagNames[4] = {"Qsl_Rec", "Qsl_Env", "IsPrinted", "IsMarked"};
    static const char *flagTexts[4] = {"QSL reçue", "QSL envoyée", "QSL imprimée", "QSO marqué"};
    for (int i = 0; i < 4; ++i) {
        m_flags[i] = new QLabel(QString::fromUtf8(flagTexts[i]), details);
        m_flags[i]->setObjectName(QLatin1String(flagNames[i]));
        m_flags[i]->setEnabled(false);
        // The four flags fill two rows of two below the details: flag i goes to row row + i / 2,
        // column i % 2.
        dg->addWidget(m_flags[i], row + i / 2, i % 2);
    }

    m_removeBtn = button("RemoveBtn", QStringLiteral("&Enlever"), page);
    m_emptyBtn = button("EmptyBtn", QStringLiteral("&Vider"), page);
    m_markBtn = button("MarkBtn", QStringLiteral("&Marquer"), page);
    m_dmkBtn = button("DmkBtn", QStringLiteral("&Démarquer tous les QSO du fichier"), page);
    m_qslBtn = button("QslBtn", QStringLiteral("&QSL reçue\r\net envoyée"), page);
    // The final caption uses a plain line break instead of the \r\n one passed to button().
    m_qslBtn->setText(QStringLiteral("&QSL reçue\net envoyée"));
    m_qslBtn->setMinimumHeight(40);
    m_printBtn = button("PrintBtn", QStringLiteral("&Impression"), page);
    connect(m_removeBtn, &QPushButton::clicked, this, &TFindForm::RemoveBtnClick);
    connect(m_emptyBtn, &QPushButton::clicked, this, &TFindForm::EmptyBtnClick);
    connect(m_markBtn, &QPushButton::clicked, this, &TFindForm::MarkBtnClick);
    connect(m_dmkBtn, &QPushButton::clicked, this, &TFindForm::DmkBtnClick);
    connect(m_qslBtn, &QPushButton::clicked, this, &TFindForm::QslBtnClick);
    connect(m_printBtn, &QPushButton::clicked, this, &TFindForm::PrintBtnClick);

    m_info = new QLabel(page);
    m_info->setObjectName(QStringLiteral("InfoPanel"));
    m_info->setFrameShape(QFrame::StyledPanel);
    m_info->setFrameShadow(QFrame::Sunken);

    // Layout: grid | search controls | print list and details.
    auto *middle = new QVBoxLayout;
    middle->addWidget(kindBox);
    middle->addWidget(m_prompt);
    middle->addWidget(m_text);
    middle->addWidget(m_date);
    middle->addWidget(m_band);
    middle->addWidget(m_mode);
    middle->addWidget(m_num1);
    middle->addWidget(m_prompt2);
    middle->addWidget(m_num2);
    auto *sb = new QGridLayout;
    sb->addWidget(m_findBtn, 0, 0);
    sb->addWidget(m_zeroBtn, 0, 1);
    sb->addWidget(m_addBtn, 1, 0);
    sb->addWidget(m_addAllBtn, 1, 1);
    middle->addLayout(sb);
    middle->addStretch();
    middle->addWidget(m_dmkBtn);

    auto *listCol = new QVBoxLayout;
    listCol->addWidget(m_list, 1);
    listCol->addWidget(m_label29);
    auto *lb = new QGridLayout;
    lb->addWidget(m_removeBtn, 0, 0);
    lb->addWidget(m_emptyBtn, 0, 1);
    lb->addWidget(m_markBtn, 1, 0);
    lb->addWidget(m_printBtn, 1, 1);
    lb->addWidget(m_qslBtn, 2, 0, 1, 2);
    auto *right = new QVBoxLayout;
    right->addWidget(details);
    right->addLayout(lb);
    right->addStretch();
    auto *lists = new QHBoxLayout;
    lists->addLayout(listCol, 1);
    lists->addLayout(right, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(m_grid, 3);
    top->addLayout(middle, 0);
    top->addLayout(lists, 2);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top, 1);
    v->addWidget(m_info);
}

void TFindForm::buildPrintPage(QWidget *page)
{
    auto *typeBox = new QGroupBox(QStringLiteral(" Type de rapport "), page);
    typeBox->setObjectName(QStringLiteral("ReportType"));
    m_reportType = new QButtonGroup(this);
    auto *tl = new QVBoxLayout(typeBox);
    // Report ids: 0 logbook, 1 QSO list, 2 labels; BuildReport and QRPrintBtnClick test these ids.
    tl->addWidget(radio(QStringLiteral("Carnet de trafic"), m_reportType, 0, typeBox));
    tl->addWidget(radio(QStringLiteral("Liste de Qso"), m_reportType, 1, typeBox));
    tl->addWidget(radio(QStringLiteral("Etiquettes"), m_reportType, 2, typeBox));
    connect(m_reportType, &QButtonGroup::idClicked, this, &TFindForm::ReportTypeClick);

    m_donnees = new QGroupBox(QStringLiteral(" Données "), page);
    m_donnees->setObjectName(QStringLiteral("DonneesGroup"));
    m_donneesGroup = new QButtonGroup(this);
    auto *dl = new QVBoxLayout(m_donnees);
    // Data ids: 0 the whole file, 1 the print list.
    dl->addWidget(radio(QStringLiteral("Tout le fichier"), m_donneesGroup, 0, m_donnees));
    dl->addWidget(radio(QStringLiteral("La liste triée"), m_donneesGroup, 1, m_donnees));
    m_donneesGroup->button(0)->setChecked(true);
    connect(m_donneesGroup, &QButtonGroup::idClicked, this, &TFindForm::DonneesGroupClick);

    m_pmm = new QGroupBox(QStringLiteral(" J'étais en... "), page);
    m_pmm->setObjectName(QStringLiteral("PMMGroup"));
    m_pmmGroup = new QButtonGroup(this);
    auto *pl = new QVBoxLayout(m_pmm);
    // Id 0 is the plain station; SuffixText turns the checked id into the title suffix when
    // printing from the list.
    const char *pmm[4] = {"Station (défaut)", "Portable", "Mobile", "Maritime/Mobile"};
    for (int i = 0; i < 4; ++i)
        pl->addWidget(radio(QString::fromUtf8(pmm[i]), m_pmmGroup, i, m_pmm));
    m_pmmGroup->button(0)->setChecked(true);
    // Usable only with the list as data; setDataChoice enables it for choice 1.
    m_pmm->setEnabled(false);

    m_models = new QGroupBox(QStringLiteral(" Modèles d'étiquettes "), page);
    m_models->setObjectName(QStringLiteral("LabelModels"));
    m_modelGroup = new QButtonGroup(this);
    auto *ml = new QGridLayout(m_models);
    ml->setVerticalSpacing(1);
    const QList<LabelModel> &models = LabelModels();
    // Seven models per column: model i at row i % 7, column i / 7; addPersonalItem follows the
    // same pattern.
    for (int i = 0; i < models.size(); ++i)
        ml->addWidget(radio(models[i].item, m_modelGroup, i, m_models), i % 7, i / 7);
    connect(m_modelGroup, &QButtonGroup::idClicked, this, &TFindForm::LabelModelsClick);

    m_adjust = new QGroupBox(QStringLiteral(" Réglages "), page);
    m_adjust->setObjectName(QStringLiteral("AdjustGroup"));
    auto *al = new QGridLayout(m_adjust);
    // One decimal, steps of 0.1 and the C locale, so the decimal separator is a dot whatever the
    // system locale.
    auto spin = [&](const char *name, const QString &caption, double max, int row) {
        auto *s = new QDoubleSpinBox(m_adjust);
        s->setObjectName(QLatin1String(name));
        s->setDecimals(1);
        s->setRange(0, max);
        s->setSingleStep(0.1);
        s->setLocale(QLocale::c());
        al->addWidget(new QLabel(caption, m_adjust), row, 0);
        al->addWidget(s, row, 1);
        // Hand edits redraw the sketch, but not while LabelModelsClick loads a model, which sets
        // m_adjusting around its five setValue calls and draws once after.
        connect(s, &QDoubleSpinBox::valueChanged, this, [this] {
            if (!m_adjusting)
                redrawSketch();
        });
        return s;
    };
    m_hlb = spin("HLBSpin", QStringLiteral("Hauteur"), 50, 0);
    m_mgh = spin("MGHSpin", QStringLiteral("Marges vert."), 50, 1);
    m_mgg = spin("MGGSpin", QStringLiteral("Marges horiz."), 50, 2);
    m_esp = spin("ESPSpin", QStringLiteral("Espacement"), 15, 3);
    m_col = spin("COLSpin", QStringLiteral("Colonnes"), 4, 4);
    // Geometry editing starts off; AdjustBtnClick toggles it together with the save and defaults
    // buttons.
    m_adjust->setEnabled(false);

    m_adjustBtn = button("AdjustBtn", QStringLiteral("&Réglages"), page);
    m_cfgPersoBtn = button("CfgPersoBtn", QStringLiteral("&Sauvegarde"), page);
    m_defaultCfgBtn = button("DefaultCfgBtn", QStringLiteral("&Valeurs par défaut"), page);
    m_cfgPersoBtn->setEnabled(false);
    m_defaultCfgBtn->setEnabled(false);
    connect(m_adjustBtn, &QPushButton::clicked, this, &TFindForm::AdjustBtnClick);
    connect(m_cfgPersoBtn, &QPushButton::clicked, this, &TFindForm::SaveConfigPersoClick);
    connect(m_defaultCfgBtn, &QPushButton::clicked, this, &TFindForm::LoadDefaultConfig);

    m_sketch = new LabelSketch(page);

    m_preVisuBtn = button("PreVisuBtn", QStringLiteral("&Prévisualiser"), page);
    m_qrPrintBtn = button("QRPrintBtn", QStringLiteral("&Imprimer"), page);
    m_pdfBtn = button("PDFBtn", QStringLiteral("P&DF..."), page);
    m_pdfBtn->setToolTip(QStringLiteral("Enregistrer l'impression dans un fichier PDF"));
    connect(m_preVisuBtn, &QPushButton::clicked, this, &TFindForm::PreVisuBtnClick);
    connect(m_qrPrintBtn, &QPushButton::clicked, this, [this] { QRPrintBtnClick(); });
    connect(m_pdfBtn, &QPushButton::clicked, this, &TFindForm::PDFBtnClick);

    m_printInfo = new QLabel(page);
    m_printInfo->setObjectName(QStringLiteral("PrintInfo"));
    m_printInfo->setFrameShape(QFrame::StyledPanel);
    m_printInfo->setFrameShadow(QFrame::Sunken);
    m_panel8 = new QLabel(page);
    m_panel8->setObjectName(QStringLiteral("Panel8"));
    m_panel8->setFrameShape(QFrame::StyledPanel);
    m_panel8->setFrameShadow(QFrame::Sunken);

    auto *left = new QVBoxLayout;
    left->addWidget(typeBox);
    left->addWidget(m_donnees);
    left->addWidget(m_pmm);
    left->addStretch();
    auto *mid = new QVBoxLayout;
    mid->addWidget(m_models);
    auto *adj = new QHBoxLayout;
    adj->addWidget(m_adjust);
    auto *adjBtns = new QVBoxLayout;
    adjBtns->addWidget(m_adjustBtn);
    adjBtns->addWidget(m_cfgPersoBtn);
    adjBtns->addWidget(m_defaultCfgBtn);
    adjBtns->addStretch();
    adj->addLayout(adjBtns);
    mid->addLayout(adj);
    mid->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(m_sketch, 1);
    auto *out = new QHBoxLayout;
    out->addWidget(m_preVisuBtn);
    out->addWidget(m_qrPrintBtn);
    out->addWidget(m_pdfBtn);
    right->addLayout(out);
    auto *top = new QHBoxLayout;
    top->addLayout(left);
    top->addLayout(mid, 1);
    top->addLayout(right);
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->addLayout(top, 1);
    v->addWidget(m_printInfo);
    v->addWidget(m_panel8);
}

void TFindForm::readSettings()
{
    FindGridLook look = DefaultFindGridLook();
    // A settings error falls back to the default look and warns; the look is applied either way.
    try {
        Settings s;
        ReadFindGridLook(s, look);
    } catch (const SettingsError &) {
        look = DefaultFindGridLook();
        UI().warning(this, kAttention, SettingsReadErrorText);
    }
    m_model->setLook(look);
    // The title colours also go into the header's style sheet, with bold section titles.
    m_grid->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: %1; color: %2; font-weight: bold; }")
            .arg(toQColor(look.titleBand).name(), toQColor(look.titleFont).name()));

    TDefaultData &d = DefaultData();
    try {
        Settings s;
        ReadPrintSettings(s, d);
        // After a read error the fixed default call sign is used only if none was read.
        m_call = s.readString(QStringLiteral("Station"), QStringLiteral("CallSign"), QStringLiteral("QX0AA"));
    } catch (const SettingsError &) {
        UI().warning(this, QStringLiteral("Erreur !"), SettingsReadErrorText);
        if (m_call.isEmpty())
            m_call = QStringLiteral("QX0AA");
    }
    // A saved personal model gets its button before the stored model is looked up, since
    // ModelIndexOfCode is told whether that button exists.
    if (d.PRS)
        addPersonalItem();
    const int item = ModelIndexOfCode(d.LBLMOD, m_persoItem != nullptr);
    m_modelGroup->button(item)->setChecked(true);
    // Checking does not emit idClicked, so the model's values and sketch are loaded by hand.
    LabelModelsClick(item);
}

void TFindForm::addPersonalItem()
{
    // Added at most once, after the built-in models with an id equal to their count;
    // LabelModelsClick then sees an id past the list and uses PersonalModel.
    if (m_persoItem)
        return;
    auto *grid = static_cast<QGridLayout *>(m_models->layout());
    const int id = int(LabelModels().size());
    m_persoItem = radio(QStringLiteral("Etiquette perso"), m_modelGroup, id, m_models);
    m_persoItem->setObjectName(QStringLiteral("PersoItem"));
    grid->addWidget(m_persoItem, id % 7, id / 7);
}

void TFindForm::setInfo(const QString &text)
{
    m_info->setText(text);
}

// ---- page one ----------------------------------------------------------------------

void TFindForm::FindRadioGroupClick(int kind)
{
    // Only the inputs this kind uses are shown: text for prefix or call sign, date, band, mode,
    // one number, or two with the Numéro fin caption; other kinds show none.
    m_kind = kind;
    m_prompt->setText(SearchPrompt(kind));
    m_text->setVisible(kind == Prefixe || kind == Indicatif);
    m_date->setVisible(kind == Date);
    m_band->setVisible(kind == Bande);
    m_mode->setVisible(kind == Mode);
    m_num1->setVisible(kind == UnNumero || kind == EntreNumeros);
    m_num2->setVisible(kind == EntreNumeros);
    m_prompt2->setVisible(kind == EntreNumeros);
    updateFindBtn();
}

void TFindForm::updateFindBtn()
{
    bool on = false;
    switch (m_kind) {
    case Prefixe:
    case Indicatif: on = !m_text->text().isEmpty(); break;
    // Any date after 1 January 1970 counts as given.
    case Date: on = m_date->date() > QDate(1970, 1, 1); break;
    case Bande: on = m_band->currentIndex() >= 0; break;
    case Mode: on = m_mode->currentIndex() >= 0; break;
    case UnNumero:
    // For a range only the first number is required.
    case EntreNumeros: on = !m_num1->text().trimmed().isEmpty(); break;
    // Other kinds run as soon as SearchNeedsNoInput says they need no input.
    default: on = SearchNeedsNoInput(m_kind); break;
    }
    m_findBtn->setEnabled(on);
}

void TFindForm::FindBtnClick()
{
    setInfo(QStringLiteral("Recherche en cours..."));
    SearchInput in;
    in.text = m_text->text().toUpper();
    in.date = m_date->date();
    // Band and mode share one choice field; the kind decides which combo is read.
    in.choice = m_kind == Bande ? m_band->currentText() : m_mode->currentText();
    in.from = m_num1->text();
    in.to = m_num2->text();
    SearchResult res;
    {
        WaitCursor wait;
        try {
            res = RunSearch(m_table, m_kind, in);
        } catch (const TableError &e) {
            res.info = e.message();
        }
    }
    // Add all stays off for prefix and single number searches; for other kinds it follows the
    // result's addAll.
    if (m_kind != Prefixe && m_kind != UnNumero)
        m_addAllBtn->setEnabled(res.addAll);
    else
        m_addAllBtn->setEnabled(false);
    followCurrent();
    setInfo(res.info);
    m_addBtn->setEnabled(true);
    m_zeroBtn->setEnabled(true);
}

void TFindForm::followCurrent()
{
    // Any other source model leaves the grid where it is.
    auto *src = qobject_cast<TraficSource *>(m_model->sourceModel());
    if (!src)
        return;
    // Selects and centres the grid row of the table's current record after a search; an invalid
    // index leaves the grid alone.
    const QModelIndex cur = m_model->mapFromSource(src->CurrentIndex(1));
    if (cur.isValid()) {
        m_grid->setCurrentIndex(cur);
        m_grid->scrollTo(cur, QAbstractItemView::PositionAtCenter);
    }
}

void TFindForm::ZeroBtnClick()
{
    // The search text and numbers are cleared too; the print list is untouched.
    CancelSearch(m_table);
    m_text->clear();
    m_num1->clear();
    m_num2->clear();
    m_zeroBtn->setEnabled(false);
    m_addAllBtn->setEnabled(false);
    setInfo(QStringLiteral("Tri annulé."));
}

QList<int> TFindForm::selectedRows() const
{
    QList<int> positions;
    // Selected grid positions become table rows, positions that RowAt maps to -1 being dropped.
    for (const QModelIndex &i : m_grid->selectionModel()->selectedRows())
        positions.append(i.row());
    // Sorting keeps the print list in grid order whatever order the rows were clicked in.
    std::sort(positions.begin(), positions.end());
    QList<int> rows;
    for (int pos : positions) {
        const int row = m_table.RowAt(pos);
        if (row >= 0)
            rows.append(row);
    }
    return rows;
}

void TFindForm::AddBtnClick()
{
    try {
        for (int row : selectedRows()) {
            m_sel.add(PrintSelection::Snapshot(m_table, row));
        }
    } catch (...) {
        refreshPrintList();
        UI().warning(this, kAttention, QStringLiteral("Erreur ! Rurizorud impossible..."));
        return;
    }
    refreshPrintList();
    showCounters(QStringLiteral(" Qso dans la liste à imprimer..."));
    setInfo(QStringLiteral("Un ou des Qso ont été ajoutés"));
    // false leaves Remove as it was.
    selectionChanged(false);
}

void TFindForm::AddAllBtnClick()
{
    if (m_table.RecordCount() > 0) {
        try {
            WaitCursor wait;
            // Every record of the table in position order, not only the selection.
            for (int pos = 0, n = m_table.RecordCount(); pos < n; ++pos)
                m_sel.add(PrintSelection::Snapshot(m_table, m_table.RowAt(pos)));
        } catch (...) {
            refreshPrintList();
            UI().warning(this, kAttention, QStringLiteral("Rurizorud impossible..."));
            return;
        }
        refreshPrintList();
        setInfo(QStringLiteral("Des Qso ont été ajoutés."));
        showCounters(QStringLiteral(" Qso dans la liste à imprimer"));
    }
    // Turned off even for an empty table; only a new search enables it again.
    m_addAllBtn->setEnabled(false);
    selectionChanged(false);
}

void TFindForm::showCounters(const QString &panel8Tail)
{
    // Panel8 on the print page takes the given tail and Label29 under the list a fixed one, e.g. 3
    // entries give "3 Qso dans la liste".
    if (m_sel.isEmpty()) {
        m_label29->setText(QStringLiteral("Liste vide"));
        m_panel8->setText(QStringLiteral("Liste vide"));
        return;
    }
    m_panel8->setText(QString::number(m_sel.size()) + panel8Tail);
    m_label29->setText(QString::number(m_sel.size()) + QStringLiteral(" Qso dans la liste"));
}

void TFindForm::refreshPrintList()
{
    // Blocked so rebuilding the list does not call PrintListClick; with no current row, the Remove
    // button is left to selectionChanged.
    const QSignalBlocker block(m_list);
    m_list->clear();
    m_list->addItems(m_sel.lines());
    m_list->setCurrentRow(-1);
}

void TFindForm::selectionChanged(bool removal)
{
    const bool any = !m_sel.isEmpty();
    // removal is true after a removal or emptying, when no line is current, so Remove goes off.
    if (!any || removal)
        m_removeBtn->setEnabled(false);
    for (QPushButton *b : {m_emptyBtn, m_printBtn, m_markBtn, m_qslBtn})
        b->setEnabled(any);
    // A list with entries becomes the print data; an empty one falls back to the whole file.
    setDataChoice(any ? 1 : 0);
}

void TFindForm::setDataChoice(int choice)
{
    if (choice == 1 && m_reportType->checkedId() == 0)
        choice = 0;   // the logbook is always the whole file
    m_donneesGroup->button(choice)->setChecked(true);
    // The station suffix only applies to the list.
    m_pmm->setEnabled(choice == 1);
    if (choice == 0)
        m_pmmGroup->button(0)->setChecked(true);
    // The output buttons come back on, undoing DonneesGroupClick's refusal.
    for (QPushButton *b : {m_preVisuBtn, m_qrPrintBtn, m_pdfBtn})
        b->setEnabled(true);
}

void TFindForm::PrintListClick(int line)
{
    const int e = m_sel.entryOfLine(line);
    // Lines that map to no entry are ignored.
    if (e < 0)
        return;
    showDetails(e);
    m_removeBtn->setEnabled(true);
}

void TFindForm::showDetails(int entry)
{
    // -1 clears every label and greys them with all four flags; a flag is lit only when the QSO
    // has it.
    const bool any = entry >= 0;
    const TQSO q = any ? m_sel.entry(entry) : TQSO();
    // The time is cut to five characters, e.g. "14:32:10" shows "14:32".
    const QString texts[12] = {q.Indicatif, q.Date,    q.Heure.left(5), q.Bande,
                               q.Mode,      q.Rst_lui, q.Rst_moi,       q.Pays_dxcc,
                               q.Zone_CQ,   q.Zone_ITU, q.Zone_WAC,     q.Manager};
    for (int i = 0; i < 12; ++i) {
        m_details[i]->setText(texts[i]);
        m_details[i]->setEnabled(any);
    }
    const bool flags[4] = {q.Qsl_Rec, q.Qsl_Env, q.IsPrinted, q.IsMarked};
    for (int i = 0; i < 4; ++i)
        m_flags[i]->setEnabled(any && flags[i]);
}

void TFindForm::RemoveBtnClick()
{
    const int line = m_list->currentRow();
    // With no current line it warns and turns Remove off.
    if (line < 0) {
        m_removeBtn->setEnabled(false);
        UI().warning(this, kAttention, QStringLiteral("Sélectionnez un indicatif svp..."));
        return;
    }
    m_sel.removeLine(line);
    refreshPrintList();
    showDetails(-1);
    setInfo(QStringLiteral("Un Qso a été enlevé."));
    showCounters(QStringLiteral(" Qso dans la liste à imprimer"));
    selectionChanged(true);
}

void TFindForm::EmptyBtnClick()
{
    m_sel.clear();
    refreshPrintList();
    showDetails(-1);
    m_label29->setText(QStringLiteral("Liste vide"));
    m_panel8->setText(QStringLiteral("Liste vide"));
    setInfo(QStringLiteral("Tous les Qso ont été enlevés."));
    selectionChanged(true);
}

void TFindForm::MarkBtnClick()
{
    // The button goes off after the attempt, failed or not, until selectionChanged turns it on
    // again.
    if (!UI().question(this, kConfirmation, QStringLiteral("Marquer ce (ces) QSO ?"), true))
        return;
    try {
        WaitCursor wait;
        MarkSelection(m_table, m_sel.entries());
    } catch (const TableError &e) {
        UI().warning(this, kAttention, e.message());
    }
    m_markBtn->setEnabled(false);
}

void TFindForm::DmkBtnClick()
{
    if (!UI().question(this, kConfirmation, QStringLiteral("Démarquer tous les QSO sélectionnés ?"), true))
        return;
    try {
        WaitCursor wait;
        // Acts on the whole table, not the list; nothing in this form enables the button again
        // once it goes off.
        UnmarkAll(m_table);
    } catch (const TableError &e) {
        UI().warning(this, kAttention, e.message());
    }
    m_dmkBtn->setEnabled(false);
}

void TFindForm::QslBtnClick()
{
    if (!UI().question(this, kConfirmation,
                       QStringLiteral("Cette opération va considérer que les QSL correspondant\r\naux "
                                      "QSO sélectionnés, ont bien été reçues et que vous y\r\navez "
                                      "répondu ou allez y répondre sans délai.\r\n\r\nEst-ce bien ce "
                                      "que vous voulez faire ?"),
                       true))
        return;
    try {
        WaitCursor wait;
        SetQslReceivedAndSent(m_table, m_sel.entries());
    } catch (const TableError &e) {
        UI().warning(this, kAttention, e.message());
    }
    // Off after the attempt until selectionChanged turns it on again.
    m_qslBtn->setEnabled(false);
}

void TFindForm::PrintBtnClick()
{
    m_pages->setCurrentIndex(1);
}

QString TFindForm::dragText() const
{
    QStringList lines;
    const QList<int> rows = selectedRows();
    // At most nine rows, each as its 1-based position and call sign, e.g. "  12  |  QX0AA".
    for (int i = 0; i < rows.size() && i < 9; ++i)
        lines << QStringLiteral("  %1  |  %2")
                     .arg(m_table.PositionOf(rows[i]) + 1)
                     .arg(m_table.Record(rows[i]).AsString(Q::Indicatif));
    return lines.join(QLatin1Char('\n'));
}

bool TFindForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_text && event->type() == QEvent::FocusIn) {
        // Entering the field empties it, so each search starts from a blank field.
        m_text->clear();
        updateFindBtn();
    } else if (watched == m_grid->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                // A right press records where a drag may start and enables Add.
                m_rightDown = true;
                m_dragStart = me->position().toPoint();
                m_addBtn->setEnabled(true);
                return true;   // keeps the selection as it is
            }
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_rightDown = false;
        } else if (event->type() == QEvent::MouseMove && m_rightDown) {
            auto *me = static_cast<QMouseEvent *>(event);
            // A drag starts after a right-button move of 5 pixels or more in Manhattan distance,
            // e.g. 3 across and 2 down.
            if ((me->position().toPoint() - m_dragStart).manhattanLength() >= 5) {
                m_rightDown = false;
                auto *mime = new QMimeData;
                // The private format lets the list check the drop; the plain text carries the same
                // rows.
                mime->setData(kDragMime, dragText().toUtf8());
                mime->setText(dragText());
                auto *drag = new QDrag(m_grid);
                drag->setMimeData(mime);
                // exec returns when the drop ends; the drop itself is handled on the list's
                // viewport.
                drag->exec(Qt::CopyAction);
                return true;
            }
        }
    } else if (watched == m_list->viewport()) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto *de = static_cast<QDropEvent *>(event);
            if (de->mimeData()->hasFormat(kDragMime)) {
                de->acceptProposedAction();
                return true;
            }
            // Drags without the private format are refused but still consumed, so the list's own
            // handling never sees them.
            de->ignore();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto *de = static_cast<QDropEvent *>(event);
            if (de->mimeData()->hasFormat(kDragMime)) {
                de->acceptProposedAction();
                dropRows();
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- page two ----------------------------------------------------------------------

void TFindForm::ReportTypeClick(int type)
{
    m_reportType->button(type)->setChecked(true);
    const bool labels = type == 2;
    m_models->setEnabled(labels);
    m_adjustBtn->setEnabled(labels);
    // Leaving labels turns geometry editing off by toggling it.
    if (!labels && m_adjust->isEnabled())
        AdjustBtnClick();
    if (type == 0) {
        // The logbook always prints the whole file, so the data choice is forced to 0 and its
        // group disabled.
        setDataChoice(0);
        m_donnees->setEnabled(false);
        m_qrPrintBtn->setToolTip(QStringLiteral("Lancer l'impression du carnet de trafic"));
    } else {
        m_donnees->setEnabled(true);
        m_qrPrintBtn->setToolTip(type == 1 ? QStringLiteral("Lancer l'impression de la liste des QSO")
                                           : QStringLiteral("Lancer l'impression des étiquettes de QSL"));
        if (labels) {
            const int item = m_modelGroup->checkedId();
            // Reloads the checked model, or model 0 when none is checked, to refresh the sketch.
            LabelModelsClick(item < 0 ? 0 : item);
        }
    }
}

void TFindForm::DonneesGroupClick(int choice)
{
    // The list is refused while none was ever made or it is empty: the data goes back to the whole
    // file, the suffix resets and the three output buttons go off until setDataChoice runs again.
    if (choice == 1) {
        QString why;
        if (!m_sel.everMade())
            why = QStringLiteral("Aucune liste n'a été créée...");
        else if (m_sel.isEmpty())
            why = QStringLiteral("La liste est vide...");
        if (!why.isEmpty()) {
            UI().warning(this, kAttention, why);
            m_donneesGroup->button(0)->setChecked(true);
            m_pmmGroup->button(0)->setChecked(true);
            m_pmm->setEnabled(false);
            for (QPushButton *b : {m_preVisuBtn, m_qrPrintBtn, m_pdfBtn})
                b->setEnabled(false);
            return;
        }
    }
    setDataChoice(choice);
}

void TFindForm::LabelModelsClick(int item)
{
    const QList<LabelModel> &models = LabelModels();
    // An id past the built-in list is the personal item, whose values come from the default data.
    const LabelModel m = item >= 0 && item < models.size() ? models[item] : PersonalModel(DefaultData());
    m_modelGroup->button(item)->setChecked(true);
    // The code is kept in the shared default data; CloseTheWindow writes it to settings.
    DefaultData().LBLMOD = m.code;
    m_adjusting = true;
    m_hlb->setValue(m.height);
    m_mgh->setValue(m.vMargin);
    m_mgg->setValue(m.hMargin);
    m_esp->setValue(m.gap);
    m_col->setValue(m.columns);
    m_adjusting = false;
    m_printInfo->setText(m.description);
    // A chosen model gets its row count from SketchRows, while redrawSketch uses the geometry's
    // rowsPerPage after hand edits.
    m_sketch->setSheet(currentAdjust().geometry(), SketchRows(m));
}

void TFindForm::redrawSketch()
{
    const LabelGeometry g = currentAdjust().geometry();
    m_sketch->setSheet(g, g.rowsPerPage());
}

LabelAdjust TFindForm::currentAdjust() const
{
    // Order: height, vertical margins, horizontal margins, spacing, columns.
    return LabelAdjust{m_hlb->value(), m_mgh->value(), m_mgg->value(), m_esp->value(), m_col->value()};
}

void TFindForm::AdjustBtnClick()
{
    // Each click flips editing along with the save and defaults buttons and the caption.
    const bool on = !m_adjust->isEnabled();
    m_adjust->setEnabled(on);
    m_cfgPersoBtn->setEnabled(on);
    m_defaultCfgBtn->setEnabled(on);
    m_adjustBtn->setText(on ? QStringLiteral("&Ne plus ajuster") : QStringLiteral("&Ajuster les réglages"));
}

void TFindForm::SaveConfigPersoClick()
{
    try {
        Settings s;
        // Saves the current geometry as the personal model.
        SavePersonalModel(s, currentAdjust(), DefaultData());
    } catch (const SettingsError &) {
        UI().warning(this, kAttention, SettingsWriteErrorText);
        return;
    }
    m_cfgPersoBtn->setEnabled(false);
    // The first save also adds, checks and loads the personal item.
    if (!m_persoItem) {
        addPersonalItem();
        const int id = m_modelGroup->id(m_persoItem);
        m_persoItem->setChecked(true);
        LabelModelsClick(id);
    }
}

void TFindForm::LoadDefaultConfig()
{
    // Back to the logbook report, the whole file and label model id 2, loaded.
    ReportTypeClick(0);
    m_modelGroup->button(2)->setChecked(true);
    setDataChoice(0);
    LabelModelsClick(2);
}

std::unique_ptr<Document> TFindForm::BuildReport()
{
    const int type = m_reportType->checkedId();
    // The list is used only when chosen and the report is not the logbook.
    const bool fromSelection = m_donneesGroup->checkedId() == 1 && type != 0;
    const QString suffix = fromSelection ? SuffixText(m_pmmGroup->checkedId()) : QString();
    if (type == 0)
        return MakeLogbookReport(m_table, StationTitle(m_call), QString());
    if (type == 1) {
        if (fromSelection)
            return MakeQsoListReport(m_sel.entries(), StationTitle(m_call) + suffix);
        return MakeQsoListReport(m_table, StationTitle(m_call) + suffix);
    }
    const TDefaultData &d = DefaultData();
    QslTexts texts;
    texts.station = m_call + suffix;
    texts.phrases[0] = d.PHR1;
    texts.phrases[1] = d.PHR2;
    texts.phrases[2] = d.PHR3;
    if (fromSelection) {
        // Entries are captured by value, so the label callback does not read m_sel later.
        const QList<TQSO> entries = m_sel.entries();
        return MakeQslLabels(currentAdjust().geometry(), texts, int(entries.size()),
                             [entries](int i) { return LabelOf(entries[i]); });
    }
    // The whole file is read by position through RowAt, so labels follow the table's current
    // order.
    TraficTable *t = &m_table;
    return MakeQslLabels(currentAdjust().geometry(), texts, m_table.RecordCount(),
                         [t](int i) { return LabelOfRecord(*t, t->RowAt(i)); });
}

void TFindForm::PreVisuBtnClick()
{
    std::unique_ptr<Document> r = BuildReport();
    QString err;
    // A report with no pages is not previewed; a warning is shown instead.
    if (r->pageCountAt() <= 0) {
        UI().warning(this, kAttention, NothingToPrintText);
        return;
    }
    r->preview(this);
}

void TFindForm::PDFBtnClick()
{
    const QString path = UI().saveFileName(this, QStringLiteral("Sauvegarder au format PDF..."),
                                           State().ProgramDir, QStringLiteral("Fichiers PDF |*.pdf"),
                                           QStringLiteral("pdf"));
    // An empty path prints nothing.
    if (!path.isEmpty())
        QRPrintBtnClick(path);
}

void TFindForm::QRPrintBtnClick(const QString &pdfPath)
{
    const int type = m_reportType->checkedId();
    const bool fromSelection = m_donneesGroup->checkedId() == 1 && type != 0;
    // Checks run before any work: an empty list, an empty table, or for labels a geometry that is
    // not usable.
    if (fromSelection && m_sel.isEmpty()) {
        UI().warning(this, kAttention, QStringLiteral("La liste est vide..."));
        return;
    }
    if (!fromSelection && m_table.RecordCount() == 0) {
        UI().warning(this, kAttention, NothingToPrintText);
        return;
    }
    if (type == 2 && !currentAdjust().geometry().usable()) {
        UI().warning(this, kAttention, LabelLayoutErrorText);
        return;
    }
    if (type == 0)
        UI().message(this, MsgIcon::Warning, kAttention,
                     QStringLiteral("Vous allez imprimer le carnet de trafic. L'impression s'effectue en "
                                    "format A4 et l'orientation des feuilles de papier doit être modifiée "
                                    "pour qu'elles puissent être imprimées avec l'orientation paysage. "
                                    "Avez-vous pensé à effectuer cette modification avant de lancer "
                                    "l'impression ?"),
                     QMessageBox::Ok, QMessageBox::Ok);
    bool received = false, sent = false;
    // For labels, the QSL flags to set are asked before the report is built.
    if (type == 2)
        TQslStatusDlg::Ask(this, &received, &sent);

    WaitCursor wait;
    // Sorted on date then time before the report is built, so whole-file reports follow that
    // order.
    m_table.SortOn(u"Date;Heure");
    // Re-enabled below after printing, also after a table error.
    m_table.DisableControls();
    std::unique_ptr<Document> r = BuildReport();
    QString err;
    bool ok = false;
    try {
        if (type == 2) {
            const QList<TQSO> entries = m_sel.entries();
            // The flags are set on the list entries through the document's hook that runs before
            // the pages.
            r->setBeforePages([this, entries, received, sent] {
                ApplyQslStatus(m_table, entries, received, sent);
            });
        }
        // Long printouts show their progress in the information window.
        QPointer<TMsgForm> msg;
        r->setProgress([this, &msg](int done, int total) {
            // Jobs under ten pages show no progress window.
            if (total < 10)
                return;
            if (!msg) {
                msg = new TMsgForm(this);
                msg->setAttribute(Qt::WA_DeleteOnClose);
                msg->setInstruction(QStringLiteral("Impression en cours..."));
                msg->setRange(0, total);
                msg->showNow();
            }
            // Updated every tenth page and at the last, e.g. 10, 20 and 23 of 23.
            if (done % 10 == 0 || done == total) {
                msg->setPosition(done);
                msg->setContent(QStringLiteral("Page %1 sur %2").arg(done).arg(total));
                msg->refresh();
            }
        });
        // An empty path prints on the default printer, any other writes a PDF there.
        ok = pdfPath.isEmpty() ? r->print(DefaultPrinter(), &err) : r->writePdf(pdfPath, &err);
        if (msg)
            msg->close();
    } catch (const TableError &e) {
        err = e.message();
        ok = false;
    }
    m_table.EnableControls();
    if (!ok)
        UI().warning(this, kAttention, err);
}

// ---- closing -----------------------------------------------------------------------

void TFindForm::CloseTheWindow()
{
    // Runs once, however many times it is called.
    if (m_closed)
        return;
    m_closed = true;
    m_sel.clear();
    m_list->clear();
    try {
        Settings s;
        // Inside a sub-window the frame's placement is stored, not the inner widget's.
        QWidget *placed = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
        if (const ChildWindowInfo *info = ChildWindowByBit(quint16(ChildWindow::Find)))
            StorePlacement(placed, info->placement, s);
        s.writeInteger(QStringLiteral("Impression"), QStringLiteral("Modele"), DefaultData().LBLMOD);
    } catch (const SettingsError &) {
        UI().warning(this, kAttention, SettingsWriteErrorText);
    }
    // The main window is told last, after settings are saved or a warning shown.
    SendToMain(MainCode::CloseFind);
}

void TFindForm::closeEvent(QCloseEvent *event)
{
    CloseTheWindow();
    event->accept();
}

} // namespace trafi::print
