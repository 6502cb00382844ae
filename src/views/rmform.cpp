/*
 * Shows the open logbook one QSO at a time and lets the user browse, edit, insert, delete, search,
 * re-sort and compact it. A QDataWidgetMapper over the shared TraficSource fills the controls
 * through RecordDelegate, which only reads from the model. User edits flow the other way: each
 * control is registered by bind, its user signals call userChanged, and writeField puts the value
 * into the table's edit buffer, after starting Edit or Append if the table was browsing. postEdits
 * writes every binding and posts the record; each navigation, sort, search, compaction and close
 * calls it first. Signals from the table and source refresh the controls and the navigator, and
 * m_loading stops programmatic fills from being taken as typing.
 */
#include "views/rmform.h"
#include "ui/duplicateminutes.h"

#include "entry/radiofields.h"
#include "entry/references.h"

#include "dxcc/dxcclist.h"
#include "entry/vocabulary.h"
#include "ui/zerokeyfilter.h"
#include "logbook/logbooktable.h"
#include "logbook/mergesort.h"
#include "logbook/qsorecord.h"
#include "logbook/traficsource.h"
#include "ui/framefit.h"
#include "ui/interaction.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/shellstate.h"
#include "views/recordsearch.h"
#include "views/tcolor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDataWidgetMapper>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace trafi {

namespace {

// Settings section that holds the ColFColor1..5 keys read in the constructor.
const QString kDivers = QStringLiteral("Divers");

// Sets the wait cursor for the life of the object and restores it on every exit from the scope,
// including an exception thrown by the sort or the compaction.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

// Text of the three text-bearing control kinds; any other widget gives an empty string, so
// writeField handles check boxes before it calls this.
QString widgetText(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    return QString();
}

} // namespace

// Fills the controls from the data source; writes go to the table's edit
// buffer (TRMForm::writeField), so the record is posted once, whole.
class RecordDelegate : public QStyledItemDelegate {
public:
    // Parented to the form, so Qt deletes the delegate with it.
    RecordDelegate(TRMForm *form) : QStyledItemDelegate(form), m_form(form) {}

    // Runs for each mapped control when the mapper loads a row or reverts. The m_loading count is
    // raised around the fill so that change signals raised by a programmatic fill, such as
    // QPlainTextEdit::textChanged, are ignored by userChanged and do not start an edit. It is a
    // counter, so nested fills balance out.
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        ++m_form->m_loading;
        // Check boxes read the boolean edit value; every other control gets the display text.
        if (auto *b = qobject_cast<QCheckBox *>(editor)) {
            b->setChecked(index.data(Qt::EditRole).toBool());
        } else {
            const QString text = index.data(Qt::DisplayRole).toString();
            if (auto *e = qobject_cast<QLineEdit *>(editor)) {
                e->setText(text);
                // Shows the start of a value longer than the box.
                e->setCursorPosition(0);
            } else if (auto *c = qobject_cast<QComboBox *>(editor)) {
                // findText gives -1 for a value not in the list, which clears the selection;
                // setEditText then still shows the stored text, so values outside the list are not
                // lost from view.
                c->setCurrentIndex(c->findText(text, Qt::MatchExactly));
                c->setEditText(text);
            } else if (auto *m = qobject_cast<QPlainTextEdit *>(editor)) {
                m->setPlainText(text);
            }
        }
        --m_form->m_loading;
    }
    // Empty, so a submit from the mapper never writes to the model.
    void setModelData(QWidget *, QAbstractItemModel *, const QModelIndex &) const override {}

protected:
    // No commit or revert on focus changes and keys: the navigator decides.
    bool eventFilter(QObject *, QEvent *) override { return false; }

private:
    // Form whose m_loading the delegate raises; reached through the friend declaration.
    TRMForm *m_form;
};

// The mapper must exist before the first edit, combo or check lambda runs, because each one calls
// bind, and bind adds a mapping to the mapper.
TRMForm::TRMForm(TraficTable &table, TraficSource *source, QWidget *parent)
    : QWidget(parent), m_table(table), m_source(source)
{
    setObjectName(QStringLiteral("TRMForm"));
    setWindowTitle(QStringLiteral("Navigateur (Recherches et modifications)"));
    setAttribute(Qt::WA_DeleteOnClose);
    setAutoFillBackground(true);
    QPalette bg = palette();
    bg.setColor(QPalette::Window, toQColor(tcolor::system(27)));
    setPalette(bg);

    // Font colours of the grid's first columns, read once.
    TColor colours[6] = {0, tcolor::Red, tcolor::Green, tcolor::Green, tcolor::Blue, tcolor::Blue};
    // Index n holds key ColFColor<n>: ColFColor1 goes to colours[1] for the callsign, and slot 0
    // is unused. If reading fails partway, the values already read are kept, and the defaults stay
    // for the rest.
    try {
        Settings s;
        for (int n = 1; n <= 5; ++n)
            colours[n] = s.readInteger(kDivers, QStringLiteral("ColFColor%1").arg(n), colours[n]);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }

    m_mapper = new QDataWidgetMapper(this);
    m_mapper->setObjectName(QStringLiteral("RecordMapper"));
    // The mapper never commits on its own; records are written only through writeField and
    // postEdits.
    m_mapper->setSubmitPolicy(QDataWidgetMapper::ManualSubmit);
    m_mapper->setItemDelegate(new RecordDelegate(this));
    // Each control is mapped to the source column whose number is its QsoField value.
    m_mapper->setModel(source);

    auto colour = [](QWidget *w, TColor c) {
        QPalette p = w->palette();
        p.setColor(QPalette::Text, toQColor(c));
        p.setColor(QPalette::ButtonText, toQColor(c));
        w->setPalette(p);
    };
    // The maximum length comes from the field's text limit, and only when the field index is below
    // FieldCount; otherwise the edit has no limit. zero installs ZeroKeyFilter on the edit.
    auto edit = [this](const char *name, int field, bool zero) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        const int width = field < m_table.FieldCount() ? m_table.Data().fields[field].textLimit() : 0;
        if (width > 0)
            e->setMaxLength(width);
        if (zero)
            ZeroKeyFilter::install(e);
        bind(e, field);
        return e;
    };
    // Editable with NoInsert: typed text that is not in the list reaches the field through the
    // line edit's textEdited, but it is never added to the list.
    auto combo = [this](const char *name, int field, const QStringList &items) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->addItems(items);
        c->setMaxVisibleItems(16);
        // Long country names must not widen the window.
        c->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        // With the policy above, the combo's width is set for about three characters instead of
        // the longest item.
        c->setMinimumContentsLength(3);
        bind(c, field);
        return c;
    };

    // colours[1] to colours[5] go, in order, to the callsign, date, time, band and mode controls.
    m_call = edit("DBEdit1", QsoField::Indicatif, true);
    colour(m_call, colours[1]);
    auto *date = edit("DBEdit2", QsoField::Date, false);
    colour(date, colours[2]);
    auto *time = edit("DBEdit3", QsoField::Heure, false);
    colour(time, colours[3]);
    auto *band = combo("DBComboBox1", QsoField::Bande, bandList());
    colour(band, colours[4]);
    auto *mode = combo("DBComboBox2", QsoField::Mode, modeList());
    colour(mode, colours[5]);
    auto *rstLui = edit("DBEdit4", QsoField::Rst_lui, false);
    auto *rstMoi = edit("DBEdit5", QsoField::Rst_moi, false);
    // Kept as a member because the combo handler made in bind compares against m_pays when the
    // signal fires, not when bind runs. By then m_pays is set, even though bind ran inside combo()
    // before this assignment.
    m_pays = combo("PaysCombo", QsoField::Pays_dxcc, dxccList().countryNames());
    QFont bold = m_pays->font();
    bold.setBold(true);
    m_pays->setFont(bold);
    m_cq = edit("CQEdit", QsoField::Zone_CQ, false);
    m_itu = edit("ITUEdit", QsoField::Zone_ITU, false);
    m_wac = edit("WACEdit", QsoField::Zone_WAC, false);
    auto *iota = edit("DBEdit10", QsoField::Iota, true);
    auto *was = edit("DBEdit11", QsoField::Was_Ddfm, false);
    auto *difm = edit("DBEdit12", QsoField::Difm, false);
    auto *loc = edit("DBEdit6", QsoField::Locator, false);
    // Bound to the Manager field. Tab moves the focus instead of inserting a tab.
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QStringLiteral("InfoMemo"));
    memo->setTabChangesFocus(true);
    memo->setFixedHeight(36);
    ZeroKeyFilter::install(memo);
    bind(memo, QsoField::Manager);
    // Check boxes are bound like the other controls; their clicked signal calls userChanged.
    auto check = [this](const char *name, const QString &caption, int field) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        bind(b, field);
        return b;
    };
    auto *c1 = check("DBCheckBox1", QStringLiteral("Qsl reçue"), QsoField::Qsl_Rec);
    auto *c2 = check("DBCheckBox2", QStringLiteral("Qsl envoyée"), QsoField::Qsl_Env);
    auto *c3 = check("DBCheckBox3", QStringLiteral("Qso marqué"), QsoField::IsMarked);
    auto *c4 = check("DBCheckBox4", QStringLiteral("Qsl imprimée"), QsoField::IsPrinted);
    auto *c5 = check("DBCheckBox5", QStringLiteral("Utilisé pour le DXCC"), QsoField::IsDxcc);
    auto *c6 = check("DBCheckBox6", QStringLiteral("eQsl échangée"), QsoField::eQSL);

    // Record panel: labels above their controls.
    auto *panel = new QGridLayout;
    panel->setHorizontalSpacing(4);
    panel->setVerticalSpacing(0);
    // Each logical row takes two grid rows, the label above the control: row 2 puts its label in
    // grid row 4 and its control in row 5. That is why the memo goes at row 8 and the check boxes
    // at row 9, after logical row 3 (grid rows 6 and 7).
    auto put = [this, panel](const QString &label, QWidget *w, int row, int col, int span = 1) {
        auto *l = new QLabel(label, this);
        l->setBuddy(w);
        panel->addWidget(l, row * 2, col, 1, span);
        panel->addWidget(w, row * 2 + 1, col, 1, span);
    };
    put(QStringLiteral("Indicatif"), m_call, 0, 0, 3);
    put(QStringLiteral("Date"), date, 0, 3, 3);
    put(QStringLiteral("Heure"), time, 0, 6, 2);
    put(QStringLiteral("Bande/Fréquence"), band, 1, 0, 3);
    put(QStringLiteral("Mode"), mode, 1, 3, 3);
    put(QStringLiteral("Lui"), rstLui, 1, 6);
    put(QStringLiteral("Moi"), rstMoi, 1, 7);
    put(QStringLiteral("Contrée Dxcc"), m_pays, 2, 0, 5);
    put(QStringLiteral("CQ"), m_cq, 2, 5);
    put(QStringLiteral("ITU"), m_itu, 2, 6);
    put(QStringLiteral("WAC"), m_wac, 2, 7);
    put(QStringLiteral("IOTA"), iota, 3, 0, 2);
    put(QStringLiteral("WAS/DPT"), was, 3, 2, 2);
    put(QStringLiteral("DIFM"), difm, 3, 4, 2);
    put(QStringLiteral("LOCATOR"), loc, 3, 6, 2);
    panel->addWidget(memo, 8, 0, 1, 8);
    auto *checks = new QGridLayout;
    checks->setVerticalSpacing(0);
    checks->addWidget(c1, 0, 0);
    checks->addWidget(c2, 0, 1);
    checks->addWidget(c6, 0, 2);
    checks->addWidget(c3, 1, 0);
    checks->addWidget(c4, 1, 1);
    checks->addWidget(c5, 1, 2);
    panel->addLayout(checks, 9, 0, 1, 8);
    // Eight equal columns; the spans above are counted in these columns, and each row's spans add
    // up to eight.
    for (int c = 0; c < 8; ++c)
        panel->setColumnStretch(c, 1);
    for (QLineEdit *e : {rstLui, rstMoi, m_cq, m_itu, m_wac, was})
        e->setMinimumWidth(30);

    // Navigator.
    auto *nav = new QWidget(this);
    nav->setObjectName(QStringLiteral("DBNavigator"));
    auto *nl = new QHBoxLayout(nav);
    nl->setContentsMargins(0, 0, 0, 0);
    nl->setSpacing(0);
    // names, glyphs and hints are indexed by the NavButton value. Button i calls
    // navigate(NavButton(i)) and is stored in m_nav[i], so the order of the three arrays must
    // match the enum.
    static const char *const names[10] = {"nbFirst", "nbPrior", "nbNext",  "nbLast",   "nbInsert",
                                          "nbDelete", "nbEdit", "nbPost", "nbCancel", "nbRefresh"};
    static const char16_t *const glyphs[10] = {u"|◄", u"◄", u"►", u"►|", u"+", u"−", u"▲", u"✔", u"✘", u"↻"};
    const QString hints[10] = {QStringLiteral("Aller au premier Qso"),        QStringLiteral("Aller au Qso précédent"),
                               QStringLiteral("Aller au Qso suivant"),        QStringLiteral("Aller au dernier Qso"),
                               QStringLiteral("Insérer un Qso"),              QStringLiteral("Supprimer ce Qso"),
                               QStringLiteral("Modifier ce Qso"),             QStringLiteral("Accepter les modifications"),
                               QStringLiteral("Annuler les modifications"),   QStringLiteral("Rafraîchir les données")};
    for (int i = 0; i < 10; ++i) {
        auto *b = new QToolButton(nav);
        b->setObjectName(QLatin1String(names[i]));
        b->setText(QString::fromUtf16(glyphs[i]));
        b->setToolTip(hints[i]);
        b->setStatusTip(hints[i]);
        b->setMinimumSize(34, 24);
        b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // i is captured by value, so each button keeps its own index.
        connect(b, &QToolButton::clicked, this, [this, i] { navigate(NavButton(i)); });
        nl->addWidget(b);
        m_nav[i] = b;
    }

    // Sort, search and compaction.
    auto *classBox = new QGroupBox(QStringLiteral(" Reclasser "), this);
    classBox->setObjectName(QStringLiteral("ClassGroup"));
    classBox->setToolTip(QStringLiteral("Ordre de classement"));
    auto *cl = new QVBoxLayout(classBox);
    cl->setSpacing(0);
    cl->setContentsMargins(6, 2, 4, 2);
    // Button ids 0 to 4 follow the order of classItems and reach applySortCode as the sort code.
    m_class = new QButtonGroup(classBox);
    const QStringList classItems{QStringLiteral("Par numéro"), QStringLiteral("Selon les indicatifs"),
                                 QStringLiteral("Selon les dates"), QStringLiteral("Selon les bandes"),
                                 QStringLiteral("Selon les modes")};
    for (int i = 0; i < classItems.size(); ++i) {
        auto *rb = new QRadioButton(classItems[i], classBox);
        rb->setObjectName(QStringLiteral("ClassGroup%1").arg(i));
        m_class->addButton(rb, i);
        cl->addWidget(rb);
    }
    // setChecked does not emit idClicked, so the initial choice does not re-sort the table.
    m_class->button(0)->setChecked(true);
    m_find = new QLineEdit(this);
    m_find->setObjectName(QStringLiteral("TrouveEdit"));
    m_find->setToolTip(QStringLiteral("Entrez une chaîne de caractères..."));
    ZeroKeyFilter::install(m_find);
    m_dirBox = new QGroupBox(QStringLiteral(" Direction"), this);
    m_dirBox->setObjectName(QStringLiteral("DirGroup"));
    m_dirBox->setToolTip(QStringLiteral("Direction de la recherche"));
    auto *dl = new QHBoxLayout(m_dirBox);
    dl->setContentsMargins(6, 0, 4, 0);
    // Id 1 (Bas) is read as forward by SearchBtnClick; down is the default direction.
    m_dir = new QButtonGroup(m_dirBox);
    auto *up = new QRadioButton(QStringLiteral("&Haut"), m_dirBox);
    up->setObjectName(QStringLiteral("DirGroup0"));
    auto *down = new QRadioButton(QStringLiteral("&Bas"), m_dirBox);
    down->setObjectName(QStringLiteral("DirGroup1"));
    m_dir->addButton(up, 0);
    m_dir->addButton(down, 1);
    down->setChecked(true);
    dl->addWidget(up);
    dl->addWidget(down);
    // The direction box and the search button stay disabled until TrouveEditChange sees at least
    // two characters.
    m_dirBox->setEnabled(false);
    m_search = new QPushButton(QStringLiteral("Rechercher"), this);
    m_search->setObjectName(QStringLiteral("SearchBtn"));
    m_search->setToolTip(QStringLiteral("Chercher une chaîne de caractères\r\ndans tous les champs du fichier"));
    m_search->setEnabled(false);
    m_pack = new QPushButton(QStringLiteral("Compacter\r\nle fichier"), this);
    m_pack->setObjectName(QStringLiteral("PackBtn"));
    m_pack->setToolTip(QStringLiteral("Compacte la base de données et\r\nrégénere les index du carnet de trafic."));
    m_pack->setMinimumHeight(36);

    auto *side = new QVBoxLayout;
    side->setSpacing(4);
    side->addWidget(classBox);
    side->addWidget(m_find);
    side->addWidget(m_dirBox);
    side->addWidget(m_search);
    side->addStretch(1);
    side->addWidget(m_pack);

    auto *left = new QVBoxLayout;
    left->setSpacing(4);
    if (hasExtendedFields(m_table.Data())) {
        // A 9.7 logbook: its other fields on a second page.
        auto *pages = new QTabWidget(this);
        pages->setObjectName(QStringLiteral("RecordPages"));
        auto *first = new QWidget(pages);
        // setLayout moves the record panel's widgets onto the first tab page.
        first->setLayout(panel);
        pages->addTab(first, QStringLiteral("QSO"));
        pages->addTab(buildExtendedPage(pages), QStringLiteral("Compléments"));
        left->addWidget(pages);
    } else {
        left->addLayout(panel);
    }
    left->addStretch(1);
    left->addWidget(nav);
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(6, 4, 6, 6);
    lay->setSpacing(8);
    lay->addLayout(left, 1);
    lay->addLayout(side);
    setMinimumSize(545, 306);
    resize(545, 306);

    connect(m_class, &QButtonGroup::idClicked, this, &TRMForm::ClassGroupClick);
    connect(m_find, &QLineEdit::textChanged, this, &TRMForm::TrouveEditChange);
    connect(m_search, &QPushButton::clicked, this, &TRMForm::SearchBtnClick);
    connect(m_pack, &QPushButton::clicked, this, &TRMForm::PackBtnClick);
    // While an edit or insert is open, a record change leaves the controls as typed; only browsing
    // or an inactive table reloads them. The navigator is updated in both cases.
    connect(m_source, &TraficSource::currentRecordChanged, this, [this] {
        if (m_table.state() == TraficTable::State::Browse || !m_table.Active())
            showCurrent();
        updateNavigator();
    });
    // During a search, DisableControls makes ControlsDisabled true, so state changes raised inside
    // the search loop are ignored until EnableControls.
    connect(&m_table, &TraficTable::stateChanged, this, [this] {
        // Long loops elsewhere end with one reset; no refill per record.
        if (m_table.ControlsDisabled())
            return;
        if (m_table.state() == TraficTable::State::Browse)
            showCurrent();
        updateNavigator();
    });
    connect(m_source, &TraficSource::dataSetChanged, this, &TRMForm::updateNavigator);
    // First fill: either the current record or cleared controls for an empty or inactive table.
    showCurrent();
    updateNavigator();
}

TRMForm::~TRMForm() = default;

// Called only when hasExtendedFields reports the extra fields, which this page reads from
// m_table.Data().fields without a range check.
QWidget *TRMForm::buildExtendedPage(QWidget *parent)
{
    auto *page = new QWidget(parent);
    page->setObjectName(QStringLiteral("ExtendedPage"));
    auto *grid = new QGridLayout(page);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(0);
    auto edit = [this, page](const char *name, int field) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        const int width = m_table.Data().fields[field].textLimit();
        if (width > 0)
            e->setMaxLength(width);
        bind(e, field);
        return e;
    };
    // The default span of 2 gives four pairs per eight-column row. Row 2 uses span 1 six times and
    // then span 2, which also adds up to eight.
    auto put = [page, grid](const QString &label, QWidget *w, int row, int col, int span = 2) {
        auto *l = new QLabel(label, page);
        l->setBuddy(w);
        grid->addWidget(l, row * 2, col, 1, span);
        grid->addWidget(w, row * 2 + 1, col, 1, span);
    };
    auto *submode = new QComboBox(page);
    submode->setObjectName(QStringLiteral("SousModeCombo"));
    submode->setEditable(true);
    submode->setInsertPolicy(QComboBox::NoInsert);
    // QComboBox has no length limit of its own, so the limit goes on its line edit.
    submode->lineEdit()->setMaxLength(m_table.Data().fields[QsoField::SousMode].textLimit());
    bind(submode, QsoField::SousMode);
    // The submodes of the record's mode, as the entry dialogs offer them.
    auto fillSubmodes = [this, submode] {
        const QString kept = submode->currentText();
        const QSignalBlocker block(submode);
        submode->clear();
        submode->addItems(submodesOf(m_table.Active() && m_table.RecordCount() > 0
                                         ? m_table.Current().AsString(QsoField::Mode)
                                         : QString()));
        submode->setEditText(kept);
    };
    // This connection is made before the constructor's own currentRecordChanged handler, so it
    // runs first; the mapper fill that follows then sets the new record's submode text. submode is
    // the context, so the connection ends with the combo.
    connect(m_source, &TraficSource::currentRecordChanged, submode, fillSubmodes);

    put(QStringLiteral("Fréquence (MHz)"), edit("FreqEdit", QsoField::Frequence), 0, 0);
    put(QStringLiteral("Fréq. réception"), edit("FreqRxEdit", QsoField::FreqRx), 0, 2);
    put(QStringLiteral("Sous-mode"), submode, 0, 4);
    put(QStringLiteral("Heure de fin"), edit("HeureFinEdit", QsoField::HeureFin), 0, 6);
    put(QStringLiteral("Indicatif station"), edit("IndicStationEdit", QsoField::IndicStation), 1, 0);
    put(QStringLiteral("Opérateur"), edit("OperateurEdit", QsoField::Operateur), 1, 2);
    put(QStringLiteral("Mon locator"), edit("MonLocatorEdit", QsoField::MonLocator), 1, 4);
    put(QStringLiteral("Puissance (W)"), edit("PuissanceEdit", QsoField::Puissance), 1, 6);
    put(QStringLiteral("LoTW envoyée"), edit("LotwEnvEdit", QsoField::LotwEnv), 2, 0, 1);
    put(QStringLiteral("le"), edit("LotwDateEnvEdit", QsoField::LotwDateEnv), 2, 1, 1);
    put(QStringLiteral("LoTW reçue"), edit("LotwRecEdit", QsoField::LotwRec), 2, 2, 1);
    put(QStringLiteral("le"), edit("LotwDateRecEdit", QsoField::LotwDateRec), 2, 3, 1);
    put(QStringLiteral("eQSL envoyée"), edit("eQslEnvEdit", QsoField::eQslEnv), 2, 4, 1);
    put(QStringLiteral("le"), edit("eQslDateEnvEdit", QsoField::eQslDateEnv), 2, 5, 1);
    put(QStringLiteral("eQSL reçue le"), edit("eQslDateRecEdit", QsoField::eQslDateRec), 2, 6);
    put(QStringLiteral("QSL envoyée le"), edit("QslDateEnvEdit", QsoField::QslDateEnv), 3, 0);
    put(QStringLiteral("QSL reçue le"), edit("QslDateRecEdit", QsoField::QslDateRec), 3, 2);
    put(QStringLiteral("QSL via"), edit("QslViaEdit", QsoField::QslVia), 3, 4, 4);
    auto *extra = new QPlainTextEdit(page);
    extra->setObjectName(QStringLiteral("AdifExtraMemo"));
    extra->setTabChangesFocus(true);
    extra->setToolTip(QStringLiteral("Les autres champs ADIF du QSO, un par ligne : <NAME:4>Jean"));
    extra->setFixedHeight(44);
    bind(extra, QsoField::AdifExtra);
    grid->addWidget(new QLabel(QStringLiteral("Autres champs ADIF"), page), 8, 0, 1, 8);
    grid->addWidget(extra, 9, 0, 1, 8);
    for (int c = 0; c < 8; ++c)
        grid->setColumnStretch(c, 1);
    grid->setRowStretch(10, 1);
    // Fills the list for the record shown when the form opens.
    fillSubmodes();
    return page;
}

// Records the widget-field pair for writeField and clearControls, and maps the widget in the
// mapper. Only user-made changes are connected: textEdited for line edits, and activated plus the
// line edit's textEdited for combos, which are always editable here, so lineEdit() exists.
// QPlainTextEdit offers only textChanged, which also fires on fills, and m_loading covers that
// case.
void TRMForm::bind(QWidget *w, int field)
{
    m_bindings.append({w, field});
    m_mapper->addMapping(w, field);
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        connect(e, &QLineEdit::textEdited, this, [this, field] { userChanged(field); });
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        auto changed = [this, field, c] {
            userChanged(field);
            if (c == m_pays)
                countryChanged();
        };
        connect(c->lineEdit(), &QLineEdit::textEdited, this, changed);
        connect(c, &QComboBox::activated, this, changed);
    } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
        connect(m, &QPlainTextEdit::textChanged, this, [this, field] { userChanged(field); });
    } else if (auto *b = qobject_cast<QCheckBox *>(w)) {
        connect(b, &QCheckBox::clicked, this, [this, field] { userChanged(field); });
    }
}

// Writes one control into its field of the record being edited. For IOTA, a value equal to the
// field's current content is kept as it is; a different value must parse as a reference, or the
// TableError carries the refusal text. The locator is put into standard form on every write.
void TRMForm::writeField(const Binding &b)
{
    Field f = m_table.Fields(b.field);
    if (auto *box = qobject_cast<QCheckBox *>(b.widget)) {
        f.SetAsBoolean(box->isChecked());
        return;
    }
    QString text = widgetText(b.widget);
    // A typed IOTA reference is kept in the one form the award counts; an
    // older entry left untouched stays as it is.
    if (b.field == QsoField::Iota && text != f.AsString()) {
        const std::optional<QString> ref = iotaReference(text);
        if (!ref)
            throw TableError(iotaRefusedText(text));
        text = *ref;
    }
    if (b.field == QsoField::Locator)
        text = standardLocator(text);
    f.SetAsString(text);
}

// Ignores fills and an inactive table. In Browse, the first change opens the record: Append on an
// empty table, otherwise Edit. Every binding on the same field is then written. A TableError,
// including one from Append or Edit, is swallowed here, and postEdits reports it later. The
// navigator then enables Post and Cancel for the new state.
void TRMForm::userChanged(int field)
{
    if (m_loading || !m_table.Active())
        return;
    try {
        if (m_table.state() == TraficTable::State::Browse) {
            // Typing into a control starts the edit, as data-aware controls do.
            if (m_table.RecordCount() == 0)
                m_table.Append();
            else
                m_table.Edit();
        }
        for (const Binding &b : m_bindings)
            if (b.field == field)
                writeField(b);
    } catch (const TableError &) {
        // A date or time still being typed: checked when the record is posted.
    }
    updateNavigator();
}

// An unknown country name changes nothing. setText does not emit textEdited, so the three zone
// edits do not report themselves, and userChanged is called for each zone field instead. Each call
// is its own write into the edit buffer.
void TRMForm::countryChanged()
{
    const TPAYSDXCC *r = dxccList().findCountry(m_pays->currentText());
    if (!r)
        return;
    m_cq->setText(r->FCQZ);
    m_itu->setText(r->FITU);
    m_wac->setText(r->FWAC);
    for (int f : {int(QsoField::Zone_CQ), int(QsoField::Zone_ITU), int(QsoField::Zone_WAC)})
        userChanged(f);
}

// Returns true without doing anything when the table is inactive or browsing. Otherwise every
// binding is written in bind order and the record is posted. The first TableError from a write or
// from Post stops the process and shows its message, and the record stays in edit or insert state.
bool TRMForm::postEdits()
{
    if (!m_table.Active() || m_table.state() == TraficTable::State::Browse)
        return true;
    try {
        for (const Binding &b : m_bindings)
            writeField(b);
        m_table.Post();
    } catch (const TableError &e) {
        UI().error(this, QStringLiteral("Attention !"), e.message());
        return false;
    }
    return true;
}

// RecNo is 1-based and the mapper row is 0-based, so RecNo 5 shows row 4. A RecNo of 0 or less
// leaves the controls untouched. On the same row, revert reloads every control from the model,
// which drops typed text.
void TRMForm::showCurrent()
{
    if (!m_table.Active() || m_table.RecordCount() == 0) {
        clearControls();
        return;
    }
    const int pos = m_table.RecNo() - 1;
    if (pos < 0)
        return;
    if (m_mapper->currentIndex() == pos)
        m_mapper->revert();
    else
        m_mapper->setCurrentIndex(pos);
}

// Blanks each bound control under m_loading, so no edit starts. Combos get index -1 and empty edit
// text, because an editable combo can keep text without a selection.
void TRMForm::clearControls()
{
    ++m_loading;
    for (const Binding &b : m_bindings) {
        if (auto *e = qobject_cast<QLineEdit *>(b.widget))
            e->clear();
        else if (auto *c = qobject_cast<QComboBox *>(b.widget)) {
            c->setCurrentIndex(-1);
            c->setEditText(QString());
        } else if (auto *m = qobject_cast<QPlainTextEdit *>(b.widget))
            m->clear();
        else if (auto *box = qobject_cast<QCheckBox *>(b.widget))
            box->setChecked(false);
    }
    --m_loading;
}

// With 10 records at RecNo 1, First and Prior are off and Next and Last are on; at RecNo 10 it is
// the reverse. On an empty table n is 0, so Next, Last, Delete and Edit are off, while Insert
// stays on whenever the table is active. Post and Cancel are enabled only while editing, and
// Refresh only while browsing.
void TRMForm::updateNavigator()
{
    const bool active = m_table.Active();
    const bool editing = active && m_table.state() != TraficTable::State::Browse;
    const int n = active ? m_table.RecordCount() : 0;
    const int recNo = active ? m_table.RecNo() : 0;
    m_nav[nbFirst]->setEnabled(active && recNo > 1);
    m_nav[nbPrior]->setEnabled(active && recNo > 1);
    m_nav[nbNext]->setEnabled(active && recNo < n);
    m_nav[nbLast]->setEnabled(active && recNo < n);
    m_nav[nbInsert]->setEnabled(active);
    m_nav[nbDelete]->setEnabled(active && n > 0);
    m_nav[nbEdit]->setEnabled(active && n > 0 && !editing);
    m_nav[nbPost]->setEnabled(editing);
    m_nav[nbCancel]->setEnabled(editing);
    m_nav[nbRefresh]->setEnabled(active && !editing);
}

// Moves and Insert post the open edit first; a refused post returns at once and skips the refresh,
// the navigator update and the count message below. Delete on a record being inserted only cancels
// it. Otherwise it asks for confirmation, drops a pending edit and deletes. After any handled
// TableError, a browsing table reloads the controls. For Insert, Delete, Edit and Post, the main
// window then receives the new record count.
void TRMForm::navigate(NavButton b)
{
    if (!m_table.Active())
        return;
    try {
        switch (b) {
        case nbFirst:
        case nbPrior:
        case nbNext:
        case nbLast:
            if (!postEdits())
                return;
            if (b == nbFirst)
                m_table.First();
            else if (b == nbPrior)
                m_table.Prior();
            else if (b == nbNext)
                m_table.Next();
            else
                m_table.Last();
            break;
        case nbInsert:
            if (!postEdits())
                return;
            m_table.Append();
            clearControls();
            m_call->setFocus();
            break;
        case nbDelete:
            if (m_table.state() == TraficTable::State::Insert) {
                m_table.Cancel();
                break;
            }
            if (!UI().question(this, QStringLiteral("Confirmation"), QStringLiteral("Supprimer l'enregistrement ?")))
                return;
            if (m_table.state() == TraficTable::State::Edit)
                m_table.Cancel();
            m_table.Delete();
            break;
        case nbEdit:
            m_table.Edit();
            break;
        case nbPost:
            if (!postEdits())
                return;
            break;
        case nbCancel:
            m_table.Cancel();
            break;
        case nbRefresh:
            showCurrent();
            break;
        }
    } catch (const TableError &e) {
        UI().error(this, QStringLiteral("Attention !"), e.message());
    }
    if (m_table.state() == TraficTable::State::Browse)
        showCurrent();
    updateNavigator();
    if (b == nbInsert || b == nbDelete || b == nbEdit || b == nbPost)
        SendToMain(MainCode::RecordCount, m_table.RecordCount());
}

// A pending edit must post before the re-sort; if the post is refused, the order is left
// unchanged.
void TRMForm::ClassGroupClick(int item)
{
    if (!m_table.Active() || !postEdits())
        return;
    WaitCursor wait;
    applySortCode(m_table, item);
}

// Searching needs at least two characters: "F" leaves the search button and the direction box
// disabled, "F5" enables them.
void TRMForm::TrouveEditChange()
{
    const bool on = m_find->text().size() >= 2;
    m_search->setEnabled(on);
    m_dirBox->setEnabled(on);
}

// The previous hit is remembered by its NmrQso number, not its position. onHit tells searchRecords
// whether the cursor still sits on that hit. The search starts from the 0-based current row with
// controls disabled, and a found 0-based row p becomes RecNo p+1.
void TRMForm::SearchBtnClick()
{
    if (!m_table.Active() || !postEdits())
        return;
    WaitCursor wait;
    const bool forward = m_dir->checkedId() == 1;
    const bool onHit = m_hasHit && m_table.RecordCount() > 0
                       && m_table.Current().AsInteger(QsoField::NmrQso) == m_hit;
    m_table.DisableControls();
    m_search->setText(QStringLiteral("Suivant"));
    // The controls are enabled again on each path below.
    const int pos = searchRecords(m_table, m_find->text(), m_table.RecNo() - 1, forward, onHit);
    if (pos >= 0) {
        m_table.SetRecNo(pos + 1);
        m_hit = m_table.Current().AsInteger(QsoField::NmrQso);
        m_hasHit = true;
        m_table.EnableControls();
        UI().beep(Interaction::Beep::Default);
        return;
    }
    // Every record up to the end was looked at; the cursor stays there.
    const int n = m_table.RecordCount();
    if (n > 0) {
        if (forward)
            m_table.Last();
        else
            m_table.First();
    }
    m_table.EnableControls();
    UI().beep(Interaction::Beep::Default);
    const bool wrap = n > 0
        && UI().message(this, MsgIcon::Question, ProgramTitle(),
                        forward ? QStringLiteral("Fin de fichier atteinte !\r\nReprendre la recherche au début du fichier ?")
                                : QStringLiteral("Début de fichier atteint !\r\nReprendre la recherche à la fin du fichier ?"),
                        QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
               == QMessageBox::Yes;
    if (wrap) {
        m_table.DisableControls();
        // The restart begins at row 0 or n-1 with onHit false, so the first record looked at is
        // tested too.
        const int again = searchRecords(m_table, m_find->text(), forward ? 0 : n - 1, forward, false);
        if (again >= 0) {
            m_table.SetRecNo(again + 1);
            m_hit = m_table.Current().AsInteger(QsoField::NmrQso);
            m_hasHit = true;
            m_table.EnableControls();
            UI().beep(Interaction::Beep::Default);
            return;
        }
        m_table.EnableControls();
        UI().information(this, ProgramTitle(), QStringLiteral("Aucun QSO ne contient ce texte."));
    }
    m_search->setText(QStringLiteral("Chercher"));
}

// Asks first, with No as the default, then posts any open edit; a refused post cancels the
// compaction. Each duplicate QSO found during the compaction is reported in its own warning.
void TRMForm::PackBtnClick()
{
    if (!m_table.Active())
        return;
    UI().beep(Interaction::Beep::Question);
    if (UI().message(this, MsgIcon::Question, QStringLiteral("Confirmation"),
                     QStringLiteral("Ceci va compacter la base de données et\r\nrégénerer les index du carnet de "
                                    "trafic.\r\nSouhaitez-vous continuer ?"),
                     QMessageBox::Yes | QMessageBox::No, QMessageBox::No)
        != QMessageBox::Yes)
        return;
    if (!postEdits())
        return;
    try {
        WaitCursor wait;
        compactLogbook(
            m_table, [this](const DuplicateQso &d) { UI().warning(this, QStringLiteral("Attention"), duplicateMessage(d)); },
            DuplicateMinutes());
    } catch (const TableError &e) {
        UI().error(this, QStringLiteral("Attention !"), e.message());
        return;
    }
    UI().beep(Interaction::Beep::Warning);
    UI().information(this, QStringLiteral("Information"), QStringLiteral("Fichier compacté et réindexé avec succès !"));
    // Nothing in this form enables the button again.
    m_pack->setEnabled(false);
}

// FitFrameOnce runs on each show, and the callsign takes the focus each time.
void TRMForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitFrameOnce(this);
    m_call->setFocus();
}

// m_closed makes the work run once even if close is delivered again. An open edit is posted if it
// can be, and cancelled otherwise. The placement stored is that of the MDI sub-window when the
// form is hosted in one, and is skipped if no Browser entry is found. The main window gets the
// form's address as its identifier. The event is always accepted, and WA_DeleteOnClose then
// deletes the form.
void TRMForm::closeEvent(QCloseEvent *event)
{
    if (!m_closed) {
        m_closed = true;
        // An edit in progress is kept when it can be; otherwise dropped.
        if (m_table.Active() && m_table.state() != TraficTable::State::Browse && !postEdits())
            m_table.Cancel();
        try {
            Settings s;
            QWidget *placed = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
            if (const ChildWindowInfo *info = ChildWindowByBit(quint16(ChildWindow::Browser)))
                StorePlacement(placed, info->placement, s);
        } catch (const SettingsError &) {
            UI().beep(Interaction::Beep::Error);
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        }
        SendToMain(MainCode::CloseBrowser, qint64(quintptr(this)));
    }
    event->accept();
}

} // namespace trafi
