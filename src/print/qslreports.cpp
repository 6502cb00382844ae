/*
 * Builds the three printouts of the print page and writes back to the logbook what printing labels
 * means. The logbook and QSO-list makers set up a TableReport and give it a row function. That
 * function reads the table or a selection only when a page is painted, so whatever it points at
 * must outlive the report. Labels go through MakeQslLabels, which wraps PaintQslLabel in a
 * LabelSheet callback; the label's cell widths come from QslCellWidths. The editing functions look
 * each selected QSO up by its number and pass every change through editEach, which lifts the
 * filter, edits, then puts the filter and position back.
 */
#include "print/qslreports.h"

#include "logbook/logbooktable.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace trafi::print {

namespace Q = QsoField;

QString StationTitle(const QString &call)
{
    return QStringLiteral("Station ") + call;
}

// Any value outside 1-3, including 0 and negatives, gives an empty suffix.
QString SuffixText(int choice)
{
    switch (choice) {
    case 1: return QStringLiteral("/P");
    case 2: return QStringLiteral("/M");
    case 3: return QStringLiteral("/MM");
    default: return QString();
    }
}

// ---- the logbook -------------------------------------------------------------------

std::unique_ptr<TableReport> MakeLogbookReport(const TraficTable &table, const QString &stationTitle,
                                               const QString &suffix)
{
    auto r = std::make_unique<TableReport>();
    r->setDocumentTitle(QStringLiteral("Carnet de Trafic"));
    r->setOrientation(QPageLayout::Landscape);
    r->setTitle(QStringLiteral("Carnet de trafic - ") + stationTitle + suffix);
    const Qt::Alignment c = Qt::AlignHCenter;
    // Weights are shares of the content width, not millimetres. They sum to 90.5 here, so
    // INFORMATIONS gets 22/90.5 of the width, about a quarter. INDICATIF and INFORMATIONS are the
    // only columns given no alignment argument.
    r->setColumns({{QStringLiteral("INDICATIF"), 9},  {QStringLiteral("DATE"), 7, c},
                   {QStringLiteral("HEURE"), 4.5, c}, {QStringLiteral("BANDE"), 5, c},
                   {QStringLiteral("MODE"), 6, c},    {QStringLiteral("LUI"), 3.5, c},
                   {QStringLiteral("MOI"), 3.5, c},   {QStringLiteral("CQ"), 2.5, c},
                   {QStringLiteral("ITU"), 2.5, c},   {QStringLiteral("WAC"), 3, c},
                   {QStringLiteral("IOTA"), 4.5, c},  {QStringLiteral("DIFM"), 4.5, c},
                   {QStringLiteral("WAS/DF"), 5, c},  {QStringLiteral("QSLR"), 4, c},
                   {QStringLiteral("QSLE"), 4, c},    {QStringLiteral("INFORMATIONS"), 22}});
    // One field per column, in the same order as the headings above; a change to either list must
    // be made to both.
    static constexpr int fields[] = {Q::Indicatif, Q::Date,    Q::Heure,    Q::Bande,
                                     Q::Mode,      Q::Rst_lui, Q::Rst_moi,  Q::Zone_CQ,
                                     Q::Zone_ITU,  Q::Zone_WAC, Q::Iota,    Q::Difm,
                                     Q::Was_Ddfm,  Q::Qsl_Rec, Q::Qsl_Env, Q::Manager};
    // The lambda keeps only this pointer, so the table must stay alive until the report has
    // finished painting. Rows are read at paint time through RowAt, so they follow the table's
    // order and filter at that moment.
    const TraficTable *t = &table;
    r->setRows(table.RecordCount(), [t](int i) {
        const RecordRef rec = t->Record(t->RowAt(i));
        QStringList cells;
        cells.reserve(16);
        for (int f : fields) {
            // The QSL flags read in French, not as the stored "True"/"False".
            if (f == Q::Qsl_Rec || f == Q::Qsl_Env)
                cells.append(rec.AsBoolean(f) ? QStringLiteral("Oui") : QStringLiteral("Non"));
            else
                cells.append(rec.AsString(f));
        }
        return cells;
    });
    return r;
}

// ---- the QSO list -----------------------------------------------------------------

std::unique_ptr<TableReport> MakeQsoListReport(const QString &titleLine, const QString &lastHeading,
                                               int count, std::function<QStringList(int)> line)
{
    // The last column's heading comes from the caller, so the same layout serves lists whose final
    // column holds something other than the manager text.
    auto r = std::make_unique<TableReport>();
    r->setDocumentTitle(QStringLiteral("Liste de Qso"));
    r->setOrientation(QPageLayout::Portrait);
    r->setMarginsMm(QMarginsF(10, 10, 10, 10));
    r->setTitle(titleLine);
    const Qt::Alignment c = Qt::AlignHCenter;
    r->setColumns({{QStringLiteral("INDICATIF"), 9}, {QStringLiteral("DATE"), 7.5, c},
                   {QStringLiteral("HEURE"), 4.5, c}, {QStringLiteral("BANDE"), 5, c},
                   {QStringLiteral("MODE"), 6, c},   {QStringLiteral("LUI"), 3.5, c},
                   {QStringLiteral("MOI"), 3.5, c},  {QStringLiteral("QSLR"), 4, c},
                   {QStringLiteral("QSLE"), 4, c},   {lastHeading, 16}});
    // line is called only while painting, once for each row index from 0 to count-1 that falls on
    // a painted page.
    r->setRows(count, std::move(line));
    return r;
}

// The time is cut to its first five characters, so 14:32:05 becomes 14:32. The table-based list
// below prints Heure as stored.
QStringList QsoListLine(const TQSO &q, const QString &lastColumn)
{
    auto yesNo = [](bool b) { return b ? QStringLiteral("OUI") : QStringLiteral("NON"); };
    return {q.Indicatif, q.Date,     q.Heure.left(5),   q.Bande,         q.Mode,
            q.Rst_lui,   q.Rst_moi,  yesNo(q.Qsl_Rec),  yesNo(q.Qsl_Env), lastColumn};
}

std::unique_ptr<TableReport> MakeQsoListReport(const TraficTable &table, const QString &titleLine)
{
    // These are the same ten columns as QsoListLine, read straight from the record; the last is
    // Manager, under the heading INFORMATIONS.
    static constexpr int fields[] = {Q::Indicatif, Q::Date,    Q::Heure,   Q::Bande,   Q::Mode,
                                     Q::Rst_lui,   Q::Rst_moi, Q::Qsl_Rec, Q::Qsl_Env, Q::Manager};
    // Only the table's address is captured, so the table must outlive the report.
    const TraficTable *t = &table;
    return MakeQsoListReport(titleLine, QStringLiteral("INFORMATIONS"), table.RecordCount(),
                             [t](int i) {
                                 const RecordRef rec = t->Record(t->RowAt(i));
                                 QStringList cells;
                                 cells.reserve(10);
                                 for (int f : fields) {
                                     // As in the list of a selection.
                                     if (f == Q::Qsl_Rec || f == Q::Qsl_Env)
                                         cells.append(rec.AsBoolean(f) ? QStringLiteral("OUI")
                                                                       : QStringLiteral("NON"));
                                     else
                                         cells.append(rec.AsString(f));
                                 }
                                 return cells;
                             });
}

std::unique_ptr<TableReport> MakeQsoListReport(const QList<TQSO> &selection, const QString &titleLine)
{
    // Only the list's address is captured, so the selection must outlive the report; Manager fills
    // the last column.
    const QList<TQSO> *sel = &selection;
    return MakeQsoListReport(titleLine, QStringLiteral("INFORMATIONS"), int(selection.size()),
                             [sel](int i) { return QsoListLine(sel->at(i), sel->at(i).Manager); });
}

// ---- labels -------------------------------------------------------------------------

QslLabel LabelOf(const TQSO &q)
{
    // report takes Rst_lui here, while LabelOfRecord takes Rst_moi.
    return {q.Indicatif, q.Date, q.Heure.left(5), q.Bande, q.Mode, q.Rst_lui};
}

// row goes straight to Record, so it is a record row, not a position in the current order.
QslLabel LabelOfRecord(const TraficTable &table, int row)
{
    const RecordRef r = table.Record(row);
    return {r.AsString(Q::Indicatif), r.AsString(Q::Date), r.AsString(Q::Heure).left(5),
            r.AsString(Q::Bande), r.AsString(Q::Mode), r.AsString(Q::Rst_moi)};
}

// Margin and unit are each rounded to whole pixels. A label 800 px wide gives margin 40, inner
// width 720, unit 36 and cells 180, 108, 144, 144, 144. Their total of 648 px is 18 units, so the
// table stops short of the right margin.
QList<double> QslCellWidths(double widthPx, double *margin)
{
    const double m = std::round(widthPx / 20);
    const double inner = widthPx - 2 * m;
    const double u = std::round(inner / 20);
    if (margin)
        *margin = m;
    return {5 * u, 3 * u, 4 * u, 4 * u, 4 * u};
}

void PaintQslLabel(QPainter &p, const PageMetrics &m, const QRectF &box, int columns,
                   const QslTexts &texts, const QslLabel &label)
{
    QPaintDevice *dev = p.device();
    const double H = box.height();
    double margin = 0;
    const QList<double> cells = QslCellWidths(box.width(), &margin);
    const double left = box.left() + margin;
    const double right = box.right() - margin;
    // Font sizes drop by one point per label column, and by at least one point. With three columns
    // the station callsign is 13 pt and the small lines and phrases 6 pt.
    const double pt = std::max(1, columns);
    QPen pen(Qt::black);
    pen.setWidthF(m.px(0.2));
    p.setPen(pen);

    // The station's callsign, and two small lines to its right.
    const QFont station = reportFont(QStringLiteral("Times New Roman"), 16 - pt, true);
    p.setFont(station);
    const QFontMetricsF sm(station, dev);
    // Vertical places are fractions of the label height H. The station text's top sits at 7 % of H
    // and the QSO callsign's baseline a descent above 46 %. The table runs from 49 % to 73 % and
    // the phrases from 75 % to 97.5 %.
    const double stationBase = box.top() + 0.07 * H + sm.ascent();
    p.drawText(QPointF(left, stationBase), texts.station);
    const QFont small = reportFont(QStringLiteral("Times New Roman"), 9 - pt);
    p.setFont(small);
    const QFontMetricsF smallM(small, dev);
    // The two small lines start 2 mm right of the station text. The lower line's baseline sits
    // half a descent above the station baseline, and the upper line sits one small-font line
    // height higher.
    const double smallX = left + sm.horizontalAdvance(texts.station) + m.px(2);
    p.drawText(QPointF(smallX, stationBase - smallM.height() - smallM.descent() / 2),
               QStringLiteral("is pleased to confirm this Qso"));
    p.drawText(QPointF(smallX, stationBase - smallM.descent() / 2),
               QStringLiteral("with amateur radio station"));

    // The QSO's callsign near the right edge.
    const QFont call = reportFont(QStringLiteral("Arial"), 18 - pt, true);
    p.setFont(call);
    const QFontMetricsF cm(call, dev);
    // A callsign wider than the label's inner width is cut with an ellipsis, then set flush
    // against the right margin.
    const QString callText = cm.elidedText(label.call, Qt::ElideRight, right - left);
    p.drawText(QPointF(right - cm.horizontalAdvance(callText), box.top() + 0.46 * H - cm.descent()),
               callText);

    // The framed table: a heading row and a data row.
    const double headTop = box.top() + 0.49 * H;
    const double headH = 0.11 * H;
    const double dataH = 0.13 * H;
    // The frame's width is the sum of the five cells, not right - left, so the frame can end
    // before the right margin.
    const double tableW = cells[0] + cells[1] + cells[2] + cells[3] + cells[4];
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRectF(left, headTop, tableW, headH + dataH));
    p.drawLine(QPointF(left, headTop + headH), QPointF(left + tableW, headTop + headH));
    static const QString headings[5] = {QStringLiteral("DATE"), QStringLiteral("UTC"),
                                        QStringLiteral("BAND"), QStringLiteral("MODE"),
                                        QStringLiteral("RST")};
    const QString data[5] = {label.date, label.time, label.band, label.mode, label.report};
    // Headings stay at 8 pt whatever the column count; only the data font shrinks.
    const QFont headFont = reportFont(QStringLiteral("Arial"), 8);
    const QFont dataFont = reportFont(QStringLiteral("Courier New"), 10 - pt);
    double x = left;
    // Every cell but the first gets a divider on its left; the first cell's left edge is the
    // frame.
    for (int i = 0; i < 5; ++i) {
        if (i > 0)
            p.drawLine(QPointF(x, headTop), QPointF(x, headTop + headH + dataH));
        p.setFont(headFont);
        drawCell(p, QRectF(x, headTop, cells[i], headH), headings[i], Qt::AlignHCenter);
        p.setFont(dataFont);
        drawCell(p, QRectF(x, headTop + headH, cells[i], dataH), data[i], Qt::AlignHCenter);
        x += cells[i];
    }

    // The three phrases.
    const QFont phraseFont = reportFont(QStringLiteral("Times New Roman"), 9 - pt);
    p.setFont(phraseFont);
    const double lineH = 0.075 * H;
    // Each phrase gets its own band of 7.5 % of H. A phrase too long for the width is elided, not
    // wrapped.
    for (int i = 0; i < 3; ++i)
        drawCell(p, QRectF(left, box.top() + 0.75 * H + i * lineH, right - left, lineH),
                 texts.phrases[i], Qt::AlignLeft);
}

std::unique_ptr<LabelSheet> MakeQslLabels(const LabelGeometry &g, const QslTexts &texts, int count,
                                          std::function<QslLabel(int)> label)
{
    auto s = std::make_unique<LabelSheet>(g);
    s->setDocumentTitle(QStringLiteral("Etiquettes de Qsl"));
    const int columns = g.columns;
    // texts and columns are copied into the callback and label is moved in, so the sheet does not
    // depend on this call's arguments. Whatever label itself captures must still outlive the
    // sheet.
    s->setLabels(count, [texts, columns, label = std::move(label)](QPainter &p, const PageMetrics &m,
                                                                  const QRectF &box, int i) {
        PaintQslLabel(p, m, box, columns, texts, label(i));
    });
    return s;
}

// ---- what printing records ----------------------------------------------------------

namespace {
// Runs set() on the record of each entry found by its number, with the
// filter lifted so that hidden records are found too; views get one reset.
template <typename F>
int editEach(TraficTable &t, const QList<int> &rows, F set)
{
    // An empty list returns 0 before the table's controls, filter or position are touched.
    if (rows.isEmpty())
        return 0;
    const bool filtered = t.Filtered();
    // The current row is saved so the cursor comes back to it after moving through the list.
    const int keep = t.CurrentRow();
    int changed = 0;
    t.DisableControls();
    // restore runs on both the normal path and the exception path. It turns the filter back on
    // first, then returns to the saved row, then re-enables the controls.
    auto restore = [&] {
        if (filtered)
            t.SetFiltered(true);
        if (keep >= 0)
            t.GoToRow(keep);
        t.EnableControls();
    };
    try {
        // The filter is lifted so that GoToRow can reach rows it hides.
        if (filtered)
            t.SetFiltered(false);
        for (int row : rows) {
            // Negative rows, and rows GoToRow cannot reach, are skipped and not counted.
            if (row < 0 || !t.GoToRow(row))
                continue;
            t.Edit();
            set(t);
            t.Post();
            ++changed;
        }
    } catch (...) {
        // A record left in edit or insert mode by a throwing set or Post is cancelled. The table
        // is then restored and the exception rethrown.
        if (t.state() == TraficTable::State::Edit || t.state() == TraficTable::State::Insert)
            t.Cancel();
        restore();
        throw;
    }
    restore();
    return changed;
}

// Gives one entry per selected QSO, in selection order, from the kByNumero lookup on NmrQso. A
// negative result is left in the list for editEach to skip.
QList<int> rowsOfNumbers(const TraficTable &t, const QList<TQSO> &selection)
{
    QList<int> rows;
    rows.reserve(selection.size());
    for (const TQSO &q : selection)
        rows.append(t.LookupFirst(kByNumero, {QVariant(q.NmrQso)}));
    return rows;
}
} // namespace

int ApplyQslStatus(TraficTable &table, const QList<TQSO> &selection, bool received, bool sent)
{
    // IsPrinted is set on every record found, even when both answers are no.
    return editEach(table, rowsOfNumbers(table, selection), [&](TraficTable &t) {
        // An unticked answer means "no news", never "not received".
        if (received)
            t.Fields(Q::Qsl_Rec).SetAsBoolean(true);
        if (sent)
            t.Fields(Q::Qsl_Env).SetAsBoolean(true);
        t.Fields(Q::IsPrinted).SetAsBoolean(true);
    });
}

int MarkSelection(TraficTable &table, const QList<TQSO> &selection)
{
    const int n = editEach(table, rowsOfNumbers(table, selection),
                           [](TraficTable &t) { t.Fields(Q::IsMarked).SetAsBoolean(true); });
    // This runs after the edits and their restore, so the table is left in record order whatever
    // index it had before.
    table.SetIndexName(u"");
    return n;
}

int SetQslReceivedAndSent(TraficTable &table, const QList<TQSO> &selection)
{
    return editEach(table, rowsOfNumbers(table, selection), [](TraficTable &t) {
        t.Fields(Q::Qsl_Rec).SetAsBoolean(true);
        t.Fields(Q::Qsl_Env).SetAsBoolean(true);
    });
}

int UnmarkAll(TraficTable &table)
{
    QList<int> rows;
    // The rows are gathered first, walking the table's current order and filter. Only records
    // visible now are cleared, even though editEach lifts the filter to reach them.
    for (int pos = 0, n = table.RecordCount(); pos < n; ++pos) {
        const int row = table.RowAt(pos);
        if (table.Record(row).AsBoolean(Q::IsMarked))
            rows.append(row);
    }
    return editEach(table, rows, [](TraficTable &t) { t.Fields(Q::IsMarked).SetAsBoolean(false); });
}

} // namespace trafi::print
