#include "adif/adifscanner.h"

#include "support/win1252.h"

#include <algorithm>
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

int knownTagId(QByteArrayView name)
{
    // By length, then by the first letters: the name is looked up once per
    // field of a file of a million records.
    const qsizetype n = name.size();
    if (n < 3 || n > 20)
        return -1;
    char u[20];
    for (qsizetype i = 0; i < n; ++i)
        u[i] = upper(name[i]);
    auto is = [&u]<size_t N>(const char (&text)[N], qsizetype from = 0) {
        return std::memcmp(u + from, text, N - 1) == 0;
    };
    switch (n) {
    case 3:
        return is("NOM") ? xNom : is("QTH") ? xQth : -1;
    case 4:
        switch (u[0]) {
        case 'B': return is("BAND") ? xBand : -1;
        case 'C': return is("CALL") ? xCall : -1;
        case 'D': return is("DXCC") ? xDxcc : -1;
        case 'F': return is("FREQ") ? xFreq : -1;
        case 'I': return is("IOTA") ? xIota : -1;
        case 'M': return is("MODE") ? xMode : -1;
        case 'N': return is("NAME") ? xName : -1;
        default: return -1;
        }
    case 5:
        return is("STATE") ? xState : -1;
    case 6:
        return is("TX_PWR") ? xTxPwr : -1;
    case 7:
        switch (u[0]) {
        case 'C': return is("COMMENT") ? xComment : -1;
        case 'F': return is("FREQ_RX") ? xFreqRx : -1;
        case 'Q': return is("QSL_VIA") ? xQslVia : -1;
        case 'S': return is("SUBMODE") ? xSubmode : -1;
        case 'T': return is("TIME_ON") ? xTimeOn : -1;
        default: return -1;
        }
    case 8:
        switch (u[0]) {
        case 'O': return is("OPERATOR") ? xOperator : -1;
        case 'R': return is("RST_SENT") ? xRstSent : is("RST_RCVD") ? xRstRcvd : -1;
        case 'T': return is("TIME_OFF") ? xTimeOff : -1;
        case 'Q':
            return is("QSO_DATE")   ? xQsoDate
                 : is("QSL_SENT") ? xQslSent
                 : is("QSL_RCVD") ? xQslRcvd
                 : is("QSLSDATE") ? xQslSDate
                 : is("QSLRDATE") ? xQslRDate
                                  : -1;
        default: return -1;
        }
    case 10:
        return is("GRIDSQUARE") ? xGrid : -1;
    case 13: {
        const bool lotw = is("LOTW_");
        if (!lotw && !is("EQSL_"))
            return is("MY_GRIDSQUARE") ? xMyGrid : -1;
        if (is("QSL_SENT", 5))
            return lotw ? xLotwSent : xEqslSent;
        if (is("QSL_RCVD", 5))
            return lotw ? xLotwRcvd : xEqslRcvd;
        if (is("QSLSDATE", 5))
            return lotw ? xLotwSDate : xEqslSDate;
        if (is("QSLRDATE", 5))
            return lotw ? xLotwRDate : xEqslRDate;
        return -1;
    }
    case 16:
        return is("STATION_CALLSIGN") ? xStation : -1;
    case 17:
        return is("APP_TRAFILOG_BAND") ? xOwnBand : is("APP_TRAFILOG_MODE") ? xOwnMode : -1;
    case 20:
        return is("APP_TRAFILOG_SUBMODE") ? xOwnSubmode : -1;
    default:
        return -1;
    }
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
        const qsizetype lt = m_pos < n ? m_data.indexOf('<', m_pos) : -1;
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
