/*
 * Creates, checks and upgrades the server tables of the shared logbook. Its columns are the
 * logbook's field definitions, lowercased and kept in definition order, so column i matches field
 * i. createSchema makes the version table, the metadata table, the number sequence, the qso table
 * and the change log. finishSchema then adds the indexes and the triggers that record every row
 * change, send a notification and raise row_version. When a logbook is opened, checkSchema
 * compares the stored version with kSharedSchemaVersion and runs the upgrade steps inside one
 * transaction.
 */
#include "sharedlog/schema.h"

#include "logbook/qsorecord.h"

#include <functional>
#include <vector>

namespace trafi {

const QStringList &qsoColumns()
{
    // The list is built once, on the first call. Because ident quotes each name, the server
    // columns are exactly these lowercase forms.
    static const QStringList cols = [] {
        QStringList out;
        for (const FieldDef &d : logbookFieldDefs(LogbookMaker::Trafimig, LogbookLayout::V97))
            out.append(d.name.toLower());
        return out;
    }();
    return cols;
}

QByteArray qsoColumnList(const PgConnection &c)
{
    QByteArray out;
    for (const QString &n : qsoColumns()) {
        if (!out.isEmpty())
            out += ',';
        // The names come out comma-separated in field order, each one quoted by the connection.
        out += c.ident(n);
    }
    return out;
}

namespace {
const char *sqlType(const FieldDef &d)
{
    // Only the three numeric storages get their own types; both text storages, and anything else,
    // become text.
    switch (d.storage()) {
    case Storage::Integer: return "integer";
    case Storage::Boolean: return "boolean";
    case Storage::Float: return "double precision";
    default: return "text";
    }
}

// Upgrades from version n to n + 1, at index n - 1. None yet: version 1 is
// the first; a later release appends its steps here.
const std::vector<std::function<void(PgConnection &)>> &upgrades()
{
    // With no steps in the list, checkSchema accepts only the current version as it stands.
    static const std::vector<std::function<void(PgConnection &)>> steps;
    return steps;
}
} // namespace

bool hasSharedSchema(PgConnection &c)
{
    // to_regclass gives null when no such table is visible, so the query never fails on a database
    // that lacks it.
    return !c.exec("SELECT to_regclass('schema_version')").isNull(0, 0);
}

void createSchema(PgConnection &c)
{
    const QList<FieldDef> defs = logbookFieldDefs(LogbookMaker::Trafimig, LogbookLayout::V97);
    QByteArray cols;
    for (int i = 0; i < defs.size(); ++i) {
        // Each column starts with a comma because the qso table below already opens with uid,
        // row_version and record_status. Index i lines up in defs and in qsoColumns because both
        // come from the same definitions.
        cols += ",\n  " + c.ident(qsoColumns()[i]) + ' ' + sqlType(defs[i]);
        // Only the QSO number is constrained; UNIQUE also gives it its own index.
        if (i == QsoField::NmrQso)
            cols += " NOT NULL UNIQUE";
    }
    c.exec("CREATE TABLE schema_version (version integer NOT NULL)");
    c.exec("INSERT INTO schema_version VALUES ($1)", {PgParam::number(kSharedSchemaVersion)});
    c.exec("CREATE TABLE logbook_meta (layout bytea NOT NULL, "
           "created timestamptz NOT NULL DEFAULT now())");
    // Server numbers start at 0, while queued provisional numbers are below 0, so the two can
    // never collide.
    c.exec("CREATE SEQUENCE qso_number MINVALUE 0 START 0");
    c.exec("CREATE TABLE qso (\n  uid uuid NOT NULL UNIQUE,\n"
           "  row_version bigint NOT NULL DEFAULT 1,\n"
           "  record_status smallint NOT NULL DEFAULT 0" + cols + ")");
    // The trigger from finishSchema adds one row per change. clock_timestamp records the actual
    // moment, not the start of the transaction.
    c.exec("CREATE TABLE qso_change (id bigserial PRIMARY KEY, nmrqso integer NOT NULL, "
           "kind char(1) NOT NULL, at timestamptz NOT NULL DEFAULT clock_timestamp())");
}

void finishSchema(PgConnection &c)
{
    const QByteArray nmr = c.ident(qsoColumns()[QsoField::NmrQso]);
    const QByteArray call = c.ident(qsoColumns()[QsoField::Indicatif]);
    const QByteArray date = c.ident(qsoColumns()[QsoField::Date]);
    const QByteArray time = c.ident(qsoColumns()[QsoField::Heure]);
    const QByteArray band = c.ident(qsoColumns()[QsoField::Bande]);
    const QByteArray mode = c.ident(qsoColumns()[QsoField::Mode]);
    // The five named orders (byNumero is the unique number's own index),
    // built once after the bulk load rather than row by row.
    c.exec("CREATE INDEX qso_by_indicatif ON qso (lower(" + call + "))");
    c.exec("CREATE INDEX qso_by_date ON qso (" + date + ',' + time + ")");
    c.exec("CREATE INDEX qso_by_bande ON qso (lower(" + band + "))");
    c.exec("CREATE INDEX qso_by_mode ON qso (lower(" + mode + "))");
    // The lock makes writers take change ids in commit order, so a position
    // that has seen id n has seen every change below it.
    c.exec("CREATE FUNCTION qso_log_change() RETURNS trigger LANGUAGE plpgsql AS $$\n"
           "DECLARE change_id bigint;\n"
           "BEGIN\n"
           "  PERFORM pg_advisory_xact_lock(7472616669);\n"
           "  IF TG_OP = 'DELETE' THEN\n"
           "    INSERT INTO qso_change (nmrqso, kind) VALUES (OLD." + nmr + ", 'D') RETURNING id INTO change_id;\n"
           "  ELSE\n"
           "    IF TG_OP = 'UPDATE' AND OLD." + nmr + " <> NEW." + nmr + " THEN\n"
           "      INSERT INTO qso_change (nmrqso, kind) VALUES (OLD." + nmr + ", 'D');\n"
           "    END IF;\n"
           "    INSERT INTO qso_change (nmrqso, kind) VALUES (NEW." + nmr + ", left(TG_OP, 1))"
           " RETURNING id INTO change_id;\n"
           "  END IF;\n"
           "  PERFORM pg_notify('" + QByteArray(kNotifyChannel) + "', change_id::text);\n"
           "  RETURN NULL;\n"
           "END $$");
    // This runs after each inserted, updated or deleted row and notifies with the new change id.
    // An update that changes the number first logs 'D' for the old number, then 'U' for the new
    // one.
    c.exec("CREATE TRIGGER qso_changed AFTER INSERT OR UPDATE OR DELETE ON qso "
           "FOR EACH ROW EXECUTE FUNCTION qso_log_change()");
    c.exec("CREATE FUNCTION qso_next_version() RETURNS trigger LANGUAGE plpgsql AS $$\n"
           "BEGIN NEW.row_version := OLD.row_version + 1; RETURN NEW; END $$");
    // It runs BEFORE UPDATE so the stored row_version is always the old value plus 1, whatever the
    // UPDATE itself set; inserts keep the default of 1.
    c.exec("CREATE TRIGGER qso_versioned BEFORE UPDATE ON qso "
           "FOR EACH ROW EXECUTE FUNCTION qso_next_version()");
}

void checkSchema(PgConnection &c, const ConnectionParams &p)
{
    // This check comes first so a database without the shared tables gets this message instead of
    // an SQL error.
    if (!hasSharedSchema(c))
        throw SharedLogError(QStringLiteral("La base « %1 » ne contient pas de carnet partagé.\n"
                                            "Publiez d'abord un carnet sur ce serveur.")
                                 .arg(p.database));
    PgResult r = c.exec("SELECT max(version) FROM schema_version");
    // An empty version table gives null, which is read as 0 and then refused below as unreadable.
    const int version = r.isNull(0, 0) ? 0 : int(r.number(0, 0));
    if (version > kSharedSchemaVersion)
        throw SharedLogError(
            QStringLiteral("Le carnet partagé « %1 » a été créé par une version plus récente de TRAFILOG "
                           "(schéma %2, ce programme connaît le schéma %3).\n"
                           "Mettez TRAFILOG à jour sur ce poste pour l'ouvrir.")
                .arg(p.displayName())
                .arg(version)
                .arg(kSharedSchemaVersion));
    if (version == kSharedSchemaVersion)
        return;
    // Each version from 1 up to the current one needs its own step. With current version 3, steps
    // 0 and 1 must exist; otherwise nothing on the server is touched.
    if (version < 1 || size_t(kSharedSchemaVersion - 1) > upgrades().size())
        throw SharedLogError(
            QStringLiteral("Le carnet partagé « %1 » a un schéma que ce programme ne sait pas lire "
                           "(schéma %2, ce programme connaît le schéma %3).\n"
                           "Aucune modification n'a été faite sur le serveur.")
                .arg(p.displayName())
                .arg(version)
                .arg(kSharedSchemaVersion));
    // Older and known: upgraded in one transaction, all steps or none.
    c.begin();
    try {
        for (int v = version; v < kSharedSchemaVersion; ++v)
            upgrades()[size_t(v - 1)](c);
        c.exec("UPDATE schema_version SET version = $1", {PgParam::number(kSharedSchemaVersion)});
        c.commit();
    } catch (...) {
        c.rollbackQuietly();
        throw;
    }
}

} // namespace trafi
