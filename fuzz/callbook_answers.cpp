// Any answer from a callbook server: read without crashing, an error always
// says why, and a station found always has its call. Any typed callsign:
// its base call has no slash and is in upper case.
#include "services/callbook.h"

#include <cstdint>
#include <cstdlib>

using namespace trafi;

namespace {
void check(const CallbookAnswer &a)
{
    if (a.kind == CallbookAnswer::Kind::Error && a.message.isEmpty())
        std::abort();
    if (a.kind == CallbookAnswer::Kind::Record && a.record.call.isEmpty())
        std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    check(ParseQrzAnswer(bytes));
    check(ParseHamQthAnswer(bytes));
    const QString base = CallbookBaseCall(QString::fromUtf8(bytes));
    if (base.contains(QLatin1Char('/')) || base != base.toUpper())
        std::abort();
    return 0;
}
