/*
 * Shows the DXCC list as a read-only table, with a prefix search box, a status bar for the clicked
 * row and buttons for eight regional maps, the list editor and the country-file import. FillGrid
 * copies every record into seven columns; the two hidden coordinate columns are formatted into the
 * status bar by DXGridClick. The editor and the import change the shared DxccList, and the table
 * is refilled afterwards. Each map is its own stay-on-top window owned by the form, and its button
 * stays off while it is open. A map's position comes from settings that the form writes when it
 * closes.
 */
#include "dxcc/paysform.h"

#include "dxcc/ctyform.h"
#include "dxcc/dxccedit.h"
#include "dxcc/dxcclist.h"
#include "dxcc/moddxdlg.h"
#include "ui/zerokeyfilter.h"
#include "ui/framefit.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/msgform.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"
#include "ui/placement.h"
#include "ui/shellstate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace trafi {

namespace {

const QString kDivers = QStringLiteral("Divers");
const QColor kBand(0xD7, 0xE4, 0xF2);  // gradient inactive caption

struct Region {
    const char *caption;
    const char *resource;
    const char *mapCaption;
};
// Entry k-1 belongs to tag k: the button BitBtnk, its caption, its map picture resource and its
// window title.
const Region kRegions[8] = {
    {"Amérique du nord", "AMNORTH", "Carte DXCC de l'Amérique du nord"},
    {"Amérique centrale", "AMCENT", "Carte DXCC de l'Amérique centrale"},
    {"Amérique du sud", "AMSOUTH", "Carte DXCC de l'Amérique du sud"},
    {"Europe", "EUROPE", "Carte DXCC de l'Europe"},
    {"Afrique", "AFRICA", "Carte DXCC de l'Afrique"},
    {"Moyen-Orient", "MIDEAST", "Carte DXCC du Moyen-Orient"},
    {"Asie", "ASIA", "Carte DXCC de l'Asie et du Pacifique ouest"},
    {"Pacifique", "PACIFIC", "Carte DXCC de l'Océanie"},
};

// Turns all input to capitals and accepts it, so the exact search in PFXEditChange compares
// capitals with the table's prefixes.
class UpperValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        input = input.toUpper();
        return Acceptable;
    }
};

// Sets the wait cursor for its scope and restores it on every way out, including early returns.
struct WaitCursor {
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

QString TPaysForm::mapResource(int tag)
{
    // Tags outside 1..8 give an empty string. Tag 4, for example, reads kRegions[3], "EUROPE".
    return tag >= 1 && tag <= 8 ? QString::fromUtf8(kRegions[tag - 1].resource) : QString();
}

QString TPaysForm::mapCaption(int tag)
{
    return tag >= 1 && tag <= 8 ? QString::fromUtf8(kRegions[tag - 1].mapCaption) : QString();
}

TPaysForm::TPaysForm(DxccList &list, QWidget *parent) : QWidget(parent), m_list(list)
{
    setObjectName(QStringLiteral("TPaysForm"));
    setWindowTitle(QStringLiteral("Contrées du DXCC"));
    // The form is deleted once closed, and the map windows, which are its children, go with it.
    setAttribute(Qt::WA_DeleteOnClose);

    auto *prompt = new QLabel(QStringLiteral("Entrez un préfixe ici ->"), this);
    m_pfx = new QLineEdit(this);
    m_pfx->setObjectName(QStringLiteral("PFXEdit"));
    m_pfx->setToolTip(QStringLiteral("Entrez ici le préfixe à chercher"));
    m_pfx->setValidator(new UpperValidator(m_pfx));
    m_pfx->setFixedWidth(80);
    ZeroKeyFilter::install(m_pfx);
    auto *remark = new QLabel(QStringLiteral("Cette liste du Dxcc est conforme aux documents de l'IARU. Elle doit "
                                             "être mise à jour chaque fois que nécessaire en modifiant le fichier "
                                             "Dxcc.dta"),
                              this);
    remark->setObjectName(QStringLiteral("RemarkLabel"));
    remark->setWordWrap(true);
    QFont rf = remark->font();
    // One point smaller than the label's font but never below 7: 9 becomes 8, and 7 stays 7.
    rf.setPointSize(qMax(7, rf.pointSize() - 1));
    remark->setFont(rf);

    m_grid = new QTableWidget(0, 7, this);
    m_grid->setObjectName(QStringLiteral("DXGrid"));
    m_grid->setHorizontalHeaderLabels({QStringLiteral("PFX"), QStringLiteral("CONTREES"), QStringLiteral("CQ"),
                                       QStringLiteral("ITU"), QStringLiteral("WAC"), QString(), QString()});
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_grid->setAlternatingRowColors(true);
    QPalette pal = m_grid->palette();
    pal.setColor(QPalette::AlternateBase, kBand);
    m_grid->setPalette(pal);
    m_grid->verticalHeader()->hide();
    // Each row is one text line tall plus 3 pixels.
    m_grid->verticalHeader()->setDefaultSectionSize(QFontMetrics(m_grid->font()).height() + 3);
    m_grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Pixel widths of PFX, CONTREES, CQ, ITU, WAC and the two coordinate columns.
    const int widths[7] = {50, 210, 35, 35, 35, 64, 64};
    for (int c = 0; c < 7; ++c)
        m_grid->setColumnWidth(c, widths[c]);
    // The coordinates only feed the status bar.
    m_grid->setColumnHidden(5, true);
    m_grid->setColumnHidden(6, true);
    m_grid->setWordWrap(false);
    // Only the visible columns count: 50 + 210 + 3 × 35 = 365 pixels. The always-shown vertical
    // scroll bar and both frame edges are added, so no horizontal scrolling is needed.
    m_grid->setFixedWidth(50 + 210 + 3 * 35 + m_grid->verticalScrollBar()->sizeHint().width() + 2 * m_grid->frameWidth());

    auto *buttons = new QVBoxLayout;
    buttons->setSpacing(4);
    // The object name and the tag carry the number that ShowMap uses to find this button again and
    // switch it off.
    for (int tag = 1; tag <= 8; ++tag) {
        auto *b = new QPushButton(QString::fromUtf8(kRegions[tag - 1].caption), this);
        b->setObjectName(QStringLiteral("BitBtn%1").arg(tag));
        b->setProperty("tag", tag);
        connect(b, &QPushButton::clicked, this, [this, tag] { ShowMap(tag); });
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    auto *modify = new QPushButton(QStringLiteral("Modifier la liste"), this);
    modify->setObjectName(QStringLiteral("BitBtn9"));
    modify->setToolTip(QStringLiteral("Modifier la liste du DXCC\r\nIl est également possible d'éditer\r\n"
                                      "le fichier dxcc.dta directement"));
    connect(modify, &QPushButton::clicked, this, &TPaysForm::ModifyListClick);
    buttons->addWidget(modify);
    auto *cty = new QPushButton(QStringLiteral("Fichier de contrées..."), this);
    cty->setObjectName(QStringLiteral("CtyBtn"));
    cty->setToolTip(QStringLiteral("Mettre la liste à jour depuis un fichier de contrées\r\n(cty.dat ou cty.csv, "
                                   "sur le disque ou à télécharger)"));
    connect(cty, &QPushButton::clicked, this, [this] { CtyFileClick(); });
    buttons->addWidget(cty);

    m_bar = new QStatusBar(this);
    m_bar->setObjectName(QStringLiteral("CoordBar"));
    m_bar->setSizeGripEnabled(false);
    const int pw[3] = {150, 150, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_bar);
        m_panels[i]->setObjectName(QStringLiteral("CoordPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(pw[i]);
        // The third panel takes the spare width.
        m_bar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }

    auto *search = new QHBoxLayout;
    search->addWidget(prompt);
    search->addWidget(m_pfx);
    search->addSpacing(8);
    search->addWidget(remark, 1);
    auto *middle = new QHBoxLayout;
    middle->addWidget(m_grid);
    middle->addLayout(buttons, 1);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(6, 6, 6, 0);
    lay->setSpacing(6);
    lay->addLayout(search);
    lay->addLayout(middle, 1);
    lay->addWidget(m_bar);
    setMinimumSize(546, 389);
    resize(546, 389);

    connect(m_pfx, &QLineEdit::textChanged, this, &TPaysForm::PFXEditChange);
    connect(m_grid, &QTableWidget::cellClicked, this, &TPaysForm::DXGridClick);
    // The table is filled once here. Later refills come from ModifyListClick and from the import's
    // listChanged signal.
    FillGrid();
}

TPaysForm::~TPaysForm() = default;

void TPaysForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    FitFrameOnce(this);
}

QString TPaysForm::panelText(int panel) const
{
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

void TPaysForm::FillGrid()
{
    // setRowCount drops rows left over when the list shrank and adds empty rows when it grew.
    // Existing items are reused and missing ones are created.
    m_grid->setRowCount(m_list.count());
    for (int i = 0; i < m_list.count(); ++i) {
        const TPAYSDXCC &r = m_list.at(i);
        const QString texts[7] = {r.FPFX, r.FPYS, r.FCQZ, r.FITU, r.FWAC, r.FLAT, r.FLON};
        for (int c = 0; c < 7; ++c) {
            QTableWidgetItem *it = m_grid->item(i, c);
            if (!it) {
                it = new QTableWidgetItem;
                m_grid->setItem(i, c, it);
            }
            it->setText(texts[c]);
            // Prefix and country are left-aligned; zones and coordinates are centred.
            it->setTextAlignment(c <= 1 ? Qt::AlignLeft | Qt::AlignVCenter : Qt::AlignCenter);
        }
    }
}

void TPaysForm::PFXEditChange()
{
    // Matches the whole text against column 0, exactly and case-sensitively; the first matching
    // row is selected and centred. A text with no match, such as a prefix still being typed,
    // leaves the previous selection unchanged.
    const QString text = m_pfx->text();
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        if (m_grid->item(row, 0)->text() == text) {
            m_grid->selectRow(row);
            m_grid->setCurrentCell(row, 0);
            m_grid->scrollToItem(m_grid->item(row, 0), QAbstractItemView::PositionAtCenter);
            return;
        }
    }
}

void TPaysForm::DXGridClick(int row, int column)
{
    if (row < 0 || row >= m_grid->rowCount())
        return;
    // Panel 0 shows whichever cell was clicked, not necessarily the prefix. Panels 1 and 2 format
    // the hidden columns 5 and 6 of the same row.
    m_panels[0]->setText(m_grid->item(row, column)->text());
    m_panels[1]->setText(latitudeText(m_grid->item(row, 5)->text()));
    m_panels[2]->setText(longitudeText(m_grid->item(row, 6)->text()));
}

QWidget *TPaysForm::ShowMap(int tag)
{
    // Finds the button by the name given in the constructor. A tag with no button gives nullptr,
    // which skips the one-map check and the disabling.
    auto *button = findChild<QPushButton *>(QStringLiteral("BitBtn%1").arg(tag));
    // One map per button: its button stays off while it is open.
    if (button && !button->isEnabled())
        return nullptr;
    QImage picture;
    bool loaded = false;
    {
        // The wait cursor is scoped to the load only, so it is gone before any warning box
        // appears.
        WaitCursor wait;
        loaded = LoadMapJpeg(mapResource(tag), picture);
    }
    // If the picture cannot be loaded, nothing is created and the button stays usable.
    if (!loaded) {
        UI().warning(this, QStringLiteral("Erreur !"),
                     QStringLiteral("La carte que vous voulez afficher est introuvable...\r\n"
                                    "La librairie [TRAFIMAP.DLL] n'a sans doute pas été chargée.\r\n"
                                    "Vérifiez qu'elle se trouve bien dans le répertoire de TRAFILOG."));
        return nullptr;
    }
    if (button)
        button->setEnabled(false);
    auto *map = new TMapForm(picture, tag, mapCaption(tag), this);
    int left = 250, top = 250;
    // Missing settings fall back to 250, 250. A read error shows a warning and keeps those values.
    try {
        Settings s;
        left = s.readInteger(kDivers, QStringLiteral("MapLeft"), 250);
        top = s.readInteger(kDivers, QStringLiteral("MapTop"), 250);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
    // The map is a window of its own: whole on the screen, however large the
    // picture and wherever the list was.
    const QList<QRect> screens = AvailableScreenAreas();
    // Uses the last screen that contains the saved top-left point, or the first screen if none
    // does.
    if (!screens.isEmpty()) {
        QRect area = screens.first();
        for (const QRect &a : screens)
            if (a.contains(QPoint(left, top)))
                area = a;
        constexpr int title = 32;  // the frame's title bar
        const QSize room(area.width(), area.height() - title);
        // Shrinks the picture only if it is wider or taller than the screen minus the title bar.
        if (picture.width() > room.width() || picture.height() > room.height())
            map->fitTo(room);
        QRect r(QPoint(left, top), map->size() + QSize(0, title));
        // Clamps the frame so all of it stays on that screen. On an area from x 0 to 1919 with an
        // 800-pixel map, a saved left of 1500 becomes 1919 − 800 + 1 = 1120.
        r.moveLeft(qBound(area.left(), r.left(), area.right() - r.width() + 1));
        r.moveTop(qBound(area.top(), r.top(), area.bottom() - r.height() + 1));
        left = r.left();
        top = r.top();
    }
    map->move(left, top);
    // Holds the button weakly, so re-enabling is skipped if the button is destroyed before the
    // map.
    QPointer<QPushButton> b(button);
    connect(map, &QObject::destroyed, this, [b] {
        if (b)
            b->setEnabled(true);
    });
    map->show();
    return map;
}

void TPaysForm::ModifyListClick()
{
    // The editor is modal over the top-level window and is deleted as soon as it returns.
    auto *dlg = new TModDxDlg(m_list, window());
    const int result = UI().execDialog(dlg);
    delete dlg;
    if (result != QDialog::Accepted)
        return;
    WaitCursor wait;
    // The message is shown before FillGrid so it stays on screen during the refill, and it is
    // removed once the refill ends.
    auto *info = new TMsgForm(window());
    info->setWindowTitle(QStringLiteral("Reclassement du DXCC..."));
    info->setInstruction(QStringLiteral("Reclassement des préfixes DXCC..."));
    info->setContent(QStringLiteral("Le reclassement des préfixes du DXCC est en cours...\r\nUn moment svp."));
    info->resize(info->width(), 136);
    info->showNow();
    FillGrid();
    info->hide();
    info->deleteLater();
}

QWidget *TPaysForm::CtyFileClick()
{
    // m_cty is a QPointer, so it becomes null when the import window is destroyed and the next
    // click opens a new one. While the import window exists, a click only brings it forward.
    if (m_cty) {
        m_cty->raise();
        m_cty->activateWindow();
        return m_cty;
    }
    auto *form = new TCtyForm(m_list, State().ProgramDir, window());
    // Every change the import makes to the list is followed by a refill of the table.
    connect(form, &TCtyForm::listChanged, this, [this] {
        WaitCursor wait;
        FillGrid();
    });
    m_cty = form;
    form->show();
    return form;
}

void TPaysForm::closeEvent(QCloseEvent *event)
{
    // m_closed makes the saving, the map closing and the message to the main window happen at most
    // once for this form, even if closeEvent comes again.
    if (!m_closed) {
        m_closed = true;
        try {
            Settings s;
            // Inside an MDI area, the subwindow frame holds the position, so that is what gets
            // saved.
            const QWidget *placed = qobject_cast<QMdiSubWindow *>(parentWidget()) ? parentWidget() : this;
            s.writeInteger(kDivers, QStringLiteral("PyfLeft"), placed->x());
            s.writeInteger(kDivers, QStringLiteral("PyfTop"), placed->y());
            // The maps are windows of their own: their place is on the screen.
            const QPoint map = placed->mapToGlobal(QPoint(100, 100));
            s.writeInteger(kDivers, QStringLiteral("MapLeft"), map.x());
            s.writeInteger(kDivers, QStringLiteral("MapTop"), map.y());
        } catch (const SettingsError &) {
            UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
        }
        // The maps go with the window.
        for (TMapForm *m : findChildren<TMapForm *>())
            m->close();
        // The form's own address identifies it to the main window.
        SendToMain(MainCode::CloseContrees, qint64(quintptr(this)));
    }
    event->accept();
}

// ---------------------------------------------------------------- map window

TMapForm::TMapForm(const QImage &picture, int tag, const QString &caption, QWidget *owner)
    : QWidget(owner, Qt::Tool | Qt::WindowStaysOnTopHint), m_tag(tag)
{
    // The Tool and stay-on-top flags keep the map above its owner. WA_DeleteOnClose destroys it
    // when closed, which emits the destroyed signal that ShowMap uses to turn the button back on.
    setObjectName(QStringLiteral("TMapForm%1").arg(tag));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(caption);
    auto *label = new QLabel(this);
    label->setObjectName(QStringLiteral("MapImage"));
    label->setPixmap(QPixmap::fromImage(picture));
    // Clicks pass through the picture to the form, whose mousePressEvent closes it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(label);
    // The window is exactly the picture's size; fitTo changes both together.
    setFixedSize(picture.size());
}

void TMapForm::fitTo(const QSize &room)
{
    auto *label = findChild<QLabel *>(QStringLiteral("MapImage"));
    // Keeps the aspect ratio: a 2000×1000 picture in a 1920×1048 room becomes 1920×960.
    const QPixmap pm = label->pixmap().scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    label->setPixmap(pm);
    setFixedSize(pm.size());
}

void TMapForm::mousePressEvent(QMouseEvent *event)
{
    // Any mouse button closes the map.
    event->accept();
    close();
}

} // namespace trafi
