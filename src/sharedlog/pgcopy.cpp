/*
 * Converts one field of a table row to and from a value in PostgreSQL's binary COPY tuple format.
 * putField writes the value as a length followed by bytes, using the big-endian helpers from
 * pgcopy.h. setField reads such a value back into the row and checks it, returning a reason when
 * the record must be refused. Text kept in the Windows-1252 code page is sent as UTF-8 and turned
 * back into the code page on the way in. Wide text bytes are copied unchanged in both directions.
 */
#include "sharedlog/pgcopy.h"

#include "logbook/qsorecord.h"
#include "support/win1252.h"

namespace trafi::pgcopy {

namespace {
// Bytes below 0x80 mean the same in Windows-1252 and in UTF-8, so a fully ASCII text can be copied
// without any conversion.
bool isAscii(const char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (static_cast<unsigned char>(p[i]) >= 0x80)
            return false;
    return true;
}
} // namespace

void putField(QByteArray &o, const TableData &data, int row, int f)
{
    if (data.isNull(row, f)) {
        putNull(o);
        return;
    }
    switch (data.fields[f].storage()) {
    case Storage::Integer:
        // Every COPY value is a 4-byte length followed by its bytes; integers always go out as 4
        // big-endian bytes.
        putI32(o, 4);
        putI32(o, qint32(data.intValue(row, f)));
        return;
    case Storage::Boolean:
        putI32(o, 1);
        o.append(data.boolValue(row, f) ? '\1' : '\0');
        return;
    case Storage::Float:
        // The server keeps doubles: what the program computes is one.
        putI32(o, 8);
        putF64(o, double(data.floatValue(row, f)));
        return;
    case Storage::Text: {
        const QByteArrayView b = data.textBytes(row, f);
        // This is the ASCII fast path: "F5ABC" goes out as length 5 followed by its five bytes,
        // with no decoding.
        if (isAscii(b.data(), b.size())) {
            putI32(o, qint32(b.size()));
            o.append(b.data(), b.size());
        } else {
            // The length written is the UTF-8 byte count, so "é" is one stored byte but is sent
            // with length 2.
            const QByteArray u = fromWin1252(b).toUtf8();
            putI32(o, qint32(u.size()));
            o.append(u);
        }
        return;
    }
    case Storage::WideText: {
        const QByteArrayView b = data.textBytes(row, f);
        putI32(o, qint32(b.size()));
        o.append(b.data(), b.size());
        return;
    }
    }
}

QString setField(TableData &data, int row, int f, const char *p, qint32 len)
{
    // In COPY a length of -1 means null. The field is cleared, and a missing callsign is the only
    // null that refuses the record.
    if (len < 0) {
        data.setNull(row, f);
        // A QSO is known by its callsign: the table cannot hold one without.
        return f == QsoField::Indicatif ? QStringLiteral("pas d'indicatif") : QString();
    }
    const FieldDef &def = data.fields[f];
    switch (def.storage()) {
    case Storage::Integer:
        // Both 8-byte and 4-byte values are accepted, so bigint and integer columns both read
        // back.
        data.setInt(row, f, len == 8 ? getI64(p) : getI32(p));
        return {};
    case Storage::Boolean:
        // An empty value counts as false, so nothing is read past its end.
        data.setBool(row, f, len > 0 && p[0] != 0);
        return {};
    case Storage::Float:
        data.setDouble(row, f, getF64(p));
        return {};
    case Storage::Text: {
        const int limit = def.textLimit();
        if (isAscii(p, len)) {
            // For ASCII, bytes and characters are the same, so len can be compared with the limit
            // directly; a limit of 0 or below means there is no limit.
            if (limit > 0 && len > limit)
                return QStringLiteral("le champ %1 a %2 caractères, %3 au plus")
                    .arg(def.name).arg(len).arg(limit);
            data.setTextBytes(row, f, QByteArrayView(p, len));
            return {};
        }
        // Here the limit is checked on decoded characters, not on UTF-8 bytes.
        const QString s = QString::fromUtf8(p, len);
        if (limit > 0 && s.size() > limit)
            return QStringLiteral("le champ %1 a %2 caractères, %3 au plus")
                .arg(def.name).arg(s.size()).arg(limit);
        const QByteArray cp = toWin1252(s);
        // Converting back and comparing finds characters the code page cannot hold, so the record
        // is refused instead of having its text silently changed.
        if (fromWin1252(cp) != s)
            return QStringLiteral("le champ %1 contient des caractères que le carnet ne peut pas garder")
                .arg(def.name);
        data.setTextBytes(row, f, cp);
        return {};
    }
    case Storage::WideText: {
        const int limit = def.textLimit();
        // Only the character count is checked; the bytes are stored exactly as they were received.
        if (limit > 0 && QString::fromUtf8(p, len).size() > limit)
            return QStringLiteral("le champ %1 est trop long (%2 caractères au plus)")
                .arg(def.name).arg(limit);
        data.setTextBytes(row, f, QByteArrayView(p, len));
        return {};
    }
    }
    return {};
}

} // namespace trafi::pgcopy
