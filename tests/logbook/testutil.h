#pragma once
// Byte helpers for the logbook tests.
#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"

#include <QByteArray>
#include <QDate>
#include <QTime>
#include <QVariantList>

namespace trafi::test {

inline QByteArray hex(const char *h) { return QByteArray::fromHex(QByteArray(h)); }

// Short text value as the writer puts it: 06 n bytes.
inline QByteArray str(const QByteArray &s)
{
    QByteArray b;
    b.append(char(0x06));
    b.append(char(s.size()));
    b.append(s);
    return b;
}

// The 24 values of the example QSO (number 5, FØABC, 15/03/2014 14:05...).
inline QVariantList exampleValues()
{
    return {5, QStringLiteral("FØABC"), QDate(2014, 3, 15), QTime(14, 5), "20m", "CW", "599", "579",
            "France", "14", "27", "EU", QVariant(), QVariant(), QVariant(), "QSL via bureau 123",
            false, true, false, false, "JN03", false, false, 227};
}

inline QVariantList qso(const QString &call, QDate d, QTime t, const QString &band = "20m",
                        const QString &mode = "SSB")
{
    return {QVariant(), call, d, t, band, mode, "59", "59", "France", "14", "27", "EU", "", "", "",
            "", false, false, false, false, "JN03", false, false, 227};
}

} // namespace trafi::test
