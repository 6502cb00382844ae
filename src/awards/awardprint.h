#pragma once
// Printouts of the award windows on the report layer: the DXCC summary list,
// printed grids (award views, HF summary) and the award applications.
//
//   auto r = MakeDxccSummaryReport(summary, StationCallsign());
//   r->writePdf(path, &error);
//   auto docs = MakeApplication(result, applicant);   // one or two documents
#include "awards/awardlist.h"
#include "awards/dxccsummary.h"
#include "print/report.h"

#include <QList>
#include <QPageLayout>
#include <QString>

#include <memory>
#include <vector>

class QTableWidget;
class QWidget;

namespace trafi {

// Station settings the printouts use ("Station": "CallSign", "Prenom", "Nom").
QString StationCallsign();
QString StationFirstName();
QString StationLastName();

// ---- DXCC --------------------------------------------------------------------
// The QSO list of the summary: title "Station <call>, bilan du DXCC", the last
// column headed "CONTREE DXCC"; one line per listed country in list order.
// The LoTW summary: "bilan LoTW du DXCC", its "LoTW" column where "QSLE" stands.
std::unique_ptr<print::TableReport> MakeDxccSummaryReport(const DxccSummary &s, const QString &call);
// Straight to the printer; PDF through the report's writer.
bool PrintDxccSummary(const DxccSummary &s, QString *error);
bool WriteDxccSummaryPdf(const DxccSummary &s, const QString &path, QString *error);

// ---- grids -------------------------------------------------------------------
// How a grid is printed (the grid print settings, kept in "Impression").
struct GridPrintSettings {
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    double left = 10, top = 10, right = 10, bottom = 10;   // mm
    QString fontFamily = QStringLiteral("Arial");
    double titlePoints = 12, bodyPoints = 8;
    bool borders = true;
    bool dateTime = true;      // date and time in the footer
    double rowSpacing = 0;     // extra mm per row

    // key: the settings prefix ("GrdBilan", "GrdDiplo").
    void read(const QString &key);
    void write(const QString &key) const;
};

// A report of the grid's visible columns and rows; the first `headerRows`
// rows of the grid are the column headings (0: the grid's header items).
// Alignment per column, left when absent.
std::unique_ptr<print::TableReport> MakeGridReport(const QTableWidget *grid, int headerRows,
                                                   const GridPrintSettings &settings,
                                                   const QString &headerCaption,
                                                   const QList<Qt::Alignment> &align = {});

// The award views: "Impression de la liste IOTA" and the view's caption on
// every page; code and columns 2-6 centred, callsign and name left.
std::unique_ptr<print::TableReport> MakeAwardViewReport(const QTableWidget *grid, AwardKind kind,
                                                        AwardView view);

// ---- applications ----------------------------------------------------------------
struct Applicant {
    QString callsign, name, address, otherCalls, city, postalCode, country, qstNumber;
    bool registered = true;    // WAS: QSL return "Recommandé" (else "Première classe")
    bool dpf = false;          // DDFM: DPF region codes
};

// The documents of an award's application, in printing order (WAS: the
// header page, then the list). WAZ with no type chosen gives none.
std::vector<std::unique_ptr<print::Document>> MakeApplication(const AwardResult &r,
                                                              const Applicant &a);
// The report title of each application document ("DIPLOME DU IOTA", ...).
QStringList ApplicationTitles(AwardKind kind);

// ---- from the award window ---------------------------------------------------------
// Prints (or previews in TPreviewForm) the grid of a list view.
void PrintAwardView(QWidget *parent, const QTableWidget *grid, AwardKind kind, AwardView view,
                    bool preview);
// Asks the applicant form (WAS, WAZ, DDFM), then prints or previews.
void PrintAwardApplication(QWidget *parent, const AwardResult &r, bool preview);
// The same to PDF: the list view to `path`; an application's documents to
// `path` and, after the first, beside it ("WAS-2.pdf"). Returns the files
// written (none when the form was cancelled); failures are shown.
bool WriteAwardViewPdf(const QTableWidget *grid, AwardKind kind, AwardView view, const QString &path,
                       QString *error);
QStringList AwardApplicationPdf(QWidget *parent, const AwardResult &r, const QString &path);
// Grid print settings dialog, then printing (the HF summary's detail grid).
void PrintGridWithSettings(QWidget *parent, const QTableWidget *grid, const QString &dialogTitle,
                           const QString &defaultTitle);

} // namespace trafi
