#pragma once
// The QSO record: the 24 fields of a logbook in their fixed order, the five
// named indexes, and TQSO, a detached copy of one QSO.
//
//   table.Fields(QsoField::Indicatif).AsString()
//   table.FieldByName("Indicatif").AsString()      // same field
#include "logbook/tabledata.h"

#include <QList>
#include <QString>

namespace trafi {

// Field positions; the file, the exports and the awards address fields by them.
namespace QsoField {
enum : int {
    NmrQso = 0, Indicatif, Date, Heure, Bande, Mode, Rst_lui, Rst_moi,
    Pays_dxcc, Zone_CQ, Zone_ITU, Zone_WAC, Iota, Difm, Was_Ddfm, Manager,
    Qsl_Rec, Qsl_Env, IsPrinted, IsMarked, Locator, IsDxcc, eQSL, AdifCode,
    Count
};
}

// The five index names.
inline constexpr const char16_t *kByNumero = u"byNumero";
inline constexpr const char16_t *kByIndicatif = u"byIndicatif";
inline constexpr const char16_t *kByDate = u"byDate";
inline constexpr const char16_t *kByBande = u"byBande";
inline constexpr const char16_t *kByMode = u"byMode";

// Who creates the logbook: trafilog names the last field "ADIFCode" and makes
// NmrQso read-only; trafimig names it "AdifCode" and leaves NmrQso writable.
enum class LogbookMaker { Trafilog, Trafimig };

// The 24 field definitions as the programs create and write them.
QList<FieldDef> logbookFieldDefs(LogbookMaker maker = LogbookMaker::Trafilog);
// The five index definitions (byNumero primary and unique).
QList<IndexDef> logbookIndexDefs();

// True when the fields are the 24 of the QSO record in order (names compared
// without regard to case, types as created), AdifCode/ADIFCode last.
bool isLogbookLayout(const TableData &data);
// Throws TableError(kIncompatibleLogbook) when !isLogbookLayout(data).
void checkLogbookLayout(const TableData &data);
// Message of that error; callers show the incompatible-file warning instead.
extern const char16_t kIncompatibleLogbook[];

// Detached copy of one QSO, as kept by the award and print lists.
struct TQSO {
    int NmrQso = 0;
    int AdifCode = 0;
    bool Qsl_Rec = false;
    bool Qsl_Env = false;
    bool IsPrinted = false;
    bool IsMarked = false;
    bool IsDxcc = false;   // the two further flags: free for the lists that
    bool eQSL = false;     // fill them, by default the record's own
    QString Indicatif, Date, Heure, Bande, Mode, Rst_lui, Rst_moi, Pays_dxcc,
        Zone_CQ, Zone_ITU, Zone_WAC, Iota, Difm, Was_Ddfm, Manager, Locator;

    TQSO() = default;
    TQSO(int nmrQso, int adifCode, bool qslRec, bool qslEnv, bool isPrinted, bool isMarked,
         bool isDxcc, bool eqsl, QString indicatif, QString date, QString heure, QString bande,
         QString mode, QString rstLui, QString rstMoi, QString paysDxcc, QString zoneCq,
         QString zoneItu, QString zoneWac, QString iota, QString difm, QString wasDdfm,
         QString manager, QString locator);

    // Copy of record `row` of a table with the logbook layout (text forms).
    static TQSO fromRow(const TableData &data, int row);
};

} // namespace trafi
