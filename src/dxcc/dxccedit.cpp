/*
 * Converts between a TPAYSDXCC record and the editor's eight text fields, looks up a typed prefix
 * among the editor's lines, and turns coordinate texts such as "48N" into readable French.
 */
#include "dxcc/dxccedit.h"

namespace trafi {

DxccEditFields editFieldsOf(const TPAYSDXCC &r)
{
    return {r.FPFX, r.FPYS, r.FCQZ, r.FITU, r.FLAT, r.FLON, r.FWAC, QString::number(r.FADI)};
}

std::optional<qint32> parseAdifCode(const QString &text)
{
    bool ok = false;
    // Blanks around the number are trimmed, so " 291 " gives 291. Text such as "12a", an empty
    // text, or a value too large for an int makes toInt fail.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok)
        return std::nullopt;
    return qint32(v);
}

std::optional<TPAYSDXCC> recordFromEditFields(const DxccEditFields &f)
{
    // Only the ADIF code is checked. The other texts are copied exactly as typed.
    const std::optional<qint32> adif = parseAdifCode(f.adif);
    if (!adif)
        return std::nullopt;
    TPAYSDXCC r;
    r.FPFX = f.prefix;
    r.FPYS = f.country;
    r.FCQZ = f.cq;
    r.FITU = f.itu;
    r.FLAT = f.lat;
    r.FLON = f.lon;
    r.FWAC = f.wac;
    r.FADI = *adif;
    return r;
}

int prefixLine(const QStringList &lines, const QString &prefix)
{
    // Scans every line and returns the first line that matches without regard to case.
    for (int i = 0; i < lines.size(); ++i)
        if (lines[i].compare(prefix, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

namespace {
QString coordinate(const QString &label, const QString &value, QChar positive, const QString &yes,
                   const QString &no)
{
    // The last character is read as the hemisphere letter and is compared with case. Example:
    // "48N" gives "Latitude : 48° Nord", "48n" gives "Latitude : 48° Sud", and an empty text gives
    // "Latitude : ° Sud".
    const QString number = value.isEmpty() ? QString() : value.left(value.size() - 1);
    const bool pos = !value.isEmpty() && value.back() == positive;
    return label + number + (pos ? yes : no);
}
} // namespace

QString latitudeText(const QString &lat)
{
    return coordinate(QStringLiteral("Latitude : "), lat, u'N', QStringLiteral("° Nord"), QStringLiteral("° Sud"));
}

QString longitudeText(const QString &lon)
{
    return coordinate(QStringLiteral("Longitude : "), lon, u'E', QStringLiteral("° Est"), QStringLiteral("° Ouest"));
}

} // namespace trafi
