#pragma once
// The QSO record: the 24 fields of a logbook in their fixed order (release
// 9.6a), the fields release 9.7 appends after AdifCode, the five named
// indexes, and TQSO, a detached copy of one QSO. docs/logbook-layout.md
// gives the layout and the reasons for it.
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
    Count,                      // 24: the 9.6a record ends here
    // Release 9.7, appended in this order. Present only in 9.7 logbooks:
    // check hasExtendedFields() (or TDM::RequestExtended) before use.
    Frequence = Count,          // Float, MHz (FREQ), kept to the Hz
    FreqRx,                     // Float, MHz (FREQ_RX)
    SousMode,                   // String 20 (SUBMODE)
    HeureFin,                   // Time, fraction of a day with seconds (TIME_OFF)
    IndicStation,               // String 20 (STATION_CALLSIGN)
    Operateur,                  // String 20 (OPERATOR)
    MonLocator,                 // String 10 (MY_GRIDSQUARE)
    Puissance,                  // Float, watts (TX_PWR)
    LotwEnv,                    // String 1, ADIF status letter (LOTW_QSL_SENT)
    LotwRec,                    // String 1 (LOTW_QSL_RCVD)
    LotwDateEnv,                // Date (LOTW_QSLSDATE)
    LotwDateRec,                // Date (LOTW_QSLRDATE)
    eQslEnv,                    // String 1 (EQSL_QSL_SENT); received is eQSL
    eQslDateEnv,                // Date (EQSL_QSLSDATE)
    eQslDateRec,                // Date (EQSL_QSLRDATE)
    QslDateEnv,                 // Date (QSLSDATE)
    QslDateRec,                 // Date (QSLRDATE)
    QslVia,                     // String 40 (QSL_VIA)
    AdifExtra,                  // WideMemo: every other ADIF field, see qsoextra.h
    Count97                     // 43: the 9.7 record; a later release may add more
};
}

// The two record layouts the programs write.
enum class LogbookLayout { V96a, V97 };

// The five index names.
inline constexpr const char16_t *kByNumero = u"byNumero";
inline constexpr const char16_t *kByIndicatif = u"byIndicatif";
inline constexpr const char16_t *kByDate = u"byDate";
inline constexpr const char16_t *kByBande = u"byBande";
inline constexpr const char16_t *kByMode = u"byMode";

// Who creates the logbook: trafilog names the last field "ADIFCode" and makes
// NmrQso read-only; trafimig names it "AdifCode" and leaves NmrQso writable.
enum class LogbookMaker { Trafilog, Trafimig };

// The field definitions as the programs create and write them: the 24 of
// 9.6a, or those and the 19 of 9.7.
QList<FieldDef> logbookFieldDefs(LogbookMaker maker = LogbookMaker::Trafilog,
                                 LogbookLayout layout = LogbookLayout::V96a);
// Only the 19 fields 9.7 appends (an upgrade adds them to a 9.6a table).
QList<FieldDef> extendedFieldDefs();
// The five index definitions (byNumero primary and unique).
QList<IndexDef> logbookIndexDefs();

// True when the fields are the 24 of the QSO record in order (names compared
// without regard to case, types as created), AdifCode/ADIFCode last; or the
// 43 of 9.7, possibly followed by fields of a later release (kept as they are).
bool isLogbookLayout(const TableData &data);
// True when the table carries the 9.7 fields (isLogbookLayout assumed).
bool hasExtendedFields(const TableData &data);
inline LogbookLayout logbookLayoutOf(const TableData &data)
{
    return hasExtendedFields(data) ? LogbookLayout::V97 : LogbookLayout::V96a;
}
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
