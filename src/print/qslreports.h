#pragma once
// The three printouts of the print page (the logbook, the QSO list and the
// QSL labels) and what printing labels records in the logbook.
//
//   auto r = MakeQsoListReport(StationTitle(call) + ", bilan du DXCC", "CONTREE DXCC",
//                              list.size(), [&](int i) { return QsoListLine(list[i], list[i].Pays_dxcc); });
//   r->setDocumentTitle("Bilan du DXCC");
//   r->print(DefaultPrinter(), &err);
#include "logbook/qsorecord.h"
#include "print/labelmodels.h"
#include "print/report.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

namespace trafi {
class TraficTable;
}

namespace trafi::print {

enum class ReportKind { Logbook = 0, List = 1, Labels = 2 };
enum class DataChoice { WholeFile = 0, Selection = 1 };

// "Station " + the station callsign.
QString StationTitle(const QString &call);
// Suffix of the " J'étais en... " choice 0-3: "", "/P", "/M", "/MM".
QString SuffixText(int choice);

// The logbook (landscape, 16 columns), from the table in its current order
// and filter, one line per record.
std::unique_ptr<TableReport> MakeLogbookReport(const TraficTable &table, const QString &stationTitle,
                                               const QString &suffix);

// The QSO list (portrait, 10 mm margins): INDICATIF, DATE, HEURE, BANDE,
// MODE, LUI, MOI, QSLR, QSLE and the last column under lastHeading.
std::unique_ptr<TableReport> MakeQsoListReport(const QString &titleLine, const QString &lastHeading,
                                               int count, std::function<QStringList(int)> line);
// A line of the list from a snapshot: time cut to 5 characters, "OUI"/"NON".
QStringList QsoListLine(const TQSO &q, const QString &lastColumn);
// The list of the table (current order and filter), as the table shows its
// fields; the last column is the manager text.
std::unique_ptr<TableReport> MakeQsoListReport(const TraficTable &table, const QString &titleLine);
// The list of the print selection.
std::unique_ptr<TableReport> MakeQsoListReport(const QList<TQSO> &selection, const QString &titleLine);

// What one QSL label shows of its QSO.
struct QslLabel {
    QString call, date, time, band, mode, report;
};
QslLabel LabelOf(const TQSO &q);                         // report given, time cut
QslLabel LabelOfRecord(const TraficTable &table, int row); // report received

struct QslTexts {
    QString station;   // callsign + suffix
    QString phrases[3];
};

// Paints one label in box (device pixels, width the label width W).
void PaintQslLabel(QPainter &p, const PageMetrics &m, const QRectF &box, int columns,
                   const QslTexts &texts, const QslLabel &label);
// Widths of the five cells of the label's table for a label W wide (px):
// 5u, 3u, 4u, 4u, 4u after the side margin W/20, all whole pixels.
QList<double> QslCellWidths(double widthPx, double *margin = nullptr);

std::unique_ptr<LabelSheet> MakeQslLabels(const LabelGeometry &g, const QslTexts &texts, int count,
                                          std::function<QslLabel(int)> label);

// Sets Qsl_Rec and/or Qsl_Env where the answer is yes (a no leaves the flag as
// it was) and IsPrinted on the QSO of every entry, found by number (numbers no longer in the logbook are skipped).
// Returns the number of records changed.
int ApplyQslStatus(TraficTable &table, const QList<TQSO> &selection, bool received, bool sent);
// Sets IsMarked on the QSO of every entry; the table is left in record order.
int MarkSelection(TraficTable &table, const QList<TQSO> &selection);
// Sets Qsl_Rec and Qsl_Env on the QSO of every entry.
int SetQslReceivedAndSent(TraficTable &table, const QList<TQSO> &selection);
// Clears IsMarked on every record of the table as filtered.
int UnmarkAll(TraficTable &table);

} // namespace trafi::print
