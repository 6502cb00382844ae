/*
 * Converts between Windows-1252 bytes and UTF-16 or UTF-8 text, and uppercases single bytes
 * through a table built at compile time. It also checks buffers for pure ASCII or well-formed
 * UTF-8. win1252Char and win1252Byte are the two single-character mappings the other converters go
 * through, and characters with no counterpart become '?'.
 */
#include "support/win1252.h"

#include <cstring>

#include <array>

namespace trafi {
namespace {

// 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr std::array<unsigned char, 256> makeUpper()
{
    std::array<unsigned char, 256> t{};
    for (int i = 0; i < 256; ++i)
        t[i] = static_cast<unsigned char>(i);
    for (int i = 'a'; i <= 'z'; ++i)
        t[i] = static_cast<unsigned char>(i - 32);
    // Lowercase letters from 0xE0 to 0xFE sit 32 above their capitals, as a-z do, but 0xF7 keeps
    // its own value.
    for (int i = 0xE0; i <= 0xFE; ++i)
        if (i != 0xF7)
            t[i] = static_cast<unsigned char>(i - 32);
    t[0x9A] = 0x8A; // š
    t[0x9C] = 0x8C; // œ
    t[0x9E] = 0x8E; // ž
    t[0xFF] = 0x9F; // ÿ
    return t;
}
constexpr auto kUpper = makeUpper();

} // namespace

char16_t win1252Char(unsigned char b)
{
    return (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
}

bool win1252Byte(char16_t c, char *out)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
        *out = static_cast<char>(c);
        return true;
    }
    // Only the 32 entries of kHigh need a search; no match writes '?' and returns false.
    for (int i = 0; i < 32; ++i) {
        if (kHigh[i] == c) {
            *out = static_cast<char>(0x80 + i);
            return true;
        }
    }
    *out = '?';
    return false;
}

unsigned char win1252Upper(unsigned char b) { return kUpper[b]; }

QString fromWin1252(QByteArrayView bytes)
{
    // There is one UTF-16 unit per byte, so the string is sized to the byte count and filled in
    // place.
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *d = reinterpret_cast<char16_t *>(s.data());
    for (qsizetype i = 0; i < bytes.size(); ++i)
        d[i] = win1252Char(static_cast<unsigned char>(bytes[i]));
    return s;
}

QByteArray toWin1252(QStringView text)
{
    // No character gives more than one byte, so text.size() is the most that can be needed.
    // truncate cuts off the part that surrogate pairs left unused.
    QByteArray b(text.size(), Qt::Uninitialized);
    qsizetype n = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        char16_t c = text[i].unicode();
        // A surrogate pair is one character: one "?".
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            ++i;
        win1252Byte(c, b.data() + n++);
    }
    b.truncate(n);
    return b;
}

// Appends to *out without clearing it and returns how many characters became '?'.
int utf8ToWin1252(QByteArrayView utf8, QByteArray *out)
{
    const auto *p = reinterpret_cast<const unsigned char *>(utf8.data());
    const auto *end = p + utf8.size();
    int lost = 0;
    while (p < end) {
        unsigned char c = *p;
        if (c < 0x80) {
            out->append(char(c));
            ++p;
            continue;
        }
        char32_t cp = 0;
        int extra = 0;
        // C0 and C1 could only start an overlong form.
        if (c >= 0xC2 && c <= 0xDF) { cp = c & 0x1F; extra = 1; }
        else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; extra = 2; }
        else if (c >= 0xF0 && c <= 0xF4) { cp = c & 0x07; extra = 3; }
        else { out->append('?'); ++lost; ++p; continue; }
        // A sequence cut off by the end of the input gives one '?' and stops the conversion.
        if (end - p <= extra) { out->append('?'); ++lost; break; }
        bool bad = false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80) { bad = true; break; }
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Only the lead byte is skipped, so the byte that broke the sequence is read again as a
        // start.
        if (bad) { out->append('?'); ++lost; ++p; continue; }
        p += extra + 1;
        char b = '?';
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        // C3 A9 gives cp = (0x03 << 6) | 0x29 = 0xE9, which maps to a byte of its own. Overlong
        // forms and code points above 0xFFFF become '?'.
        if (overlong || cp > 0xFFFF || !win1252Byte(char16_t(cp), &b)) {
            b = '?';
            ++lost;
        }
        out->append(b);
    }
    return lost;
}

bool isAscii(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    // memcpy reads eight bytes at any alignment, and a word with no high bit set is all ASCII.
    for (; end - p >= 8; p += 8) {
        quint64 w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ULL)
            return false;
    }
    for (; p < end; ++p)
        if (*p >= 0x80)
            return false;
    return true;
}

bool isValidUtf8(QByteArrayView bytes)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const auto *end = p + bytes.size();
    while (p < end) {
        if (end - p >= 8) {
            quint64 w;
            std::memcpy(&w, p, 8);
            if (!(w & 0x8080808080808080ULL)) {
                p += 8;
                continue;
            }
        }
        const unsigned char c = *p;
        if (c < 0x80) {
            ++p;
            continue;
        }
        int extra;
        char32_t cp;
        if (c >= 0xC2 && c <= 0xDF) { extra = 1; cp = c & 0x1F; }
        else if ((c & 0xF0) == 0xE0) { extra = 2; cp = c & 0x0F; }
        else if (c >= 0xF0 && c <= 0xF4) { extra = 3; cp = c & 0x07; }
        else return false;
        if (end - p <= extra)
            return false;
        for (int k = 1; k <= extra; ++k) {
            if ((p[k] & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Rejects overlong three- and four-byte forms, the surrogate range and code points above
        // 0x10FFFF. Two-byte overlongs are already excluded by the lead-byte range.
        if ((extra == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF)))
            || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)))
            return false;
        p += extra + 1;
    }
    return true;
}

void win1252ToUtf8(QByteArrayView bytes, QByteArray *out)
{
    // Every code unit is at most 0xFFFF, so two or three UTF-8 bytes suffice: 0xE9 becomes C3 A9.
    for (char ch : bytes) {
        char16_t c = win1252Char(static_cast<unsigned char>(ch));
        if (c < 0x80) {
            out->append(char(c));
        } else if (c < 0x800) {
            out->append(char(0xC0 | (c >> 6)));
            out->append(char(0x80 | (c & 0x3F)));
        } else {
            out->append(char(0xE0 | (c >> 12)));
            out->append(char(0x80 | ((c >> 6) & 0x3F)));
            out->append(char(0x80 | (c & 0x3F)));
        }
    }
}

} // namespace trafi
