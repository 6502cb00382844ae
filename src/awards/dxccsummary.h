#pragma once
// The DXCC award summaries over the open logbook and the DXCC list.
//
// QSOs are grouped by their ADIF code (never by the country name); codes that
// are not in the DXCC list never count. Each summary lists one QSO per
// country and leaves the table in a known order:
//   Contacted   sort "AdifCode;Date;Heure", back on "byNumero" afterwards;
//               a country's first confirmed QSO (Qsl_Rec), else its last one.
//   ModeOrBand  same order; the first confirmed QSO that matches the choice,
//               unless a confirmed QSO carrying IsDxcc comes first.
//   EQsl        the "byIndicatif" order, left on it; eQSL is the confirmation.
//   Lotw        sort "AdifCode;Date;Heure", back on "byNumero"; every country
//               confirmed by QSL or by LoTW (received "Y" or "V") in the
//               choice, with its first LoTW-confirmed QSO, else its first
//               QSL-confirmed one. A 9.6a logbook has no LoTW: QSL only.
//
//   DxccSummary s = RunDxccSummary(table, dxccList(), DxccSummaryKind::Contacted);
//   s.rows[i].qso ... s.rows[i].column3 ... s.contacted / s.confirmed
#include "logbook/qsorecord.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace trafi {

class DxccList;
class TraficTable;

enum class DxccSummaryKind { Contacted, ModeOrBand, EQsl, Lotw };

// The sixteen choices of the mode or band dialog, in order ("Mixte",
// "Phone", "CW", "Satellite", "RTTY", "Digital", "160m" ... "6m").
const QStringList &DxccChoiceLabels();
// One choice against a QSO: a mode choice takes every mode of its class, in
// any case (Phone: phone and image modes; Digital: every data mode, RTTY
// too; a 9.7 record's submode counts when its mode is no mode); a band
// choice compares the band text exactly.
bool DxccChoiceMatches(int choice, const QString &mode, const QString &band, const QString &submode = {});

struct DxccRow {
    TQSO qso;
    QString column3;   // "Confirmé", "", the chosen label, or how the
                       // country is confirmed ("LoTW", "QSL", "LoTW + QSL")
};

struct DxccSummary {
    DxccSummaryKind kind = DxccSummaryKind::Contacted;
    int choice = 0;
    QList<DxccRow> rows;   // sorted by callsign (ordinal), ascending
    int contacted = 0;     // countries listed
    int confirmed = 0;     // of them, confirmed (Contacted kind only)
    int lotw = 0;          // of them, confirmed by LoTW (Lotw kind only)
};

// A LoTW received status that confirms: "Y" (confirmed) or "V" (credited).
bool LotwConfirms(QStringView status);

// Progress: called with the number of records visited so far.
using DxccProgress = std::function<void(int done, int total)>;

// Runs one summary over the table's records (its filter applies).
DxccSummary RunDxccSummary(TraficTable &table, const DxccList &list, DxccSummaryKind kind,
                           int choice = 0, const DxccProgress &progress = {});

// Header of the fourth grid column: "QSL", "BANDE" or "CONFIRMATION".
QString DxccColumn3Header(DxccSummaryKind kind);
// The closing message; fileName without its folder.
QString DxccClosingMessage(const DxccSummary &s, const QString &fileName);

}  // namespace trafi
