#pragma once
// ADX, the XML form of ADIF. Read by turning it into ADI text that the ADIF
// import reads with its own rules; written from the ADI text of the export,
// so both forms carry the same fields.
//
//   <APP PROGRAMID="LoTW" FIELDNAME="RXQSL" TYPE="D">...</APP>  <->  APP_LoTW_RXQSL
//   <USERDEF FIELDNAME="MY TAG">...</USERDEF>  <->  a field whose name is no XML name

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace trafi::adif {

// True when the bytes look like an XML document (after a byte-order mark and blanks).
bool looksLikeAdx(QByteArrayView data);
// True when the file name ends with ".adx" (any case).
bool isAdxPath(const QString &path);

// ADX to ADI (UTF-8, lengths in bytes). False with a French message when the
// document is not well-formed XML or has no ADX root; nothing is then read.
bool adxToAdi(QByteArrayView xml, QByteArray *adi, QString *error);

// ADI text (as the export writes it) to an ADX document, UTF-8.
QByteArray adiToAdx(QByteArrayView adi);

} // namespace trafi::adif
