#pragma once
// The list editor's rules, without the window: the texts of its fields, the
// record they make, and where a typed prefix stands in the prefix list.
#include "dxcc/dxcclist.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace trafi {

// The editor's fields as typed (texts are stored as typed, without trimming).
struct DxccEditFields {
    QString prefix, country, cq, itu, lat, lon, wac, adif;
    friend bool operator==(const DxccEditFields &, const DxccEditFields &) = default;
};

DxccEditFields editFieldsOf(const TPAYSDXCC &record);
// The ADIF code as a decimal integer; nullopt when it is not one.
std::optional<qint32> parseAdifCode(const QString &text);
// The record the fields make; nullopt when the ADIF code is not a decimal
// integer (nothing is then to be stored).
std::optional<TPAYSDXCC> recordFromEditFields(const DxccEditFields &fields);
// Line of the prefix among the editor's lines, compared without regard to
// case; -1 when absent.
int prefixLine(const QStringList &lines, const QString &prefix);

// "Latitude : 48° Nord" and "Longitude : 2° Est" from "48N" and "2E".
QString latitudeText(const QString &lat);
QString longitudeText(const QString &lon);

} // namespace trafi
