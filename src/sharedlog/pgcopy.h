#pragma once
// PostgreSQL's binary COPY format and the logbook's values: a record of the
// table becomes one tuple (uid, the 43 fields) and back. Texts travel as
// UTF-8; code page fields are turned to and from Windows-1252 here.
#include "logbook/tabledata.h"

#include <QByteArray>
#include <QString>
#include <QUuid>

#include <cstring>

namespace trafi::pgcopy {

inline constexpr char kSignature[] = "PGCOPY\n\377\r\n";   // 11 bytes with the final NUL

inline void putI16(QByteArray &o, qint16 v)
{
    const char b[2] = {char(v >> 8), char(v)};
    o.append(b, 2);
}
inline void putI32(QByteArray &o, qint32 v)
{
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    o.append(b, 4);
}
inline void putI64(QByteArray &o, qint64 v)
{
    putI32(o, qint32(v >> 32));
    putI32(o, qint32(v));
}
inline void putF64(QByteArray &o, double d)
{
    qint64 bits;
    std::memcpy(&bits, &d, 8);
    putI64(o, bits);
}
inline void putHeader(QByteArray &o)
{
    o.append(kSignature, 11);
    putI32(o, 0);
    putI32(o, 0);
}
inline void putNull(QByteArray &o) { putI32(o, -1); }
inline void putUuid(QByteArray &o, const QUuid &u)
{
    putI32(o, 16);
    o.append(u.toRfc4122());
}

inline qint32 getI32(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return qint32((quint32(u[0]) << 24) | (quint32(u[1]) << 16) | (quint32(u[2]) << 8) | quint32(u[3]));
}
inline qint16 getI16(const char *p)
{
    const auto *u = reinterpret_cast<const unsigned char *>(p);
    return qint16((u[0] << 8) | u[1]);
}
inline qint64 getI64(const char *p) { return (qint64(getI32(p)) << 32) | quint32(getI32(p + 4)); }
inline double getF64(const char *p)
{
    const qint64 bits = getI64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Appends field f of the row as a COPY value.
void putField(QByteArray &o, const TableData &data, int row, int f);

// Stores a COPY value (len -1 = null) into field f of the row. Returns an
// empty text, or the French reason the record cannot be kept ("le champ
// Pays_dxcc a 10000 caractères, 30 au plus", "pas d'indicatif").
QString setField(TableData &data, int row, int f, const char *p, qint32 len);

} // namespace trafi::pgcopy
