/*
 * Describes the logbook record from one table, kFields, indexed by QsoField position: name, type
 * code, size and display width. makeDef turns an entry into a FieldDef with the maker's two
 * differences. The layout builders take the first 24 or 43 entries. The layout checks compare a
 * table's fields with the same entries, by name without regard to case and by storage kind.
 * TQSO::fromRow copies the 24 9.6a fields of one row.
 */
#include "logbook/qsorecord.h"

namespace trafi {

const char16_t kIncompatibleLogbook[] = u"Fichier incompatible avec cette version de TRAFILOG";

namespace {
struct FieldShape {
    const char *name;
    int type;
    int size;
    int displayWidth;
};
// Every function here indexes this array by QsoField position, so its order must follow the enum.
constexpr FieldShape kFields[QsoField::Count97] = {
    {"NmrQso", ftAutoInc, 0, 10},   {"Indicatif", ftString, 12, 12},
    {"Date", ftDate, 0, 10},        {"Heure", ftTime, 0, 10},
    {"Bande", ftString, 10, 10},    {"Mode", ftString, 10, 10},
    {"Rst_lui", ftString, 3, 3},    {"Rst_moi", ftString, 3, 3},
    {"Pays_dxcc", ftString, 30, 30}, {"Zone_CQ", ftString, 2, 2},
    {"Zone_ITU", ftString, 2, 2},   {"Zone_WAC", ftString, 2, 2},
    {"Iota", ftString, 6, 6},       {"Difm", ftString, 5, 5},
    {"Was_Ddfm", ftString, 2, 2},   {"Manager", ftMemo, 75, 10},
    {"Qsl_Rec", ftBoolean, 0, 5},   {"Qsl_Env", ftBoolean, 0, 5},
    {"IsPrinted", ftBoolean, 0, 5}, {"IsMarked", ftBoolean, 0, 5},
    {"Locator", ftString, 6, 6},    {"IsDxcc", ftBoolean, 0, 5},
    {"eQSL", ftBoolean, 0, 5},      {"AdifCode", ftInteger, 0, 10},
    // 9.7
    {"Frequence", ftFloat, 0, 10},  {"FreqRx", ftFloat, 0, 10},
    {"SousMode", ftString, 20, 20}, {"HeureFin", ftTime, 0, 10},
    {"IndicStation", ftString, 20, 20}, {"Operateur", ftString, 20, 20},
    {"MonLocator", ftString, 10, 10}, {"Puissance", ftFloat, 0, 10},
    {"LotwEnv", ftString, 1, 1},    {"LotwRec", ftString, 1, 1},
    {"LotwDateEnv", ftDate, 0, 10}, {"LotwDateRec", ftDate, 0, 10},
    {"eQslEnv", ftString, 1, 1},    {"eQslDateEnv", ftDate, 0, 10},
    {"eQslDateRec", ftDate, 0, 10}, {"QslDateEnv", ftDate, 0, 10},
    {"QslDateRec", ftDate, 0, 10},  {"QslVia", ftString, 40, 40},
    {"AdifExtra", ftWideMemo, 0, 10},
};

FieldDef makeDef(int i, LogbookMaker maker)
{
    FieldDef d;
    d.name = QString::fromLatin1(kFields[i].name);
    // Only Trafilog spells it "ADIFCode". fieldMatches ignores case, so both spellings pass the
    // layout check.
    if (i == QsoField::AdifCode && maker == LogbookMaker::Trafilog)
        d.name = QStringLiteral("ADIFCode");
    d.typeCode = kFields[i].type;
    d.typeName = fieldTypeName(d.typeCode);
    d.size = kFields[i].size;
    d.displayName = d.name;
    d.displayWidth = kFields[i].displayWidth;
    // NmrQso is the only read-only field, and only in a Trafilog logbook.
    d.readOnly = (i == QsoField::NmrQso && maker == LogbookMaker::Trafilog);
    return d;
}

bool fieldMatches(const FieldDef &f, int i)
{
    // Storage kinds are compared rather than type codes, so a field whose type code differs but
    // whose storage is the same still matches.
    return f.name.compare(QLatin1StringView(kFields[i].name), Qt::CaseInsensitive) == 0
        && f.storage() == storageOf(kFields[i].type);
}
} // namespace

QList<FieldDef> logbookFieldDefs(LogbookMaker maker, LogbookLayout layout)
{
    const int n = layout == LogbookLayout::V97 ? QsoField::Count97 : QsoField::Count;
    QList<FieldDef> defs;
    defs.reserve(n);
    for (int i = 0; i < n; ++i)
        defs.append(makeDef(i, maker));
    return defs;
}

QList<FieldDef> extendedFieldDefs()
{
    QList<FieldDef> defs;
    // Trafilog is passed, but the maker changes only NmrQso and AdifCode, both below Count, so
    // these 19 definitions are the same for either maker.
    for (int i = QsoField::Count; i < QsoField::Count97; ++i)
        defs.append(makeDef(i, LogbookMaker::Trafilog));
    return defs;
}

QList<IndexDef> logbookIndexDefs()
{
    auto make = [](const char16_t *name, const char *fields, bool ci, bool unique, bool primary) {
        IndexDef d;
        d.name = QString::fromUtf16(name);
        d.fields = QString::fromLatin1(fields);
        d.displayName = d.name;
        d.caseInsensitive = ci;
        d.unique = unique;
        d.primary = primary;
        return d;
    };
    // byNumero is the only primary and unique index, and the only one that compares with case. The
    // other four ignore case.
    return {
        make(kByNumero, "NmrQso;Indicatif;Date;Bande;Mode", false, true, true),
        make(kByIndicatif, "Indicatif", true, false, false),
        make(kByDate, "Date;Heure", true, false, false),
        make(kByBande, "Bande", true, false, false),
        make(kByMode, "Mode", true, false, false),
    };
}

bool isLogbookLayout(const TableData &data)
{
    const int n = data.fieldCount();
    // Exactly 24 fields is 9.6a. Between 25 and 42 fields the table is rejected. At 43 or more
    // only the first 43 are checked, so 45 fields whose first 43 match pass.
    if (n != QsoField::Count && n < QsoField::Count97)
        return false;
    const int known = n == QsoField::Count ? QsoField::Count : QsoField::Count97;
    for (int i = 0; i < known; ++i)
        if (!fieldMatches(data.fields[i], i))
            return false;
    return true;
}

bool hasExtendedFields(const TableData &data)
{
    // Only AdifExtra, the last 9.7 field, is checked here; the fields before it are those
    // isLogbookLayout checks.
    return data.fieldCount() >= QsoField::Count97 && fieldMatches(data.fields[QsoField::AdifExtra], QsoField::AdifExtra);
}

void checkLogbookLayout(const TableData &data)
{
    if (!isLogbookLayout(data))
        throw TableError(QString::fromUtf16(kIncompatibleLogbook));
}

TQSO::TQSO(int nmrQso, int adifCode, bool qslRec, bool qslEnv, bool isPrinted, bool isMarked,
           bool isDxcc, bool eqsl, QString indicatif, QString date, QString heure, QString bande,
           QString mode, QString rstLui, QString rstMoi, QString paysDxcc, QString zoneCq,
           QString zoneItu, QString zoneWac, QString iota, QString difm, QString wasDdfm,
           QString manager, QString locator)
    : NmrQso(nmrQso), AdifCode(adifCode), Qsl_Rec(qslRec), Qsl_Env(qslEnv),
      IsPrinted(isPrinted), IsMarked(isMarked), IsDxcc(isDxcc), eQSL(eqsl),
      Indicatif(std::move(indicatif)), Date(std::move(date)), Heure(std::move(heure)),
      Bande(std::move(bande)), Mode(std::move(mode)), Rst_lui(std::move(rstLui)),
      Rst_moi(std::move(rstMoi)), Pays_dxcc(std::move(paysDxcc)), Zone_CQ(std::move(zoneCq)),
      Zone_ITU(std::move(zoneItu)), Zone_WAC(std::move(zoneWac)), Iota(std::move(iota)),
      Difm(std::move(difm)), Was_Ddfm(std::move(wasDdfm)), Manager(std::move(manager)),
      Locator(std::move(locator))
{
}

TQSO TQSO::fromRow(const TableData &d, int row)
{
    namespace Q = QsoField;
    // Text and booleans come through TableData's conversions, and the two integers are narrowed to
    // int. Only positions below Count are read, so rows of either layout work.
    auto s = [&](int f) { return d.asString(row, f); };
    auto b = [&](int f) { return d.asBoolean(row, f); };
    return TQSO(int(d.asInteger(row, Q::NmrQso)), int(d.asInteger(row, Q::AdifCode)), b(Q::Qsl_Rec),
                b(Q::Qsl_Env), b(Q::IsPrinted), b(Q::IsMarked), b(Q::IsDxcc), b(Q::eQSL),
                s(Q::Indicatif), s(Q::Date), s(Q::Heure), s(Q::Bande), s(Q::Mode), s(Q::Rst_lui),
                s(Q::Rst_moi), s(Q::Pays_dxcc), s(Q::Zone_CQ), s(Q::Zone_ITU), s(Q::Zone_WAC),
                s(Q::Iota), s(Q::Difm), s(Q::Was_Ddfm), s(Q::Manager), s(Q::Locator));
}

} // namespace trafi
