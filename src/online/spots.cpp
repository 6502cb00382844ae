/*
 * Turns cluster traffic into spots and back. LineSplitter cuts received bytes into lines,
 * decodeClusterText makes them text, and parseSpotLine reads a "DX de" line through
 * parseSpotFields and adds the country found for the call. BandNumber maps the frequency text to a
 * band number and colour. bandSlot folds that number into one of the kSlots counter slots, whose
 * counts bandCounters holds. The spot list goes to and from disk as quoted comma-separated
 * Windows-1252 text, under a name built from the day.
 */
#include "online/spots.h"

#include "dxcc/dxcclist.h"
#include "dxcc/prefixes.h"
#include "online/spotline.h"
#include "support/win1252.h"

#include <QDate>
#include <QStringDecoder>

namespace trafi {

namespace {

// Bounds-checked slice: empty when pos is at or past the end, up to the end when n is negative,
// otherwise at most n bytes. A 5-byte view with pos 3 and n 10 gives the last 2 bytes.
QByteArrayView part(QByteArrayView v, qsizetype pos, qsizetype n = -1)
{
    if (pos >= v.size())
        return {};
    const qsizetype rest = v.size() - pos;
    return v.sliced(pos, n < 0 ? rest : qMin(n, rest));
}

// One counter slot; band is the number BandNumber returns, so 70 stands for 70 cm and 888 for any
// other frequency.
struct SlotInfo {
    int band;
    const char *label;
    QRgb colour;
};
// The order here is the slot order; the last entry is the catch-all that bandSlot returns without
// comparing its band.
constexpr SlotInfo kSlots[kBandSlots] = {
    {160, "160m", 0xE7BC92}, {80, "80m", 0x87FFE5}, {60, "60m", 0xFF9AC1},
    {40, "40m", 0x8BFFB2},   {30, "30m", 0xF9FF81}, {20, "20m", 0xFFC079},
    {17, "17m", 0xFFA492},   {15, "15m", 0xC690FF}, {12, "12m", 0x9995FF},
    {10, "10m", 0x84CCFF},   {6, "6m", 0x00C206},   {2, "2m", 0xB8FFBA},
    {70, "70cm", 0x5CFFC3},  {888, "Autres", 0xFFFFFF},
};

}  // namespace

bool isSpotLine(QStringView line)
{
    return line.contains(u"DX de", Qt::CaseInsensitive);
}

std::optional<TDXSPOT> parseSpotLine(QStringView raw, const DxccList *list)
{
    std::optional<SpotFields> f = parseSpotFields(raw);
    if (!f)
        return std::nullopt;
    TDXSPOT s;
    s.SpotBy = std::move(f->by);
    s.SpotFreq = std::move(f->freq);
    s.SpotCall = std::move(f->call);
    s.SpotComment = std::move(f->comment);
    s.SpotTime = std::move(f->time);
    // With a null list or a call that resolves to nothing, the country fields stay empty;
    // kSpotPrefixLength is passed on as the prefix length limit.
    if (list) {
        if (const TPAYSDXCC *r = resolveClusterPrefix(*list, s.SpotCall, kSpotPrefixLength)) {
            s.SpotPrefix = r->FPFX;
            s.SpotCountry = r->FPYS;
            s.SpotCQ = r->FCQZ;
            s.SpotITU = r->FITU;
            s.SpotContinent = r->FWAC;
            s.SpotLat = r->FLAT;
            s.SpotLon = r->FLON;
        }
    }
    return s;
}

// The band comes from the leading digits and from p, the position just past the dot, which is the
// count of digits before it plus one. "7010.0" gives p 5; "14025.0" gives p 6 and band 20;
// "144300.0" gives p 7 and band 2. Text without a dot gives p 0, so every case that tests p
// returns other.
SpotBand BandNumber(QStringView f)
{
    const qsizetype p = f.indexOf(u'.') + 1;
    auto band = [](int b, QRgb c) { return SpotBand{b, QColor::fromRgb(c)}; };
    const SpotBand other = band(888, 0xFFFFFF);
    auto starts = [&f](const char16_t *s) { return f.startsWith(s); };
    // The longer prefixes are tested before the bare "1", "2" and "4" catch-alls, so this order
    // must be kept when a band is added.
    if (starts(u"10"))
        return p == 6 ? band(30, 0xF9FF81) : p == 9 ? band(888, 0xDFBAB0) : other;
    if (starts(u"12"))
        return band(888, 0xFFFF78);
    if (starts(u"14"))
        return p == 6 ? band(20, 0xFFC079) : p == 7 ? band(2, 0xB8FFBA) : other;
    // "1840.0" (p 5) is 160 m, while "18068.0" (p 6) is 17 m.
    if (starts(u"18"))
        return p == 5 ? band(160, 0xE7BC92) : p == 6 ? band(17, 0xFFA492) : other;
    if (starts(u"19"))
        return band(160, 0xE7BC92);
    if (starts(u"1"))
        return other;
    if (starts(u"21"))
        return band(15, 0xC690FF);
    if (starts(u"23"))
        return band(888, 0x80C0A9);
    if (starts(u"24")) {
        if (p == 6)
            return band(12, 0x9995FF);
        if (p == 8)
            return band(888, 0x80C0A9);
        if (p == 9)
            return band(888, 0xB3C476);
        return other;
    }
    if (starts(u"28") || starts(u"29"))
        return band(10, 0x84CCFF);
    if (starts(u"2"))
        return other;
    if (starts(u"3"))
        return p == 5 ? band(80, 0x87FFE5) : p == 8 ? band(888, 0x9D9DC0) : other;
    if (starts(u"43") || starts(u"44"))
        return band(70, 0x5CFFC3);
    if (starts(u"4"))
        return other;
    if (starts(u"5")) {
        switch (p) {
        case 5: return band(60, 0xFF9AC1);
        case 6: return band(6, 0x00C206);
        case 8: return band(888, 0xC4B676);
        case 9: return band(888, 0xC4846C);
        default: return other;
        }
    }
    if (starts(u"7"))
        return band(40, 0x8BFFB2);
    return other;
}

int bandSlot(int band)
{
    // Only the first kBandSlots - 1 entries are compared, so 888 or any unlisted number lands in
    // the last slot.
    for (int i = 0; i < kBandSlots - 1; ++i)
        if (kSlots[i].band == band)
            return i;
    return kBandSlots - 1;
}

QString bandSlotLabel(int slot)
{
    // qBound clamps the slot, so an out-of-range number gives the first or last label instead of
    // reading past the table.
    return QString::fromLatin1(kSlots[qBound(0, slot, kBandSlots - 1)].label);
}

QColor bandSlotColour(int slot)
{
    return QColor::fromRgb(kSlots[qBound(0, slot, kBandSlots - 1)].colour);
}

BandCounters &bandCounters()
{
    // Function-local static: zeroed on the first call and shared by every caller for the life of
    // the process.
    static BandCounters counters{};
    return counters;
}

QStringList spellingFiles(const QString &soundDir, QStringView text)
{
    QStringList out;
    // One file per UTF-16 unit. soundDir is concatenated as it is, so it needs its trailing
    // separator: "F/K1" gives F.wav, slash.wav, K.wav and 1.wav.
    for (QChar ch : text)
        out << soundDir + (ch == u'/' ? QStringLiteral("slash") : QString(ch)) + QStringLiteral(".wav");
    return out;
}

QList<QByteArray> LineSplitter::feed(QByteArrayView data)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < data.size(); ++i) {
        const char ch = data[i];
        if (ch != '\n' && ch != '\r')
            continue;
        // Each CR or LF ends a segment; the text since the previous one is added to the
        // carried-over buffer, cut to what still fits in m_max.
        const QByteArrayView line = part(data, start, i - start);
        // Once the carried part has overflowed, the rest of that line up to its end is discarded.
        if (!m_overflow)
            m_buf.append(part(line, 0, m_max - m_buf.size()));
        // An empty segment is emitted only when it closes something carried from an earlier call.
        // The gap between CR and LF and blank lines yield nothing, so "ab\r\n" gives one line.
        if (m_any || !line.isEmpty() || !m_buf.isEmpty())
            lines.append(m_buf);
        m_buf.clear();
        m_overflow = false;
        m_any = false;
        start = i + 1;
    }
    const QByteArrayView rest = part(data, start);
    if (!rest.isEmpty()) {
        m_any = true;
        if (!m_overflow) {
            // room is never negative, because m_buf never grows past m_max.
            const qsizetype room = m_max - m_buf.size();
            m_buf.append(part(rest, 0, room));
            // Set so that the next call drops the rest of this line.
            m_overflow = rest.size() > room;
        }
    }
    return lines;
}

std::optional<QByteArray> LineSplitter::flush()
{
    // Only a piece that arrived after the last line end is returned; afterwards the splitter
    // starts clean.
    if (!m_any)
        return std::nullopt;
    QByteArray out = m_buf;
    m_buf.clear();
    m_any = false;
    m_overflow = false;
    return out;
}

QString decodeClusterText(QByteArrayView bytes)
{
    // Stateless decoder: each block is judged on its own, and one invalid sequence sends the whole
    // block through the Windows-1252 path instead of mixing the two.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString s = utf8.decode(bytes);
    if (!utf8.hasError())
        return s;
    return fromWin1252(bytes);
}

QByteArray spotRowsToCsv(const QList<QStringList> &rows)
{
    QString text;
    for (const QStringList &row : rows) {
        QStringList quoted;
        // f is a copy, so replace edits it and not the row: a field a"b is written as "a""b".
        for (QString f : row)
            quoted << u'"' + f.replace(u'"', QStringLiteral("\"\"")) + u'"';
        // Every row, the last one included, ends with CR LF.
        text += quoted.join(u',') + QStringLiteral("\r\n");
    }
    return toWin1252(text);
}

// Reads what spotRowsToCsv writes. Inside quotes, a doubled quote is one quote and commas or line
// ends stay in the field; outside, a comma ends the field and CR or LF ends the row.
QList<QStringList> spotRowsFromCsv(QByteArrayView bytes)
{
    const QString text = fromWin1252(bytes);
    QList<QStringList> rows;
    QStringList row;
    QString cur;
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == u'"') {
                if (i + 1 < text.size() && text[i + 1] == u'"') {
                    cur += u'"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += ch;
            }
            continue;
        }
        if (ch == u'"') {
            quoted = true;
            any = true;
        } else if (ch == u',') {
            row << cur;
            cur.clear();
            any = true;
        } else if (ch == u'\r' || ch == u'\n') {
            // The LF of a CR LF arrives with nothing pending, so no empty row is added; a row
            // holding only "" is kept, because the quote set any.
            if (any || !cur.isEmpty()) {
                row << cur;
                rows << row;
            }
            row.clear();
            cur.clear();
            any = false;
        } else {
            cur += ch;
            any = true;
        }
    }
    // A last row without its line end is still returned.
    if (any || !cur.isEmpty()) {
        row << cur;
        rows << row;
    }
    return rows;
}

QString spotSaveFileName(const QDate &day)
{
    // Two-digit day and month and a four-digit year, with no separators.
    return day.toString(QStringLiteral("ddMMyyyy")) + QStringLiteral(" - Spots.txt");
}

}  // namespace trafi
