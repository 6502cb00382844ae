// What the two entry dialogs do with the logbook and the DXCC list, without
// the windows: the worked-before search, the record a saved QSO becomes, the
// contacts table of one country and the texts the dialogs show.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <optional>
#include <vector>

namespace trafi {

class DxccList;
class TableData;
class TraficTable;

// Captions of the worked-before panel.
inline const QString kStationCaption = QStringLiteral(" Station ");
inline const QString kWorkedCaption = QStringLiteral(" Station déjà contactée ");
inline const QString kSaveErrorText = QStringLiteral("Erreur lors de l'enregistrement !!!");
// What "Temps différé" and an unkept date or time leave in the fields.
inline const QDate kDeferredDate{2000, 1, 1};
inline const QString kEmptyTime = QStringLiteral("  :  ");

// The earlier QSOs of one callsign: data rows in the callsign order (exact,
// case-sensitive match of the whole text), found by a binary search on
// "byIndicatif", never a scan.
struct WorkedBefore {
    std::vector<int> rows;
    bool onBand = false; // one of them has exactly `band` as its band
};
WorkedBefore findWorkedBefore(const TraficTable &table, const QString &callsign, QStringView band);

// An earlier QSO on the band and mode of the one being typed (case ignored):
// the same contact again, a duplicate.
bool isDuplicate(const TableData &data, int row, QStringView band, QStringView mode);
// The colour that marks a duplicate in both entry dialogs.
inline constexpr unsigned kDuplicateRgb = 0xF4B4B4;

// Label of a worked-before tab: the QSO number followed by a blank.
QString workedTabLabel(qint64 nmrQso);
// The minimal dialog's line for one earlier QSO: "Contacté le dd/mm/yyyy sur 20m".
QString contactedLine(const TraficTable &table, int row);
// The same line for a duplicate, saying so: "... sur 20m en CW : doublon !".
QString duplicateLine(const TraficTable &table, int row);

// Makes `index` the table's current order unless it already is (a change of
// order resets every view of the table).
void useIndex(TraficTable &table, QStringView index);

// The masked references (IOTA, DIFM) as stored: blanks around removed, and
// nothing at all when only the mask's "-" is left.
QString maskedReference(const QString &text);

// Everything a saved QSO takes from an entry dialog.
struct QsoEntry {
    QString callsign;
    QDate date;
    QString time; // "HH:MM"
    QString band, mode;
    QString rstGiven, rstReceived; // trimmed on saving
    QString country, cqZone, ituZone, continent;
    QString iota, difm, wasDdfm;
    QString manager;
    QString locator;
    bool marked = false;
    // 9.7 logbooks only.
    std::optional<qint64> frequencyHz;
    QString submode;
};

// The 24 values of the record a saved QSO becomes (NmrQso left to the table).
// AdifCode is the code of the first DXCC-list record named like the country;
// null (empty) when no record has that name.
QVariantList qsoRecordValues(const QsoEntry &qso, const DxccList &list);
// The values for a table of `fieldCount` fields: the 24, then frequency and
// submode when the table has the 9.7 fields, the rest null.
QVariantList qsoRecordValues(const QsoEntry &qso, const DxccList &list, const TableData &table);

// A typed text the logbook's code page cannot hold would be written "?".
// Returns the French message naming the field and the character, or an
// empty text when every field can be stored as typed.
QString codePageProblem(const QsoEntry &qso);

// "HH:MM" of a time.
QString clockTimeText(const QTime &time);

// The contacts table ("&Bilan") of one country: "OUI" where the band row and
// mode column of a QSO meet, green once a QSO of that cell has its QSL.
struct ContactsTable {
    enum Cell : unsigned char { Empty, Unconfirmed, Confirmed };
    QString header;          // "France  ( F TM ... )."
    QStringList prefixes;    // of every record named like the country
    Cell cells[14][14] = {}; // [row][column], rows 1-13, columns 1-13 used
    int qsoCount = 0;        // QSOs that landed in a cell
};
// Walks, for each prefix of the country, the QSOs whose callsign begins with
// it on the callsign order (so F also collects FG, FK, ...). Leaves
// "byIndicatif" as the table's order.
ContactsTable computeContacts(TraficTable &table, const DxccList &list, const QString &country);

// The HF band plan page: ten buttons (tags 1-10), their captions and texts.
inline constexpr int kBandPlanCount = 10;
QString bandPlanCaption(int tag);
QString bandPlanText(int tag);
// The fixed remark beside the buttons.
QString bandPlanRemark();

} // namespace trafi
