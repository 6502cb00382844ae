/*
 * Draws a scaled A4 page with the margins and label grid of the current sheet, redrawn whenever
 * setSheet stores a new geometry and row count. paintEvent counts its calls in m_paints and turns
 * millimetre values into pixels with one scale factor; with no columns, rows or label width it
 * draws only the page and margins.
 */
#include "print/labelsketch.h"

#include <QPainter>

namespace trafi::print {

LabelSketch::LabelSketch(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Etiquette"));
    setToolTip(QStringLiteral("Apparence des étiquettes"));
    setMinimumSize(120, 170);
}

void LabelSketch::setSheet(const LabelGeometry &g, int rows)
{
    m_geo = g;
    m_rows = rows;
    update();
}

void LabelSketch::paintEvent(QPaintEvent *)
{
    ++m_paints;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The page at the largest scale that fits, centred.
    const double scale = std::min((width() - 4) / A4Width, (height() - 4) / A4Height);
    const QSizeF page(A4Width * scale, A4Height * scale);
    p.translate((width() - page.width()) / 2, (height() - page.height()) / 2);
    p.fillRect(QRectF(QPointF(0, 0), page), Qt::white);
    p.setPen(QPen(Qt::darkGray, 1));
    p.drawRect(QRectF(QPointF(0, 0), page));
    auto mm = [scale](double v) { return v * scale; };

    // Margins in red.
    p.setPen(QPen(Qt::red, 1));
    const double top = mm(m_geo.topMargin), side = mm(m_geo.sideMargin);
    // Each margin is drawn twice: the top margin also up from the bottom edge, the side margin
    // also in from the right edge.
    p.drawLine(QPointF(0, top), QPointF(page.width(), top));
    p.drawLine(QPointF(0, page.height() - top), QPointF(page.width(), page.height() - top));
    p.drawLine(QPointF(side, 0), QPointF(side, page.height()));
    p.drawLine(QPointF(page.width() - side, 0), QPointF(page.width() - side, page.height()));

    // Columns and rows in black.
    if (m_geo.columns <= 0 || m_rows <= 0 || m_geo.labelWidth() <= 0)
        return;
    p.setPen(QPen(Qt::black, 1));
    // The grid ends after the last row, at top plus rows times label height, not at the bottom
    // margin.
    const double bottom = top + mm(m_rows * m_geo.labelHeight);
    for (int c = 0; c < m_geo.columns; ++c) {
        const double x = side + mm(c * m_geo.columnPitch());
        const double w = mm(m_geo.labelWidth());
        p.drawLine(QPointF(x, top), QPointF(x, bottom));
        p.drawLine(QPointF(x + w, top), QPointF(x + w, bottom));
        // rows + 1 lines per column close every label at top and bottom.
        for (int r = 0; r <= m_rows; ++r) {
            const double y = top + mm(r * m_geo.labelHeight);
            p.drawLine(QPointF(x, y), QPointF(x + w, y));
        }
    }
}

} // namespace trafi::print
