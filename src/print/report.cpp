/*
 * Lays out A4 documents and sends them out. The Document base turns any subclass into a PDF, a
 * printout, a preview or page images, while TableReport and LabelSheet supply the layout check,
 * the page count and the painting of each page. Every output path first asks layoutError and stops
 * with that text when it is non-empty. Sizes are kept in millimetres and turned into device pixels
 * through PageMetrics, built from the device's logical DPI, so the same document lays out on any
 * resolution. TableReport recomputes its Layout from the painter's device on every call rather
 * than keeping it.
 */
#include "print/report.h"
#include "support/savefile.h"

#include "ui/interaction.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>

#include <cmath>

namespace trafi::print {

const QString PdfWriteErrorText = QStringLiteral("Impossible d'écrire le fichier PDF ");
const QString PrintErrorText = QStringLiteral("L'impression n'a pas pu être effectuée.");
const QString NothingToPrintText = QStringLiteral("Il n'y a rien à imprimer.");
const QString LabelLayoutErrorText =
    QStringLiteral("Ces réglages ne laissent la place d'aucune étiquette sur la page.");

namespace {
// Guards the whole-number roundings against values like 2.9999999.
constexpr double kEps = 1e-9;

QPageLayout a4Layout(QPageLayout::Orientation o)
{
    // Zero margins: each document draws its own margins inside the full page.
    return QPageLayout(QPageSize(QPageSize::A4), o, QMarginsF(0, 0, 0, 0),
                       QPageLayout::Millimeter);
}

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

// Draws with metrics already made (the many cells of a large report).
void drawCellWith(QPainter &p, const QFontMetricsF &fm, const QRectF &box, const QString &text,
                  Qt::Alignment align, double pad)
{
    // Empty text draws nothing and needs no measuring.
    if (text.isEmpty())
        return;
    const double room = box.width() - 2 * pad;
    QString t = text;
    double w = fm.horizontalAdvance(t);
    // Text wider than the box minus the padding on both sides is elided at the right. The width is
    // then measured again so that centring uses the shortened text.
    if (w > room) {
        t = fm.elidedText(t, Qt::ElideRight, room);
        w = fm.horizontalAdvance(t);
    }
    double x = box.left() + pad;
    // Centring ignores pad and uses the whole box width; right alignment keeps pad clear of the
    // right edge.
    if (align & Qt::AlignHCenter)
        x = box.left() + (box.width() - w) / 2;
    else if (align & Qt::AlignRight)
        x = box.right() - pad - w;
    // This baseline centres the glyph box vertically. For a box at top 100 and 30 px high, with
    // ascent 12 and descent 3, y = 100 + (30 + 12 - 3) / 2 = 119.5.
    const double y = box.top() + (box.height() + fm.ascent() - fm.descent()) / 2;
    p.drawText(QPointF(x, y), t);
}
} // namespace

// ---- metrics and fonts -----------------------------------------------------

PageMetrics::PageMetrics(const QPaintDevice &device, const QSizeF &paperMm)
    : m_dpiX(device.logicalDpiX()), m_dpiY(device.logicalDpiY()), m_paper(paperMm)
{
}

QFont reportFont(const QString &family, double points, bool bold)
{
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    // Both spellings are matched, and either gets a typewriter hint. A Times family gets a serif
    // hint and anything else sans-serif.
    if (family.contains(QLatin1String("Courier"), Qt::CaseInsensitive)
        || family.contains(QLatin1String("Courrier"), Qt::CaseInsensitive))
        f.setStyleHint(QFont::TypeWriter);
    else if (family.contains(QLatin1String("Times"), Qt::CaseInsensitive))
        f.setStyleHint(QFont::Serif);
    else
        f.setStyleHint(QFont::SansSerif);
    // Same glyph widths on every device: layout stays what the PDF shows.
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void drawCell(QPainter &p, const QRectF &box, const QString &text, Qt::Alignment align)
{
    // Metrics are taken for the painter's current font on its own device, so widths match what is
    // drawn; no padding is used.
    const QFontMetricsF fm(p.font(), p.device());
    drawCellWith(p, fm, box, text, align, 0);
}

// ---- documents -----------------------------------------------------------------

Document::~Document() = default;

QSizeF Document::paperMm() const
{
    // Landscape swaps the two A4 sides, so the longer side becomes the width.
    return m_orientation == QPageLayout::Landscape ? QSizeF(A4Height, A4Width)
                                                   : QSizeF(A4Width, A4Height);
}

bool Document::render(QPainter &painter, QPagedPaintDevice *device, int fromPage, int toPage,
                      QString *error)
{
    const QString why = layoutError();
    if (!why.isEmpty()) {
        setError(error, why);
        return false;
    }
    const PageMetrics m(*device, paperMm());
    // A count of zero or less is reported as nothing to print.
    const int pages = pageCount(painter, m);
    if (pages <= 0) {
        setError(error, NothingToPrintText);
        return false;
    }
    // A fromPage below 1 is taken as 1. A toPage of 0 or less means the last page, and one beyond
    // the count is capped there. Pages here are 1-based, while paintPage gets 0-based indices.
    const int first = std::max(1, fromPage);
    const int last = toPage > 0 ? std::min(toPage, pages) : pages;
    for (int page = first; page <= last; ++page) {
        // The device already holds a first page, so newPage is asked for only between pages.
        if (page > first && !device->newPage()) {
            setError(error, PrintErrorText);
            return false;
        }
        // save and restore keep one page's pen, font or transform from reaching the next.
        painter.save();
        paintPage(painter, m, page - 1);
        painter.restore();
        // Progress is reported as pages done out of pages in the range; printing pages 3 to 5
        // reports 1/3, 2/3 and 3/3.
        if (m_progress)
            m_progress(page - first + 1, last - first + 1);
    }
    return true;
}

bool Document::output(QPainter &painter, QPagedPaintDevice *device, int fromPage, int toPage,
                      QString *error)
{
    // The hook runs once per output, before the first page. preview calls render directly and so
    // skips it.
    if (m_beforePages)
        m_beforePages();
    return render(painter, device, fromPage, toPage, error);
}

bool Document::writePdf(const QString &path, QString *error)
{
    const QString why = layoutError();
    if (!why.isEmpty()) {
        setError(error, why);
        return false;
    }
    // QSaveFile writes to a temporary file and replaces path only on commit, so a failed write
    // leaves any earlier file at path as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, PdfWriteErrorText + path);
        return false;
    }
    bool ok = false;
    {
        // The writer lives in this inner block so that it is gone, with the painter ended, before
        // the file is cancelled or committed.
        QPdfWriter writer(&file);
        writer.setCreator(QStringLiteral("TRAFILOG"));
        writer.setTitle(m_docTitle);
        // PageMetrics reads the writer's resolution, so pixel positions in the PDF are at 600 dots
        // per inch.
        writer.setResolution(600);
        writer.setPageLayout(a4Layout(m_orientation));
        QPainter painter;
        if (!painter.begin(&writer)) {
            setError(error, PdfWriteErrorText + path);
        } else {
            // Renders the whole document, from page 1 to the last page.
            ok = output(painter, &writer, 1, 0, error);
            painter.end();
        }
    }
    if (!ok) {
        file.cancelWriting();
        return false;
    }
    if (!commitSaveFile(file)) {
        setError(error, PdfWriteErrorText + path);
        return false;
    }
    return true;
}

bool Document::print(QPrinter &printer, QString *error)
{
    const QString why = layoutError();
    if (!why.isEmpty()) {
        setError(error, why);
        return false;
    }
    // Full-page mode starts painter coordinates at the paper's corner, which matches the
    // zero-margin layout.
    printer.setFullPage(true);
    // A printer that refuses the layout is still given A4 and the document's orientation.
    if (!printer.setPageLayout(a4Layout(m_orientation))) {
        printer.setPageSize(QPageSize(QPageSize::A4));
        printer.setPageOrientation(m_orientation);
    }
    if (!m_docTitle.isEmpty())
        printer.setDocName(m_docTitle);
    QPainter painter;
    if (!painter.begin(&printer)) {
        setError(error, PrintErrorText);
        return false;
    }
    // A chosen range passes the dialog's from and to pages. All pages passes 1 and 0, which render
    // reads as the whole document.
    const bool all = printer.printRange() == QPrinter::AllPages;
    const bool ok = output(painter, &printer, all ? 1 : printer.fromPage(),
                           all ? 0 : printer.toPage(), error);
    const bool ended = painter.end();
    // A render that succeeded still fails if ending the painter fails or the printer reports an
    // error or an abort. A failed render keeps its own error text.
    if (ok && (!ended || printer.printerState() == QPrinter::Error
               || printer.printerState() == QPrinter::Aborted)) {
        setError(error, PrintErrorText);
        return false;
    }
    return ok;
}

void Document::preview(QWidget *parent, const QString &caption)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    printer.setPageLayout(a4Layout(m_orientation));
    QPrintPreviewDialog dlg(&printer, parent);
    const QString title = caption.isEmpty() ? m_docTitle : caption;
    if (!title.isEmpty())
        dlg.setWindowTitle(title);
    // The preview asks for pages on each refresh. render gets no range or error pointer here, so
    // any error text is dropped.
    QObject::connect(&dlg, &QPrintPreviewDialog::paintRequested, &dlg, [this](QPrinter *pr) {
        QPainter painter;
        if (painter.begin(pr)) {
            render(painter, pr);
            painter.end();
        }
    });
    UI().execDialog(&dlg);
}

QImage Document::pageImage(int page, double dpi)
{
    const QSizeF mm = paperMm();
    // The image size comes from millimetres at dpi: a side of 210 mm at 96 dpi gives 210 × 96 /
    // 25.4 = 793.7, rounded to 794 px.
    QImage img(int(std::lround(mm.width() * dpi / 25.4)), int(std::lround(mm.height() * dpi / 25.4)),
               QImage::Format_RGB32);
    // Dots per metre are set so the image reports dpi as its logical DPI to PageMetrics; 96 dpi
    // becomes 3780.
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    img.fill(Qt::white);
    // An unusable layout still yields a white page of the right size.
    if (!layoutError().isEmpty())
        return img;
    QPainter painter(&img);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const PageMetrics m(img, mm);
    // A page index outside the document is left white.
    if (page >= 0 && page < pageCount(painter, m))
        paintPage(painter, m, page);
    return img;
}

int Document::pageCountAt(double dpi)
{
    if (!layoutError().isEmpty())
        return 0;
    // A 1×1 image is enough: only its DPI matters for measuring, and nothing is painted on it.
    QImage img(1, 1, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(std::lround(dpi / 0.0254)));
    img.setDotsPerMeterY(int(std::lround(dpi / 0.0254)));
    QPainter painter(&img);
    return pageCount(painter, PageMetrics(img, paperMm()));
}

// ---- tables ----------------------------------------------------------------------

struct TableReport::Layout {
    double left = 0, right = 0, top = 0, bottom = 0;  // content box, px
    // Heights are in device pixels, and zero where a part of the page is absent.
    double headerH = 0, titleH = 0, blockH = 0, headingH = 0, rowH = 0, footH = 0;
    double pad = 0;
    int firstRows = 0;   // rows on the first page
    int rows = 0;        // rows on each further page
    QList<double> colX;  // left edge of each column, then the right edge
};

// All five fonts are Arial: the title is 14 pt bold, the column headings 8 pt bold, and the rest 8
// pt.
TableReport::TableReport()
{
    m_titleFont = reportFont(QStringLiteral("Arial"), 14, true);
    m_headFont = reportFont(QStringLiteral("Arial"), 8);
    m_colFont = reportFont(QStringLiteral("Arial"), 8, true);
    m_bodyFont = reportFont(QStringLiteral("Arial"), 8);
    m_footFont = reportFont(QStringLiteral("Arial"), 8);
}

void TableReport::setHeaderCaptions(const QString &left, const QString &centre, const QString &right)
{
    m_header[0] = left;
    m_header[1] = centre;
    m_header[2] = right;
}

void TableReport::setFooter(const QString &left, const QString &pageFormat)
{
    m_footerLeft = left;
    m_pageFormat = pageFormat;
}

// When a row function is set, rowCount and paintPage use it instead of the rows added with addRow.
// A negative count becomes 0.
void TableReport::setRows(int count, RowFunc f)
{
    m_rowCount = std::max(0, count);
    m_rowFunc = std::move(f);
}

void TableReport::addRow(const QStringList &cells)
{
    m_rows.append(cells);
}

int TableReport::rowCount() const
{
    return m_rowFunc ? m_rowCount : int(m_rows.size());
}

void TableReport::setRules(bool rowRules, bool columnRules)
{
    m_rowRules = rowRules;
    m_colRules = columnRules;
}

void TableReport::setFirstPageBlock(double heightMm, BlockFunc f)
{
    // A negative height becomes 0, which leaves no room for the block.
    m_blockHeight = std::max(0.0, heightMm);
    m_block = std::move(f);
}

QString TableReport::layoutError() const
{
    // Only a report with no columns is unprintable; zero rows still give one page of headings.
    return m_columns.isEmpty() ? NothingToPrintText : QString();
}

TableReport::Layout TableReport::layout(QPainter &painter, const PageMetrics &m) const
{
    QPaintDevice *dev = painter.device();
    Layout l;
    const QSizeF paper = m.paperMm();
    l.left = m.px(m_margins.left());
    // right and bottom are positions (paper size minus the far margin), not widths.
    l.right = m.px(paper.width() - m_margins.right());
    l.top = m.py(m_margins.top());
    l.bottom = m.py(paper.height() - m_margins.bottom());
    l.pad = m.px(1);
    // The caption header takes room only when at least one of its three captions is set.
    const bool header = !(m_header[0].isEmpty() && m_header[1].isEmpty() && m_header[2].isEmpty());
    if (header)
        l.headerH = QFontMetricsF(m_headFont, dev).height() * 1.5;
    if (!m_title.isEmpty())
        l.titleH = QFontMetricsF(m_titleFont, dev).height() * 1.6;
    if (m_blockHeight > 0)
        l.blockH = m.py(m_blockHeight);
    l.headingH = QFontMetricsF(m_colFont, dev).height() * 1.6;
    // A fixed row height in mm overrides the default of the body font's height × 1.5.
    l.rowH = m_rowHeight > 0 ? m.py(m_rowHeight) : QFontMetricsF(m_bodyFont, dev).height() * 1.5;
    if (!m_footerLeft.isEmpty() || !m_pageFormat.isEmpty())
        l.footH = QFontMetricsF(m_footFont, dev).height() * 1.8;
    const double space = l.bottom - l.footH - l.top - l.headerH - l.titleH - l.headingH;
    // Every further page fits at least one row even when the space is smaller, while the first
    // page may fit none once the block is taken out. For 1000 px of space, 30 px rows and a 200 px
    // block, rows = 33 and firstRows = floor(800 / 30) = 26.
    l.rows = std::max(1, int(std::floor(space / l.rowH + kEps)));
    l.firstRows = std::max(0, int(std::floor((space - l.blockH) / l.rowH + kEps)));
    double total = 0;
    // Negative weights count as zero. If every weight is zero the total becomes 1 and every column
    // gets zero width.
    for (const Column &c : m_columns)
        total += std::max(0.0, c.weight);
    if (total <= 0)
        total = 1;
    double x = l.left;
    for (const Column &c : m_columns) {
        l.colX.append(x);
        x += (l.right - l.left) * std::max(0.0, c.weight) / total;
    }
    // colX ends with the right edge, so it has one entry more than there are columns, and column c
    // spans colX[c] to colX[c + 1].
    l.colX.append(l.right);
    return l;
}

int TableReport::pageCount(QPainter &painter, const PageMetrics &m)
{
    const Layout l = layout(painter, m);
    const int n = rowCount();
    // Zero rows still make one page, and so does a list that fits on the first page.
    if (n <= l.firstRows)
        return 1;
    // This is the ceiling of the leftover rows over the further pages. With 100 rows, 26 on the
    // first page and 33 per page, 1 + (74 + 32) / 33 = 4 pages, holding 26, 33, 33 and 8 rows.
    return 1 + (n - l.firstRows + l.rows - 1) / l.rows;
}

int TableReport::rowsOnPage(QPainter &painter, const PageMetrics &m, int page)
{
    const Layout l = layout(painter, m);
    // Uses the same split as pageCount and paintPage; a page past the end gives 0.
    const int start = page == 0 ? 0 : l.firstRows + (page - 1) * l.rows;
    const int end = std::min(rowCount(), start + (page == 0 ? l.firstRows : l.rows));
    return std::max(0, end - start);
}

void TableReport::paintPage(QPainter &painter, const PageMetrics &m, int page)
{
    QPaintDevice *dev = painter.device();
    const Layout l = layout(painter, m);
    const double width = l.right - l.left;
    QPen pen(Qt::black);
    pen.setWidthF(m.px(0.2));
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);

    double y = l.top;
    // The three captions share one box, each aligned to its own side.
    if (l.headerH > 0) {
        painter.setFont(m_headFont);
        const QFontMetricsF fm(m_headFont, dev);
        const QRectF box(l.left, y, width, l.headerH);
        drawCellWith(painter, fm, box, m_header[0], Qt::AlignLeft, 0);
        drawCellWith(painter, fm, box, m_header[1], Qt::AlignHCenter, 0);
        drawCellWith(painter, fm, box, m_header[2], Qt::AlignRight, 0);
        y += l.headerH;
    }
    if (l.titleH > 0) {
        painter.setFont(m_titleFont);
        drawCellWith(painter, QFontMetricsF(m_titleFont, dev), QRectF(l.left, y, width, l.titleH),
                     m_title, Qt::AlignHCenter, 0);
        y += l.titleH;
    }
    // The block appears only on the first page, and its space is kept even without a painting
    // callback.
    if (page == 0 && l.blockH > 0) {
        if (m_block) {
            painter.save();
            m_block(painter, m, QRectF(l.left, y, width, l.blockH));
            painter.restore();
            painter.setPen(pen);
        }
        y += l.blockH;
    }

    // Column headings, framed.
    const double gridTop = y;
    painter.setFont(m_colFont);
    const QFontMetricsF hm(m_colFont, dev);
    // The light grey goes behind the headings, drawn before their text and lines.
    painter.fillRect(QRectF(l.left, y, width, l.headingH), QColor(230, 230, 230));
    for (int c = 0; c < m_columns.size(); ++c)
        drawCellWith(painter, hm, QRectF(l.colX[c], y, l.colX[c + 1] - l.colX[c], l.headingH),
                     m_columns[c].heading, Qt::AlignHCenter, l.pad);
    painter.drawLine(QPointF(l.left, y), QPointF(l.right, y));
    y += l.headingH;
    painter.drawLine(QPointF(l.left, y), QPointF(l.right, y));

    // Rows of this page.
    const int start = page == 0 ? 0 : l.firstRows + (page - 1) * l.rows;
    const int end = std::min(rowCount(), start + (page == 0 ? l.firstRows : l.rows));
    painter.setFont(m_bodyFont);
    const QFontMetricsF bm(m_bodyFont, dev);
    for (int r = start; r < end; ++r) {
        // Cells are drawn up to the shorter of the column count and the cell count. Missing cells
        // leave blanks and extra cells are dropped.
        const QStringList cells = m_rowFunc ? m_rowFunc(r) : m_rows.at(r);
        for (int c = 0; c < m_columns.size() && c < cells.size(); ++c)
            drawCellWith(painter, bm, QRectF(l.colX[c], y, l.colX[c + 1] - l.colX[c], l.rowH),
                         cells.at(c), m_columns[c].align, l.pad);
        y += l.rowH;
        // With row rules off, only the last row of the page gets a closing line.
        if (m_rowRules || r == end - 1)
            painter.drawLine(QPointF(l.left, y), QPointF(l.right, y));
    }
    // Sides and column separators down to the last row.
    painter.drawLine(QPointF(l.left, gridTop), QPointF(l.left, y));
    painter.drawLine(QPointF(l.right, gridTop), QPointF(l.right, y));
    for (int c = 1; c < m_columns.size(); ++c) {
        // Without column rules, the separators stop at the bottom of the heading row.
        const double bottom = m_colRules ? y : gridTop + l.headingH;
        painter.drawLine(QPointF(l.colX[c], gridTop), QPointF(l.colX[c], bottom));
    }

    if (l.footH > 0) {
        painter.setFont(m_footFont);
        const QFontMetricsF fm(m_footFont, dev);
        const QRectF box(l.left, l.bottom - l.footH, width, l.footH);
        drawCellWith(painter, fm, box, m_footerLeft, Qt::AlignLeft, 0);
        // The page number is 1-based and fills the format's %1.
        if (!m_pageFormat.isEmpty())
            drawCellWith(painter, fm, box, m_pageFormat.arg(page + 1), Qt::AlignRight, 0);
    }
}

// ---- labels ----------------------------------------------------------------------

int LabelGeometry::labelWidth() const
{
    if (columns <= 0)
        return 0;
    // Widths are whole millimetres, floored. With A4Width 210, three columns, a 2 mm gap and 5 mm
    // side margins, (210 - 14) / 3 = 65.33 gives 65. Zero or negative room gives 0.
    const double w = (A4Width - (columnGap * (columns - 1) + 2 * sideMargin)) / columns;
    return w <= 0 ? 0 : int(std::floor(w + kEps));
}

double LabelGeometry::columnPitch() const
{
    // Columns start at the unfloored pitch, (210 - 10 + 2) / 3 = 67.33 in that example, so the
    // floored width leaves the gaps a little wider than columnGap.
    return columns > 0 ? (A4Width - 2 * sideMargin + columnGap) / columns : 0;
}

int LabelGeometry::rowsPerPage() const
{
    if (labelHeight <= 0)
        return 0;
    // Only twice topMargin is taken off the page height, and the count of rows is floored.
    const double rows = (A4Height - 2 * topMargin) / labelHeight;
    return rows <= 0 ? 0 : int(std::floor(rows + kEps));
}

QRectF LabelGeometry::labelBox(int slot) const
{
    if (columns <= 0)
        return QRectF();
    // Slots fill left to right, then top to bottom; the box is in millimetres.
    return QRectF(sideMargin + (slot % columns) * columnPitch(),
                  topMargin + (slot / columns) * labelHeight, labelWidth(), labelHeight);
}

QString LabelSheet::layoutError() const
{
    // Unusable geometry is reported before an empty count.
    if (!m_geo.usable())
        return LabelLayoutErrorText;
    return m_count <= 0 ? NothingToPrintText : QString();
}

int LabelSheet::pageCount(QPainter &, const PageMetrics &)
{
    const int per = m_geo.labelsPerPage();
    if (per <= 0 || m_count <= 0)
        return 0;
    // Ceiling division: 25 labels at 24 per page take 2 pages.
    return (m_count + per - 1) / per;
}

void LabelSheet::paintPage(QPainter &painter, const PageMetrics &m, int page)
{
    const int per = m_geo.labelsPerPage();
    for (int slot = 0; slot < per; ++slot) {
        // index counts labels across pages. On the last page the loop stops after the last label,
        // leaving the later slots empty.
        const int index = page * per + slot;
        if (index >= m_count)
            break;
        const QRectF mm = m_geo.labelBox(slot);
        // The box goes from millimetres to device pixels here, so the label callback works in
        // pixels.
        const QRectF box(m.px(mm.x()), m.py(mm.y()), m.px(mm.width()), m.py(mm.height()));
        if (m_func) {
            // save and restore keep one label's painter state from reaching the next.
            painter.save();
            m_func(painter, m, box, index);
            painter.restore();
        }
    }
}

} // namespace trafi::print
