/*
 * Builds ADIF text for the older logbook layout as Windows-1252 bytes: adifHeader, then one
 * appendQso per QSO, then adifFooter. The QString overload of appendQso encodes each text with
 * toCp1252 and forwards to the byte overload, which writes each tag's length as the byte count of
 * the encoded value. CountryCodes maps encoded country names to the DXCC codes passed as dxccCode.
 */
#include "adif/adifexport.h"

#include <array>

namespace trafi::adif {

namespace {

// Reverse of the Windows-1252 0x80..0x9F row.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline char encode(char16_t c)
{
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    for (int i = 0; i < 32; ++i)
        if (kHigh[size_t(i)] == c)
            return char(0x80 + i);
    return '?';
}

// Digits are collected least significant first, then appended in reverse: 123 fills buf with "321"
// and appends "123". The do-while writes "0" for zero.
void appendNumber(QByteArray &out, qsizetype n)
{
    char buf[24];
    int i = 0;
    do {
        buf[i++] = char('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (i > 0)
        out.append(buf[--i]);
}

// Writes "<TAG:len>value " with a trailing space; len counts bytes, so "SSB" gives "<MODE:3>SSB ".
void element(QByteArray &out, const char *tag, QByteArrayView value)
{
    out.append('<');
    out.append(tag);
    out.append(':');
    appendNumber(out, value.size());
    out.append('>');
    out.append(value);
    out.append(' ');
}

// "Ø" (0xD8) as the plain zero other programs read.
void plainZeros(char *p, qsizetype n)
{
    for (qsizetype i = 0; i < n; ++i)
        if (uchar(p[i]) == 0xD8)
            p[i] = '0';
}

// Upper case of one Windows-1252 byte (bands are ASCII, but stay safe).
char upper1252(char c)
{
    const uchar b = uchar(c);
    // Subtracting 32 maps 0xE0..0xFE, except 0xF7, onto their capitals (0xE9 becomes 0xC9); 0xFF
    // is left unchanged.
    if ((b >= 'a' && b <= 'z') || (b >= 0xE0 && b <= 0xFE && b != 0xF7))
        return char(b - 32);
    return c;
}

void two(char *p, int v)
{
    // Only the last two digits are written, so the year 1998 is written as two(19) then two(98).
    p[0] = char('0' + v / 10 % 10);
    p[1] = char('0' + v % 10);
}

} // namespace

void appendCp1252(QByteArray &out, QStringView text)
{
    const qsizetype at = out.size();
    // Resized once, with one byte per UTF-16 unit, then filled in place.
    out.resize(at + text.size());
    char *p = out.data() + at;
    for (QChar c : text)
        *p++ = encode(c.unicode());
}

QByteArray toCp1252(const QString &text)
{
    QByteArray out;
    appendCp1252(out, text);
    return out;
}

QByteArray adifHeader(const QString &source, const QDate &today)
{
    QByteArray out;
    out.append("ADIF Export from TRAFILOG version 9.6a\r\n");
    out.append("<ADIF_VER:4>1.00\r\n");
    out.append("Source: ");
    appendCp1252(out, source);
    out.append("\r\n");
    out.append("Date: ");
    // Only the source text is encoded; the date is dd/MM/yyyy in Latin-1 digits.
    out.append(today.toString(QStringLiteral("dd/MM/yyyy")).toLatin1());
    out.append("\r\n");
    out.append("Norvane Software\r\n");
    out.append("TRAFILOG, carnet de trafic pour radioamateurs\r\n");
    out.append("https://www.norvane-software.fr\r\n");
    out.append("<EOH>\r\n");
    out.append("\r\n");
    return out;
}

void appendQso(QByteArray &out, const ExportRow &row, Zeros zeros, int dxccCode)
{
    // Named locals keep the encoded bytes alive while the views in b point into them.
    const QByteArray call = toCp1252(row.indicatif), band = toCp1252(row.bande),
                     mode = toCp1252(row.mode), rstMoi = toCp1252(row.rstMoi),
                     rstLui = toCp1252(row.rstLui), iota = toCp1252(row.iota),
                     state = toCp1252(row.wasDdfm), loc = toCp1252(row.locator),
                     manager = toCp1252(row.manager);
    ExportBytes b;
    b.indicatif = call;
    b.bande = band;
    b.mode = mode;
    b.rstMoi = rstMoi;
    b.rstLui = rstLui;
    b.iota = iota;
    b.wasDdfm = state;
    b.locator = loc;
    b.manager = manager;
    b.date = row.date;
    b.heure = row.heure;
    b.qslRec = row.qslRec;
    b.qslEnv = row.qslEnv;
    appendQso(out, b, zeros, dxccCode);
}

void appendQso(QByteArray &out, const ExportBytes &row, Zeros zeros, int dxccCode)
{
    // CALL, with "Ø" (0xD8) turned into "0" in the plain variant.
    out.append("<CALL:");
    appendNumber(out, row.indicatif.size());
    out.append('>');
    // Zeros are replaced in out after the append, so the row's own bytes stay untouched.
    if (zeros == Zeros::Plain) {
        const qsizetype at = out.size();
        out.append(row.indicatif);
        plainZeros(out.data() + at, row.indicatif.size());
    } else {
        out.append(row.indicatif);
    }
    out.append(' ');
    char date[8];
    if (row.date.isValid()) {
        const int y = row.date.year();
        // The year is split into two halves so that QSO_DATE is yyyyMMdd.
        two(date, y / 100);
        two(date + 2, y % 100);
        two(date + 4, row.date.month());
        two(date + 6, row.date.day());
        element(out, "QSO_DATE", QByteArrayView(date, 8));
    } else {
        element(out, "QSO_DATE", QByteArrayView());
    }
    char time[4];
    if (row.heure.isValid()) {
        two(time, row.heure.hour());
        two(time + 2, row.heure.minute());
        element(out, "TIME_ON", QByteArrayView(time, 4));
    } else {
        element(out, "TIME_ON", QByteArrayView());
    }
    out.append("<BAND:");
    appendNumber(out, row.bande.size());
    out.append('>');
    // Uppercasing is byte by byte, so the length already written stays right.
    for (char c : row.bande)
        out.append(upper1252(c));
    out.append(' ');
    element(out, "MODE", row.mode);
    out.append("\r\n");

    element(out, "RST_RCVD", row.rstMoi);
    element(out, "RST_SENT", row.rstLui);
    element(out, "QSL_RCVD", QByteArrayView(row.qslRec ? "Y" : "N"));
    element(out, "QSL_SENT", QByteArrayView(row.qslEnv ? "Y" : "N"));
    // An IOTA reference is digits: plain zeros whatever the callsign's variant.
    element(out, "IOTA", row.iota);
    // The - 1 steps back over the trailing space that element adds, so the span covers exactly the
    // IOTA value bytes.
    plainZeros(out.data() + out.size() - 1 - row.iota.size(), row.iota.size());
    element(out, "STATE", row.wasDdfm);
    out.append("\r\n");

    if (dxccCode >= 0) {
        char buf[12];
        int n = 0;
        char rev[12];
        int v = dxccCode;
        // Digits are reversed through rev into buf, so 291 goes through "192" and comes out as
        // "291".
        do {
            rev[n++] = char('0' + v % 10);
            v /= 10;
        } while (v > 0);
        for (int i = 0; i < n; ++i)
            buf[i] = rev[n - 1 - i];
        element(out, "DXCC", QByteArrayView(buf, n));
    } else {
        element(out, "DXCC", QByteArrayView());
    }
    element(out, "GRIDSQUARE", row.locator);
    element(out, "COMMENT", row.manager);
    out.append("<EOR>\r\n");
}

void CountryCodes::add(const QString &name, int code)
{
    const QByteArray key = toCp1252(name);
    // Only the first code for a name is kept; later names that encode to the same bytes are
    // ignored.
    if (!m_codes.contains(key))
        m_codes.insert(key, code);
}

int CountryCodes::code(QByteArrayView name) const
{
    // fromRawData wraps the view without copying for the lookup; the result is -1 when the name is
    // absent.
    return m_codes.value(QByteArray::fromRawData(name.data(), name.size()), -1);
}

int CountryCodes::code(const QString &name) const
{
    return m_codes.value(toCp1252(name), -1);
}

QByteArray adifFooter()
{
    return QByteArrayLiteral("<EOF>\r\n");
}

} // namespace trafi::adif
