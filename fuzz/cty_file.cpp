// Any country file is read or refused with a message; what is read merges into a list
// whose files read back the same, and each whole callsign then resolves to its own record.
#include "dxcc/ctyfile.h"
#include "dxcc/ctymerge.h"
#include "dxcc/prefixes.h"

#include <cstdlib>

namespace {
const trafi::DxccList &baseList() {
  static trafi::DxccList list = [] {
    trafi::DxccList l;
    l.parse("F|France|27|14|46N|2E|EU|227\r\nTM|France|27|14|46N|2E|EU|227\r\n"
            "FM|Martinique|11|08|15N|61W|NA|84\r\nK|United States|08|05|38N|92W|NA|291\r\n",
            trafi::AdifCodeRule::Required);
    return l;
  }();
  return list;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  // The exceptions file beside the list takes the same bytes.
  trafi::DxccList calls;
  int skipped = 0;
  calls.parseExceptions(bytes, &skipped);
  if (skipped < 0) std::abort();

  trafi::CtyFile file;
  QString error;
  if (!trafi::readCtyFile(bytes, &file, &error)) {
    if (error.isEmpty()) std::abort();
    return 0;
  }
  if (file.entities.empty()) std::abort();
  for (bool removeMissing : {false, true}) {
    const trafi::CtyMerge m = trafi::mergeCtyFile(baseList(), file, {.removeMissing = removeMissing});
    trafi::DxccList list;
    for (const auto& r : m.records) list.append(r);
    list.setExceptions(m.exceptions);
    for (int i = 0; i < list.exceptionCount(); ++i) {
      const trafi::TPAYSDXCC& c = list.exceptionAt(i);
      if (trafi::resolvePrefix(list, c.FPFX) != &c) std::abort();
    }
    QByteArray saved, savedCalls;
    if (list.isEmpty() || !list.serialize(&saved) || !list.serializeExceptions(&savedCalls)) continue;
    trafi::DxccList again;
    if (!again.parse(saved, trafi::AdifCodeRule::Required)) std::abort();
    again.parseExceptions(savedCalls, &skipped);
    if (skipped != 0 || again.exceptionCount() != list.exceptionCount()) std::abort();
    QStringList a = list.lines(), b = again.lines();
    a.sort();
    b.sort();
    if (a != b) std::abort();
  }
  return 0;
}
