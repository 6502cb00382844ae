#pragma once
// Windows-1252 text, the single-byte code page of logbook fields and of the
// text files shipped beside the programs.
//
//   QByteArray b = trafi::toWin1252(u"FØABC");   // "F\xD8" "ABC"
//   QString s = trafi::fromWin1252(b);
//
// All 256 bytes decode; the five bytes the code page leaves unassigned
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as
// Windows does, so every byte string survives a round trip. A character with
// no byte in the code page is written "?".
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

namespace trafi {

QString fromWin1252(QByteArrayView bytes);
QByteArray toWin1252(QStringView text);

// One character; false (and '?' in *out) when it has no byte.
bool win1252Byte(char16_t c, char *out);
char16_t win1252Char(unsigned char b);

// Appends the Windows-1252 form of UTF-8 text to *out (unmapped: "?").
// Returns how many characters became "?" (invalid bytes included).
int utf8ToWin1252(QByteArrayView utf8, QByteArray *out);
// Appends the UTF-8 form of Windows-1252 text to *out.
void win1252ToUtf8(QByteArrayView bytes, QByteArray *out);

// True when every byte is below 0x80.
bool isAscii(QByteArrayView bytes);
// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates
// or values past U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// Case folding of one code page byte to upper case (a-z, à-þ except ÷, š, œ, ž, ÿ).
unsigned char win1252Upper(unsigned char b);

} // namespace trafi
