/*
 * Turns award reference files and logbook rows into award lists. IOTA, WAS and DIFM hand each QSO
 * to AwardSummary, while DDFM and WAZ walk the table themselves so their variant's mode and band
 * tests apply first. Every runner visits records through table.RowAt, reports progress per record
 * and builds TQSO entries with the code in the award's own slot and the name in Pays_dxcc; finish
 * then sorts them with SortAwardList. The view and printing helpers only read an AwardResult, so
 * they rely on a runner having filled list, remaining and, for WAZ, wazContacted.
 */
#include "awards/awardlist.h"

#include "entry/vocabulary.h"
#include "logbook/logbooktable.h"
#include "logbook/modeclass.h"
#include "logbook/qsoextra.h"

#include <QCollator>
#include <QHash>
#include <QLocale>

#include <algorithm>

namespace trafi {

namespace {

namespace Q = QsoField;

// Turns a summary entry back into a TQSO. The reference name goes into Pays_dxcc and the code goes
// into the award's slot through SetAwardRefCode, so AwardRefCode reads it back for sorting and
// display.
TQSO entryQso(AwardKind kind, const AwardEntry &e)
{
    TQSO q;
    q.NmrQso = e.number;
    q.Indicatif = e.callsign;
    q.Date = e.date;
    q.Heure = e.time;
    q.Bande = e.band;
    q.Mode = e.mode;
    q.Rst_lui = e.rstSent;
    q.Rst_moi = e.rstReceived;
    q.Qsl_Rec = e.confirmed;
    q.Pays_dxcc = e.name;
    SetAwardRefCode(kind, q, e.code);
    return q;
}

// Copies one table row into the shape AwardSummary::add takes. field is the column chosen by
// awardField, so q.field holds the raw slot value that the summary later cuts into a key.
AwardQso awardQso(const TableData &d, int row, int field)
{
    AwardQso q;
    q.number = int(d.asInteger(row, Q::NmrQso));
    q.field = d.asString(row, field);
    q.callsign = d.asString(row, Q::Indicatif);
    q.date = d.asString(row, Q::Date);
    q.time = d.asString(row, Q::Heure);
    q.band = d.asString(row, Q::Bande);
    q.mode = d.asString(row, Q::Mode);
    q.rstSent = d.asString(row, Q::Rst_lui);
    q.rstReceived = d.asString(row, Q::Rst_moi);
    q.confirmed = d.asBoolean(row, Q::Qsl_Rec);
    return q;
}

// The QSO part of an entry (its reference and name stay).
void takeQso(TQSO &e, const TableData &d, int row)
{
    // The reference slot and Pays_dxcc are left untouched, so a later confirmed QSO can replace
    // the first one without losing the reference name. Callers set both themselves when they
    // create a new entry.
    e.NmrQso = int(d.asInteger(row, Q::NmrQso));
    e.Indicatif = d.asString(row, Q::Indicatif);
    e.Date = d.asString(row, Q::Date);
    e.Heure = d.asString(row, Q::Heure);
    e.Bande = d.asString(row, Q::Bande);
    e.Mode = d.asString(row, Q::Mode);
    e.Rst_lui = d.asString(row, Q::Rst_lui);
    e.Rst_moi = d.asString(row, Q::Rst_moi);
    e.Qsl_Rec = d.asBoolean(row, Q::Qsl_Rec);
}

// WAS and DDFM share the Was_Ddfm column and WAZ reads Zone_CQ. The return after the switch covers
// a value outside the enum.
int awardField(AwardKind kind)
{
    switch (kind) {
    case AwardKind::Iota: return Q::Iota;
    case AwardKind::Was: return Q::Was_Ddfm;
    case AwardKind::Ddfm: return Q::Was_Ddfm;
    case AwardKind::Difm: return Q::Difm;
    case AwardKind::Waz: return Q::Zone_CQ;
    }
    return Q::Iota;
}

// progress may be empty, which is the default argument of every runner; in that case nothing is
// called.
void report(const AwardProgress &p, int done, int total)
{
    if (p)
        p(done, total);
}

// Every runner returns through here, so every list is sorted by the same rule before any view
// reads it.
AwardResult finish(AwardResult r)
{
    SortAwardList(r.kind, r.list);
    return r;
}

} // namespace

QString AwardShortName(AwardKind kind)
{
    switch (kind) {
    case AwardKind::Iota: return QStringLiteral("IOTA");
    case AwardKind::Was: return QStringLiteral("WAS");
    case AwardKind::Ddfm: return QStringLiteral("DDFM");
    case AwardKind::Difm: return QStringLiteral("DIFM");
    case AwardKind::Waz: return QStringLiteral("WAZ");
    }
    return {};
}

QString AwardQuestion(AwardKind kind)
{
    switch (kind) {
    case AwardKind::Iota: return QStringLiteral("Faire le bilan du programme IOTA ?");
    case AwardKind::Was: return QStringLiteral("Faire le bilan du programme WAS ?");
    case AwardKind::Ddfm: return QStringLiteral("Faire le bilan du DDFM ?");
    case AwardKind::Difm: return QStringLiteral("Faire le bilan du DIFM ?");
    case AwardKind::Waz: return QStringLiteral("Faire le bilan du WAZ ?");
    }
    return {};
}

QString AwardCaption(AwardKind kind)
{
    return QStringLiteral("Bilan du programme ") + AwardShortName(kind);
}

// 7 is the name column of the list layout built by AwardHeaders (code, callsign, date, time, band,
// mode, RST, name, mark). DDFM therefore sorts by département name and every other award sorts by
// code.
int AwardSortColumn(AwardKind kind)
{
    return kind == AwardKind::Ddfm ? 7 : 0;
}

QString AwardRefCode(AwardKind kind, const TQSO &q)
{
    switch (kind) {
    case AwardKind::Iota: return q.Iota;
    case AwardKind::Was:
    case AwardKind::Ddfm: return q.Was_Ddfm;
    case AwardKind::Difm: return q.Difm;
    case AwardKind::Waz: return q.Zone_CQ;
    }
    return {};
}

// Inverse of AwardRefCode. WAS and DDFM write the same Was_Ddfm slot, and a kind outside the
// switch leaves q unchanged.
void SetAwardRefCode(AwardKind kind, TQSO &q, const QString &code)
{
    switch (kind) {
    case AwardKind::Iota: q.Iota = code; break;
    case AwardKind::Was:
    case AwardKind::Ddfm: q.Was_Ddfm = code; break;
    case AwardKind::Difm: q.Difm = code; break;
    case AwardKind::Waz: q.Zone_CQ = code; break;
    }
}

void SortAwardList(AwardKind kind, QList<TQSO> &list)
{
    // French collation: département and island names sort as a reader expects.
    QCollator coll{QLocale(QLocale::French, QLocale::France)};
    // byName is decided once from AwardSortColumn, so the sort key always matches the grid's sort
    // column.
    const bool byName = AwardSortColumn(kind) == 7;
    // stable_sort keeps entries that compare equal, by name or by code, in the order the runner
    // appended them, which is the logbook visit order.
    std::stable_sort(list.begin(), list.end(), [&](const TQSO &a, const TQSO &b) {
        return byName ? coll.compare(a.Pays_dxcc, b.Pays_dxcc) < 0
                      : coll.compare(AwardRefCode(kind, a), AwardRefCode(kind, b)) < 0;
    });
}

// lines is moved into the summary, which owns the reference list from then on. Rows with an empty
// award slot are skipped here; every other row, including one whose key is not in the file, is
// passed on and the summary decides whether it counts.
AwardResult RunPlainAward(AwardKind kind, QStringList lines, const TraficTable &table,
                          const AwardProgress &progress)
{
    AwardResult r;
    r.kind = kind;
    AwardSummary s(kind, std::move(lines));
    const TableData &d = table.Data();
    const int field = awardField(kind);
    const int n = table.RecordCount();
    // Records are visited by position through RowAt, so which QSO counts as the first for a
    // reference depends on the table's current sort and filter.
    for (int pos = 0; pos < n; ++pos) {
        const int row = table.RowAt(pos);
        if (!d.asString(row, field).isEmpty())
            s.add(awardQso(d, row, field));
        // Progress is reported for every record, skipped or not, so done always reaches total.
        report(progress, pos + 1, n);
    }
    // Entries come out in the summary's own order and are only sorted in finish.
    for (const AwardEntry &e : s.entries())
        r.list.append(entryQso(kind, e));
    r.remaining = s.remaining();
    return finish(std::move(r));
}

// ---- DDFM -------------------------------------------------------------------

const QStringList &DdfmVariantLabels()
{
    // Function-local static, built on the first call; the returned reference stays valid for the
    // rest of the run.
    static const QStringList l{QStringLiteral("HF/téléphonie"), QStringLiteral("HF/CW"),
                               QStringLiteral("Mobile"), QStringLiteral("Mention spéciale")};
    return l;
}

const QStringList &DdfmSpecialModes()
{
    // Combo order. For the Special variant the chosen text becomes the exact mode filter in
    // DdfmModeCounts.
    static const QStringList l{
        "CW",     "CW/MOBILE", "CW/QRP", "SSB",       "SSB/MOBILE", "SSB/QRP", "FM",
        "FM/MOBILE", "FM/QRP", "FM/RELAIS", "RTTY",   "PACKET",     "AMTOR",   "PACTOR",
        "CTOR",   "PSK31",     "MT63",   "SATELLITE", "METEOR",     "EME",     "ATV",
        "SSTV",   "RELAIS",    "MOBILE", "QRP",       "MAR/MOBILE"};
    return l;
}

// For the HF variants this text is only a label, because DdfmModeCounts classes their modes with
// modeFamily instead. Special returns the combo text unchanged.
QString DdfmModeFilter(DdfmVariant v, const QString &special)
{
    switch (v) {
    case DdfmVariant::HfPhone: return QStringLiteral("SSB");
    case DdfmVariant::HfCw: return QStringLiteral("CW");
    case DdfmVariant::Mobile: return QStringLiteral("MOBILE");
    case DdfmVariant::Special: return special;
    }
    return {};
}

// The HF variants class the mode together with its submode. Mobile and Special fall through the
// switch to an exact, case-sensitive comparison with DdfmModeFilter, so "SSB/MOBILE" does not
// count for Mobile.
bool DdfmModeCounts(DdfmVariant v, const QString &special, const QString &mode, const QString &submode)
{
    switch (v) {
    case DdfmVariant::HfPhone: return modeFamily(mode, submode) == ModeFamily::Phone;
    case DdfmVariant::HfCw: return modeFamily(mode, submode) == ModeFamily::Cw;
    case DdfmVariant::Mobile:
    case DdfmVariant::Special: break;
    }
    return mode == DdfmModeFilter(v, special);
}

bool DdfmBandCounts(DdfmVariant v, const QString &band)
{
    // Only the two HF variants look at the band. bandClass gives no value for a band it does not
    // know, and such a band is refused.
    if (v != DdfmVariant::HfPhone && v != DdfmVariant::HfCw)
        return true;
    const std::optional<QString> c = bandClass(band);
    return c && *c == u"HF";
}

// Walks the table itself rather than using AwardSummary, because a QSO must pass the variant's
// mode and band tests before it may claim a département.
AwardResult RunDdfmAward(QStringList lines, const TraficTable &table, DdfmVariant v,
                         const QString &special, const AwardProgress &progress)
{
    AwardResult r;
    r.kind = AwardKind::Ddfm;
    AwardReferences refs(AwardKind::Ddfm, std::move(lines));
    const TableData &d = table.Data();
    const bool extended = hasExtendedFields(d);
    // Mode texts repeat: each distinct one is classed once.
    QHash<QString, bool> counts;
    const int n = table.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        const int row = table.RowAt(pos);
        // Progress is reported before any continue, so records that are filtered out still advance
        // done.
        report(progress, pos + 1, n);
        const QString mode = d.asString(row, Q::Mode);
        // The submode is read only when the table has the extended fields; otherwise it stays
        // empty.
        const QString submode = extended ? d.asString(row, Q::SousMode) : QString();
        // The newline keeps each mode and submode pair distinct in the cache; for example mode
        // "SSB" with submode "USB" gets the key "SSB\nUSB". With no submode the key is the mode
        // alone.
        const QString modeKey = submode.isEmpty() ? mode : mode + u'\n' + submode;
        auto c = counts.constFind(modeKey);
        // Only the first occurrence of a key calls DdfmModeCounts, and later rows reuse the stored
        // answer.
        if (c == counts.cend())
            c = counts.insert(modeKey, DdfmModeCounts(v, special, mode, submode));
        if (!*c)
            continue;
        // awardQsoKey trims the slot and keeps two characters. An empty slot gives an empty key,
        // and that row is skipped.
        const QString key = awardQsoKey(AwardKind::Ddfm, d.asString(row, Q::Was_Ddfm));
        if (key.isEmpty())
            continue;
        const bool bandOk = DdfmBandCounts(v, d.asString(row, Q::Bande));
        // A key is pending only while it is in the file and no counting QSO has claimed it yet.
        if (refs.isPending(key)) {
            // A QSO on a band that does not count leaves the département pending.
            if (!bandOk)
                continue;
            // Every variant takes the line out, so "Non contactés" lists only
            // the départements still to work.
            const QStringList found = refs.claim(key);
            // claim can return several lines sharing one code. Each line gets its own entry with
            // the same QSO and the name taken from that line.
            for (const QString &line : found) {
                TQSO e;
                takeQso(e, d, row);
                e.Was_Ddfm = key;
                e.Pays_dxcc = awardName(AwardKind::Ddfm, line);
                r.list.append(e);
            }
            continue;
        }
        // The key is not pending, so it was either claimed earlier or is not in the file. Only a
        // confirmed QSO on a counting band can still replace an entry; for a key not in the file
        // the loop below finds no entry.
        if (!d.asBoolean(row, Q::Qsl_Rec) || !bandOk)
            continue;
        // The break means only the first unconfirmed entry with this key is replaced. takeQso
        // keeps that entry's code and name.
        for (TQSO &e : r.list) {
            if (e.Was_Ddfm == key && !e.Qsl_Rec) {
                takeQso(e, d, row);
                break;
            }
        }
    }
    // remaining holds the lines that no counting QSO claimed, in file order.
    r.remaining = refs.remaining();
    return finish(std::move(r));
}

// ---- WAZ --------------------------------------------------------------------

const QStringList &WazTypeLabels()
{
    static const QStringList l{QStringLiteral("Tous modes (mixed)"), QStringLiteral("Mode unique"),
                               QStringLiteral("Bande/mode uniques"), QStringLiteral("WAZ 5 bandes"),
                               QStringLiteral("160 mètres (tous modes)"),
                               QStringLiteral("Satellite (tous modes)")};
    return l;
}

const QStringList &WazModes()
{
    static const QStringList l{"AM",     "SSB",   "CW",   "RTTY",  "SSTV", "PACKET",
                               "AMTOR",  "PACTOR", "CTOR", "PSK31", "MT63", "DIGITAL"};
    return l;
}

const QStringList &WazBandItems()
{
    static const QStringList l{QStringLiteral("160m (tous modes)"), "80m", "40m", "30m", "20m",
                               "17m", "15m", "12m", "10m", QStringLiteral("Satellite (tous modes)")};
    return l;
}

// Indexes WazBandItems directly, so item 1 gives "80m" and item 8 gives "10m". Items 0 and 9 are
// the 160m and satellite groups, which have their own WAZ types, so they give an empty band.
QString WazBandText(int item)
{
    if (item < 1 || item > 8)
        return {};
    return WazBandItems().at(item);
}

bool WazFiveBandItem(int item)
{
    // Traced through WazBandItems, these items are 80m, 40m, 20m, 15m and 10m.
    return item == 1 || item == 2 || item == 4 || item == 6 || item == 8;
}

// Type 1 and any value outside 2..6 give an empty text, which means the whole logbook. For
// example, type 3 with mode "CW" and band "20m" gives "Mode='CW' and Bande='20m'".
QString WazFilterText(const WazChoice &c)
{
    const QString mode = QStringLiteral("Mode='") + c.mode + QStringLiteral("'");
    const QString band = QStringLiteral("Bande='") + c.band + QStringLiteral("'");
    switch (c.type) {
    case 2: return mode;
    case 3: return mode + QStringLiteral(" and ") + band;
    // The five-band award is worked in any mode: the mode box is hidden.
    case 4: return band;
    case 5: return QStringLiteral("Bande='160m'");
    case 6: return QStringLiteral("Mode='SATELLITE'");
    default: return {};
    }
}

namespace {

// Three choices match by class: DIGITAL takes every data mode, CW the CW family and SSB any mode
// whose base mode is SSB. Any other word, such as "RTTY" or "AM", must equal the stored mode
// exactly.
bool wazModeKeeps(const QString &chosen, const QString &mode, const QString &submode)
{
    if (chosen == u"DIGITAL")
        return isDataMode(mode, submode);
    if (chosen == u"CW")
        return modeFamily(mode, submode) == ModeFamily::Cw;
    if (chosen == u"SSB")
        return baseMode(mode, submode) == u"SSB";
    return mode == chosen;
}

} // namespace

// Uses the same type numbers as WazFilterText. Type 1 and unknown types keep every QSO, type 4
// ignores the mode, and types 5 and 6 compare a fixed band or mode text.
bool WazKeeps(const WazChoice &c, const QString &mode, const QString &band, const QString &submode)
{
    switch (c.type) {
    case 2: return wazModeKeeps(c.mode, mode, submode);
    case 3: return wazModeKeeps(c.mode, mode, submode) && band == c.band;
    case 4: return band == c.band;
    case 5: return band == u"160m";
    case 6: return mode == u"SATELLITE";
    default: return true;
    }
}

const QStringList &WazZoneDescriptions()
{
    // Index z holds the text for zone z+1, and AwardRows reads desc[z] for each zone never
    // contacted. The list must therefore have one entry per zone, in zone order.
    static const QStringList l{
        QStringLiteral("KL (Alaska), VY1/VE8 Yukon, territoires nord-ouest à l'ouest de 102 degrés"),
        QStringLiteral("V02 Labrador, VE2 Quebec a/c du 50eme parallèle, territoires VE8 à l'est de 102 degrés"),
        QStringLiteral("VE7, W6, et les états W7 suivants: Arizona, Idaho, Nevada, Oregon, Utah, Washington"),
        QStringLiteral("VE3, VE4, VE5, VE6, VE8 (Akimiski Island), les états W7: Montana et Wyoming. W0, W9, W8 (excepté West Virginia), W5, et les états W4 suivants: Alabama, Tennessee, et Kentucky"),
        QStringLiteral("4U1UN, CY9, CY0, FP, VE1/VE9, VY2, VO1 et la portion VE2 Quebec au sud du 50eme parallèle, VP9, W1, W2, W3, et les états W4 suivants: Florida, Georgia, South Carolina, North Carolina, Virginia, et l'état W8 de West Virginia"),
        QStringLiteral("XE/XF, XF4 (Revilla Gigedo)"),
        QStringLiteral("FO (Clipperton), HK0 (San Andres), HP, HR, TG, TI, TI9, V3, YN, et YS"),
        QStringLiteral("C6, CO, FG, FJ, FM, FS, HH, HI, J3, J6, J7, J8, KG4 (Guantanamo), KP1, KP2, KP4, KP5,PJ (Saba, St Maarten, St Eustatius), V2, V4, VP2, VP5, YV0 (Aves Is.), ZF, 6Y, et 8P"),
        QStringLiteral("FY, HK, HK0 (Malpelo), P4, PJ (Bonaire, Curacao), PZ, YV, 8R, et 9Y"),
        QStringLiteral("CP, HC, HC8, et OA"),
        QStringLiteral("PY, PY0, et ZP"),
        QStringLiteral("3Y (Peter I), CE, CE0 (Easter Is., Juan Fernandez Is., San Felix Is.)"),
        QStringLiteral("CX, LU, VP8 Islands"),
        QStringLiteral("C3, CT, CU, DL, EA, EA6, El, F, G, GD, GI, GJ, GM, GU, GW, HB, HB0, LA, LX, ON, OY, OZ, PA, SM, ZB, 3A, et 4U1ITU"),
        QStringLiteral("ES (UR), HA, HV, I, IS0, LY (UP), OE, OH, OH0, OJ0, OK, OM, S5, SP, T7, T9, TK, UA2, YL (UQ), YU, ZA, 1A0, Z3, 9A, et 9H"),
        QStringLiteral("UR-UZ, EU-EW, ER, UA1, UA3, UA4, UA6, UA9 (S,W), US, UC, UO, et R1M"),
        QStringLiteral("EZ, EY, EX, UA9 (A, C, F, G, J, K, L, M, Q, X) UK, UN-UQ, UH, UI, et UJ-UM"),
        QStringLiteral("UA8 (T, V), UA9 (H, O, U, V, Y, Z), et UA0 (A, B, H, S, U, W)"),
        QStringLiteral("UA0 (C, D, F, I, J, K, L, Q, X, Z)"),
        QStringLiteral("E4, JY, LZ, OD, SV, TA, YK, YO, ZC4, 4X, et 5B"),
        QStringLiteral("4J, 4K, 4L, A4, A6, A7, A9, AP, EK, EP, HZ, UD, UF, UG, YA, YI, 7O, et 9K"),
        QStringLiteral("A5, S2, VU, VU (Laccadive Is.), 4S, 8Q, et 9N"),
        QStringLiteral("JT, UA0Y, BY3G-L, BY9A-L, BY9T-Z, et BY0"),
        QStringLiteral("BV, BY1, BY2, BY3A-F, BY3M-S, BY3T-Z, BY4, BY5, BY6, BY7, BY8, BY9M-S, VS6, VR, et XX"),
        QStringLiteral("HL, JA, et P5"),
        QStringLiteral("HS, VU (îles Andaman and Nicobar), XV(3W), XU, XW, XZ, and 1S (îles Spratly)"),
        QStringLiteral("DU, JD1 (Minami Torishima), JD1 (Ogasawara), T8(KC6) (Palau), KH2 Guam, KH0 (Marianas Is.), V6 (Fed. States of Micronesia), et BS7 (Scarborough Reef)"),
        QStringLiteral("H4, P2, V8, YB, 9M, et 9V"),
        QStringLiteral("VK6, VK8, VK9X (Christmas Is.), VK9Y (Cocos-Keeling Is.), et certaines stations antarctiques"),
        QStringLiteral("VK1, VK5, VK7, VK9L (Lord Howe Is.), VK9 (Willis Is.), VK9 (Mellish Reef), VK0 (Macquarie Is.), et certaines stations antarctiques"),
        QStringLiteral("C2, FO (Marquises), KH1, KH3, KH4, KH5, KH6, KH7, KH9, T2, T3, V7, et ZK3"),
        QStringLiteral("A3, FK, FO (excepté les îles Marquises et Clipperton), FW, H40 (Temotu), KH8, VK9 (Norfolk Is.) VP6, YJ, ZK1, ZK2, ZL, 3D2, 5W, et certaines stations antarctiques"),
        QStringLiteral("CN, CT3, EA8, EA9, IG9, IH9 (Pantelleria Is.), S0, 3V, et 7X"),
        QStringLiteral("ST, SU, et 5A"),
        QStringLiteral("C5, D4, EL, J5, TU, TY, TZ, XT, 3X, 5N, 5T, 5U, 5V, 6W, 9G, et 9L"),
        QStringLiteral("D2, TJ, TL, TN, S9, TR, TT, ZD7, ZD8, 3C, 9J, 9G, 9Q, 9U, et 9X"),
        QStringLiteral("C9, ET, E3, J2, T5, 5H, 5X, 5Z, 7O, et 7Q"),
        QStringLiteral("A2, V5, ZD9, Z2, ZS1-ZS8, 3DA, 3Y (Bouvet Is.), 7P, et certaines stations antarctiques"),
        QStringLiteral("D6, FT-W, FT-X, FT-Z, FH, FR, S7, VK0 (Heard Is.), VQ9, 3B6/7, 3B8, 3B9, 5R8, et certaines stations antarctiques"),
        QStringLiteral("JW, JX, OX, TF, et 4K2 (Franz Josef Land)"),
    };
    return l;
}

// Zones are the fixed slots 1..kWazZones, so no reference file is used. wazContacted records which
// slots hold a QSO, because a default TQSO in the array cannot show that.
AwardResult RunWazAward(const TraficTable &table, const WazChoice &c, const AwardProgress &progress)
{
    AwardResult r;
    r.kind = AwardKind::Waz;
    r.wazType = c.type;
    std::array<TQSO, kWazZones> zones;
    const TableData &d = table.Data();
    const bool extended = hasExtendedFields(d);
    const int n = table.RecordCount();
    for (int pos = 0; pos < n; ++pos) {
        const int row = table.RowAt(pos);
        // Progress is reported before the filters, so every record advances done.
        report(progress, pos + 1, n);
        if (!WazKeeps(c, d.asString(row, Q::Mode), d.asString(row, Q::Bande),
                      extended ? d.asString(row, Q::SousMode) : QString()))
            continue;
        const QString zone = d.asString(row, Q::Zone_CQ);
        // Only the two-digit form "01".."40" names a zone.
        if (zone.size() != 2 || !zone[0].isDigit() || !zone[1].isDigit())
            continue;
        const int z = zone.toInt();
        // "00" gives 0 and "41" gives 41. Both fall outside 1..kWazZones and are skipped; a
        // one-character zone such as "5" was already refused by the size test.
        if (z < 1 || z > kWazZones)
            continue;
        // The slot index is z-1, so zone "14" uses zones[13].
        TQSO &e = zones[size_t(z - 1)];
        const bool confirmed = d.asBoolean(row, Q::Qsl_Rec);
        // The first kept QSO fills the slot. After that, only a confirmed QSO replaces an
        // unconfirmed one, so the first confirmed QSO stays. Pays_dxcc here is the QSO's own
        // country rather than a reference name.
        if (!r.wazContacted[size_t(z - 1)] || (confirmed && !e.Qsl_Rec)) {
            takeQso(e, d, row);
            e.Zone_CQ = zone;
            e.Pays_dxcc = d.asString(row, Q::Pays_dxcc);
            r.wazContacted[size_t(z - 1)] = true;
        }
    }
    // Entries are appended in zone order. finish then sorts on the two-digit codes, which gives
    // the same order.
    for (int z = 0; z < kWazZones; ++z)
        if (r.wazContacted[size_t(z)])
            r.list.append(zones[size_t(z)]);
    return finish(std::move(r));
}

// ---- views ------------------------------------------------------------------

QStringList AwardHeaders(AwardKind kind, AwardView view)
{
    QString code, name;
    // WAZ headers depend on the view: the non-contacted rows show zone numbers and descriptions,
    // while the list rows show the QSO's DXCC country.
    switch (kind) {
    case AwardKind::Iota: code = "IOTA"; name = QStringLiteral("ÎLE OU GROUPE D'ÎLES"); break;
    case AwardKind::Difm: code = "DIFM"; name = QStringLiteral("ÎLE OU GROUPE D'ÎLES"); break;
    case AwardKind::Was: code = "WAS"; name = "ETAT"; break;
    case AwardKind::Ddfm: code = "DEPT"; name = "DEPARTEMENT"; break;
    case AwardKind::Waz:
        code = view == AwardView::NonContactes ? "ZONES" : "WAZ";
        name = view == AwardView::NonContactes ? "DESCRIPTION" : "PAYS DXCC";
        break;
    }
    // The non-contacted layout has two columns; every list layout has nine, the last one untitled
    // for the mark.
    if (view == AwardView::NonContactes)
        return {code, name};
    return {code, "INDICATIF", "DATE", "TU", "BANDE", "MODE", "RST", name, QString()};
}

QStringList AwardListRow(AwardKind kind, const TQSO &q, bool mark)
{
    // The RST column shows only Rst_lui. The ninth cell is "X" for a confirmed entry and "O" for
    // one that is not, but only when mark is set.
    return {AwardRefCode(kind, q), q.Indicatif, q.Date,   q.Heure, q.Bande, q.Mode,
            q.Rst_lui,             q.Pays_dxcc, mark ? (q.Qsl_Rec ? "X" : "O") : QString()};
}

QList<QStringList> AwardRows(const AwardResult &r, AwardView view)
{
    QList<QStringList> rows;
    if (view == AwardView::NonContactes) {
        if (r.kind == AwardKind::Waz) {
            const QStringList &desc = WazZoneDescriptions();
            for (int z = 0; z < kWazZones; ++z)
                if (!r.wazContacted[size_t(z)])
                    rows.append({QStringLiteral("N° ") + QString::number(z + 1), desc[z]});
            return rows;
        }
        for (const QString &line : r.remaining) {
            // awardUncontactedRow uses this view's own column widths, which can be longer than the
            // list views' (a WAS name is cut at 36 characters rather than 30).
            const auto cells = awardUncontactedRow(r.kind, line);
            rows.append({cells.first, cells.second});
        }
        return rows;
    }
    // Contactes takes every entry, while Confirmes and NonConfirmes split on Qsl_Rec. mark is not
    // passed, so the ninth cell is empty.
    for (const TQSO &q : r.list) {
        if (view == AwardView::Confirmes && !q.Qsl_Rec)
            continue;
        if (view == AwardView::NonConfirmes && q.Qsl_Rec)
            continue;
        rows.append(AwardListRow(r.kind, q));
    }
    return rows;
}

// ---- printing and applications -------------------------------------------------

QString AwardPrintTitle(AwardKind kind)
{
    return QStringLiteral("Impression de la liste ") + AwardShortName(kind);
}

QString AwardViewCaption(AwardKind kind, AwardView view)
{
    const QString n = AwardShortName(kind);
    const QString tail = QStringLiteral(" (") + n + QStringLiteral(")");
    // Confirmes leaves the switch and gets an empty caption.
    switch (view) {
    case AwardView::Contactes: return QStringLiteral("STATIONS CONTACTEES") + tail;
    case AwardView::NonConfirmes: return QStringLiteral("STATIONS NON CONFIRMEES") + tail;
    case AwardView::NonContactes: return n + QStringLiteral(" NON CONTACTES") + tail;
    case AwardView::Confirmes: break;
    }
    return {};
}

QList<TQSO> ApplicationEntries(AwardKind kind, const QList<TQSO> &list)
{
    // Group prefixes compared against the first two characters of an entry's code,
    // case-sensitively.
    static const QStringList iota{"EU", "AF", "AN", "AS", "NA", "OC", "SA"};
    static const QStringList difm{"MA", "AT", "ME", "TK"};
    QList<TQSO> out;
    for (const TQSO &q : list) {
        if (!q.Qsl_Rec)
            continue;
        // For example, the IOTA code "EU-005" has the head "EU" and is kept. WAS, DDFM and WAZ
        // entries pass on confirmation alone.
        const QString head = AwardRefCode(kind, q).left(2);
        if (kind == AwardKind::Iota && !iota.contains(head))
            continue;
        if (kind == AwardKind::Difm && !difm.contains(head))
            continue;
        out.append(q);
    }
    return out;
}

QString WasModeText(const QString &mode)
{
    // Comparisons are exact and case-sensitive, so "usb" or "SATELLITE" pass through unchanged.
    if (mode == u"USB" || mode == u"LSB" || mode == u"SSB")
        return QStringLiteral("PHONE");
    if (mode == u"Satellite")
        return QStringLiteral("SAT.");
    return mode;
}

QString DpfRegion(const QString &code)
{
    // These two codes are not numeric, so they are answered before toInt.
    if (code == u"2A" || code == u"2B")
        return QStringLiteral("09");
    bool ok = false;
    const int n = code.toInt(&ok);
    // A code that toInt cannot read, such as "AB", gives the error text rather than an empty
    // string.
    if (!ok)
        return QStringLiteral("Erreur !");
    static const int regions[] = {
        //  0   1   2   3   4   5   6   7   8   9
        0,  22, 18, 3,  20, 20, 20, 22, 8,  15,   // 0x
        8,  12, 15, 20, 4,  3,  19, 19, 7,  13,   // 1x
        0,  5,  6,  13, 2,  10, 22, 11, 7,  6,    // 2x
        12, 15, 15, 2,  12, 6,  7,  7,  22, 10,   // 3x
        2,  7,  22, 3,  17, 7,  15, 2,  12, 17,   // 4x
        4,  8,  8,  17, 14, 14, 6,  14, 5,  16,   // 5x
        18, 4,  16, 3,  2,  15, 12, 1,  1,  22,   // 6x
        10, 5,  17, 22, 22, 21, 11, 21, 21, 19,   // 7x
        18, 15, 15, 20, 20, 17, 19, 13, 14, 5,    // 8x
        10, 21, 21, 21, 21, 21,                   // 90-95
    };
    // The table is indexed by the numeric value, so "05" and "5" both read regions[5]. A zero
    // entry, a negative value or a value above 95 gives an empty string.
    if (n < 0 || n > 95 || regions[n] == 0)
        return QString();
    // The result is padded to two digits; for example, regions[3] holds 3, so "03" becomes "03"
    // and "3" also becomes "03".
    return QStringLiteral("%1").arg(regions[n], 2, 10, QLatin1Char('0'));
}

DdfmModeBox DdfmModeBoxOf(const QString &mode)
{
    // Only exact matches tick a box: "SSB/QRP" or "usb" give None.
    if (mode == u"SSB" || mode == u"USB" || mode == u"LSB")
        return DdfmModeBox::Phone;
    if (mode == u"CW")
        return DdfmModeBox::Cw;
    return DdfmModeBox::None;
}

const QStringList &WazApplicationTypes()
{
    // Same order as WazTypeLabels, so WAZ type t reads index t-1.
    static const QStringList l{"Mixed Mode", "Single Mode", "Single Band (single mode)", "5BWAZ",
                               "160 Meter", "Satellite WAZ"};
    return l;
}

} // namespace trafi
