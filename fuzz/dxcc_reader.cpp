// Any Dxcc.dta either loads or is refused; a loaded list that saves reads back the same.
#include "dxcc/dxcclist.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (auto rule : {trafi::AdifCodeRule::Required, trafi::AdifCodeRule::MinusOneWhenInvalid}) {
    trafi::DxccList list;
    if (!list.parse(bytes, rule)) continue;
    for (int i = 0; i < list.count(); ++i) {
      if (list.findPrefix(list.at(i).FPFX) != &list.at(list.indexOfPrefix(list.at(i).FPFX))) std::abort();
    }
    QByteArray saved;
    if (!list.serialize(&saved)) continue;
    trafi::DxccList again;
    if (!again.parse(saved, rule)) std::abort();
    QStringList a = list.lines(), b = again.lines();
    a.sort();
    b.sort();
    if (a != b) std::abort();
  }
  return 0;
}
