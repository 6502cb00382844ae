/*
 * Thin helpers over the DxccList lookups that turn a callsign, or text typed into an entry dialog,
 * into a DXCC record or the dialog's country fields.
 */
#include "dxcc/prefixes.h"

namespace trafi {

const TPAYSDXCC *resolvePrefix(const DxccList &list, QStringView callsign, int maxLength)
{
    return list.resolveCallsign(callsign, maxLength);
}

const TPAYSDXCC *resolveClusterPrefix(const DxccList &list, QStringView callsign, int maxLength)
{
    // The whole callsign, trimmed, is tried first as a listed callsign.
    if (const TPAYSDXCC *r = list.findCallsign(callsign.trimmed()))
        return r;
    // Tries the longest leading part first. "EA8 " with maxLength 4 tries "EA8", "EA8", "EA", then
    // "E", each trimmed, and returns the first listed prefix.
    for (int n = maxLength; n >= 1; --n) {
        const QStringView candidate = callsign.left(n).trimmed();
        if (const TPAYSDXCC *r = list.findPrefix(candidate))
            return r;
    }
    return nullptr;
}

bool hasOnlyCallsignCharacters(QStringView text)
{
    // Lower case is refused, so "f5" fails while "F5/P" passes.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool ok = u == u'/' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || u == u'\u00D8';
        if (!ok)
            return false;
    }
    return true;
}

TypedPrefixResult matchTypedPrefix(const DxccList &list, const CountryFields &current, QStringView text)
{
    TypedPrefixResult result;
    // An empty text returns empty fields, not the current ones.
    if (text.isEmpty()) {
        result.action = TypedPrefixResult::Action::Cleared;
        return result;
    }
    result.fields = current;
    if (!hasOnlyCallsignCharacters(text)) {
        result.action = TypedPrefixResult::Action::Refused;
        return result;
    }
    // A match replaces all four fields. Otherwise the action stays NoMatch and the fields stay as
    // they were.
    if (const TPAYSDXCC *r = list.findCallsignOrPrefix(text)) {
        result.action = TypedPrefixResult::Action::Matched;
        result.record = r;
        result.fields = {r->FPYS, r->FCQZ, r->FITU, r->FWAC};
    }
    return result;
}

} // namespace trafi
