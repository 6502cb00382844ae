// Kept for callers written before support/win1252.h existed; new code uses that header.
#pragma once

#include "support/win1252.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

namespace trafi::dxcc_detail {

inline QString fromCp1252(QByteArrayView bytes) { return fromWin1252(bytes); }

// Returns false and sets *bad to the first character Windows-1252 cannot hold.
inline bool toCp1252(QStringView text, QByteArray* out, QChar* bad = nullptr) {
  out->reserve(out->size() + text.size());
  for (QChar c : text) {
    char byte;
    if (!win1252Byte(c.unicode(), &byte)) {
      if (bad) *bad = c;
      return false;
    }
    out->append(byte);
  }
  return true;
}

}  // namespace trafi::dxcc_detail
