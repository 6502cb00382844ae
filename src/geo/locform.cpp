/*
 * Builds the European locator window: a scroll area over a fixed-size map image, a pin and a label
 * on that image, a command group floating on the viewport and a three-panel status bar. Text typed
 * or passed to ShowLocator goes through LocEditChange, which checks it, asks LocateOnEuroMap for a
 * position, fills the panels and centres the view on the pin. Grid and worked squares are painted
 * into the canvas image, so each drawing stays. One event filter handles dragging of the map and
 * the group. The shell's close notice is sent once, guarded by m_closed.
 */
#include "geo/locform.h"

#include "geo/eurolocator.h"
#include "geo/locator.h"
#include "logbook/datamodule.h"
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/msgform.h"
#include "ui/settings.h"
#include "ui/mainmessage.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace trafi {

// The picture area `Carte`: the map with what has been drawn on it.
class TEuroMapCanvas : public QWidget {
public:
    // Fixed at the map size so the scroll area scrolls it instead of shrinking it; the white fill
    // is what remains if the map does not load.
    explicit TEuroMapCanvas(QWidget *parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("Carte"));
        setFixedSize(kEuroMapWidth, kEuroMapHeight);
        // paintEvent covers every pixel with the image, so Qt may skip erasing the background.
        setAttribute(Qt::WA_OpaquePaintEvent);
        picture = QImage(kEuroMapWidth, kEuroMapHeight, QImage::Format_RGB32);
        picture.fill(Qt::white);
    }
    // Map picture, grid and square names accumulate here; paintEvent only copies it.
    QImage picture;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.drawImage(0, 0, picture);
    }
};

namespace {

// The station marker `Main`: a small red pin, 18 x 16, its point at the top-left.
QPixmap markerPixmap()
{
    // The pin's tip is drawn from (0.5, 0.5), so moving the label to a point puts the tip on that
    // point.
    QPixmap pm(18, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(120, 0, 0), 1));
    p.setBrush(QColor(220, 20, 20));
    p.drawLine(QPointF(0.5, 0.5), QPointF(7, 7));
    p.drawEllipse(QRectF(5, 4, 11, 11));
    p.setBrush(Qt::white);
    p.drawEllipse(QRectF(8.5, 7.5, 4, 4));
    return pm;
}

// The style hint lets font matching fall back to another sans-serif face when this family is
// absent.
QFont squareFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSize(12);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

} // namespace

TLOCForm::TLOCForm(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TLOCForm"));
    setWindowTitle(QStringLiteral("Carrés Locators en Europe"));

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ScrollBox"));
    // Not resizable: the canvas keeps the map's size and the scroll bars get its range.
    m_scroll->setWidgetResizable(false);
    m_carte = new TEuroMapCanvas(m_scroll);
    m_carte->setToolTip(QStringLiteral("Tirez la carte avec la souris pour la recadrer\n"
                                       "Click droit pour faire apparaître les carrés locators"));
    QImage map;
    if (LoadMapJpeg(QStringLiteral("LOC_EUROPE"), map)) {
        QPainter p(&m_carte->picture);
        p.drawImage(0, 0, map);
    }
    m_scroll->setWidget(m_carte);
    // Canvas mouse events go to eventFilter for dragging and the right-click grid.
    m_carte->installEventFilter(this);

    // Marker and label are canvas children and scroll with the map; being transparent for the
    // mouse, a press on them reaches the canvas filter.
    m_marker = new QLabel(m_carte);
    m_marker->setObjectName(QStringLiteral("Main"));
    m_marker->setPixmap(markerPixmap());
    m_marker->setFixedSize(18, 16);
    m_marker->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_marker->hide();

    m_label = new QLabel(m_carte);
    m_label->setObjectName(QStringLiteral("LOCLbl"));
    m_label->setAutoFillBackground(true);
    QPalette lp = m_label->palette();
    lp.setColor(QPalette::Window, QApplication::palette().color(QPalette::ToolTipBase));
    lp.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::ToolTipText));
    m_label->setPalette(lp);
    m_label->setFrameShape(QFrame::Box);
    m_label->setMargin(2);
    m_label->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_label->hide();

    // The floating command group lives on the viewport: it stays where it is
    // while the map scrolls under it.
    m_group = new QGroupBox(QStringLiteral(" Commandes "), m_scroll->viewport());
    m_group->setObjectName(QStringLiteral("MapGroupBox"));
    m_group->setToolTip(QStringLiteral("Click droit pour déplacer \nle module de recherche"));
    m_group->setAutoFillBackground(true);
    QPalette gp = m_group->palette();
    gp.setColor(QPalette::Window, Qt::white);
    m_group->setPalette(gp);
    auto *gl = new QVBoxLayout(m_group);
    gl->setContentsMargins(6, 4, 6, 6);
    gl->setSpacing(4);
    auto *locRow = new QHBoxLayout;
    locRow->addWidget(new QLabel(QStringLiteral("Locator"), m_group));
    m_locEdit = new QLineEdit(m_group);
    m_locEdit->setObjectName(QStringLiteral("LocEdit"));
    m_locEdit->setMaxLength(6);
    m_locEdit->setFixedWidth(70);
    locRow->addWidget(m_locEdit);
    gl->addLayout(locRow);
    m_gridBtn = new QPushButton(QStringLiteral("Voir la grille"), m_group);
    m_gridBtn->setObjectName(QStringLiteral("GRIDBtn"));
    m_bilanBtn = new QPushButton(QStringLiteral("Bilan"), m_group);
    m_bilanBtn->setObjectName(QStringLiteral("BILANBtn"));
    gl->addWidget(m_gridBtn);
    gl->addWidget(m_bilanBtn);
    m_group->adjustSize();
    m_group->move(30, 30);
    m_group->raise();
    m_group->installEventFilter(this);

    m_infoBar = new QStatusBar(this);
    m_infoBar->setObjectName(QStringLiteral("InfoBar"));
    m_infoBar->setSizeGripEnabled(false);
    const int widths[3] = {150, 150, 50};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(m_infoBar);
        m_panels[i]->setObjectName(QStringLiteral("InfoPanel%1").arg(i));
        m_panels[i]->setMinimumWidth(widths[i]);
        // The third panel takes the stretch; the first two keep at least 150 pixels.
        m_infoBar->addWidget(m_panels[i], i == 2 ? 1 : 0);
    }

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    lay->addWidget(m_scroll, 1);
    lay->addWidget(m_infoBar);

    // Every text change, typed or set by ShowLocator, runs LocEditChange.
    connect(m_locEdit, &QLineEdit::textChanged, this, &TLOCForm::LocEditChange);
    connect(m_gridBtn, &QPushButton::clicked, this, &TLOCForm::GRIDBtnClick);
    connect(m_bilanBtn, &QPushButton::clicked, this, &TLOCForm::BILANBtnClick);
    resize(450, 450);
}

TLOCForm::~TLOCForm()
{
    // Covers a window destroyed without a close event; after closeEvent, m_closed prevents a
    // second notice.
    if (!m_closed)
        SendToMain(MainCode::CloseEuroLoc);
}

QString TLOCForm::panelText(int panel) const
{
    // An index outside 0..2 gives an empty text instead of reading past m_panels.
    return panel >= 0 && panel < 3 ? m_panels[panel]->text() : QString();
}

const QImage &TLOCForm::picture() const
{
    return m_carte->picture;
}

QPoint TLOCForm::markerPosition() const
{
    return m_marker->pos();
}

bool TLOCForm::markerVisible() const
{
    return !m_marker->isHidden();
}

QString TLOCForm::labelText() const
{
    return m_label->text();
}

void TLOCForm::ShowLocator(const QString &locator, const QString &callsign)
{
    // The callsign, cut to 12 characters, is kept for the label LocEditChange writes; only six
    // locator characters are used, as the edit allows.
    m_callsign = callsign.left(12);
    // The same text again still locates (and centres) the station.
    if (m_locEdit->text() == locator.left(6))
        LocEditChange(m_locEdit->text());
    else
        m_locEdit->setText(locator.left(6));
}

void TLOCForm::LocEditChange(const QString &text)
{
    // Runs on every keystroke; clear() below fires textChanged again with an empty text, which
    // passes the check.
    const QString wrong = CheckLocatorTyping(text);
    if (!wrong.isEmpty()) {
        UI().beep(Interaction::Beep::Warning);
        UI().message(this, MsgIcon::Warning, kCaptionErreur, wrong, QMessageBox::Ok, QMessageBox::Ok);
        m_locEdit->clear();
        return;
    }
    const std::optional<EuroLocation> at = LocateOnEuroMap(text);
    // Without a position the coordinate panels are cleared, but pin and label keep their last
    // place.
    if (!at) {
        m_panels[0]->clear();
        m_panels[1]->clear();
        return;
    }
    m_panels[0]->setText(at->latitudePanel());
    m_panels[1]->setText(at->longitudePanel());
    scrollToCentre(at->x, at->y);
    m_marker->move(at->x, at->y);
    m_marker->show();
    m_label->setText(at->label(m_callsign, text));
    m_label->adjustSize();
    // The label goes 17 pixels right, past the 18-pixel pin, and 7 down from the tip.
    m_label->move(at->x + 17, at->y + 7);
    m_label->show();
    m_label->raise();
}

void TLOCForm::scrollToCentre(int x, int y)
{
    // QScrollBar::setValue clamps to its range, so a point near an edge is not centred: y = 100 in
    // a 400-pixel viewport asks for -100 and gets 0.
    m_scroll->verticalScrollBar()->setValue(y - m_scroll->viewport()->height() / 2);
    m_scroll->horizontalScrollBar()->setValue(x - m_scroll->viewport()->width() / 2);
}

void TLOCForm::drawGrid(const QSet<QString> &worked)
{
    // Paints into the image, not the widget: lines and names stay, and later calls draw over them.
    QPainter p(&m_carte->picture);
    p.setPen(QPen(Qt::black, 1));
    for (const int x : EuroGridColumns())
        p.drawLine(x, 1, x, 646);
    for (const int y : EuroGridRows())
        p.drawLine(1, y, 1014, y);
    p.setFont(squareFont());
    const QFontMetrics fm(p.font());
    for (const EuroSquareName &n : EuroSquareNames()) {
        // An empty set marks no square, so GRIDBtnClick draws every name in black.
        const bool done = !worked.isEmpty() && worked.contains(n.name);
        if (done) {
            // Green on the map's coloured land is hard to read: a light plate under it.
            const QRect plate(n.at, QSize(fm.horizontalAdvance(n.name), fm.height()));
            p.fillRect(plate.adjusted(-1, 0, 1, 0), QColor(255, 255, 255, 225));
        }
        p.setPen(done ? QColor(0x00, 0x80, 0x00) : QColor(Qt::black));
        // Written from the top-left corner, as text is placed on a canvas.
        p.drawText(n.at + QPoint(0, fm.ascent()), n.name);
    }
    m_carte->update();
}

void TLOCForm::GRIDBtnClick()
{
    drawGrid({});
}

void TLOCForm::BILANBtnClick()
{
    // The message is shown before the table is read and closed after drawing; deleteLater frees it
    // once control returns to the event loop.
    auto *info = new TMsgForm(this);
    info->setWindowTitle(QStringLiteral("Bilan en cours"));
    info->setInstruction(QStringLiteral("Bilan des QTH Locators..."));
    info->setContent(QStringLiteral("Le bilan des QTH locators est en cours.\nUn petit moment svp..."));
    info->showNow();
    QSet<QString> worked;
    // With no data module, no table or an inactive table the set stays empty and every name is
    // black.
    if (TDM *dm = TDM::instance()) {
        const TraficTable *t = dm->Table();
        if (t && t->Active())
            worked = WorkedSquares(t->Data(), t->FieldIndex(u"Locator"));
    }
    drawGrid(worked);
    info->close();
    info->deleteLater();
    UI().information(this, QStringLiteral("Bilan"),
                     QStringLiteral("Les QTH Locators contactés sont en vert, les non contactés sont en noir"));
}

bool TLOCForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_carte) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::LeftButton) {
                m_mapDrag = true;
                // The global position stays meaningful while the canvas moves under the cursor
                // during the scroll.
                m_mapDragStart = me->globalPosition().toPoint();
                m_carte->setCursor(Qt::ClosedHandCursor);
                return true;
            }
            if (me->button() == Qt::RightButton) {
                // Right click draws the grid without worked squares.
                GRIDBtnClick();
                return true;
            }
            break;
        }
        case QEvent::MouseMove: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (m_mapDrag) {
                // Each move scrolls by the distance from where the button went down.
                const QPoint d = me->globalPosition().toPoint() - m_mapDragStart;
                m_scroll->horizontalScrollBar()->setValue(m_scroll->horizontalScrollBar()->value() - d.x());
                m_scroll->verticalScrollBar()->setValue(m_scroll->verticalScrollBar()->value() - d.y());
                // A map drag puts the command group back at (30, 30), even after a right-button
                // move.
                m_group->move(30, 30);
                return true;
            }
            break;
        }
        case QEvent::MouseButtonRelease:
            if (m_mapDrag) {
                m_mapDrag = false;
                m_carte->unsetCursor();
                return true;
            }
            break;
        default:
            break;
        }
    } else if (watched == m_group) {
        switch (event->type()) {
        case QEvent::MouseButtonPress: {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->button() == Qt::RightButton) {
                m_groupDrag = true;
                // The offset is the press point in the group's own coordinates, so the same point
                // stays under the cursor.
                m_groupDragOffset = me->position().toPoint();
                return true;
            }
            break;
        }
        case QEvent::MouseMove:
            if (m_groupDrag) {
                auto *me = static_cast<QMouseEvent *>(event);
                // The target is mapped to viewport coordinates and kept inside; qMax(0, ...) keeps
                // the bound valid when the group is larger than the viewport, pinning it at 0.
                const QPoint to = m_group->mapToParent(me->position().toPoint()) - m_groupDragOffset;
                const QRect area = m_scroll->viewport()->rect();
                m_group->move(qBound(0, to.x(), qMax(0, area.width() - m_group->width())),
                              qBound(0, to.y(), qMax(0, area.height() - m_group->height())));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (m_groupDrag) {
                m_groupDrag = false;
                return true;
            }
            break;
        default:
            break;
        }
    }
    // Events not handled above, such as left presses on the group, pass on unconsumed.
    return QWidget::eventFilter(watched, event);
}

void TLOCForm::closeEvent(QCloseEvent *e)
{
    // Sends the notice once, whether the window closes first or is destroyed first.
    if (!m_closed) {
        m_closed = true;
        // The shell stores the placement of its child windows as they close.
        SendToMain(MainCode::CloseEuroLoc);
    }
    e->accept();
}

} // namespace trafi
