/*
 * Shows the logbook in a table window through a proxy model that restyles cells and headers from
 * the column settings, and adds a hidden search panel, a pop-up menu with shortcuts, sorting on
 * title clicks and a column configuration dialog. GridStyleModel maps each source column, which is
 * a record field position, to its grid column through fieldGridColumn and supplies colour, font,
 * alignment and "Oui" marks. Fields that no grid column shows stay hidden. TGridForm keeps the
 * table's current record and the grid's current row in step in both directions, with m_syncing
 * stopping each change from echoing back. Column settings are read on construction and each time
 * the MDI subwindow becomes active, and applied through applyLook, which also copies them into the
 * shared values. The configuration dialog edits those shared values and they are written on OK;
 * widths and placement are stored on close.
 */
#include "views/gridform.h"
#include "support/numtext.h"

#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/shellregistry.h"
#include "ui/zerokeyfilter.h"
#include "logbook/logbooktable.h"
#include "logbook/mergesort.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "views/colform.h"
#include "views/gridsearch.h"
#include "views/gridsettings.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Captions of the confirmation and information boxes used by the menu actions.
const QString kConfirmation = QStringLiteral("Confirmation");
const QString kInformation = QStringLiteral("Information");
// Also restored as the panel title when a search ends without a hit or the panel is reset.
const QString kFindCaption = QStringLiteral("Chercher dans le carnet de trafic");

// Code 0 is left, 2 is right, and any other value, 1 included, is centred; text is always centred
// vertically.
Qt::Alignment alignmentOf(int code)
{
    switch (code) {
    case 0: return Qt::AlignLeft | Qt::AlignVCenter;
    case 2: return Qt::AlignRight | Qt::AlignVCenter;
    default: return Qt::AlignHCenter | Qt::AlignVCenter;
    }
}

// Cells drawn as a spreadsheet does: a small margin, text clipped at the
// border rather than elided, the model's font, colour and alignment.
class GridDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The background is filled before the empty-text check, so empty cells still show selection
    // and alternate-row colours.
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        const QRect r = option.rect;
        const bool selected = option.state & QStyle::State_Selected;
        const QPalette &pal = option.palette;
        if (selected)
            p->fillRect(r, pal.brush(QPalette::Highlight));
        else if (option.features & QStyleOptionViewItem::Alternate)
            p->fillRect(r, pal.brush(QPalette::AlternateBase));
        else
            p->fillRect(r, pal.brush(QPalette::Base));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty())
            return;
        const QVariant font = index.data(Qt::FontRole);
        p->save();
        // Falls back to the view's font when the model supplies none, as for fields that have no
        // grid column.
        p->setFont(font.isValid() ? font.value<QFont>() : option.font);
        const QVariant fg = index.data(Qt::ForegroundRole);
        // Selected rows use the palette's highlighted text colour, whatever the column's own
        // colour is.
        p->setPen(selected ? pal.color(QPalette::HighlightedText)
                           : fg.isValid() ? fg.value<QColor>() : pal.color(QPalette::Text));
        const QVariant al = index.data(Qt::TextAlignmentRole);
        // TextSingleLine keeps text containing line breaks on one line; the alignment falls back
        // to left and centred vertically.
        const int flags = (al.isValid() ? al.toInt() : int(Qt::AlignLeft | Qt::AlignVCenter)) | Qt::TextSingleLine;
        // Clipping to the cell cuts long text at the border instead of eliding it or letting it
        // spill into the next cell.
        p->setClipRect(r);
        p->drawText(r.adjusted(2, 0, -2, 0), flags, text);
        p->restore();
    }
};

} // namespace

// ---------------------------------------------------------------- style model

GridStyleModel::GridStyleModel(QObject *parent) : QIdentityProxyModel(parent)
{
    // Starts with the first-start look, so cells have fonts and colours even before TGridForm
    // applies stored settings.
    setLook(firstStartColumns(), firstStartStyle());
}

void GridStyleModel::setLook(const TColRecs &cols, const TGridStyle &style)
{
    m_cols = cols;
    m_style = style;
    // Two fonts are built ahead of time, index 0 regular and index 1 bold, and data() picks one
    // per column instead of building a font per cell.
    for (int bold = 0; bold < 2; ++bold) {
        m_fonts[bold] = QFont(style.tableFontName);
        m_fonts[bold].setPointSize(style.tableFontSize);
        m_fonts[bold].setBold(bold != 0);
    }
    // Only the header views are told to refresh, and only once a source model gives columns to
    // name.
    if (sourceModel() && columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

QVariant GridStyleModel::data(const QModelIndex &index, int role) const
{
    // When a probe is set, it hears of every displayed row, since display requests go through
    // here.
    if (rowProbe && role == Qt::DisplayRole)
        rowProbe(index.row());
    // index.column() is the source's field position; n is the grid column showing it. Fields
    // without a grid column pass through unstyled.
    const int n = fieldGridColumn(index.column());
    if (n < 0)
        return QIdentityProxyModel::data(index, role);
    switch (role) {
    case Qt::DisplayRole: {
        // Grid columns 16, 17 and 18 (QSL received, QSL sent, eQSL) hold booleans, read through
        // EditRole, and show "Oui" or nothing.
        if (n == 16 || n == 17 || n == 18) {
            const QVariant v = QIdentityProxyModel::data(index, Qt::EditRole);
            return v.toBool() ? QStringLiteral("Oui") : QString();
        }
        const int field = index.column();
        // LoTW received and sent and eQSL sent hold ADIF letters; only LoTW received counts V as
        // "Oui". Example: "V" shows "Oui" under LotwRec but "V" under eQslEnv.
        if (field == QsoField::LotwRec || field == QsoField::LotwEnv || field == QsoField::eQslEnv)
            return statusMark(QIdentityProxyModel::data(index, Qt::EditRole).toString(), field == QsoField::LotwRec);
        return QIdentityProxyModel::data(index, role);
    }
    // The source's check state is dropped so that no cell draws a checkbox.
    case Qt::CheckStateRole: return QVariant();
    case Qt::ForegroundRole: return toQColor(m_cols[n].fontColor);
    case Qt::FontRole: return m_fonts[m_cols[n].bold ? 1 : 0];
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(m_cols[n].align));
    default: return QIdentityProxyModel::data(index, role);
    }
}

Qt::ItemFlags GridStyleModel::flags(const QModelIndex &index) const
{
    // The grid only shows; flags are set through the menu actions.
    return QIdentityProxyModel::flags(index) & ~(Qt::ItemIsEditable | Qt::ItemIsUserCheckable);
}

QVariant GridStyleModel::headerData(int section, Qt::Orientation o, int role) const
{
    if (o == Qt::Vertical)
        return role == Qt::DisplayRole ? QVariant(QString()) : QVariant();
    // section is a field position as well, so titles come from the grid column that shows that
    // field.
    const int n = fieldGridColumn(section);
    if (n < 0)
        return QIdentityProxyModel::headerData(section, o, role);
    switch (role) {
    case Qt::DisplayRole: return m_cols[n].title;
    case Qt::TextAlignmentRole: return QVariant::fromValue(alignmentOf(m_cols[n].titleAlign));
    case Qt::ForegroundRole: return toQColor(m_style.titleFontColor);
    case Qt::BackgroundRole: return toQColor(m_style.titleBandColor);
    // The title font is rebuilt from the style on each request, so a new style takes effect as
    // soon as headerDataChanged is emitted.
    case Qt::FontRole: {
        QFont f(m_style.titleFontName);
        f.setPointSize(m_style.titleFontSize);
        f.setBold(m_style.titleFontBold);
        return f;
    }
    default: return QVariant();
    }
}

// ---------------------------------------------------------------- grid window

int TGridForm::sectionOf(int n)
{
    // Turns grid column n into the model section, which is the field position. Example: grid
    // column 18 (eQSL) is section 22.
    return gridColumnField(n);
}

TGridForm::TGridForm(TraficTable &table, QAbstractItemModel *source, IShell *shell, QWidget *parent)
    : QWidget(parent), m_table(table), m_shell(shell)
{
    setObjectName(QStringLiteral("TGridForm"));
    // The form frees itself when closed; closeEvent stores its settings first.
    setAttribute(Qt::WA_DeleteOnClose);

    m_style = new GridStyleModel(this);
    m_style->setSourceModel(source);

    // Search panel, hidden until called.
    m_findPanel = new QGroupBox(kFindCaption, this);
    m_findPanel->setObjectName(QStringLiteral("FindPanel"));
    auto *fp = new QHBoxLayout(m_findPanel);
    m_callEdit = new QLineEdit(m_findPanel);
    m_callEdit->setObjectName(QStringLiteral("CALLEdit"));
    ZeroKeyFilter::install(m_callEdit);
    fp->addWidget(m_callEdit);
    m_findBtn = new QPushButton(QStringLiteral("Chercher"), m_findPanel);
    m_findBtn->setObjectName(QStringLiteral("FindBtn"));
    m_razBtn = new QPushButton(QStringLiteral("Effacer"), m_findPanel);
    m_razBtn->setObjectName(QStringLiteral("RAZBtn"));
    auto *closeBtn = new QPushButton(QStringLiteral("Fermer"), m_findPanel);
    closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    fp->addWidget(m_findBtn);
    fp->addWidget(m_razBtn);
    fp->addWidget(closeBtn);
    auto *dirBox = new QGroupBox(QStringLiteral(" Direction "), m_findPanel);
    dirBox->setObjectName(QStringLiteral("DirGroup"));
    auto *dl = new QVBoxLayout(dirBox);
    m_dir = new QButtonGroup(dirBox);
    auto *down = new QRadioButton(QStringLiteral("Vers le bas"), dirBox);
    down->setObjectName(QStringLiteral("DirGroup0"));
    auto *up = new QRadioButton(QStringLiteral("Vers le haut"), dirBox);
    up->setObjectName(QStringLiteral("DirGroup1"));
    // Ids 0 (down) and 1 (up) are what FindBtnClick reads through checkedId.
    m_dir->addButton(down, 0);
    m_dir->addButton(up, 1);
    down->setChecked(true);
    dl->addWidget(down);
    dl->addWidget(up);
    fp->addWidget(dirBox);
    auto *checks = new QVBoxLayout;
    m_infoCheck = new QCheckBox(QStringLiteral("Chercher dans le champ informations"), m_findPanel);
    m_infoCheck->setObjectName(QStringLiteral("InfoCheck"));
    m_majMinCheck = new QCheckBox(QStringLiteral("Ignorer la casse (Majuscules/Minuscules)"), m_findPanel);
    m_majMinCheck->setObjectName(QStringLiteral("MajMinCheck"));
    checks->addWidget(m_infoCheck);
    checks->addWidget(m_majMinCheck);
    fp->addLayout(checks);
    m_findPanel->hide();
    // Both buttons stay disabled until the search text has at least two characters (see the
    // textChanged handler).
    m_findBtn->setEnabled(false);
    m_razBtn->setEnabled(false);

    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("MAINGrid"));
    m_grid->setModel(m_style);
    // Whole rows are selected, several at a time, and cells are never edited in place.
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setAlternatingRowColors(true);
    m_grid->setWordWrap(false);
    m_grid->setItemDelegate(new GridDelegate(m_grid));
    m_grid->setMouseTracking(true);
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    m_grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    QHeaderView *vh = m_grid->verticalHeader();
    vh->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the font height plus 4 px; applyLook recomputes it from the table font.
    vh->setDefaultSectionSize(QFontMetrics(font()).height() + 4);
    vh->setFixedWidth(12);
    QHeaderView *hh = m_grid->horizontalHeader();
    hh->setSectionsClickable(true);
    // The arrow stays hidden here; updateSortIndicator shows it only for a sortable column.
    hh->setSortIndicatorShown(false);
    // The arrow follows the table's order, whoever changes it.
    connect(&m_table, &TraficTable::resetDone, this, &TGridForm::updateSortIndicator);
    hh->setHighlightSections(false);
    hh->setStretchLastSection(false);
    hh->setMinimumSectionSize(8);
    hh->setMouseTracking(true);
    // The three filters serve eventFilter: mouse moves over any of them update the hint, and
    // presses on the viewport send the locator.
    m_grid->viewport()->installEventFilter(this);
    hh->installEventFilter(this);
    m_grid->installEventFilter(this);
    // Grid column order differs from field order: eQSL before Locator, the
    // frequency beside the band. A 9.6a logbook has no 9.7 columns.
    {
        // order[v] is the grid column at visual slot v. Each section the source has is moved into
        // the next free slot, so a source lacking the 9.7 fields packs the remaining columns from
        // the left. Example: frequency (21) takes slot 5 after the band when present; otherwise
        // the mode moves up into slot 5.
        QList<int> order(GridColumnCount);
        for (int n = 0; n < GridColumnCount; ++n)
            order[gridColumnVisualIndex(n)] = n;
        int to = 0;
        for (int n : order)
            if (sectionOf(n) < m_style->columnCount())
                hh->moveSection(hh->visualIndex(sectionOf(n)), to++);
    }
    // Record fields that no grid column shows (fieldGridColumn -1) are hidden for good, since
    // applyLook only touches mapped sections.
    for (int f = 0; f < m_style->columnCount(); ++f)
        if (fieldGridColumn(f) < 0)
            m_grid->setColumnHidden(f, true);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_findPanel);
    lay->addWidget(m_grid);

    // Pop-up menu and its shortcuts.
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("DBMenu"));
    // Each action is added to the grid as well as the menu, and with a WidgetWithChildrenShortcut
    // context its key works whenever the grid has focus, even when the menu is closed.
    auto addItem = [this](const char *name, const QString &caption, const QKeySequence &key,
                          void (TGridForm::*slot)()) {
        QAction *a = m_menu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        a->setShortcut(key);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(a, &QAction::triggered, this, slot);
        m_grid->addAction(a);
        return a;
    };
    addItem("Voirlaselection", QStringLiteral("Voir la sélection"), Qt::Key_F3, &TGridForm::VoirlaselectionClick);
    addItem("Deselectionner", QStringLiteral("Désélectionner"), Qt::Key_F4, &TGridForm::DeselectionnerClick);
    m_menu->addSeparator();
    addItem("Marquer", QStringLiteral("Marquer"), Qt::Key_F5, &TGridForm::MarquerClick);
    addItem("QSLRec", QStringLiteral("QSL reçue"), Qt::Key_F6, &TGridForm::QSLRecClick);
    addItem("QSLEnv", QStringLiteral("QSL envoyée"), Qt::Key_F7, &TGridForm::QSLEnvClick);
    addItem("eQSLRec", QStringLiteral("eQSL reçue"), Qt::Key_F8, &TGridForm::eQSLRecClick);
    m_menu->addSeparator();
    addItem("Supprimer", QStringLiteral("Supprimer"), Qt::Key_Delete, &TGridForm::SupprimerClick);
    m_menu->addSeparator();
    addItem("Configuration1", QStringLiteral("Configuration"), Qt::Key_F9, &TGridForm::Configuration1Click);
    addItem("Annulerletri", QStringLiteral("Annuler le tri"), QKeySequence(Qt::CTRL | Qt::Key_A),
            &TGridForm::AnnulerletriClick);
    auto *findKey = new QAction(this);
    findKey->setObjectName(QStringLiteral("FindKey"));
    findKey->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F));
    findKey->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(findKey, &QAction::triggered, this, &TGridForm::showFindPanel);
    // Ctrl+F belongs to the form itself, so it also works from the search panel.
    addAction(findKey);

    connect(m_grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_grid->viewport()->mapToGlobal(p)); });
    connect(hh, &QHeaderView::sectionClicked, this, [this](int section) {
        // Titles of unmapped sections are ignored; the others go to TitleClick as grid columns.
        const int n = fieldGridColumn(section);
        if (n >= 0)
            TitleClick(n);
    });
    // A dragged width is kept in the shared settings; stored when the window closes.
    connect(hh, &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        const int n = fieldGridColumn(section);
        // m_syncing keeps applyLook's own resizing from feeding back, and a zero size is never
        // stored as a width.
        if (n >= 0 && !m_syncing && size > 0) {
            m_cols[n].width = size;
            sharedColumns()[n].width = size;
        }
    });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &) { openBrowser(); });

    connect(m_callEdit, &QLineEdit::textChanged, this, [this](const QString &t) {
        // The count includes spaces, although FindBtnClick trims the text before searching.
        m_findBtn->setEnabled(t.size() >= 2);
        m_razBtn->setEnabled(t.size() >= 2);
    });
    connect(m_findBtn, &QPushButton::clicked, this, &TGridForm::FindBtnClick);
    connect(m_razBtn, &QPushButton::clicked, this, &TGridForm::RAZBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &TGridForm::CloseBtnClick);

    // The grid follows the table's current record and moves it when clicked.
    if (auto *ts = qobject_cast<TraficSource *>(source))
        connect(ts, &TraficSource::currentRecordChanged, this, &TGridForm::followTable);
    else
        connect(&m_table, &TraficTable::currentChanged, this, &TGridForm::followTable);
    // After a model reset the current row is placed on the table's record again.
    connect(m_style, &QAbstractItemModel::modelReset, this, &TGridForm::followTable);
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur) {
                // m_syncing also stops this from acting while followTable or showFoundRow moves
                // the current row. Rows are 0-based and RecNo is 1-based: row 0 is record 1.
                if (m_syncing || !cur.isValid() || !m_table.Active())
                    return;
                m_syncing = true;
                m_table.SetRecNo(cur.row() + 1);
                m_syncing = false;
            });

    // Settings are applied before followTable, so scrolling sees the final column widths.
    applySettings();
    followTable();
}

TGridForm::~TGridForm() = default;

void TGridForm::followTable()
{
    if (m_syncing || !m_table.Active())
        return;
    // RecNo 0 or less means no current record, and nothing moves.
    const int pos = m_table.RecNo() - 1;
    if (pos < 0)
        return;
    m_syncing = true;
    // Keeps the current column when there is one, otherwise section 1 (the callsign).
    const QModelIndex idx = m_style->index(pos, m_grid->currentIndex().isValid() ? m_grid->currentIndex().column() : 1);
    // NoUpdate moves the current index without touching the selection, so a multi-row selection
    // survives the record moving.
    m_grid->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::NoUpdate);
    // Only the rows follow the record; the columns stay where the operator put them.
    QScrollBar *hs = m_grid->horizontalScrollBar();
    // Saving and restoring the horizontal scroll keeps scrollTo from shifting the columns
    // sideways.
    const int x = hs->value();
    m_grid->scrollTo(idx);
    hs->setValue(x);
    m_syncing = false;
}

void TGridForm::applySettings()
{
    // Starts from the first-start values so that anything not stored keeps its default; after a
    // read error the operator is warned and the values as they stand are applied.
    TColRecs cols = firstStartColumns();
    TGridStyle style = firstStartStyle();
    try {
        Settings s;
        readGridSettings(s, cols, style);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
    m_cols = cols;
    m_look = style;
    applyLook();
}

void TGridForm::applyLook()
{
    // Guards the resizeSection calls below so that sectionResized does not write them back as
    // dragged widths.
    m_syncing = true;
    m_style->setLook(m_cols, m_look);
    QHeaderView *hh = m_grid->horizontalHeader();
    for (int n = 0; n < GridColumnCount; ++n) {
        const int section = sectionOf(n);
        // Skips grid columns whose field the source lacks, as in a logbook without the 9.7 fields.
        if (section >= m_style->columnCount())
            continue;
        m_grid->setColumnHidden(section, !m_cols[n].visible);
        if (m_cols[n].visible)
            hh->resizeSection(section, qMax(1, m_cols[n].width));
    }
    QFont tf(m_look.tableFontName);
    tf.setPointSize(m_look.tableFontSize);
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(tf).height() + 4);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, toQColor(m_look.alternateColor));
    m_grid->setPalette(pal);
    // The title band colour, whatever the style draws by default.
    const QColor band = toQColor(m_look.titleBandColor);
    // The style sheet paints the title band and title text in the chosen colours, with a border in
    // the band colour darkened by 130, so the style's own header drawing cannot override them; the
    // vertical header gets the same sheet.
    const QString css = QStringLiteral("QHeaderView::section { background-color: %1; color: %2; "
                                       "border: 1px solid %3; padding: 0 2px; }")
                            .arg(band.name(), toQColor(m_look.titleFontColor).name(), band.darker(130).name());
    hh->setStyleSheet(css);
    m_grid->verticalHeader()->setStyleSheet(css);
    m_syncing = false;
    // Titles and shared values follow what is shown.
    sharedColumns() = m_cols;
    sharedStyle() = m_look;
}

void TGridForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateSortIndicator();
    // The MDI subwindow is hooked once; after that each change from inactive to active rereads the
    // stored settings.
    if (m_activationHooked)
        return;
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget())) {
        m_activationHooked = true;
        connect(sub, &QMdiSubWindow::windowStateChanged, this,
                [this](Qt::WindowStates old, Qt::WindowStates now) {
                    if (!(old & Qt::WindowActive) && (now & Qt::WindowActive))
                        applySettings();
                });
    }
}

// --------------------------------------------------------------- sorting

namespace {
// Sort code of a grid column (-1: its title sorts nothing).
int columnSortCode(int column)
{
    // Only grid columns 0, 1, 2, 4 and 5 (number, callsign, date, band, mode) sort, with codes 0
    // to 4; any other column gives -1.
    switch (column) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 5: return 4;
    default: return -1;
    }
}
} // namespace

int TGridForm::sortColumn() const
{
    if (!m_table.Active())
        return -1;
    // A named index: the column of its first field.
    const QString index = m_table.IndexName();
    // An active named index decides the column; an index not in this list means no arrow, even if
    // sort fields are set.
    if (!index.isEmpty()) {
        static const std::pair<const char16_t *, int> kIndexes[] = {
            {kByNumero, 0}, {kByIndicatif, 1}, {kByDate, 2}, {kByBande, 4}, {kByMode, 5}};
        for (const auto &[name, column] : kIndexes)
            if (index.compare(QStringView(name), Qt::CaseInsensitive) == 0)
                return column;
        return -1;
    }
    const QString fields = m_table.SortFields();
    for (int column : {0, 1, 2, 4, 5}) {
        const int code = columnSortCode(column);
        // Code 0 is compared with "NmrQso" directly, the other codes with the field list
        // sortCodeFields gives for them.
        const QString f = code == 0 ? QStringLiteral("NmrQso") : sortCodeFields(code);
        if (fields.compare(f, Qt::CaseInsensitive) == 0)
            return column;
    }
    return -1;
}

void TGridForm::updateSortIndicator()
{
    QHeaderView *hh = m_grid->horizontalHeader();
    const int column = sortColumn();
    if (column < 0) {
        hh->setSortIndicatorShown(false);
        return;
    }
    hh->setSortIndicatorShown(true);
    // The arrow goes on the section of the sorted grid column, in the table's current direction.
    hh->setSortIndicator(sectionOf(column),
                         m_table.SortDescending() ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TGridForm::TitleClick(int column)
{
    const int code = columnSortCode(column);
    if (code < 0 || !m_table.Active()) {
        updateSortIndicator(); // other titles change nothing, not even the arrow
        return;
    }
    // Only a sort made here turns round; an index order (the file's own) starts ascending.
    const bool descending = sortColumn() == column && m_table.IndexName().isEmpty() && !m_table.SortDescending();
    // The wait cursor covers the sort, which may take a while on a long logbook.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    applySortCode(m_table, code, descending);
    QApplication::restoreOverrideCursor();
    followTable();
    updateSortIndicator();
}

// --------------------------------------------------------------- search

void TGridForm::showFindPanel()
{
    m_findPanel->show();
    m_findPanel->raise();
    m_callEdit->setFocus();
    // Opening the panel clears the restart flag and moves to the first record, so a new search
    // starts from the top.
    m_restartSearch = false;
    if (m_table.Active())
        m_table.First();
}

void TGridForm::FindBtnClick()
{
    if (!m_table.Active())
        return;
    GridSearch s;
    s.text = m_callEdit->text().trimmed();
    // Down unless "up" (id 1) is checked.
    s.down = m_dir->checkedId() != 1;
    s.inInfo = m_infoCheck->isChecked();
    s.ignoreCase = m_majMinCheck->isChecked();
    const int field = s.inInfo ? QsoField::Manager : QsoField::Indicatif;
    const int count = m_table.RecordCount();
    // After the end of the file a new search starts from the top (or the
    // bottom going up), not from the last hit.
    const int current = m_restartSearch ? (s.down ? 0 : count - 1) : m_table.RecNo() - 1;
    // Tells gridSearchFrom whether the current record is still the previous hit, by comparing data
    // rows.
    const bool onHit = !m_restartSearch && m_lastHit >= 0 && m_table.CurrentRow() == m_lastHit;
    m_restartSearch = false;
    const int pos = gridSearchFrom(s, count, current, onHit, [this, field](int p) {
        // p is a position in the table's order; RowAt turns it into the data row to read.
        return m_table.Record(m_table.RowAt(p)).AsString(field);
    });
    if (pos >= 0) {
        const int row = m_table.RowAt(pos);
        m_findPanel->setTitle(QStringLiteral("Trouvé : ") + m_table.Record(row).AsString(QsoField::Indicatif));
        m_findBtn->setText(QStringLiteral("Suivant"));
        UI().beep(Interaction::Beep::Default);
        // pos is 0-based and RecNo 1-based; m_lastHit keeps the data row for the onHit test of the
        // next search.
        m_table.SetRecNo(pos + 1);
        m_lastHit = row;
        showFoundRow(pos);
        return;
    }
    // Nothing further: the operator is told, and the panel starts afresh.
    UI().beep(Interaction::Beep::Information);
    UI().taskDialog(this, gridSearchEndTask(s));
    m_lastHit = -1;
    m_restartSearch = true;
    m_findPanel->setTitle(kFindCaption);
    m_findBtn->setText(QStringLiteral("Chercher"));
}

void TGridForm::showFoundRow(int pos)
{
    // The hit is the current, selected and visible row.
    const QModelIndex idx = m_style->index(pos, sectionOf(1));
    // The record is already set, so the selection change must not call SetRecNo again.
    m_syncing = true;
    m_grid->selectionModel()->setCurrentIndex(
        idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
    QScrollBar *hs = m_grid->horizontalScrollBar();
    const int x = hs->value();
    m_grid->scrollTo(idx, QAbstractItemView::EnsureVisible);
    hs->setValue(x);
}

void TGridForm::RAZBtnClick()
{
    m_callEdit->clear();
    m_findPanel->setTitle(kFindCaption);
    // Direction and the informations box go back to their defaults; the case box is left as it is.
    m_dir->button(0)->setChecked(true);
    m_infoCheck->setChecked(false);
}

void TGridForm::CloseBtnClick()
{
    m_findPanel->hide();
    // The button returns to "Chercher" so that reopening the panel does not show "Suivant".
    m_findBtn->setText(QStringLiteral("Chercher"));
}

// --------------------------------------------------------------- selection

QList<int> TGridForm::selectedRecords() const
{
    // Data rows of the selection, in selection order, each once; the seen set drops repeats from
    // overlapping ranges, and positions with no row (negative) are skipped.
    QList<int> rows;
    QSet<int> seen;
    const QItemSelection sel = m_grid->selectionModel()->selection();
    for (const QItemSelectionRange &r : sel) {
        for (int pos = r.top(); pos <= r.bottom(); ++pos) {
            const int row = m_table.RowAt(pos);
            if (row >= 0 && !seen.contains(row)) {
                seen.insert(row);
                rows.append(row);
            }
        }
    }
    return rows;
}

int TGridForm::selectRecords(const std::vector<int> &rows)
{
    std::vector<int> positions;
    positions.reserve(rows.size());
    const int n = m_table.RecordCount();
    // Above 64 rows, a flag per data row and one walk of all positions replace a PositionOf search
    // per row; both ways give the same positions once sorted.
    if (rows.size() > 64) {
        // Many rows: one walk of the order instead of a search per row.
        std::vector<char> wanted(size_t(m_table.Data().rowCount()), 0);
        for (int row : rows)
            if (row >= 0 && size_t(row) < wanted.size())
                wanted[size_t(row)] = 1;
        // Rows absent from the current order, such as filtered-out ones, never reach positions.
        for (int pos = 0; pos < n; ++pos)
            if (wanted[size_t(m_table.RowAt(pos))])
                positions.push_back(pos);
    } else {
        for (int row : rows)
            if (const int pos = m_table.PositionOf(row); pos >= 0)
                positions.push_back(pos);
    }
    std::sort(positions.begin(), positions.end());
    // Neighbouring rows as one range: a long logbook's duplicates stay one
    // selection of a few ranges, not one per row.
    QItemSelection sel;
    const int last = m_style->columnCount() - 1;
    for (size_t i = 0; i < positions.size();) {
        size_t j = i;
        // Runs of neighbouring positions become one range, and the <= test also absorbs repeats.
        // Example: positions 3, 4, 5 and 9 give the ranges 3-5 and 9-9.
        while (j + 1 < positions.size() && positions[j + 1] <= positions[j] + 1)
            ++j;
        sel.select(m_style->index(positions[i], 0), m_style->index(positions[j], last));
        i = j + 1;
    }
    m_grid->selectionModel()->select(sel, QItemSelectionModel::ClearAndSelect);
    if (!positions.empty()) {
        // The first selected position becomes the current record.
        m_table.GoToRow(m_table.RowAt(positions.front()));
        followTable();
    }
    // Counts positions found, so requested rows not in the current order are not counted.
    return int(positions.size());
}

void TGridForm::setFlagOnSelection(int field, const QString &question, const QString &done)
{
    if (!UI().question(this, kConfirmation, question, true))
        return;
    const QList<int> rows = selectedRecords();
    // The current data row is kept so it can be restored after the loop moves through the selected
    // rows.
    const int keep = m_table.CurrentRow();
    m_table.DisableControls();
    try {
        for (int row : rows) {
            // Rows that cannot be reached are skipped silently.
            if (!m_table.GoToRow(row))
                continue;
            m_table.Edit();
            // The flag is only ever set to true here, never cleared.
            m_table.Fields(field).SetAsBoolean(true);
            m_table.Post();
        }
    } catch (const TableError &e) {
        // On an error the pending edit is cancelled, the record and controls restored and the
        // message shown; rows posted before the error keep their flag.
        if (m_table.state() != TraficTable::State::Browse)
            m_table.Cancel();
        if (keep >= 0)
            m_table.GoToRow(keep);
        m_table.EnableControls();
        UI().error(this, QStringLiteral("Attention !"), e.message());
        return;
    }
    if (keep >= 0)
        m_table.GoToRow(keep);
    m_table.EnableControls();
    // The rows stay selected for the next action.
    QItemSelection again;
    // Positions are worked out again from the data rows, which stay valid after the edits.
    for (int row : rows) {
        const int pos = m_table.PositionOf(row);
        if (pos >= 0)
            again.select(m_style->index(pos, 0), m_style->index(pos, m_style->columnCount() - 1));
    }
    m_grid->selectionModel()->select(again, QItemSelectionModel::ClearAndSelect);
    followTable();
    UI().information(this, kInformation, done);
}

void TGridForm::MarquerClick()
{
    setFlagOnSelection(QsoField::IsMarked, QStringLiteral("Marquer cet (ces) enregistrement(s) ?"),
                       QStringLiteral("Enregistrement(s) marqué(s)!"));
}

void TGridForm::QSLRecClick()
{
    setFlagOnSelection(QsoField::Qsl_Rec, QStringLiteral("Indiquer QSL reçue(s) ?"),
                       QStringLiteral("Modifications effectuées!"));
}

void TGridForm::QSLEnvClick()
{
    setFlagOnSelection(QsoField::Qsl_Env, QStringLiteral("Indiquer QSL envoyée(s) ?"),
                       QStringLiteral("Modifications effectuées!"));
}

void TGridForm::eQSLRecClick()
{
    setFlagOnSelection(QsoField::eQSL, QStringLiteral("Indiquer eQSL reçues ?"),
                       QStringLiteral("Modifications effectuées!"));
}

void TGridForm::SupprimerClick()
{
    if (!UI().question(this, kConfirmation, QStringLiteral("Supprimer cet (ces) enregistrement(s) ?"), true))
        return;
    const QList<int> rows = selectedRecords();
    // Deleting shifts the rows: delete from the highest data row down.
    QList<int> order = rows;
    const int keep = m_table.CurrentRow();
    // keepAfter follows the kept row as rows below it go. Example: with keep 10 and rows 15, 12
    // and 5 deleted in that order, only 5 lies below, so keepAfter becomes 9; if row 10 itself
    // goes, it becomes -1 and nothing is restored.
    int keepAfter = keep;
    m_table.DisableControls();
    try {
        // Identify each record before the data rows move.
        std::sort(order.begin(), order.end(), std::greater<int>());
        // Going from the highest row down means each deletion leaves the numbers of the rows still
        // to delete unchanged.
        for (int row : order) {
            if (!m_table.GoToRow(row))
                continue;
            m_table.Delete();
            if (keepAfter > row)
                --keepAfter;
            else if (keepAfter == row)
                keepAfter = -1;
        }
    } catch (const TableError &e) {
        // After an error, rows already deleted stay deleted and the kept record is not restored.
        m_table.EnableControls();
        UI().error(this, QStringLiteral("Attention !"), e.message());
        return;
    }
    if (keepAfter >= 0)
        m_table.GoToRow(keepAfter);
    m_table.EnableControls();
    m_grid->clearSelection();
    followTable();
    // The main window is sent the new record count.
    SendToMain(MainCode::RecordCount, m_table.RecordCount());
    UI().information(this, kInformation, QStringLiteral("Enregistrement(s) supprimé(s)!"));
}

void TGridForm::DeselectionnerClick()
{
    m_grid->clearSelection();
}

void TGridForm::VoirlaselectionClick()
{
    const QList<int> rows = selectedRecords();
    QStringList lines;
    for (int row : rows) {
        const RecordRef r = m_table.Record(row);
        // Callsign and date separated by a tab, which TSelectForm's 90 px tab stop lines up.
        lines << r.AsString(QsoField::Indicatif) + QLatin1Char('\t') + r.AsString(QsoField::Date);
    }
    auto *f = new TSelectForm(lines, this);
    f->setWindowTitle(countText(rows.size(), u"QSO sélectionné", u"QSO sélectionnés"));
    UI().execDialog(f);
    // The dialog is deleted right after it runs.
    delete f;
    followTable();
}

void TGridForm::AnnulerletriClick()
{
    if (!m_table.Active())
        return;
    // Both the filter flag and the filter itself are cleared, so every record shows again.
    m_table.SetFiltered(false);
    m_table.SetFilter(nullptr, QString());
    followTable();
}

void TGridForm::openBrowser()
{
    // Does nothing without a shell or when the browser's bit is already set among the open
    // windows; the main window is told only if opening succeeds.
    if (!m_shell || (m_shell->openWindows() & quint16(ChildWindow::Browser)))
        return;
    WindowRequest req;
    req.shell = m_shell;
    req.parent = m_shell->mdiArea();
    if (m_shell->openChildWindow(ChildWindow::Browser, req))
        SendToMain(MainCode::BrowserFromGrid);
}

// --------------------------------------------------------------- configuration

void TGridForm::Configuration1Click()
{
    // The dialog edits the shared values, filled from what the grid shows.
    TColRecs &cols = sharedColumns();
    TGridStyle &style = sharedStyle();
    // The shared values take the grid's settings, and shown columns take their current widths,
    // dragged ones included; hidden columns keep their stored width.
    cols = m_cols;
    for (int n = 0; n < GridColumnCount; ++n)
        if (m_cols[n].visible && sectionOf(n) < m_style->columnCount())
            cols[n].width = m_grid->columnWidth(sectionOf(n));
    style = m_look;
    auto *dlg = new TColForm(cols, style, this);
    const int result = UI().execDialog(dlg);
    delete dlg;
    // On cancel the grid's own settings and look stay unchanged and nothing is written.
    if (result != QDialog::Accepted)
        return;
    m_cols = cols;
    m_look = style;
    // The look is applied before it is written.
    applyLook();
    writeColumnSettings();
}

void TGridForm::writeColumnSettings()
{
    try {
        Settings s;
        // Write errors can come either through the callback or as a SettingsError, and both give
        // the same warning.
        writeGridSettings(s, m_cols, m_look, [this] {
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        });
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
    }
}

// --------------------------------------------------------------- events

bool TGridForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseMove) {
        auto *w = qobject_cast<QWidget *>(watched);
        auto *me = static_cast<QMouseEvent *>(event);
        if (w) {
            // Only the height within the grid decides the hint; the tooltip and status tip change
            // only when the hint text changes.
            const int y = w->mapTo(m_grid, me->position().toPoint()).y();
            const QString hint = gridHintAt(y);
            if (m_grid->toolTip() != hint) {
                m_grid->setToolTip(hint);
                m_grid->setStatusTip(hint);
                m_grid->viewport()->setToolTip(hint);
                m_grid->horizontalHeader()->setToolTip(hint);
            }
        }
    } else if (event->type() == QEvent::MouseButtonPress && watched == m_grid->viewport()) {
        auto *me = static_cast<QMouseEvent *>(event);
        const QModelIndex idx = m_grid->indexAt(me->position().toPoint());
        // A click sends the row's locator, cut to 6 characters, with its callsign, cut to 12, only
        // while the EuroLoc window is open and the locator is not empty.
        if (idx.isValid() && m_shell && (m_shell->openWindows() & quint16(ChildWindow::EuroLoc))) {
            const RecordRef r = m_table.Record(m_table.RowAt(idx.row()));
            const QString loc = r.AsString(QsoField::Locator);
            if (!loc.isEmpty())
                emit locatorSelected(loc.left(6), r.AsString(QsoField::Indicatif).left(12));
        }
    }
    // The events are never consumed, so the grid still handles them itself.
    return QWidget::eventFilter(watched, event);
}

void TGridForm::closeEvent(QCloseEvent *event)
{
    // m_closed makes the settings store and the close notice happen once even if closeEvent runs
    // again.
    if (!m_closed) {
        m_closed = true;
        try {
            Settings s;
            // Inside an MDI subwindow its frame's placement is stored, otherwise the form's own.
            QWidget *placed = parentWidget() && qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget()
                                                                                               : this;
            if (const ChildWindowInfo *info = ChildWindowByBit(quint16(ChildWindow::Grid)))
                StorePlacement(placed, info->placement, s);
            // Only the widths are written here; the other column settings are written when the
            // configuration dialog ends with OK.
            writeGridWidths(s, m_cols);
        } catch (const SettingsError &) {
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        }
        SendToMain(MainCode::CloseGrid);
    }
    // Closing is always accepted, even after a write error.
    event->accept();
}

// --------------------------------------------------------------- selection list

TSelectForm::TSelectForm(const QStringList &lines, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TSelectForm"));
    auto *list = new QPlainTextEdit(this);
    list->setObjectName(QStringLiteral("SelectMemo"));
    list->setReadOnly(true);
    // A 90 px tab stop lines the dates up after callsigns of varying length.
    list->setTabStopDistance(90);
    list->setPlainText(lines.join(QLatin1Char('\n')));
    auto *ok = new QPushButton(QStringLiteral("Fermer"), this);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(list);
    lay->addWidget(ok, 0, Qt::AlignRight);
    resize(240, 300);
}

} // namespace trafi
