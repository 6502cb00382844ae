/*
 * Builds the printed output of the award and DXCC windows as `print::TableReport` or
 * `print::Document` objects, then prints them, previews them or writes them as PDF. The station
 * identity comes from the "Station" settings section, and the grid print options are kept under
 * "Impression". For an application, `askApplicant` fills an `Applicant` from a dialog, and
 * `MakeApplication` turns it and the award result into one or two documents. The callers then
 * print or preview each document in turn, or write each one to its own PDF file.
 */
#include "awards/awardprint.h"

#include "awards/ddfmform.h"
#include "awards/gridprintform.h"
#include "awards/previewform.h"
#include "awards/wasform.h"
#include "ui/interaction.h"
#include "ui/printer.h"
#include "ui/settings.h"

#include <QApplication>
#include <QFileInfo>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHeaderView>
#include <QPainter>
#include <QTableWidget>

namespace trafi {

using print::Column;
using print::PageMetrics;
using print::TableReport;

namespace {

// Settings section holding the station's identity.
const QString kStation = QStringLiteral("Station");
// Settings section holding the grid print options.
const QString kImpression = QStringLiteral("Impression");

// A settings error falls back to `def` with no warning, unlike the print-option readers below.
QString readStation(const QString &key, const QString &def)
{
    try {
        Settings s;
        return s.readString(kStation, key, def);
    } catch (const SettingsError &) {
        return def;
    }
}

QString ouiNon(bool b)
{
    return b ? QStringLiteral("OUI") : QStringLiteral("NON");
}

// Lines of text written one under the other in a block, from its top.
void paintLines(QPainter &p, const PageMetrics &m, const QRectF &box, const QStringList &lines,
                double points = 10)
{
    // Font changes are saved and restored so they do not leak into the report's later painting.
    p.save();
    p.setFont(print::reportFont(QStringLiteral("Arial"), points));
    const QFontMetricsF fm(p.font(), p.device());
    double y = box.top();
    for (const QString &l : lines) {
        p.drawText(QRectF(box.left(), y, box.width(), fm.height()), Qt::AlignLeft | Qt::AlignVCenter, l);
        // The line pitch is 1.25 font heights, the same factor `blockHeight` uses to reserve the
        // space.
        y += fm.height() * 1.25;
    }
    Q_UNUSED(m);
    p.restore();
}

double blockHeight(int lines, double points = 10)
{
    return lines * points * 1.25 * 25.4 / 72.0 + 4;
}

// Common setup for the fixed-layout reports: document and page titles, 10 mm margins on every
// side, and a page-number footer.
std::unique_ptr<TableReport> baseReport(const QString &docTitle, const QString &title)
{
    auto r = std::make_unique<TableReport>();
    r->setDocumentTitle(docTitle);
    r->setTitle(title);
    r->setMarginsMm(QMarginsF(10, 10, 10, 10));
    r->setFooter(QString(), QStringLiteral("Page %1"));
    return r;
}

// The ARRL WAS application heading page.
class WasHeader : public print::Document {
public:
    explicit WasHeader(const Applicant &a) : m_a(a) { setDocumentTitle(QStringLiteral("DIPLOME DU WAS (EN-TETE)")); }

protected:
    // The heading always fits on one page.
    int pageCount(QPainter &, const PageMetrics &) override { return 1; }
    // All positions are built from `m`'s `px` and `py` conversions, so the layout follows the page
    // metrics supplied by the printing code.
    void paintPage(QPainter &p, const PageMetrics &m, int) override
    {
        const double left = m.px(20), width = m.px(170);
        p.setPen(Qt::black);
        p.setFont(print::reportFont(QStringLiteral("Arial"), 16, true));
        p.drawText(QRectF(left, m.py(20), width, m.py(10)), Qt::AlignCenter,
                   QStringLiteral("WORKED ALL STATES AWARD"));
        p.setFont(print::reportFont(QStringLiteral("Arial"), 11));
        p.drawText(QRectF(left, m.py(31), width, m.py(7)), Qt::AlignCenter,
                   QStringLiteral("APPLICATION - American Radio Relay League"));
        struct Field {
            const char *label;
            QString value;
        };
        const Field fields[] = {
            {"Name / Call", m_a.name + QStringLiteral(",  ") + m_a.callsign},
            {"Other calls", m_a.otherCalls},
            {"Address", m_a.address},
            {"City", m_a.city},
            {"Country", m_a.country},
            {"Postal code", m_a.postalCode},
            {"QST subscriber number", m_a.qstNumber},
        };
        double y = m.py(50);
        const double row = m.py(11);
        // Each label is printed bold on the left, and its value 57 units further right sits on an
        // underline drawn at the bottom of the row.
        for (const Field &f : fields) {
            p.setFont(print::reportFont(QStringLiteral("Arial"), 10, true));
            p.drawText(QRectF(left, y, m.px(55), row), Qt::AlignLeft | Qt::AlignBottom,
                       QString::fromLatin1(f.label) + QStringLiteral(":"));
            p.setFont(print::reportFont(QStringLiteral("Arial"), 11));
            p.drawText(QRectF(left + m.px(57), y, width - m.px(57), row), Qt::AlignLeft | Qt::AlignBottom,
                       f.value);
            p.drawLine(QPointF(left + m.px(57), y + row), QPointF(left + width, y + row));
            y += row;
        }
        y += m.py(10);
        p.setFont(print::reportFont(QStringLiteral("Arial"), 10, true));
        p.drawText(QRectF(left, y, width, row), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Return of QSL cards:"));
        y += row;
        // The second choice is the negation of the first, so exactly one box is ticked.
        const std::pair<const char *, bool> modes[] = {{"Registered mail", m_a.registered},
                                                       {"First class mail", !m_a.registered}};
        for (const auto &[text, ticked] : modes) {
            const QRectF box(left + m.px(5), y + m.py(2), m.px(5), m.py(5));
            p.drawRect(box);
            if (ticked)
                p.drawText(box, Qt::AlignCenter, QStringLiteral("X"));
            p.setFont(print::reportFont(QStringLiteral("Arial"), 10));
            p.drawText(QRectF(left + m.px(13), y, width, row), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::fromLatin1(text));
            y += row;
        }
        y += m.py(10);
        p.setFont(print::reportFont(QStringLiteral("Arial"), 9));
        p.drawText(QRectF(left, y, width, m.py(30)), Qt::TextWordWrap,
                   QStringLiteral("I certify that all contacts were made from the same location or "
                                  "from locations no two of which are more than 50 miles apart, "
                                  "and that the QSL cards listed on the record sheet are genuine."));
        // The signature line is placed 45 units below the top of the certification text, leaving
        // room for that text to wrap.
        p.drawLine(QPointF(left + m.px(100), y + m.py(45)), QPointF(left + width, y + m.py(45)));
        p.drawText(QRectF(left + m.px(100), y + m.py(46), m.px(70), m.py(6)), Qt::AlignCenter,
                   QStringLiteral("Signature"));
    }

private:
    Applicant m_a;
};

// Every column gets the same alignment. Headings are decoded as UTF-8 so accented names print
// correctly.
QList<Column> columns(std::initializer_list<std::pair<const char *, double>> defs,
                      Qt::Alignment align = Qt::AlignLeft)
{
    QList<Column> out;
    for (const auto &[h, w] : defs)
        out.append({QString::fromUtf8(h), w, align});
    return out;
}

} // namespace

// "QX0AA" is returned when no call sign is stored or the settings cannot be read.
QString StationCallsign()
{
    return readStation(QStringLiteral("CallSign"), QStringLiteral("QX0AA"));
}

QString StationFirstName()
{
    return readStation(QStringLiteral("Prenom"), QString());
}

QString StationLastName()
{
    return readStation(QStringLiteral("Nom"), QString());
}

// ---- DXCC ----------------------------------------------------------------------

std::unique_ptr<TableReport> MakeDxccSummaryReport(const DxccSummary &s, const QString &call)
{
    // The LoTW view says which countries LoTW confirms where the others say a QSL was sent.
    const bool lotw = s.kind == DxccSummaryKind::Lotw;
    // The page title reads "Station <call>, bilan du DXCC", or "bilan LoTW du DXCC" in the LoTW
    // view.
    auto r = baseReport(lotw ? QStringLiteral("Bilan LoTW du DXCC") : QStringLiteral("Bilan du DXCC"),
                        QStringLiteral("Station ") + call
                            + (lotw ? QStringLiteral(", bilan LoTW du DXCC") : QStringLiteral(", bilan du DXCC")));
    r->setOrientation(QPageLayout::Portrait);
    // There are ten columns. The ninth heading switches between "LoTW" and "QSLE" to match the
    // value filled in below.
    r->setColumns({{QStringLiteral("INDICATIF"), 3},
                   {QStringLiteral("DATE"), 2.4, Qt::AlignHCenter},
                   {QStringLiteral("HEURE"), 1.5, Qt::AlignHCenter},
                   {QStringLiteral("BANDE"), 1.5, Qt::AlignHCenter},
                   {QStringLiteral("MODE"), 1.6, Qt::AlignHCenter},
                   {QStringLiteral("LUI"), 1.1, Qt::AlignHCenter},
                   {QStringLiteral("MOI"), 1.1, Qt::AlignHCenter},
                   {QStringLiteral("QSLR"), 1.2, Qt::AlignHCenter},
                   {lotw ? QStringLiteral("LoTW") : QStringLiteral("QSLE"), 1.2, Qt::AlignHCenter},
                   {QStringLiteral("CONTREE DXCC"), 5}});
    // The rows are copied so the row callback owns its data and stays usable after `s` is gone.
    const QList<DxccRow> rows = s.rows;
    r->setRows(int(rows.size()), [rows, lotw](int i) {
        const TQSO &q = rows[i].qso;
        // In the LoTW view the ninth cell reports whether `column3` starts with "LoTW". Otherwise
        // it reports the sent-QSL flag.
        const bool fifth = lotw ? rows[i].column3.startsWith(u"LoTW") : q.Qsl_Env;
        // `Heure.left(5)` keeps the first five characters, so a time such as 14:32:10 prints as
        // 14:32.
        return QStringList{q.Indicatif, q.Date, q.Heure.left(5), q.Bande, q.Mode, q.Rst_lui,
                           q.Rst_moi, ouiNon(q.Qsl_Rec), ouiNon(fifth), q.Pays_dxcc};
    });
    return r;
}

bool PrintDxccSummary(const DxccSummary &s, QString *error)
{
    return MakeDxccSummaryReport(s, StationCallsign())->print(DefaultPrinter(), error);
}

bool WriteDxccSummaryPdf(const DxccSummary &s, const QString &path, QString *error)
{
    return MakeDxccSummaryReport(s, StationCallsign())->writePdf(path, error);
}

// ---- grids ----------------------------------------------------------------------

void GridPrintSettings::read(const QString &key)
{
    // Each stored value defaults to the field's current value, so missing keys keep whatever the
    // caller set beforehand. After a settings error, the fields read before the failure keep their
    // new values.
    try {
        Settings s;
        title = s.readString(kImpression, key + QStringLiteral("Title"), title);
        // Any nonzero stored integer means landscape, and zero means portrait.
        orientation = s.readInteger(kImpression, key + QStringLiteral("Orient"), int(orientation))
                          ? QPageLayout::Landscape
                          : QPageLayout::Portrait;
        left = s.readFloat(kImpression, key + QStringLiteral("Left"), left);
        top = s.readFloat(kImpression, key + QStringLiteral("Top"), top);
        right = s.readFloat(kImpression, key + QStringLiteral("Right"), right);
        bottom = s.readFloat(kImpression, key + QStringLiteral("Bottom"), bottom);
        fontFamily = s.readString(kImpression, key + QStringLiteral("Font"), fontFamily);
        titlePoints = s.readFloat(kImpression, key + QStringLiteral("TitleSize"), titlePoints);
        bodyPoints = s.readFloat(kImpression, key + QStringLiteral("BodySize"), bodyPoints);
        borders = s.readBool(kImpression, key + QStringLiteral("Borders"), borders);
        dateTime = s.readBool(kImpression, key + QStringLiteral("DateTime"), dateTime);
        rowSpacing = s.readFloat(kImpression, key + QStringLiteral("Spacing"), rowSpacing);
    } catch (const SettingsError &) {
        UI().warning(nullptr, SettingsErrorTitle, SettingsReadErrorText);
    }
}

void GridPrintSettings::write(const QString &key) const
{
    try {
        Settings s;
        s.writeString(kImpression, key + QStringLiteral("Title"), title);
        // Orientation is stored as 1 for landscape and 0 for portrait, matching the test in
        // `read`.
        s.writeInteger(kImpression, key + QStringLiteral("Orient"),
                       orientation == QPageLayout::Landscape ? 1 : 0);
        s.writeFloat(kImpression, key + QStringLiteral("Left"), left);
        s.writeFloat(kImpression, key + QStringLiteral("Top"), top);
        s.writeFloat(kImpression, key + QStringLiteral("Right"), right);
        s.writeFloat(kImpression, key + QStringLiteral("Bottom"), bottom);
        s.writeString(kImpression, key + QStringLiteral("Font"), fontFamily);
        s.writeFloat(kImpression, key + QStringLiteral("TitleSize"), titlePoints);
        s.writeFloat(kImpression, key + QStringLiteral("BodySize"), bodyPoints);
        s.writeBool(kImpression, key + QStringLiteral("Borders"), borders);
        s.writeBool(kImpression, key + QStringLiteral("DateTime"), dateTime);
        s.writeFloat(kImpression, key + QStringLiteral("Spacing"), rowSpacing);
    } catch (const SettingsError &) {
        UI().warning(nullptr, SettingsErrorTitle, SettingsWriteErrorText);
    }
}

// With `headerRows` 0, headings come from the grid's horizontal header and every row is printed.
// Otherwise row `headerRows - 1` supplies the headings and only the rows after the header rows are
// printed.
std::unique_ptr<TableReport> MakeGridReport(const QTableWidget *grid, int headerRows,
                                            const GridPrintSettings &settings,
                                            const QString &headerCaption,
                                            const QList<Qt::Alignment> &align)
{
    auto r = std::make_unique<TableReport>();
    r->setDocumentTitle(settings.title);
    r->setTitle(settings.title);
    r->setOrientation(settings.orientation);
    r->setMarginsMm(QMarginsF(settings.left, settings.top, settings.right, settings.bottom));
    r->setHeaderCaptions(QString(), headerCaption, QString());
    // When enabled, the footer carries the current date and time, for example "05/03/2024 18:07".
    r->setFooter(settings.dateTime ? QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"))
                                   : QString());
    // One flag turns both kinds of rules on or off together.
    r->setRules(settings.borders, settings.borders);
    r->setTitleFont(print::reportFont(settings.fontFamily, settings.titlePoints, true));
    r->setHeadingFont(print::reportFont(settings.fontFamily, settings.bodyPoints, true));
    r->setBodyFont(print::reportFont(settings.fontFamily, settings.bodyPoints));
    // A spacing of zero or less keeps the report's own row height. Otherwise the height is the
    // body size in millimetres times 1.4 plus the spacing: at 10 points with 1 mm spacing,
    // 10×25.4/72 ≈ 3.53, ×1.4 ≈ 4.94, +1 ≈ 5.94 mm.
    if (settings.rowSpacing > 0)
        r->setRowHeightMm(settings.bodyPoints * 25.4 / 72.0 * 1.4 + settings.rowSpacing);

    QList<int> cols;
    // Hidden columns and columns 8 pixels wide or narrower are left off the printout.
    for (int c = 0; c < grid->columnCount(); ++c)
        if (!grid->isColumnHidden(c) && grid->columnWidth(c) > 8)
            cols << c;
    // A cell with no item prints as empty text.
    auto text = [grid](int row, int c) {
        const QTableWidgetItem *it = grid->item(row, c);
        return it ? it->text() : QString();
    };
    QList<Column> columns;
    for (int i = 0; i < cols.size(); ++i) {
        const int c = cols[i];
        QString heading;
        if (headerRows == 0) {
            const QTableWidgetItem *h = grid->horizontalHeaderItem(c);
            heading = h ? h->text() : QString();
        } else {
            heading = text(headerRows - 1, c);
        }
        // The grid's pixel width becomes the column's width value. The i-th entry of `align`
        // applies to the i-th printed column, and left alignment is used past its end.
        columns.append({heading, double(grid->columnWidth(c)),
                        i < align.size() ? align[i] : Qt::Alignment(Qt::AlignLeft)});
    }
    r->setColumns(columns);
    for (int row = headerRows; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int c : cols)
            cells << text(row, c);
        r->addRow(cells);
    }
    return r;
}

// No stored print options are read here: the defaults are used with the award title, and the view
// caption becomes the header caption.
std::unique_ptr<TableReport> MakeAwardViewReport(const QTableWidget *grid, AwardKind kind,
                                                 AwardView view)
{
    GridPrintSettings s;
    s.title = AwardPrintTitle(kind);
    // A grid with more than two columns is treated as a list and printed in landscape.
    const bool list = grid->columnCount() > 2;
    QList<Qt::Alignment> align;
    for (int c = 0; c < grid->columnCount(); ++c)
        align << ((c == 1 || c == 7) ? Qt::Alignment(Qt::AlignLeft) : Qt::Alignment(Qt::AlignHCenter));
    if (list)
        s.orientation = QPageLayout::Landscape;
    return MakeGridReport(grid, 0, s, AwardViewCaption(kind, view), align);
}

// ---- applications -------------------------------------------------------------------

QStringList ApplicationTitles(AwardKind kind)
{
    // `Was` has two titles: index 0 names the heading page and index 1 the record sheet, as used
    // in `MakeApplication`.
    switch (kind) {
    case AwardKind::Iota: return {QStringLiteral("DIPLOME DU IOTA")};
    case AwardKind::Difm: return {QStringLiteral("DIPLOME DU DIFM")};
    case AwardKind::Was:
        return {QStringLiteral("DIPLOME DU WAS (EN-TETE)"), QStringLiteral("DIPLOME DU WAS (LISTE)")};
    case AwardKind::Ddfm: return {QStringLiteral("DIPLOME DU DDFM")};
    case AwardKind::Waz: return {QStringLiteral("DIPLOME DU WAZ")};
    }
    return {};
}

// Returns one document for IOTA, DIFM, DDFM and WAZ, and two for WAS (heading page, then record
// sheet). A WAZ result whose `wazType` is outside 1–6 yields no document at all.
std::vector<std::unique_ptr<print::Document>> MakeApplication(const AwardResult &res,
                                                              const Applicant &a)
{
    std::vector<std::unique_ptr<print::Document>> docs;
    const QList<TQSO> entries = ApplicationEntries(res.kind, res.list);
    const AwardKind kind = res.kind;
    switch (kind) {
    case AwardKind::Iota:
    case AwardKind::Difm: {
        const bool iota = kind == AwardKind::Iota;
        auto r = baseReport(ApplicationTitles(kind)[0],
                            iota ? QStringLiteral("IOTA RECORD SHEET") : QStringLiteral("DIPLOME DU DIFM"));
        const QString line = (iota ? QStringLiteral("Applicant's callsign___________")
                                   : QStringLiteral("Indicatif de la station___________"))
                             + a.callsign;
        // A one-line block is drawn above the table on the first page only.
        r->setFirstPageBlock(blockHeight(1), [line](QPainter &p, const PageMetrics &m, const QRectF &box) {
            paintLines(p, m, box, {line});
        });
        r->setColumns(iota ? columns({{"IOTA", 1.4}, {"ISLAND OR GROUP OF ISLANDS", 5}, {"CALLSIGN", 2},
                                      {"DATE", 1.8}, {"HOUR", 1.1}, {"BAND", 1.1}, {"MODE", 1.2}, {"RST", 0.9}})
                           : columns({{"DIFM", 1.4}, {"ÎLE OU GROUPE D'ÎLES", 5}, {"INDICATIF", 2},
                                      {"DATE", 1.8}, {"HEURE", 1.1}, {"BANDE", 1.1}, {"MODE", 1.2}, {"RST", 0.9}}));
        // The row callback copies the entries and kind, so it does not depend on this function's
        // locals. The second cell is filled from `Pays_dxcc`.
        r->setRows(int(entries.size()), [entries, kind](int i) {
            const TQSO &q = entries[i];
            return QStringList{AwardRefCode(kind, q), q.Pays_dxcc, q.Indicatif, q.Date, q.Heure.left(5),
                               q.Bande, q.Mode, q.Rst_lui};
        });
        docs.push_back(std::move(r));
        break;
    }
    case AwardKind::Was: {
        docs.push_back(std::make_unique<WasHeader>(a));
        auto r = baseReport(ApplicationTitles(kind)[1], QStringLiteral("WAS RECORD SHEET"));
        const QStringList lines{QStringLiteral("Applicant's callsign___________") + a.callsign,
                                QStringLiteral("List any ex-calls used on any card submitted:"
                                               "________________________")
                                    + a.otherCalls};
        r->setFirstPageBlock(blockHeight(2), [lines](QPainter &p, const PageMetrics &m, const QRectF &box) {
            paintLines(p, m, box, lines);
        });
        r->setColumns(columns({{"STATE", 3}, {"CALL", 2}, {"DATE", 1.8}, {"BAND", 1.2}, {"MODE", 1.3},
                               {"INFORMATION/COMMENTS", 4}}));
        r->setRows(int(entries.size()), [entries](int i) {
            const TQSO &q = entries[i];
            return QStringList{q.Pays_dxcc, q.Indicatif, q.Date, q.Bande, WasModeText(q.Mode), QString()};
        });
        docs.push_back(std::move(r));
        break;
    }
    case AwardKind::Ddfm: {
        auto r = baseReport(ApplicationTitles(kind)[0], QStringLiteral("DIPLOME DU DDFM"));
        // The mode boxes follow the first entry's mode, and an empty entry list leaves that mode
        // as an empty string.
        const QString first = entries.isEmpty() ? QString() : entries.first().Mode;
        const DdfmModeBox box = DdfmModeBoxOf(first);
        const QString tick = QStringLiteral("[X]"), empty = QStringLiteral("[  ]");
        const QStringList lines{
            QStringLiteral("Indicatif : ") + a.callsign + QStringLiteral("     Diplôme au nom de : ") + a.callsign,
            QStringLiteral("Indicatif(s) précédent(s) : ") + a.otherCalls,
            QStringLiteral("Nom, prénom : ") + a.name,
            QStringLiteral("Adresse : ") + a.address,
            QStringLiteral("Ville : ") + a.city + QStringLiteral("     Code postal : ") + a.postalCode
                + QStringLiteral("     Département : ") + a.postalCode.left(2),
            QStringLiteral("Mode : ") + (box == DdfmModeBox::Phone ? tick : empty)
                + QStringLiteral(" Téléphonie   ") + (box == DdfmModeBox::Cw ? tick : empty)
                + QStringLiteral(" Télégraphie   Autre mode : ")
                + (box == DdfmModeBox::None ? first : QString()),
        };
        r->setFirstPageBlock(blockHeight(int(lines.size())),
                             [lines](QPainter &p, const PageMetrics &m, const QRectF &b) { paintLines(p, m, b, lines); });
        QList<Column> cols = columns({{"DEPARTEMENT", 4}});
        // The optional REGION column is inserted right after DEPARTEMENT. The row callback adds
        // its cell in the same place, so cells stay under their headings.
        if (a.dpf)
            cols.append({QStringLiteral("REGION"), 1, Qt::AlignHCenter});
        cols += columns({{"INDICATIF", 2}, {"DATE", 1.8}, {"BANDE", 1.1}, {"HEURE", 1.1}, {"RST", 0.9},
                         {"MODE", 1.2}});
        r->setColumns(cols);
        const bool dpf = a.dpf;
        r->setRows(int(entries.size()), [entries, dpf](int i) {
            const TQSO &q = entries[i];
            QStringList cells{q.Pays_dxcc};
            if (dpf)
                cells << DpfRegion(q.Was_Ddfm);
            cells << q.Indicatif << q.Date << q.Bande << q.Heure.left(5) << q.Rst_lui << q.Mode;
            return cells;
        });
        docs.push_back(std::move(r));
        break;
    }
    case AwardKind::Waz: {
        // Only types 1 to 6 are accepted, and no WAZ document is produced otherwise.
        if (res.wazType < 1 || res.wazType > 6)
            break;
        auto r = baseReport(ApplicationTitles(kind)[0], QStringLiteral("Application For: WAZ"));
        QStringList lines{QStringLiteral("Call: ") + a.callsign, QStringLiteral("Name: ") + a.name,
                          QStringLiteral("Address: ") + a.address,
                          a.postalCode + QStringLiteral("  ") + a.city + QStringLiteral("  ") + a.country,
                          QStringLiteral("Previous calls: ") + a.otherCalls, QString()};
        const QStringList &types = WazApplicationTypes();
        QString typeLine;
        // The type whose 1-based position equals `wazType` gets "[x]" and the others get empty
        // boxes.
        for (int i = 0; i < types.size(); ++i)
            typeLine += (i + 1 == res.wazType ? QStringLiteral("[x] ") : QStringLiteral("[  ] "))
                        + types[i] + QStringLiteral("   ");
        // `trimmed` drops the trailing spaces left after the last type.
        lines << typeLine.trimmed();
        r->setFirstPageBlock(blockHeight(int(lines.size())),
                             [lines](QPainter &p, const PageMetrics &m, const QRectF &b) { paintLines(p, m, b, lines, 9); });
        r->setColumns(columns({{"Zone No.", 1.2}, {"CALL", 2}, {"DATE", 1.8}, {"TIME (UTC)", 1.4},
                               {"MODE", 1.3}}));
        r->setRows(int(entries.size()), [entries](int i) {
            const TQSO &q = entries[i];
            return QStringList{q.Zone_CQ, q.Indicatif, q.Date, q.Heure.left(5), q.Mode};
        });
        docs.push_back(std::move(r));
        break;
    }
    }
    return docs;
}

// ---- from the windows --------------------------------------------------------------

void PrintAwardView(QWidget *parent, const QTableWidget *grid, AwardKind kind, AwardView view,
                    bool preview)
{
    // The preview is a modal dialog and nothing is printed from this path. When printing, a
    // failure is reported only if it comes with error text.
    auto r = MakeAwardViewReport(grid, kind, view);
    if (preview) {
        TPreviewForm form(*r, AwardViewCaption(kind, view), parent);
        UI().execDialog(&form);
        return;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = r->print(DefaultPrinter(), &error);
    QApplication::restoreOverrideCursor();
    if (!ok && !error.isEmpty())
        UI().warning(parent, QStringLiteral("Attention !"), error);
}

namespace {
// The applicant form of the award (WAS, WAZ, DDFM); false when it is cancelled.
bool askApplicant(QWidget *parent, const AwardResult &r, Applicant *out)
{
    // Starts from an applicant holding only the station call sign. IOTA and DIFM show no dialog
    // and return this applicant.
    Applicant a;
    a.callsign = StationCallsign();
    if (r.kind == AwardKind::Was || r.kind == AwardKind::Waz) {
        TWasForm form(r.kind == AwardKind::Waz, parent);
        // The WAS and WAZ form is given the name as "first last", while the DDFM form below gets
        // "last, first".
        form.setApplicant(a.callsign, StationFirstName() + QStringLiteral(" ") + StationLastName());
        if (UI().execDialog(&form) != QDialog::Accepted)
            return false;
        // The form's applicant replaces the whole value, call sign included.
        a = form.applicant();
    } else if (r.kind == AwardKind::Ddfm) {
        TDdfmForm form(parent);
        form.setApplicant(a.callsign, StationLastName() + QStringLiteral(", ") + StationFirstName());
        if (UI().execDialog(&form) != QDialog::Accepted)
            return false;
        a = form.applicant();
    }
    *out = a;
    return true;
}
} // namespace

bool WriteAwardViewPdf(const QTableWidget *grid, AwardKind kind, AwardView view, const QString &path,
                       QString *error)
{
    return MakeAwardViewReport(grid, kind, view)->writePdf(path, error);
}

// Returns an empty list when the applicant dialog is cancelled. On a write failure it warns and
// returns only the files written so far.
QStringList AwardApplicationPdf(QWidget *parent, const AwardResult &r, const QString &path)
{
    Applicant a;
    if (!askApplicant(parent, r, &a))
        return {};
    auto docs = MakeApplication(r, a);
    QStringList written;
    const QFileInfo fi(path);
    for (size_t i = 0; i < docs.size(); ++i) {
        // The documents after the first one go beside it: "WAS.pdf", "WAS-2.pdf".
        const QString file = i == 0 ? path
                                    : fi.path() + QLatin1Char('/') + fi.completeBaseName()
                                          + QStringLiteral("-%1.pdf").arg(i + 1);
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = docs[i]->writePdf(file, &error);
        QApplication::restoreOverrideCursor();
        if (!ok) {
            UI().warning(parent, QStringLiteral("Attention !"), error);
            return written;
        }
        written << file;
    }
    return written;
}

// With `preview` set, each document is previewed in turn. Otherwise each is printed in turn,
// stopping at the first failure that carries error text.
void PrintAwardApplication(QWidget *parent, const AwardResult &r, bool preview)
{
    Applicant a;
    if (!askApplicant(parent, r, &a))
        return;
    auto docs = MakeApplication(r, a);
    for (auto &d : docs) {
        if (preview) {
            d->preview(parent, d->documentTitle());
            continue;
        }
        QString error;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        const bool ok = d->print(DefaultPrinter(), &error);
        QApplication::restoreOverrideCursor();
        if (!ok && !error.isEmpty()) {
            UI().warning(parent, QStringLiteral("Attention !"), error);
            return;
        }
    }
}

void PrintGridWithSettings(QWidget *parent, const QTableWidget *grid, const QString &dialogTitle,
                           const QString &defaultTitle)
{
    // The title and landscape orientation set here only apply when nothing is stored under
    // "GrdBilan".
    GridPrintSettings s;
    s.title = defaultTitle;
    s.orientation = QPageLayout::Landscape;
    s.read(QStringLiteral("GrdBilan"));
    TGridPrintForm form(s, parent);
    form.setWindowTitle(dialogTitle);
    if (UI().execDialog(&form) != QDialog::Accepted)
        return;
    // The edited options are saved only when the dialog is accepted, before either preview or
    // print.
    s = form.settings();
    s.write(QStringLiteral("GrdBilan"));
    // With two header rows, the grid's second row gives the headings and the first two rows are
    // not printed as data. An empty alignment list prints every column left-aligned.
    auto r = MakeGridReport(grid, 2, s, QString());
    if (form.previewChosen()) {
        TPreviewForm preview(*r, s.title, parent);
        UI().execDialog(&preview);
        return;
    }
    QString error;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool ok = r->print(DefaultPrinter(), &error);
    QApplication::restoreOverrideCursor();
    if (!ok && !error.isEmpty())
        UI().warning(parent, QStringLiteral("Attention !"), error);
}

} // namespace trafi
