// Windows-1252 text for Dxcc.dta (Qt's converters have no such codec on every platform).
// Kept private to this library until a shared helper replaces it.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace trafi::dxcc_detail {

QString fromCp1252(QByteArrayView bytes);
// Returns false and sets *bad to the first character Windows-1252 cannot hold.
bool toCp1252(QStringView text, QByteArray* out, QChar* bad = nullptr);

}  // namespace trafi::dxcc_detail
