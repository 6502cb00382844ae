#pragma once
// The award list of the award window: one TQSO per reference worked, built by
// the five summaries (IOTA, WAS, DIFM over the whole logbook; DDFM and WAZ
// over the QSOs their variant keeps), its four views and what the printouts
// and maps take from it. Window-free: the window only shows the rows.
//
//   AwardResult r = RunPlainAward(AwardKind::Iota, lines, table);
//   AwardRows(r, AwardView::Contactes)      // grid rows, in list order
//
// Slots of an entry: reference code in the award's own slot (Iota, Was_Ddfm,
// Difm, or Zone_CQ for WAZ), reference name in Pays_dxcc (WAZ: the QSO's
// country), then the QSO's number, callsign, date, time, band, mode, reports
// and Qsl_Rec as "confirmed".
#include "awards/awardfiles.h"
#include "logbook/qsorecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace trafi {

class TraficTable;

enum class AwardView { Contactes = 0, Confirmes = 1, NonConfirmes = 2, NonContactes = 3 };

inline constexpr int kWazZones = 40;

struct AwardResult {
    AwardKind kind = AwardKind::Iota;
    QList<TQSO> list;                    // sorted as the grid after the summary
    QStringList remaining;               // reference lines never contacted, file order
    std::array<bool, kWazZones> wazContacted{};
    int wazType = 0;                     // 1..6 after a WAZ summary
};

using AwardProgress = std::function<void(int done, int total)>;

// "IOTA", "WAS", "DDFM", "DIFM", "WAZ".
QString AwardShortName(AwardKind kind);
// "Faire le bilan du programme IOTA ?" ... "Faire le bilan du WAZ ?"
QString AwardQuestion(AwardKind kind);
// Window caption after the summary: "Bilan du programme IOTA" ...
QString AwardCaption(AwardKind kind);
// Grid column the rows are sorted on after a summary: 7 (name) for DDFM, else 0.
int AwardSortColumn(AwardKind kind);

// The reference code slot of an entry.
QString AwardRefCode(AwardKind kind, const TQSO &q);
void SetAwardRefCode(AwardKind kind, TQSO &q, const QString &code);

// Sorts entries on the grid's sort column, ascending, ties kept in order.
void SortAwardList(AwardKind kind, QList<TQSO> &list);

// IOTA, WAS, DIFM: every record in the table's current order.
AwardResult RunPlainAward(AwardKind kind, QStringList lines, const TraficTable &table,
                          const AwardProgress &progress = {});

// ---- DDFM -------------------------------------------------------------------
enum class DdfmVariant { HfPhone = 0, HfCw = 1, Mobile = 2, Special = 3 };
// "HF/téléphonie", "HF/CW", "Mobile", "Mention spéciale".
const QStringList &DdfmVariantLabels();
// The special mentions offered by the combo, in order.
const QStringList &DdfmSpecialModes();
// Mode the variant keeps: "SSB", "CW", "MOBILE" or the special mention.
QString DdfmModeFilter(DdfmVariant v, const QString &special);
// Whether a QSO's mode counts for the variant: the HF phone variant takes
// every phone mode (SSB, USB, SSB/QRP, AM, FM...), the HF CW one every CW
// mode (CW/QRP...); "MOBILE" and a special mention compare the text exactly.
bool DdfmModeCounts(DdfmVariant v, const QString &special, const QString &mode,
                    const QString &submode = {});
// A band counts for the HF variants only when its class is "HF"; a band
// without a class (e.g. "70cm") does not.
bool DdfmBandCounts(DdfmVariant v, const QString &band);
// QSOs whose mode is exactly the filter, in the table's current order.
AwardResult RunDdfmAward(QStringList lines, const TraficTable &table, DdfmVariant v,
                         const QString &special, const AwardProgress &progress = {});

// ---- WAZ --------------------------------------------------------------------
// "Tous modes (mixed)" ... "Satellite (tous modes)" (types 1..6).
const QStringList &WazTypeLabels();
// "AM", "SSB", ... "MT63", "DIGITAL".
const QStringList &WazModes();
// Band-group items: "160m (tous modes)", "80m", ..., "Satellite (tous modes)".
const QStringList &WazBandItems();
// Band of a band-group item for the filter: "80m" ... "10m" for items 1..8.
QString WazBandText(int item);
// Items the five-band award accepts: 1, 2, 4, 6, 8.
bool WazFiveBandItem(int item);

struct WazChoice {
    int type = 1;        // 1..6
    QString mode;        // the combo's text (types 2, 3)
    QString band;        // band text (types 3, 4); empty: no band matches
};
// The filter in the logbook's filter syntax ("" = whole logbook).
QString WazFilterText(const WazChoice &c);
// A mode choice takes its class: "CW" every CW mode (CW/QRP...), "SSB" every
// SSB mode (USB, SSB/MOBILE...), "DIGITAL" every data mode (FT8, RTTY,
// PSK31...); the other words compare the mode text exactly.
bool WazKeeps(const WazChoice &c, const QString &mode, const QString &band, const QString &submode = {});
// Zone descriptions 1..40 for the non-contacted view (index 0 = zone 1).
const QStringList &WazZoneDescriptions();
AwardResult RunWazAward(const TraficTable &table, const WazChoice &c,
                        const AwardProgress &progress = {});

// ---- views ------------------------------------------------------------------
// Headers of the layout a view uses (9 columns for the list views, 2 else).
QStringList AwardHeaders(AwardKind kind, AwardView view);
// One list-layout row; the ninth cell holds "X"/"O" when mark is set.
QStringList AwardListRow(AwardKind kind, const TQSO &q, bool mark = false);
// Rows of a view in order (list views: entries filtered by confirmation;
// non-contacted: the remaining lines or the zones never contacted).
QList<QStringList> AwardRows(const AwardResult &r, AwardView view);

// ---- printing and applications -------------------------------------------------
// "Impression de la liste IOTA" ...
QString AwardPrintTitle(AwardKind kind);
// Page header of a printed view: "STATIONS CONTACTEES (IOTA)" ...
QString AwardViewCaption(AwardKind kind, AwardView view);
// The entries an application lists, in list order (confirmed ones; IOTA and
// DIFM only those of their continent / area groups).
QList<TQSO> ApplicationEntries(AwardKind kind, const QList<TQSO> &list);
// WAS mode column: "PHONE" for USB/LSB/SSB, "SAT." for Satellite, else the mode.
QString WasModeText(const QString &mode);
// DPF region of a département code: "01".."22", "" for "00", "20" or > 95,
// "Erreur !" for another non-numeric code.
QString DpfRegion(const QString &code);
enum class DdfmModeBox { None, Phone, Cw };
// Box of the DDFM form ticked for the first entry's mode (None: written as other mode).
DdfmModeBox DdfmModeBoxOf(const QString &mode);
// "Mixed Mode", "Single Mode", ... for WAZ types 1..6.
const QStringList &WazApplicationTypes();

} // namespace trafi
