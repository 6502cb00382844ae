#pragma once
// A small report layer on QPainter: pages of a table (title line, column
// headings repeated on every page, rows with rules, "Page n" footer) or
// sheets of labels in a grid on A4, sent to a printer, a preview dialog, a
// PDF file or page pictures. Everything is laid out in millimetres.
//
//   using namespace trafi::print;
//   TableReport r;
//   r.setOrientation(QPageLayout::Landscape);
//   r.setTitle(QStringLiteral("Station F6ABC"));
//   r.setColumns({{"INDICATIF", 3}, {"DATE", 2, Qt::AlignHCenter}, {"INFORMATIONS", 6}});
//   r.setRows(list.size(), [&](int i) { return QStringList{...}; });   // asked page by page
//   QString err;
//   if (!r.writePdf(path, &err)) UI().warning(this, "Attention !", err);
//   r.print(DefaultPrinter(), &err);   r.preview(this);   r.pageImage(0, 100);
//
//   LabelSheet s(LabelGeometry{8.5, 0.1, 3, 0, 35});
//   s.setLabels(n, [&](QPainter &p, const PageMetrics &m, const QRectF &box, int i) { ... });
//
// A printout of another shape derives from Document: pageCount() and
// paintPage() in device pixels, with PageMetrics::px() for millimetres.
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <functional>

class QImage;
class QPagedPaintDevice;
class QPainter;
class QPaintDevice;
class QPrinter;
class QWidget;

namespace trafi::print {

inline constexpr double A4Width = 210.0;   // mm, portrait
inline constexpr double A4Height = 297.0;

// Messages of the outputs (French, shown as they are).
extern const QString PdfWriteErrorText;    // + file name
extern const QString PrintErrorText;
extern const QString NothingToPrintText;
extern const QString LabelLayoutErrorText;

// Millimetres to device pixels on one device; the origin is the paper's
// top left corner.
class PageMetrics {
public:
    PageMetrics(const QPaintDevice &device, const QSizeF &paperMm);
    double dpiX() const { return m_dpiX; }
    double dpiY() const { return m_dpiY; }
    double px(double mm) const { return mm * m_dpiX / 25.4; }   // horizontal
    double py(double mm) const { return mm * m_dpiY / 25.4; }   // vertical
    QRectF rect(double xMm, double yMm, double wMm, double hMm) const
    {
        return QRectF(px(xMm), py(yMm), px(wMm), py(hMm));
    }
    QSizeF paperMm() const { return m_paper; }
    QRectF paper() const { return rect(0, 0, m_paper.width(), m_paper.height()); }

private:
    double m_dpiX, m_dpiY;
    QSizeF m_paper;
};

// A font for a report: the point size is kept as given on every device.
QFont reportFont(const QString &family, double points, bool bold = false);

// Anything printed in pages of A4.
class Document {
public:
    virtual ~Document();

    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; }
    QPageLayout::Orientation orientation() const { return m_orientation; }
    // Paper size in millimetres for the orientation.
    QSizeF paperMm() const;
    // Title of the document: PDF title, printer job name, preview caption.
    void setDocumentTitle(const QString &t) { m_docTitle = t; }
    QString documentTitle() const { return m_docTitle; }
    // Called after each page with (pages done, pages in all).
    void setProgress(std::function<void(int done, int total)> f) { m_progress = std::move(f); }
    // Called once the printer or file has accepted the job, just before the
    // first page is painted (not for previews and page pictures).
    void setBeforePages(std::function<void()> f) { m_beforePages = std::move(f); }

    // Writes the whole document to a PDF file (replaced only when complete).
    bool writePdf(const QString &path, QString *error = nullptr);
    // Prints on A4 in the document's orientation (the printer's page range
    // is honoured). False with a message when the printer fails.
    bool print(QPrinter &printer, QString *error = nullptr);
    // Modal preview (through the interaction layer, so tests never block).
    void preview(QWidget *parent, const QString &caption = QString());
    // One page as a picture at the given resolution (white paper).
    QImage pageImage(int page, double dpi = 100);
    // Pages on a device of that resolution (0 when nothing to print).
    int pageCountAt(double dpi = 300);

    // Paints every page on a painter begun on a paged device. Returns false
    // (and sets the error) when the document cannot be laid out.
    bool render(QPainter &painter, QPagedPaintDevice *device, int fromPage = 1,
                int toPage = 0, QString *error = nullptr);

protected:
    // Why the document cannot be laid out (empty: it can).
    virtual QString layoutError() const { return QString(); }
    virtual int pageCount(QPainter &painter, const PageMetrics &m) = 0;
    virtual void paintPage(QPainter &painter, const PageMetrics &m, int page) = 0;

private:
    bool output(QPainter &painter, QPagedPaintDevice *device, int fromPage, int toPage,
                QString *error);

    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QString m_docTitle;
    std::function<void(int, int)> m_progress;
    std::function<void()> m_beforePages;
};

// A column of a table: heading, share of the width, alignment of its cells.
struct Column {
    QString heading;
    double weight = 1;
    Qt::Alignment align = Qt::AlignLeft;
};

// Pages of a table. Rows come from a function asked while painting, so a
// large logbook is never copied whole.
class TableReport : public Document {
public:
    using RowFunc = std::function<QStringList(int row)>;
    using BlockFunc = std::function<void(QPainter &, const PageMetrics &, const QRectF &box)>;

    TableReport();

    void setMarginsMm(const QMarginsF &m) { m_margins = m; }
    QMarginsF marginsMm() const { return m_margins; }
    // Title line at the top of every page.
    void setTitle(const QString &t) { m_title = t; }
    QString title() const { return m_title; }
    // Small captions above the title (left, centre, right); empty: none.
    void setHeaderCaptions(const QString &left, const QString &centre, const QString &right);
    // Footer: a caption at the left and the page number at the right;
    // pageFormat holds %1 for the page number (empty: no number).
    void setFooter(const QString &left, const QString &pageFormat = QStringLiteral("Page %1"));

    void setColumns(const QList<Column> &c) { m_columns = c; }
    const QList<Column> &columns() const { return m_columns; }
    void setRows(int count, RowFunc f);
    // Rows held by the report (when no row function is set).
    void addRow(const QStringList &cells);
    int rowCount() const;
    // Horizontal rules under each row and vertical rules between columns.
    void setRules(bool rowRules, bool columnRules);

    void setTitleFont(const QFont &f) { m_titleFont = f; }
    void setHeaderFont(const QFont &f) { m_headFont = f; }
    void setHeadingFont(const QFont &f) { m_colFont = f; }
    void setBodyFont(const QFont &f) { m_bodyFont = f; }
    // Row height in mm (0: from the body font).
    void setRowHeightMm(double h) { m_rowHeight = h; }
    // A block of the given height at the top of the first page, under the
    // title (an applicant's details, a form heading).
    void setFirstPageBlock(double heightMm, BlockFunc f);

    // Rows on page `page` (0-based) at the resolution of m.
    int rowsOnPage(QPainter &painter, const PageMetrics &m, int page);

protected:
    QString layoutError() const override;
    int pageCount(QPainter &painter, const PageMetrics &m) override;
    void paintPage(QPainter &painter, const PageMetrics &m, int page) override;

private:
    struct Layout;
    Layout layout(QPainter &painter, const PageMetrics &m) const;

    QMarginsF m_margins{10, 10, 10, 10};
    QString m_title;
    QString m_header[3];
    QString m_footerLeft;
    QString m_pageFormat = QStringLiteral("Page %1");
    QList<Column> m_columns;
    RowFunc m_rowFunc;
    int m_rowCount = 0;
    QList<QStringList> m_rows;
    bool m_rowRules = true, m_colRules = true;
    QFont m_titleFont, m_headFont, m_colFont, m_bodyFont, m_footFont;
    double m_rowHeight = 0;
    double m_blockHeight = 0;
    BlockFunc m_block;
};

// Geometry of a sheet of labels on A4 portrait, in millimetres.
struct LabelGeometry {
    double topMargin = 0;    // top and bottom of the page
    double sideMargin = 0;   // left and right of the page
    int columns = 3;
    double columnGap = 0;    // between two columns
    double labelHeight = 37;

    // Width of a label, whole millimetres rounded down:
    // (210 - (gap * (columns - 1) + 2 * side)) / columns.
    int labelWidth() const;
    // Distance between the left edges of two columns: the printable width
    // shared in equal parts (the sheet's own pitch, not rounded).
    double columnPitch() const;
    int rowsPerPage() const;
    int labelsPerPage() const { return rowsPerPage() * columns; }
    bool usable() const { return labelsPerPage() > 0 && labelWidth() > 0; }
    // Box of the label in slot n of a page (row by row, left to right), mm.
    QRectF labelBox(int slot) const;
};

// Sheets of labels: one call of the label function per label.
class LabelSheet : public Document {
public:
    using LabelFunc = std::function<void(QPainter &, const PageMetrics &, const QRectF &box, int index)>;

    explicit LabelSheet(const LabelGeometry &g) : m_geo(g) {}
    const LabelGeometry &geometry() const { return m_geo; }
    void setLabels(int count, LabelFunc f)
    {
        m_count = count;
        m_func = std::move(f);
    }
    int labelCount() const { return m_count; }

protected:
    QString layoutError() const override;
    int pageCount(QPainter &painter, const PageMetrics &m) override;
    void paintPage(QPainter &painter, const PageMetrics &m, int page) override;

private:
    LabelGeometry m_geo;
    int m_count = 0;
    LabelFunc m_func;
};

// Draws text in a box with the alignment given, elided at the right when it
// does not fit (the cheap path for the many cells of a large report).
void drawCell(QPainter &p, const QRectF &box, const QString &text, Qt::Alignment align);

} // namespace trafi::print
