/*
 * The propagation window is a page with a world map, radio groups for the display mode and the
 * antenna, a 26 x 16 table view over PropagationState::Table, two header strips and a legend, plus
 * a floating settings panel. The constructor reads the settings, starts the solar bulletin fetch
 * and runs the first computation. After that, every input change writes into m_state and calls
 * compute(), which runs ComputeMUF and then refreshes the model, headers and panels. The flags
 * m_loading, m_settingFlux and m_fluxTouched separate a flux the user types from one set during
 * setup or by the bulletin. Closing saves the settings once and tells the main window.
 */
#include "propag/propform.h"

#include "geo/locator.h"
#include "propag/propview.h"
#include "support/win1252.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/childwindows.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/shellstate.h"
#include "ui/taskdialog.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDate>
#include <QDateTime>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFont>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

#include <cmath>

namespace trafi {

namespace {

const QString kStation = QStringLiteral("Station");
const QString kDivers = QStringLiteral("Divers");

// Rounds before formatting, so 123.45 gives round(1234.5) = 1235, shown as "123.5".
QString oneDecimal(long double v)
{
    return QString::asprintf("%.1f", double(std::round(v * 10) / 10));
}

// The information window: what the module is for, from "Propag.nfo".
class PropInfoForm : public QWidget {
public:
    // A floating tool window that deletes itself on close. It shows up to 1 MiB of the file,
    // decoded as Windows-1252, or a message when the file cannot be opened.
    PropInfoForm(QWidget *owner, int left, int top) : QWidget(owner, Qt::Tool)
    {
        setObjectName(QStringLiteral("PropInfoForm"));
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(QStringLiteral("A quoi sert ce module de propagation ?..."));
        setFixedSize(480, 380);
        auto *v = new QVBoxLayout(this);
        auto *text = new QPlainTextEdit(this);
        text->setObjectName(QStringLiteral("NfoMemo"));
        text->setReadOnly(true);
        text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        QFile f(State().ProgramDir + QStringLiteral("Propag.nfo"));
        if (f.open(QIODevice::ReadOnly))
            text->setPlainText(fromWin1252(f.read(1024 * 1024)));
        else
            text->setPlainText(QStringLiteral("Le fichier \"Propag.nfo\" est introuvable"));
        v->addWidget(text);
        auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
        close->setObjectName(QStringLiteral("FermerBtn"));
        connect(close, &QPushButton::clicked, this, &QWidget::close);
        v->addWidget(close, 0, Qt::AlignRight);
        move(left, top);
    }

protected:
    // Saves the window position under Divers/NfoLeft and NfoTop. A settings error only warns and
    // the close still goes ahead. The form reads these keys only when it loads its settings.
    void closeEvent(QCloseEvent *e) override
    {
        try {
            Settings s;
            s.writeInteger(QStringLiteral("Divers"), QStringLiteral("NfoLeft"), x());
            s.writeInteger(QStringLiteral("Divers"), QStringLiteral("NfoTop"), y());
        } catch (const SettingsError &err) {
            UI().warning(this, SettingsErrorTitle, err.userText());
        }
        e->accept();
    }
};

// Cells drawn edge to edge: the short texts need every pixel of the column.
class CellDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Draws background, text and pen straight from the model roles, with no style padding or focus
    // frame. From the FontRole it takes only the bold flag, and an empty role gives a non-bold
    // default font. save/restore keep the clip and font from leaking into the next cell.
    void paint(QPainter *p, const QStyleOptionViewItem &opt, const QModelIndex &index) const override
    {
        p->save();
        p->fillRect(opt.rect, index.data(Qt::BackgroundRole).value<QColor>());
        QFont f = opt.font;
        f.setBold(index.data(Qt::FontRole).value<QFont>().bold());
        p->setFont(f);
        p->setPen(index.data(Qt::ForegroundRole).value<QColor>());
        p->setClipRect(opt.rect);
        p->drawText(opt.rect, Qt::AlignCenter, index.data(Qt::DisplayRole).toString());
        p->restore();
    }
};

}  // namespace

// ---- table model ---------------------------------------------------------------

QVariant PropTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    // The table is indexed column first, so the model column becomes the first argument.
    const ResultCell &c = m_table->at(index.column(), index.row());
    switch (role) {
    case Qt::DisplayRole: return c.text;
    case Qt::BackgroundRole: return c.background;
    case Qt::ForegroundRole: return c.foreground;
    case Qt::TextAlignmentRole: return int(Qt::AlignCenter);
    // Only bold cells return a font; the others return nothing so the view keeps its own 10-pixel
    // font.
    case Qt::FontRole:
        if (c.bold) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    default: return {};
    }
}

void PropTableModel::refresh()
{
    // Signals the whole grid, from row 0, column 0 to row 15, column 25, because a computation may
    // change any cell.
    emit dataChanged(index(0, 0), index(PropagationTable::Rows - 1, PropagationTable::Columns - 1));
}

// ---- map --------------------------------------------------------------------------

PropMap::PropMap(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("MAP"));
    setFixedSize(kPropMapWidth, kPropMapHeight);
    setCursor(Qt::CrossCursor);
    // Mouse tracking makes pointerMoved fire without a button held, so the coordinate label
    // follows the cursor.
    setMouseTracking(true);
    setToolTip(QStringLiteral("Cliquez pour changer\nde station cible"));
    // m_cc is the red 10 x 10 target marker and m_sta the lime 6 x 6 station marker, both moved by
    // the form.
    m_cc = new QFrame(this);
    m_cc->setObjectName(QStringLiteral("CC"));
    m_cc->setFixedSize(10, 10);
    m_cc->setStyleSheet(QStringLiteral("QFrame#CC { border: 1px solid red; background: transparent; }"));
    m_cc->setToolTip(QStringLiteral("Station cible"));
    m_sta = new QFrame(this);
    m_sta->setObjectName(QStringLiteral("STA"));
    m_sta->setFixedSize(6, 6);
    m_sta->setStyleSheet(QStringLiteral("QFrame#STA { background: lime; border: none; }"));
    for (QFrame *f : {m_cc, m_sta})
        f->setAttribute(Qt::WA_TransparentForMouseEvents);
}

bool PropMap::setPicture(const QImage &img)
{
    // Stretches the image to the fixed map size, ignoring its aspect ratio. A null source stays
    // null, so false tells the constructor to show its error label.
    m_img = img.scaled(kPropMapWidth, kPropMapHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    update();
    return !m_img.isNull();
}

void PropMap::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (!m_img.isNull())
        p.drawImage(0, 0, m_img);
    else
        p.fillRect(rect(), QColor(0x20, 0x40, 0x80));
}

void PropMap::mouseMoveEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    // Clamps to the widget, so a pointer outside it maps to an edge pixel: x = -3 gives 0 and x =
    // kPropMapWidth + 5 gives kPropMapWidth - 1.
    emit pointerMoved(qBound(0, pt.x(), kPropMapWidth - 1), qBound(0, pt.y(), kPropMapHeight - 1));
}

void PropMap::mousePressEvent(QMouseEvent *e)
{
    const QPoint pt = e->position().toPoint();
    emit clickedAt(qBound(0, pt.x(), kPropMapWidth - 1), qBound(0, pt.y(), kPropMapHeight - 1));
}

// ---- headers -------------------------------------------------------------------------

PropHeader::PropHeader(const char *name, QWidget *parent) : QWidget(parent)
{
    // Four sunken labels named name_0 to name_3. The first has stretch 0 so it keeps its text
    // width, and the other three share the rest.
    setObjectName(QString::fromLatin1(name));
    auto *h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        m_sections[i] = new QLabel(this);
        m_sections[i]->setObjectName(QStringLiteral("%1_%2").arg(QString::fromLatin1(name)).arg(i));
        m_sections[i]->setFrameShape(QFrame::Panel);
        m_sections[i]->setFrameShadow(QFrame::Sunken);
        h->addWidget(m_sections[i], i == 0 ? 0 : 1);
    }
}

void PropHeader::setTexts(const QString (&t)[4])
{
    for (int i = 0; i < 4; ++i)
        m_sections[i]->setText(t[i]);
}

QString PropHeader::text(int i) const
{
    // i must be 0..3, and there is no bounds check.
    return m_sections[i]->text();
}

// ---- window ----------------------------------------------------------------------------

TPROPForm::TPROPForm(QWidget *parent, int solarTimeoutMs) : QWidget(parent)
{
    setObjectName(QStringLiteral("TPROPForm"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Calcul de la propagation ionosphérique"));
    // The model points into m_state, which is a member, so the table lives as long as the form.
    m_model = new PropTableModel(&m_state.Table, this);
    m_fetch = new SolarFetch(this);
    buildUi();

    const QDate today = QDate::currentDate();
    // The local date's month and day drive the solar declination of the computation.
    m_state.Month = today.month();
    m_state.Day = today.day();

    QImage img;
    // If the map image cannot be loaded or scaled, the map is hidden and an error label takes its
    // place in the panel.
    if (!LoadMapJpeg(QStringLiteral("MAP_DAY"), img) || !m_map->setPicture(img)) {
        m_map->hide();
        auto *err = new QLabel(QStringLiteral("Erreur... Mappemonde non chargée."), m_mapPanel);
        err->setObjectName(QStringLiteral("MapError"));
        m_mapPanel->layout()->addWidget(err);
    }

    readSettings();
    // Antenna ids equal the enum values 0..2, while Display is stored as 1..4 and the button ids
    // run 0..3.
    m_antenna->button(int(m_state.GainTable))->setChecked(true);
    m_display->button(m_state.Display - 1)->setChecked(true);
    // Fills the spin boxes from the settings just read; their change handlers write the same
    // values back into m_state.
    showStation();

    // The bulletin comes later; meanwhile the last flux typed, or 100.
    const double start = m_typedFlux > 0 ? m_typedFlux : 100.0;
    m_fluxSource = m_typedFlux > 0 ? FluxSource::Typed : FluxSource::Default;
    m_flx->setValue(start);
    // Set directly as well, because setValue emits no signal when the value does not change.
    m_state.Flux = start;
    connect(m_fetch, &SolarFetch::finished, this, &TPROPForm::bulletinDone);
    m_fetch->start(m_server, solarTimeoutMs);

    placeMarkers();
    m_state.SetTarget(m_distLat, m_distLon);
    // Clearing m_loading lets compute() run. The flux handler also tests this flag, so the setup
    // value above is not taken as a typed flux.
    m_loading = false;
    compute();
    // The tab shows today's date in French: weekday, two-digit day, month name and year.
    m_tab->setTabText(0, QLocale(QLocale::French, QLocale::France)
                             .toString(today, QStringLiteral("dddd dd MMMM yyyy")));
    showSolarStatus();
    // A station changed in the options moves here at once.
    connect(MainMessenger::instance(), &MainMessenger::defaultsChanged, this, [this] {
        // Only the station is read again, so the target, display mode and antenna keep their
        // current values.
        readStation();
        showStation();
        placeMarkers();
        compute();
    });
}

void TPROPForm::showStation()
{
    // Changing the spin boxes runs their handlers and so compute(), still with the previous own
    // station. The callers therefore call compute() again after this.
    m_ang->setValue(m_state.MinAngle);
    m_pwr->setValue(m_state.Power);
    m_origLon->setText(coordinateText(m_lonEast, true));
    m_origLat->setText(coordinateText(m_lat, false));
    m_map->station()->setToolTip(m_call);
    m_local->setTitle(QStringLiteral(" Coordonnées de ") + m_call + u' ');
    // Converts the station's degrees, east-positive longitude, into the radian inputs of m_state.
    m_state.SetOwnStation(m_lat, m_lonEast);
}

TPROPForm::~TPROPForm() = default;

void TPROPForm::buildUi()
{
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(4, 4, 4, 4);
    m_tab = new QTabWidget(this);
    m_tab->setObjectName(QStringLiteral("TabMain"));
    root->addWidget(m_tab);
    auto *page = new QWidget;
    m_tab->addTab(page, QString());
    auto *v = new QVBoxLayout(page);
    v->setContentsMargins(4, 4, 4, 4);
    v->setSpacing(4);

    auto *top = new QHBoxLayout;
    v->addLayout(top);
    m_mapPanel = new QFrame(page);
    m_mapPanel->setObjectName(QStringLiteral("MAPPanel"));
    m_mapPanel->setFrameShape(QFrame::Panel);
    m_mapPanel->setFrameShadow(QFrame::Sunken);
    auto *mp = new QVBoxLayout(m_mapPanel);
    mp->setContentsMargins(2, 2, 2, 2);
    m_map = new PropMap(m_mapPanel);
    mp->addWidget(m_map);
    m_lbl = new QLabel(m_mapPanel);
    m_lbl->setObjectName(QStringLiteral("LBL"));
    mp->addWidget(m_lbl);
    m_mapPanel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    top->addWidget(m_mapPanel, 0, Qt::AlignTop);

    auto *side = new QVBoxLayout;
    top->addLayout(side, 1);
    auto *displayBox = new QGroupBox(QStringLiteral(" Format d'affichage "), page);
    displayBox->setObjectName(QStringLiteral("DisplayGroup"));
    auto *dv = new QVBoxLayout(displayBox);
    dv->setSpacing(0);
    m_display = new QButtonGroup(displayBox);
    // Button id i stands for DisplayMode i + 1.
    const char *modes[] = {"Niveau du signal (dB)", "Angle de départ (degrés)",
                           "Durée de trajet (millisecondes)", "Meilleures fréquences (MHz)"};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(modes[i]), displayBox);
        r->setObjectName(QStringLiteral("DisplayGroup%1").arg(i));
        m_display->addButton(r, i);
        dv->addWidget(r);
    }
    side->addWidget(displayBox);
    auto *agtBox = new QGroupBox(QStringLiteral(" Gain antenne "), page);
    agtBox->setObjectName(QStringLiteral("AGTGroup"));
    auto *av = new QVBoxLayout(agtBox);
    av->setSpacing(0);
    m_antenna = new QButtonGroup(agtBox);
    // Button ids 0..2 match Antenna::Isotropic, Dipole and Yagi.
    const char *antennas[] = {"Non (Antenne isotrope)", "Dipôle simple", "Yagi 3 élements"};
    for (int i = 0; i < 3; ++i) {
        auto *r = new QRadioButton(QString::fromUtf8(antennas[i]), agtBox);
        r->setObjectName(QStringLiteral("AGTGroup%1").arg(i));
        m_antenna->addButton(r, i);
        av->addWidget(r);
    }
    side->addWidget(agtBox);
    auto *buttons = new QHBoxLayout;
    m_modif = new QPushButton(QStringLiteral("Paramètres"), page);
    m_modif->setObjectName(QStringLiteral("ModifBtn"));
    m_modif->setToolTip(QStringLiteral("Autres paramètres"));
    m_info = new QPushButton(QStringLiteral("Informations"), page);
    m_info->setObjectName(QStringLiteral("InfoBtn"));
    buttons->addWidget(m_modif);
    buttons->addWidget(m_info);
    side->addLayout(buttons);
    m_flxPanel = new QLabel(page);
    m_flxPanel->setObjectName(QStringLiteral("FLXPanel"));
    m_tchPanel = new QLabel(page);
    m_tchPanel->setObjectName(QStringLiteral("TCHPanel"));
    // Both labels are filled by compute() with the flux and the derived sunspot number.
    for (QLabel *l : {m_flxPanel, m_tchPanel}) {
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        side->addWidget(l);
    }
    // Where the flux comes from and how fresh it is, instead of a dialog.
    m_solarStatus = new QLabel(page);
    m_solarStatus->setObjectName(QStringLiteral("SolarStatus"));
    m_solarStatus->setTextFormat(Qt::PlainText);
    m_solarStatus->setWordWrap(true);
    side->addWidget(m_solarStatus);
    side->addStretch(1);

    m_grid = new QTableView(page);
    m_grid->setObjectName(QStringLiteral("MUFGrid"));
    m_grid->setModel(m_model);
    // Headers are hidden because column 0 and row 15 of the table carry the frequency and hour
    // labels.
    m_grid->horizontalHeader()->hide();
    m_grid->verticalHeader()->hide();
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setMinimumSectionSize(8);
    m_grid->horizontalHeader()->setMinimumSectionSize(8);
    m_grid->verticalHeader()->setDefaultSectionSize(17);
    m_grid->horizontalHeader()->setDefaultSectionSize(35);
    m_grid->setItemDelegate(new CellDelegate(m_grid));
    m_grid->setColumnWidth(0, 36);
    m_grid->setSelectionMode(QAbstractItemView::NoSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setShowGrid(true);
    m_grid->setStyleSheet(QStringLiteral("QTableView#MUFGrid { background: black; gridline-color: #404040; }"
                                         " QTableView#MUFGrid::item { padding: 0px; }"));
    QFont small = m_grid->font();
    small.setPixelSize(10);
    m_grid->setFont(small);
    m_grid->setToolTip(QStringLiteral("Cliquez dans une cellule pour obtenir\ndes informations détaillées"));
    // 36 pixels for the label column plus 25 hour columns of 35 pixels and 2 for the frame, that
    // is 913 x 274, so the whole table shows with the scroll bars off.
    m_grid->setFixedSize(36 + 25 * 35 + 2, 16 * 17 + 2);
    v->addWidget(m_grid);
    m_h10 = new PropHeader("H10", page);
    m_h20 = new PropHeader("H20", page);
    v->addWidget(m_h10);
    v->addWidget(m_h20);
    m_legend = new QLabel(page);
    m_legend->setObjectName(QStringLiteral("LegendLabel"));
    m_legend->setWordWrap(true);
    m_legend->setText(QStringLiteral(
        "Lecture d'une case : la valeur (selon le format d'affichage), puis j (trajet de jour), "
        "n (de nuit) ou x (jour et nuit), le nombre de rebonds, et s (signal sous la sensibilité du "
        "récepteur) ou m (propagation par plusieurs chemins, fading). Rouge : valeur positive ; "
        "vert : valeur négative ; noir : pas de propagation ; jaune : l'heure actuelle. "
        "Cliquez sur une case pour le détail."));
    v->addWidget(m_legend);

    // Settings panel, over the rest while shown.
    m_setup = new QFrame(this);
    m_setup->setObjectName(QStringLiteral("SetupPanel"));
    m_setup->setFrameShape(QFrame::Panel);
    m_setup->setFrameShadow(QFrame::Raised);
    m_setup->setAutoFillBackground(true);
    auto *sl = new QHBoxLayout(m_setup);
    m_local = new QGroupBox(m_setup);
    m_local->setObjectName(QStringLiteral("LocalGroupBox"));
    auto *lg = new QGridLayout(m_local);
    m_origLon = new QLabel(m_local);
    m_origLon->setObjectName(QStringLiteral("ORIGLon"));
    m_origLat = new QLabel(m_local);
    m_origLat->setObjectName(QStringLiteral("ORIGLat"));
    m_pwr = new QSpinBox(m_local);
    m_pwr->setObjectName(QStringLiteral("PWRSpin"));
    // The same bounds as readStation clamps the stored power and angle to.
    m_pwr->setRange(1, 1500);
    m_ang = new QSpinBox(m_local);
    m_ang->setObjectName(QStringLiteral("ANGSpin"));
    m_ang->setRange(1, 90);
    lg->addWidget(new QLabel(QStringLiteral("Longitude"), m_local), 0, 0);
    lg->addWidget(m_origLon, 0, 1);
    lg->addWidget(new QLabel(QStringLiteral("Latitude"), m_local), 1, 0);
    lg->addWidget(m_origLat, 1, 1);
    lg->addWidget(new QLabel(QStringLiteral("Puissance (Watts)"), m_local), 2, 0);
    lg->addWidget(m_pwr, 2, 1);
    lg->addWidget(new QLabel(QStringLiteral("Angle de départ"), m_local), 3, 0);
    lg->addWidget(m_ang, 3, 1);
    sl->addWidget(m_local);
    m_solar = new QGroupBox(QStringLiteral(" Flux solaire  "), m_setup);
    m_solar->setObjectName(QStringLiteral("SolarBox"));
    auto *sg = new QVBoxLayout(m_solar);
    sg->addWidget(new QLabel(QStringLiteral("Valeur du Flux"), m_solar));
    m_flx = new QDoubleSpinBox(m_solar);
    m_flx->setObjectName(QStringLiteral("FLXSpin"));
    // The C locale shows a dot as the decimal separator whatever the system locale is.
    m_flx->setLocale(QLocale::c());
    m_flx->setRange(1.0, 500.0);
    m_flx->setDecimals(1);
    sg->addWidget(m_flx);
    sg->addStretch(1);
    sl->addWidget(m_solar);
    m_closeBtn = new QPushButton(QStringLiteral("Accepter et\nfermer"), m_setup);
    m_closeBtn->setObjectName(QStringLiteral("CloseBtn"));
    sl->addWidget(m_closeBtn);
    m_setup->adjustSize();
    m_setup->move(20, 40);
    m_setup->hide();
    m_setup->installEventFilter(this);

    connect(m_map, &PropMap::pointerMoved, this,
            [this](int x, int y) { m_lbl->setText(mapPointerText(x, y)); });
    connect(m_map, &PropMap::clickedAt, this, &TPROPForm::clickMap);
    connect(m_display, &QButtonGroup::idClicked, this, [this](int id) {
        // The button id 0..3 is stored as display mode 1..4.
        m_state.Display = id + 1;
        compute();
    });
    connect(m_antenna, &QButtonGroup::idClicked, this, [this](int id) {
        m_state.GainTable = Antenna(id);
        compute();
    });
    connect(m_ang, &QSpinBox::valueChanged, this, [this](int v) {
        m_state.MinAngle = v;
        compute();
    });
    connect(m_pwr, &QSpinBox::valueChanged, this, [this](int v) {
        m_state.Power = v;
        compute();
    });
    connect(m_flx, &QDoubleSpinBox::valueChanged, this, [this](double v) {
        m_state.Flux = v;
        // Setup (m_loading) and bulletin updates (m_settingFlux) pass through here too. Only the
        // remaining case is a user edit, which records the value and today's date and marks the
        // flux as touched while a bulletin is awaited.
        if (!m_loading && !m_settingFlux) {
            m_fluxTouched = true;
            m_fluxSource = FluxSource::Typed;
            m_typedFlux = v;
            m_typedDate = QDate::currentDate();
            showSolarStatus();
        }
        compute();
    });
    connect(m_modif, &QPushButton::clicked, this, [this] {
        // raise() puts the panel above the page before it is shown, and lower() sends it back once
        // hidden.
        m_setup->raise();
        m_setup->show();
    });
    connect(m_closeBtn, &QPushButton::clicked, this, [this] {
        m_setup->hide();
        m_setup->lower();
    });
    connect(m_info, &QPushButton::clicked, this, &TPROPForm::showInformation);
    connect(m_grid, &QTableView::clicked, this, &TPROPForm::cellClicked);
}

void TPROPForm::readStation()
{
    try {
        Settings s;
        // Coordinates left empty come from the locator.
        const StationPosition p = ResolveStationPosition(
            s.readExtended(kStation, QStringLiteral("Latitude")), s.readExtended(kStation, QStringLiteral("Longitude")),
            s.readString(kStation, QStringLiteral("Locator"), QString()));
        m_lonEast = p.longitudeEast;
        m_lat = p.latitude;
        m_call = s.readString(kStation, QStringLiteral("CallSign"), QStringLiteral("QX0AA"));
        m_state.Power = qBound(1, s.readInteger(kStation, QStringLiteral("Power"), 100), 1500);
        m_state.MinAngle = qBound(1, s.readInteger(kStation, QStringLiteral("MinAngle"), 10), 90);
    } catch (const SettingsError &) {
        // On a read error the previous coordinates and options stay as they were.
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
    // A NaN or out-of-range value becomes 0, so a stored latitude of 95 reads as 0. Coordinates of
    // (0, 0) later count as not entered in showEvent.
    if (!std::isfinite(double(m_lat)) || std::fabs(m_lat) > 90)
        m_lat = 0;
    if (!std::isfinite(double(m_lonEast)) || std::fabs(m_lonEast) > 180)
        m_lonEast = 0;
}

void TPROPForm::readSettings()
{
    readStation();
    try {
        Settings s;
        m_state.LongPath = s.readBool(kStation, QStringLiteral("Path"), false);
        m_state.Display = qBound(1, s.readInteger(kStation, QStringLiteral("Display"), 1), 4);
        m_state.GainTable = Antenna(qBound(0, s.readInteger(kStation, QStringLiteral("GainTable"), 0), 2));
        m_state.MinAngle = qBound(1, s.readInteger(kStation, QStringLiteral("MinAngle"), 10), 90);
        // The target is kept in whole degrees, bounded like a map click.
        m_distLon = qBound(-180, s.readInteger(kStation, QStringLiteral("DistLon"), 0), 180);
        m_distLat = qBound(-90, s.readInteger(kStation, QStringLiteral("DistLat"), 0), 90);
        m_nfoLeft = s.readInteger(kDivers, QStringLiteral("NfoLeft"), 100);
        m_nfoTop = s.readInteger(kDivers, QStringLiteral("NfoTop"), 100);
        m_server = s.readString(kDivers, QStringLiteral("SolarServer"), defaultSolarServer());
        bool ok = false;
        const double typed = s.readString(kDivers, QStringLiteral("SolarFlux"), QString()).toDouble(&ok);
        // A stored flux counts only if it parses and lies in 1..500; otherwise 0 means that no
        // typed flux exists.
        m_typedFlux = ok && typed >= 1 && typed <= 500 ? typed : 0;
        // The date is stored as an ISO date; a missing or malformed one gives an invalid QDate,
        // which later tests treat as unknown.
        m_typedDate = QDate::fromString(s.readString(kDivers, QStringLiteral("SolarFluxDate"), QString()),
                                        Qt::ISODate);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
    if (!std::isfinite(double(m_lat)) || std::fabs(m_lat) > 90)
        m_lat = 0;
    if (!std::isfinite(double(m_lonEast)) || std::fabs(m_lonEast) > 180)
        m_lonEast = 0;
    // An empty stored server falls back to the default one.
    if (m_server.isEmpty())
        m_server = defaultSolarServer();
}

bool TPROPForm::writeSettings()
{
    try {
        Settings s;
        s.writeInteger(kStation, QStringLiteral("Power"), m_state.Power);
        s.writeBool(kStation, QStringLiteral("Path"), m_state.LongPath);
        s.writeInteger(kStation, QStringLiteral("Display"), m_state.Display);
        s.writeInteger(kStation, QStringLiteral("GainTable"), int(m_state.GainTable));
        s.writeInteger(kStation, QStringLiteral("MinAngle"), m_state.MinAngle);
        s.writeInteger(kStation, QStringLiteral("DistLon"), m_distLon);
        s.writeInteger(kStation, QStringLiteral("DistLat"), m_distLat);
        s.writeString(kDivers, QStringLiteral("SolarServer"), m_server);
        // Without a typed flux the keys are left as stored, so an earlier typed value is not
        // erased.
        if (m_typedFlux > 0) {
            s.writeString(kDivers, QStringLiteral("SolarFlux"), QString::number(m_typedFlux, 'f', 1));
            s.writeString(kDivers, QStringLiteral("SolarFluxDate"), m_typedDate.toString(Qt::ISODate));
        }
        // Inside an MDI subwindow the frame carries the geometry, so its placement is stored
        // rather than the form's.
        const QWidget *placed = parentWidget() && !isWindow() && parentWidget()->inherits("QMdiSubWindow")
                                    ? parentWidget()
                                    : this;
        if (const ChildWindowInfo *info = ChildWindowByBit(quint16(ChildWindow::Propag)))
            StorePlacement(placed, info->placement, s);
        return true;
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        return false;
    }
}

void TPROPForm::bulletinDone(bool ok, const SolarBulletin &b)
{
    // A fetch that ends after the window started closing changes nothing.
    if (m_closed)
        return;
    // Offline or a silent server: one quiet line, never a dialog.
    m_bulletinFailed = !ok;
    if (ok) {
        m_bulletin = b;
        // A flux typed after the bulletin was issued is the fresher value.
        const QDate issued = solarIssueDate(b.issued);
        // The bulletin keeps the typed flux when the flux was typed on a later day than the
        // bulletin's issue date, for example two days after.
        const bool typedLater = m_fluxSource == FluxSource::Typed && m_typedDate.isValid() && issued.isValid()
                                && m_typedDate > issued;
        // The bulletin value also loses to a flux the user edited while the fetch was pending.
        if (!m_fluxTouched && !typedLater) {
            // m_settingFlux keeps the change handler from recording the bulletin value as a typed
            // flux; the handler still runs compute().
            m_settingFlux = true;
            m_flx->setValue(b.flux);
            m_settingFlux = false;
            m_fluxSource = FluxSource::Bulletin;
        }
    }
    // Reset after each bulletin, so only edits made during the wait count against it.
    m_fluxTouched = false;
    showSolarStatus();
    compute();
}

void TPROPForm::showSolarStatus()
{
    const QLocale fr(QLocale::French, QLocale::France);
    QString title, status;
    // An invalid issue date is shown as the raw text and skips the age check.
    const QDate issued = solarIssueDate(m_bulletin.issued);
    switch (m_fluxSource) {
    case FluxSource::Default:
        title = QStringLiteral(" Flux par défaut ");
        break;
    case FluxSource::Typed:
        title = QStringLiteral(" Flux saisi ");
        break;
    case FluxSource::Bulletin:
        title = QStringLiteral(" Flux du bulletin ");
        break;
    }
    // A failure or a pending fetch comes first; the bulletin details follow only when the bulletin
    // has an issue text and the fetch did not fail.
    if (m_bulletinFailed)
        status = QStringLiteral("Bulletin solaire non reçu de %1 (hors ligne ?). ").arg(m_server);
    else if (m_fetch->pending())
        status = QStringLiteral("Bulletin solaire en attente... ");
    if (!m_bulletin.issued.isEmpty() && !m_bulletinFailed) {
        status += QStringLiteral("Bulletin du %1").arg(issued.isValid() ? fr.toString(issued, QStringLiteral("d MMMM yyyy"))
                                                                        : m_bulletin.issued);
        // A negative index means the bulletin did not give it.
        if (m_bulletin.aIndex >= 0)
            status += QStringLiteral(", indice A %1").arg(m_bulletin.aIndex);
        if (m_bulletin.kIndex >= 0)
            status += QStringLiteral(", indice K %1").arg(m_bulletin.kIndex);
        status += QStringLiteral(". ");
        // A bulletin more than two days old gets a warning.
        if (issued.isValid() && issued.daysTo(QDate::currentDate()) > 2)
            status += QStringLiteral("Ce bulletin n'est pas celui du jour : ses valeurs peuvent être dépassées. ");
        // Disturbed means K >= 5 or A >= 30, and agitated means K >= 4 or A >= 16. So K 4 with A
        // 12 counts as agitated.
        if (m_bulletin.kIndex >= 5 || m_bulletin.aIndex >= 30)
            status += QStringLiteral("Champ magnétique perturbé : propagation dégradée, surtout sur les trajets "
                                     "proches des pôles. ");
        else if (m_bulletin.kIndex >= 4 || m_bulletin.aIndex >= 16)
            status += QStringLiteral("Champ magnétique agité : prévisions moins sûres. ");
    }
    if (m_fluxSource == FluxSource::Default)
        status += QStringLiteral("Flux 100 par défaut : saisissez la valeur du jour dans Paramètres.");
    else if (m_fluxSource == FluxSource::Typed)
        status += QStringLiteral("Flux saisi%1.").arg(
            m_typedDate.isValid() ? QStringLiteral(" le ") + fr.toString(m_typedDate, QStringLiteral("d MMMM yyyy"))
                                  : QString());
    m_solar->setTitle(title);
    // trimmed() drops the space left after the last sentence.
    m_solarStatus->setText(status.trimmed());
}

void TPROPForm::placeMarkers()
{
    // Both markers are placed from the stored coordinates: the target in whole west-positive
    // degrees, the station in east-positive degrees.
    m_map->target()->move(targetMarkerPos(m_distLon, m_distLat));
    m_map->station()->move(stationMarkerPos(m_lat, m_lonEast));
}

void TPROPForm::clickMap(int x, int y)
{
    // The clicked pixel becomes whole degrees, which SetTarget and writeSettings use.
    m_distLon = clickDistLon(x);
    m_distLat = clickDistLat(y);
    // Shifted by 4 pixels so the 10-pixel marker box sits around the clicked pixel.
    m_map->target()->move(x - 4, y - 4);
    m_state.SetTarget(m_distLat, m_distLon);
    compute();
}

void TPROPForm::compute()
{
    if (m_loading)
        return;
    // The current UTC hour is the one highlighted in the hour row.
    m_state.CurrentHour = QDateTime::currentDateTimeUtc().time().hour();
    // ComputeMUF fills both the table and the header texts that the following lines display.
    m_state.ComputeMUF();
    m_model->refresh();
    m_h10->setTexts(m_state.Header.h10);
    m_h20->setTexts(m_state.Header.h20);
    const char *mark = m_fluxSource == FluxSource::Default ? " (défaut)"
                       : m_fluxSource == FluxSource::Typed ? " (saisi)"
                                                           : " (bulletin)";
    m_flxPanel->setText(QStringLiteral("Flux solaire : ") + oneDecimal(m_state.Flux) + QString::fromUtf8(mark));
    m_tchPanel->setText(QStringLiteral("Taches solaires : ") + oneDecimal(m_state.Spots));
}

void TPROPForm::cellClicked(const QModelIndex &index)
{
    // The explanation depends on the display mode, the cell's position and its text. Kinds other
    // than Empty and Info show nothing.
    const CellExplanation e = explainCell(m_state.Display, index.column(), index.row(),
                                          m_state.Table.text(index.column(), index.row()));
    if (e.kind == CellExplanation::Empty)
        UI().warning(this, QStringLiteral("Information"), e.text);
    else if (e.kind == CellExplanation::Info)
        UI().information(this, QStringLiteral("Ce que cela signifie..."), e.text);
}

void TPROPForm::showInformation()
{
    // If an information window is already open, it is brought forward and no second one is
    // created.
    if (m_nfo) {
        m_nfo->raise();
        return;
    }
    m_nfo = new PropInfoForm(this, m_nfoLeft, m_nfoTop);
    m_nfo->show();
}

void TPROPForm::showEvent(QShowEvent *e)
{
    QWidget::showEvent(e);
    // The coordinate check runs only the first time the window is shown.
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // (0, 0) is what readStation leaves when the coordinates are missing or invalid.
    if (m_lat == 0 && m_lonEast == 0) {
        // Queued so the dialog comes up after the window has appeared.
        QMetaObject::invokeMethod(
            this,
            [this] {
                UI().beep(Interaction::Beep::Warning);
                TaskDialogInfo info = taskInfo(
                    QStringLiteral("Attention"), QStringLiteral("Problème de coordonnées"),
                    QStringLiteral(
                        "Vous n'avez pas entré les coordonnées géographiques de votre station. Plusieurs "
                        "modules de TRAFILOG, dont celui-ci, ne peuvent pas fonctionner correctement sans "
                        "coordonnées valides. Lancez le dialogue de configuration et entrez vos coordonnées."),
                    MsgIcon::Warning);
                UI().taskDialog(this, info);
            },
            Qt::QueuedConnection);
    }
}

bool TPROPForm::eventFilter(QObject *o, QEvent *e)
{
    if (o == m_setup) {
        if (e->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->button() == Qt::LeftButton)
                m_dragFrom = me->globalPosition().toPoint() - m_setup->pos();
        } else if (e->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(e);
            if (me->buttons() & Qt::LeftButton)
                m_setup->move(me->globalPosition().toPoint() - m_dragFrom);
        }
    }
    // Events are never consumed; the panel's own widgets still get their clicks.
    return QWidget::eventFilter(o, e);
}

void TPROPForm::closeEvent(QCloseEvent *e)
{
    // Guarded so that a second close event neither saves nor notifies twice. m_closed also stops a
    // late bulletin from being applied.
    if (!m_closed) {
        m_closed = true;
        writeSettings();
        if (m_nfo)
            m_nfo->close();
        SendToMain(MainCode::ClosePropag);
    }
    e->accept();
}

}  // namespace trafi
