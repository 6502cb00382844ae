// Any datagram on the WSJT-X port: decoded without crashing or reading past
// it; a QSO it carries becomes a record's values with the logbook's rules.
#include "dxcc/dxcclist.h"
#include "wsjtx/wsjtxmessages.h"
#include "wsjtx/wsjtxqso.h"

#include <cstdint>
#include <cstdlib>

using namespace trafi;
using namespace trafi::wsjtx;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const DxccList list = [] {
        DxccList l;
        l.parse("F|France|27|14|46N|2E|EU|227\r\nK|Etats-Unis|08|05|38N|97W|NA|291\r\n", AdifCodeRule::Required);
        return l;
    }();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const DecodeResult r = decodeMessage(bytes);
    if (!r.ok) {
        if (r.error.isEmpty())
            std::abort(); // a refusal always says why
        return 0;
    }
    if (r.ignored)
        return 0;
    std::optional<ReceivedQso> q;
    if (r.message.type == MessageType::QsoLogged) {
        q = fromQsoLogged(r.message);
    } else if (r.message.type == MessageType::LoggedAdif) {
        QString error;
        q = fromLoggedAdif(r.message, &error);
        if (!q && error.isEmpty())
            std::abort();
    }
    if (q) {
        const QsoEntry e = toEntry(*q, list);
        checkProblems(e);
        duplicateKey(*q);
        // What goes to disk for the list to check reads back the same.
        if (ReceivedQso::fromJson(q->toJson()) != *q)
            std::abort();
    }
    return 0;
}
