#include "adif/adifscanner.h"

#include "support/win1252.h"

#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <string_view>

namespace trafi::adif {

namespace {

inline bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
inline char upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool sameName(QByteArrayView name, const char *upperText)
{
    const qsizetype n = qsizetype(std::strlen(upperText));
    if (name.size() != n)
        return false;
    for (qsizetype i = 0; i < n; ++i)
        if (upper(name[i]) != upperText[i])
            return false;
    return true;
}

// Longest tag name accepted; anything longer after a '<' is plain text.
constexpr qsizetype MaxNameLength = 64;

} // namespace

QByteArrayView trimmed(QByteArrayView v)
{
    qsizetype b = 0, e = v.size();
    while (b < e && isBlank(v[b]))
        ++b;
    while (e > b && isBlank(v[e - 1]))
        --e;
    return v.sliced(b, e - b);
}

namespace {

// The name of a tag as up to three words of its bytes in upper case: the
// first and last 4 or 8 bytes (overlapping when shorter), the middle 8 past
// 16 bytes. Two names of the same length are the same, case aside, exactly
// when their words are.
struct NameKey {
    quint64 lo = 0, hi = 0, mid = 0;
    qsizetype n = 0;
};

constexpr quint64 upper8(quint64 x)
{
    constexpr quint64 ones = 0x0101010101010101ull, high = ones * 0x80;
    const quint64 low7 = x & ~high;
    const quint64 fromA = low7 + ones * (0x80 - 'a');     // high bit: at least 'a'
    const quint64 pastZ = low7 + ones * (0x80 - 'z' - 1); // high bit: past 'z'
    const quint64 lower = fromA & ~pastZ & ~x & high;     // 'a' to 'z', bytes below 0x80
    return x - (lower >> 2);
}

constexpr quint64 littleEndian(const char *p, int len)
{
    if (std::is_constant_evaluated()) {
        quint64 v = 0;
        for (int i = len - 1; i >= 0; --i)
            v = (v << 8) | uchar(p[i]);
        return v;
    }
    return len == 8 ? qFromLittleEndian<quint64>(p) : qFromLittleEndian<quint32>(p);
}

constexpr NameKey keyOf(const char *p, qsizetype n)
{
    NameKey k;
    k.n = n;
    if (n == 3) {
        k.lo = quint64(uchar(p[0])) | quint64(uchar(p[1])) << 8 | quint64(uchar(p[2])) << 16;
    } else if (n <= 8) {
        k.lo = littleEndian(p, 4) | littleEndian(p + n - 4, 4) << 32;
    } else {
        k.lo = littleEndian(p, 8);
        k.hi = littleEndian(p + n - 8, 8);
        if (n > 16)
            k.mid = littleEndian(p + 8, 8);
    }
    k.lo = upper8(k.lo);
    k.hi = upper8(k.hi);
    k.mid = upper8(k.mid);
    return k;
}

// A multiplier that gives each known name a slot of its own.
constexpr unsigned slotOf(const NameKey &k)
{
    const quint64 x = k.lo ^ (k.hi * 0xFF51AFD7ED558CCDull) ^ (k.mid << 1) ^ quint64(k.n);
    return unsigned((x * 0xD0B0DA4AAB8772ADull) >> 57);
}

struct KnownName {
    const char *text;
    int id;
};
constexpr KnownName kKnownNames[] = {
    {"CALL", xCall}, {"QSO_DATE", xQsoDate}, {"TIME_ON", xTimeOn}, {"BAND", xBand},
    {"FREQ", xFreq}, {"MODE", xMode}, {"RST_RCVD", xRstRcvd}, {"RST_SENT", xRstSent},
    {"QSL_RCVD", xQslRcvd}, {"QSL_SENT", xQslSent}, {"NAME", xName}, {"NOM", xNom},
    {"QTH", xQth}, {"COMMENT", xComment}, {"GRIDSQUARE", xGrid}, {"IOTA", xIota},
    {"STATE", xState}, {"DXCC", xDxcc}, {"FREQ_RX", xFreqRx}, {"SUBMODE", xSubmode},
    {"TIME_OFF", xTimeOff}, {"STATION_CALLSIGN", xStation}, {"OPERATOR", xOperator},
    {"MY_GRIDSQUARE", xMyGrid}, {"TX_PWR", xTxPwr}, {"LOTW_QSL_SENT", xLotwSent},
    {"LOTW_QSL_RCVD", xLotwRcvd}, {"LOTW_QSLSDATE", xLotwSDate}, {"LOTW_QSLRDATE", xLotwRDate},
    {"EQSL_QSL_SENT", xEqslSent}, {"EQSL_QSL_RCVD", xEqslRcvd}, {"EQSL_QSLSDATE", xEqslSDate},
    {"EQSL_QSLRDATE", xEqslRDate}, {"QSLSDATE", xQslSDate}, {"QSLRDATE", xQslRDate},
    {"QSL_VIA", xQslVia}, {"APP_TRAFILOG_MODE", xOwnMode}, {"APP_TRAFILOG_BAND", xOwnBand},
    {"APP_TRAFILOG_SUBMODE", xOwnSubmode}};
static_assert(std::size(kKnownNames) == size_t(xCount));
constexpr qsizetype kLongestKnownName = 20;

struct KnownSlot {
    NameKey key;
    int id = -1;
};

// Built when compiling: a name added that takes another's slot stops the build.
constexpr std::array<KnownSlot, 128> kKnownSlots = [] {
    std::array<KnownSlot, 128> table{};
    for (const KnownName &k : kKnownNames) {
        const qsizetype n = qsizetype(std::char_traits<char>::length(k.text));
        if (n < 3 || n > kLongestKnownName)
            throw "a known tag name of an unexpected length";
        const NameKey key = keyOf(k.text, n);
        KnownSlot &slot = table[slotOf(key)];
        if (slot.id >= 0)
            throw "two known tag names share a slot: choose another multiplier";
        slot = {key, k.id};
    }
    return table;
}();

} // namespace

int knownTagId(QByteArrayView name)
{
    // Looked up once per field of files of a million records: a few word
    // operations and one slot, no loop over the bytes.
    const qsizetype n = name.size();
    if (n < 3 || n > kLongestKnownName)
        return -1;
    const NameKey k = keyOf(name.data(), n);
    const KnownSlot &slot = kKnownSlots[slotOf(k)];
    return slot.id >= 0 && slot.key.n == n && slot.key.lo == k.lo && slot.key.hi == k.hi
            && slot.key.mid == k.mid
        ? slot.id
        : -1;
}

int tagIndex(QByteArrayView name)
{
    const int id = knownTagId(name);
    return id < TagCount ? id : -1;
}

void RawRecord::clear()
{
    present.fill(false);
    values.fill(QByteArrayView());
    start = 0;
    ordinal = 0;
    fieldCount = 0;
    fields.clear();
}

qsizetype estimateRecordCount(QByteArrayView data)
{
    // One pass from '<' to '<' (memchr is far quicker than a pattern search).
    qsizetype n = 0;
    const char *p = data.data();
    const char *const end = p + data.size();
    while (end - p >= 5) {
        p = static_cast<const char *>(std::memchr(p, '<', size_t(end - p - 4)));
        if (!p)
            break;
        if (std::memcmp(p + 1, "EOR>", 4) == 0 || std::memcmp(p + 1, "eor>", 4) == 0) {
            ++n;
            p += 5;
        } else {
            ++p;
        }
    }
    return n;
}

bool adifIsUtf8(QByteArrayView data)
{
    if (data.startsWith("\xEF\xBB\xBF"))
        return true;
    // Pure ASCII reads the same either way.
    return !trafi::isAscii(data) && trafi::isValidUtf8(data);
}

AdifScanner::AdifScanner(QByteArrayView data) : m_data(data), m_utf8(adifIsUtf8(data))
{
    findHeader();
}

bool AdifScanner::endsValue(qsizetype p) const
{
    const qsizetype n = m_data.size();
    while (p < n && isBlank(m_data[p]))
        ++p;
    return p >= n || m_data[p] == '<';
}

qsizetype AdifScanner::afterChars(qsizetype p, qsizetype count) const
{
    const qsizetype n = m_data.size();
    for (qsizetype i = 0; i < count && p < n; ++i) {
        ++p;
        while (p < n && (uchar(m_data[p]) & 0xC0) == 0x80)
            ++p;
    }
    return p;
}

void AdifScanner::findHeader()
{
    qsizetype p = 0;
    // A byte-order mark and leading blank lines are not header text.
    if (m_data.size() >= 3 && uchar(m_data[0]) == 0xEF && uchar(m_data[1]) == 0xBB
        && uchar(m_data[2]) == 0xBF)
        p = 3;
    while (p < m_data.size() && isBlank(m_data[p]))
        ++p;
    if (p >= m_data.size() || m_data[p] == '<') {
        m_header = Header::None;
        m_pos = p;
        return;
    }
    // Header text: look for the <EOH> tag, stepping over the values of header fields
    // so that a value cannot end the header by accident.
    m_pos = p;
    while (true) {
        const qsizetype lt = m_data.indexOf('<', m_pos);
        if (lt < 0) {
            // A header field whose length runs past its value may have swallowed the
            // <EOH>: a plain search still finds it.
            for (qsizetype i = m_data.indexOf('<', p); i >= 0 && i + 5 <= m_data.size();
                 i = m_data.indexOf('<', i + 1)) {
                if (sameName(m_data.sliced(i + 1, 3), "EOH") && m_data[i + 4] == '>') {
                    m_header = Header::Text;
                    m_headerEnd = i;
                    m_pos = i;
                    return;
                }
            }
            m_header = Header::Unterminated;
            m_pos = m_data.size();
            m_done = true;
            return;
        }
        m_pos = lt;
        QByteArrayView name, value;
        if (readTag(name, value) == Tok::Eoh) {
            m_header = Header::Text;
            m_headerEnd = lt;
            return;
        }
    }
}

QList<QByteArrayView> AdifScanner::headerLines() const
{
    QList<QByteArrayView> lines;
    if (m_header == Header::None)
        return lines;
    qsizetype start = 0;
    if (m_data.size() >= 3 && uchar(m_data[0]) == 0xEF && uchar(m_data[1]) == 0xBB
        && uchar(m_data[2]) == 0xBF)
        start = 3;
    const qsizetype end = m_header == Header::Text ? m_headerEnd : m_data.size();
    QByteArrayView text = m_data.sliced(start, end - start);
    qsizetype b = 0;
    while (b <= text.size()) {
        qsizetype nl = text.indexOf('\n', b);
        const bool last = nl < 0;
        if (last)
            nl = text.size();
        QByteArrayView line = text.sliced(b, nl - b);
        if (line.endsWith('\r'))
            line.chop(1);
        // The line holding <EOH> contributes only its text before the tag.
        if (!last || !trimmed(line).isEmpty())
            lines.append(line);
        if (last)
            break;
        b = nl + 1;
    }
    return lines;
}

AdifScanner::Tok AdifScanner::readTag(QByteArrayView &name, QByteArrayView &value,
                                      QByteArrayView *type)
{
    if (type)
        *type = QByteArrayView();
    const qsizetype n = m_data.size();
    const char *d = m_data.data();
    qsizetype i = m_pos + 1;
    const qsizetype nameStart = i;
    while (i < n && d[i] != ':' && d[i] != '>' && d[i] != '<' && i - nameStart <= MaxNameLength)
        ++i;
    if (i >= n || d[i] == '<' || i - nameStart > MaxNameLength || i == nameStart) {
        m_pos += 1; // a lone '<' in plain text
        return Tok::NotTag;
    }
    name = m_data.sliced(nameStart, i - nameStart);
    if (d[i] == '>') {
        m_pos = i + 1;
        if (sameName(name, "EOR"))
            return Tok::Eor;
        if (sameName(name, "EOH"))
            return Tok::Eoh;
        if (sameName(name, "EOF"))
            return Tok::Eof;
        return Tok::Other;
    }
    // d[i] == ':' : the length, then an optional type indicator.
    ++i;
    qsizetype len = 0;
    bool digits = false;
    while (i < n && d[i] >= '0' && d[i] <= '9') {
        digits = true;
        if (len <= n) // past the end of the data it makes no difference
            len = len * 10 + (d[i] - '0');
        ++i;
    }
    qsizetype gt = i;
    if (gt < n && d[gt] == ':') {
        while (gt < n && d[gt] != '>' && d[gt] != '<' && gt - i <= MaxNameLength)
            ++gt;
    }
    if (gt >= n || d[gt] != '>' || !digits) {
        // No usable length: take the value up to the next '<', as tolerant readers do.
        qsizetype close = gt;
        while (close < n && d[close] != '>' && d[close] != '<')
            ++close;
        if (close >= n || d[close] == '<') {
            m_pos += 1;
            return Tok::NotTag;
        }
        qsizetype end = m_data.indexOf('<', close + 1);
        if (end < 0)
            end = n;
        value = m_data.sliced(close + 1, end - close - 1);
        m_pos = end;
        return Tok::Field;
    }
    if (type && gt > i + 1)
        *type = m_data.sliced(i + 1, gt - i - 1);
    const qsizetype vstart = gt + 1;
    if (len > n - vstart)
        len = n - vstart;
    qsizetype vend = vstart + len;
    if (m_utf8 && !endsValue(vend)) {
        // The length may count characters rather than bytes.
        const qsizetype byChars = afterChars(vstart, len);
        if (byChars != vend && endsValue(byChars))
            vend = byChars;
    }
    value = m_data.sliced(vstart, vend - vstart);
    m_pos = vend;
    return Tok::Field;
}

qsizetype AdifScanner::nextTagStart(qsizetype from) const
{
    // Fields are mostly one blank apart: a look at the next bytes before a search.
    const char *d = m_data.data();
    const qsizetype n = m_data.size();
    const qsizetype near = std::min(n, from + 4);
    for (; from < near; ++from)
        if (d[from] == '<')
            return from;
    if (from >= n)
        return -1;
    const void *lt = std::memchr(d + from, '<', size_t(n - from));
    return lt ? static_cast<const char *>(lt) - d : -1;
}

bool AdifScanner::next(RawRecord &rec)
{
    rec.clear();
    rec.utf8 = m_utf8;
    if (m_done)
        return false;
    if (m_header == Header::Text && m_pos <= m_headerEnd) {
        // Step over the <EOH> found by findHeader().
        m_pos = m_headerEnd;
        QByteArrayView name, value;
        readTag(name, value);
    }
    const qsizetype n = m_data.size();
    bool started = false;
    while (true) {
        const qsizetype lt = nextTagStart(m_pos);
        if (lt < 0) {
            m_pos = n;
            m_done = true;
            break;
        }
        if (!started) {
            rec.start = lt;
            started = true;
        }
        m_pos = lt;
        QByteArrayView name, value, type;
        switch (readTag(name, value, m_keepFields ? &type : nullptr)) {
        case Tok::NotTag:
        case Tok::Other:
            break;
        case Tok::Field: {
            ++rec.fieldCount;
            const QByteArrayView v = trimmed(value);
            const int id = knownTagId(name);
            if (m_keepFields)
                rec.fields.push_back({name, type, v, id});
            if (id >= 0 && id < TagCount && !rec.present[size_t(id)]) {
                rec.present[size_t(id)] = true;
                rec.values[size_t(id)] = v;
            }
            break;
        }
        case Tok::Eoh:
            // Header fields of a file without header text come before <EOH>.
            if (!m_sawRecord)
                rec.clear();
            started = false;
            break;
        case Tok::Eor:
            if (rec.fieldCount > 0) {
                m_sawRecord = true;
                rec.ordinal = ++m_ordinal;
                return true;
            }
            rec.clear();
            started = false;
            break;
        case Tok::Eof:
            m_done = true;
            m_pos = n;
            goto end;
        }
    }
end:
    // A last record without <EOR> is still a record.
    if (rec.fieldCount > 0) {
        m_sawRecord = true;
        rec.ordinal = ++m_ordinal;
        return true;
    }
    return false;
}

bool AdifScanner::resumeAt(qsizetype offset, int ordinal)
{
    if (m_header == Header::Unterminated || offset < 0 || offset > m_data.size()
        || (m_header == Header::Text && offset <= m_headerEnd))
        return false;
    m_pos = offset;
    m_ordinal = ordinal;
    m_sawRecord = true;
    m_done = false;
    return true;
}

int AdifScanner::lineOf(qsizetype offset) const
{
    if (offset > m_data.size())
        offset = m_data.size();
    const char *d = m_data.data();
    int line = 1;
    const char *p = d;
    const char *end = d + offset;
    while ((p = static_cast<const char *>(std::memchr(p, '\n', size_t(end - p)))) != nullptr) {
        ++line;
        ++p;
    }
    return line;
}

} // namespace trafi::adif
