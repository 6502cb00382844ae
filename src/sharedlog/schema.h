#pragma once
// The shared logbook's tables on the server, created and upgraded here:
//
//   schema_version  one row: the version of what follows
//   logbook_meta    the logbook's field and index definitions (an empty .tfb image)
//   qso             one row per QSO: the 43 fields of the 9.7 record (the kept
//                   ADIF fields in adifextra), uid (made by the position that
//                   logged it, so a resend cannot double it), row_version
//                   (raised by every update, so two positions cannot silently
//                   overwrite each other), record_status (the table's own
//                   record status, so a local copy keeps the file's bytes)
//   qso_number      the sequence that numbers new QSOs
//   qso_change      every insert, update and delete in commit order, written by
//                   a trigger that also sends NOTIFY trafilog_qso with the id
#include "sharedlog/pgconn.h"

#include <QStringList>

namespace trafi {

inline constexpr const char kNotifyChannel[] = "trafilog_qso";

// Column names of the 43 fields, in record order ("nmrqso", "indicatif", ...).
const QStringList &qsoColumns();
// The columns quoted and joined: "nmrqso","indicatif",...
QByteArray qsoColumnList(const PgConnection &c);

// True when the base holds a shared logbook (whatever its version).
bool hasSharedSchema(PgConnection &c);
// Creates the tables (in the caller's transaction). The order indexes and
// the triggers are made by finishSchema, after the bulk load.
void createSchema(PgConnection &c);
void finishSchema(PgConnection &c);
// Checks the version, upgrading an older one this program knows how to;
// throws SharedLogError (French) for no shared logbook, an unknown older
// version or a newer one.
void checkSchema(PgConnection &c, const ConnectionParams &p);

} // namespace trafi
