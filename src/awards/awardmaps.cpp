/*
 * Draws an award's progress map and shows it in a window. `LoadAwardMap` reads the map picture and
 * an anchor CSV from the map bundle. `DrawAwardMap` then flood-fills the area around each
 * reference's anchor point and writes the reference code on top. `TDWForm` displays the result
 * beside a colour legend, puts itself back where it was last closed, and deletes itself on close.
 * `ShowAwardMap` chains these steps and warns when the bundle cannot provide the map.
 */
#include "awards/awardmaps.h"

#include "ui/interaction.h"
#include "ui/maplib.h"
#include "ui/settings.h"
#include "ui/placement.h"

#include <QCloseEvent>
#include <QFont>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <vector>

namespace trafi {

namespace {

// Settings keys for the window position, with 100,100 used when nothing has been stored yet.
Placement mapPlacement()
{
    Placement p;
    p.left = QStringLiteral("DwfLeft");
    p.top = QStringLiteral("DwfTop");
    p.defLeft = 100;
    p.defTop = 100;
    return p;
}

// The text box is 40 by 16 pixels centred on the anchor, so a code is centred on its point
// whatever its length.
void writeCode(QPainter &p, QPoint at, const QString &code)
{
    const QRect box(at.x() - 20, at.y() - 8, 40, 16);
    p.drawText(box, Qt::AlignCenter, code);
}

} // namespace

// The first CSV line is skipped as a header, and blank lines are ignored. `out` is cleared first,
// so on failure it keeps only the lines parsed before the bad one. The reported line number is
// 1-based, so the third line is reported as "Ligne 3". A repeated code keeps the last point,
// because `QHash::insert` replaces the earlier one.
bool ParseAnchors(const QByteArray &csv, AnchorTable *out, QString *error)
{
    out->clear();
    const QList<QByteArray> lines = csv.split('\n');
    for (int i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        if (line.isEmpty())
            continue;
        const QList<QByteArray> f = line.split(',');
        bool okX = false, okY = false;
        // A line without exactly three fields leaves `okX` and `okY` false, so it fails below just
        // like a non-numeric coordinate.
        const int x = f.size() == 3 ? f[1].toInt(&okX) : 0;
        const int y = f.size() == 3 ? f[2].toInt(&okY) : 0;
        if (!okX || !okY || f[0].isEmpty()) {
            if (error)
                *error = QStringLiteral("Ligne %1 incorrecte").arg(i + 1);
            return false;
        }
        out->insert(QString::fromLatin1(f[0]), QPoint(x, y));
    }
    return true;
}

// Every kind other than `Was` uses the FRANCE map. Because of `&&`, the CSV is only read after the
// picture has loaded, and nothing is parsed if either load fails.
bool LoadAwardMap(AwardKind kind, QImage *picture, AnchorTable *anchors)
{
    const QString name = kind == AwardKind::Was ? QStringLiteral("USA") : QStringLiteral("FRANCE");
    QByteArray csv;
    return LoadMapBitmap(name, *picture) && LoadMapData(name + QStringLiteral("_ANCHORS"), csv)
           && ParseAnchors(csv, anchors);
}

void FloodFill(QImage &image, QPoint seed, const QColor &colour)
{
    // The pixel access below reads raw 32-bit words, so any other format is converted first.
    if (image.format() != QImage::Format_RGB32 && image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_RGB32);
    const int w = image.width(), h = image.height();
    if (seed.x() < 0 || seed.y() < 0 || seed.x() >= w || seed.y() >= h)
        return;
    auto px = [&](int x, int y) -> QRgb & {
        return reinterpret_cast<QRgb *>(image.scanLine(y))[x];
    };
    const QRgb target = px(seed.x(), seed.y());
    // Alpha is forced opaque so the fill value compares equal to opaque pixels already painted
    // with that colour.
    const QRgb fill = colour.rgb() | 0xFF000000u;
    // Filling a region that already has the fill colour would never change its pixels, so the loop
    // could push the same seeds forever; returning here avoids that.
    if (target == fill)
        return;
    // Scan-line fill: a stack of seeds, each run filled whole.
    std::vector<QPoint> stack{seed};
    while (!stack.empty()) {
        const QPoint s = stack.back();
        stack.pop_back();
        int y = s.y();
        QRgb *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        // A seed may already have been covered by another run after it was pushed, so it is
        // dropped once its pixel no longer has the target colour.
        if (line[s.x()] != target)
            continue;
        int x0 = s.x(), x1 = s.x();
        while (x0 > 0 && line[x0 - 1] == target)
            --x0;
        while (x1 + 1 < w && line[x1 + 1] == target)
            ++x1;
        for (int x = x0; x <= x1; ++x)
            line[x] = fill;
        // Only pixels directly above or below the filled run are examined, which makes the fill
        // 4-connected. Diagonal contact does not spread it.
        for (int ny : {y - 1, y + 1}) {
            if (ny < 0 || ny >= h)
                continue;
            const QRgb *nl = reinterpret_cast<const QRgb *>(image.constScanLine(ny));
            bool inRun = false;
            for (int x = x0; x <= x1; ++x) {
                const bool match = nl[x] == target;
                // One seed is pushed per run of matching pixels. For a run spanning x 2–6 where
                // the next row matches at 2, 3 and 5, seeds go to x 2 and 5.
                if (match && !inRun)
                    stack.push_back(QPoint(x, ny));
                inRun = match;
            }
        }
    }
}

QImage DrawAwardMap(const QImage &picture, const AnchorTable &anchors, const AwardResult &result)
{
    QImage img = picture.convertToFormat(QImage::Format_RGB32);
    // The area connected to pixel (5,5) is repainted with the background colour before any
    // reference is filled.
    FloodFill(img, QPoint(5, 5), kMapBackground);
    struct Mark {
        QString code;
        QColor colour;
    };
    QList<Mark> marks;
    // Codes not yet worked are painted white first. Entries in `result.list` come afterwards, so a
    // code present in both ends with the list colour: the second fill starts from the white it
    // finds and recolours it.
    for (const QString &line : result.remaining)
        marks.append({awardCode(result.kind, line), QColor(Qt::white)});
    for (const TQSO &q : result.list)
        marks.append({AwardRefCode(result.kind, q), q.Qsl_Rec ? kMapConfirmed : kMapContacted});
    // Every area is filled before any code is written. Text drawn earlier would break regions
    // apart, and an anchor landing on a glyph pixel would fill only that glyph.
    for (const Mark &m : marks) {
        auto it = anchors.constFind(m.code);
        if (it != anchors.cend())
            FloodFill(img, *it, m.colour);
    }
    QPainter p(&img);
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(7);
    // In `QFont`, setting the pixel size replaces the point size set just before, so the text is
    // 10 pixels high.
    f.setPixelSize(10);
    p.setFont(f);
    p.setPen(Qt::black);
    for (const Mark &m : marks) {
        auto it = anchors.constFind(m.code);
        if (it != anchors.cend())
            writeCode(p, *it, m.code);
    }
    return img;
}

// The widget is non-modal and deletes itself when closed. Any pointer kept to it is only valid
// while the window is open.
TDWForm::TDWForm(AwardKind kind, const QImage &map, QWidget *parent) : QDialog(parent), m_map(map)
{
    setObjectName(QStringLiteral("TDWForm"));
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose);
    const bool was = kind == AwardKind::Was;
    setWindowTitle(was ? QStringLiteral("Worked All States")
                       : QStringLiteral("Diplôme des départements français de métropole"));
    auto *pic = new QLabel(this);
    pic->setObjectName(QStringLiteral("MapImage"));
    pic->setPixmap(QPixmap::fromImage(map));
    pic->setToolTip(QStringLiteral("Cette carte ne prétend pas être juste au plan "
                                   "topographique...\nElle ne fait que le bilan des ")
                    + (was ? QStringLiteral("états") : QStringLiteral("départements"))
                    + QStringLiteral(" contactés ou confirmés."));
    auto *legend = new QGroupBox(QStringLiteral("Légende"), this);
    legend->setObjectName(QStringLiteral("LegendGroup"));
    auto *ll = new QHBoxLayout(legend);
    const std::pair<const char *, QColor> swatches[] = {{"Contacté", kMapContacted},
                                                        {"Confirmé", kMapConfirmed},
                                                        {"Non contacté", QColor(Qt::white)}};
    // Each legend entry is a 22×14 framed swatch of the map colour followed by its label, with 12
    // pixels of spacing.
    for (const auto &s : swatches) {
        auto *sw = new QFrame(legend);
        sw->setFixedSize(22, 14);
        sw->setFrameShape(QFrame::Box);
        sw->setStyleSheet(QStringLiteral("background: %1; border: 1px solid #202020;")
                              .arg(s.second.name()));
        ll->addWidget(sw);
        ll->addWidget(new QLabel(QString::fromUtf8(s.first), legend));
        ll->addSpacing(12);
    }
    ll->addStretch();
    auto *close = new QPushButton(QStringLiteral("&Fermer"), this);
    close->setObjectName(QStringLiteral("CloseBtn"));
    close->setToolTip(QStringLiteral("Fermer la fenêtre"));
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(pic);
    scroll->setAlignment(Qt::AlignCenter);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(scroll, 1);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(legend, 1);
    bottom->addWidget(close);
    lay->addLayout(bottom);
    // The window is sized to the map plus 40 pixels in width and 90 in height, leaving room for
    // the scroll area frame and the bottom row.
    resize(map.width() + 40, map.height() + 90);
}

void TDWForm::showEvent(QShowEvent *e)
{
    QDialog::showEvent(e);
    // The stored position is applied on the first show only, so showing the window again does not
    // move it back.
    if (m_placed)
        return;
    m_placed = true;
    try {
        Settings s;
        RestorePlacement(this, mapPlacement(), s);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsReadErrorText);
    }
}

// The position is stored before the base handler runs, because the dialog is deleted once the
// close is accepted.
void TDWForm::closeEvent(QCloseEvent *e)
{
    try {
        Settings s;
        StorePlacement(this, mapPlacement(), s);
    } catch (const SettingsError &) {
        UI().warning(this, SettingsErrorTitle, SettingsWriteErrorText);
    }
    QDialog::closeEvent(e);
}

// Returns `nullptr` after warning the user when the picture or anchors are missing or malformed.
// Otherwise it returns the shown, parented window.
QWidget *ShowAwardMap(QWidget *parent, const AwardResult &result)
{
    QImage picture;
    AnchorTable anchors;
    if (!LoadAwardMap(result.kind, &picture, &anchors)) {
        UI().warning(parent, QStringLiteral("Erreur !"),
                     QStringLiteral("La carte est introuvable dans TRAFIMAP."));
        return nullptr;
    }
    auto *w = new TDWForm(result.kind, DrawAwardMap(picture, anchors, result), parent);
    w->show();
    return w;
}

} // namespace trafi
