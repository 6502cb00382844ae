// Band and mode words offered by the windows, and the fixed rules that map other
// texts onto them. Bands and modes stay free texts: nothing here refuses a word.
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace trafi {

// "160m" ... "1mm", 27 words: entry dialogs and record browser.
const QStringList& bandList();
// The same without "60m", 26 words: search and print selection, setup dialog.
const QStringList& bandListWithout60m();
// "AFSK" ... "SSTV", 41 words in alphabetical order: every mode drop-down but setup.
const QStringList& modeList();
// The setup dialog's 33 default modes, in its own order.
const QStringList& setupModeList();

// Band of an ADIF frequency text (megahertz), or nullopt when there is no band.
// May return a text that is not a band word (e.g. "141" for 14195): the rule is kept
// as older logbooks were converted with it.
std::optional<QString> bandFromFrequency(QStringView frequency);

// "HF" or "THF" from the first two characters of a band text, nullopt for no class.
std::optional<QString> bandClass(QStringView band);

// The contacts table of the full entry dialog: rows are bands, columns modes.
inline constexpr int kContactsRowCount = 14;     // row 0 holds the headers
inline constexpr int kContactsColumnCount = 14;  // column 0 holds the band names
// Row 1..13 of an exact band text, or -1.
int contactsRow(QStringView band);
// Column 1..13 of a mode in its class (any case; a 9.7 record's submode is
// asked when its mode is no mode): CW/QRP is CW, USB is SSB, PSK63 is PSK,
// FT8 and every other data mode without a column of its own is "DIGIT"
// (13); -1 for words that are no mode ("EME", "QRP").
int contactsColumn(QStringView mode, QStringView submode = {});
// Header of column 0 in rows 0..13 ("BANDES", "70cm", ..., "80m", "" for 160m).
QString contactsRowHeader(int row);
// Header of row 0 in columns 1..13 ("CW" ... "SSTV", "DIGIT"); "BANDES" for column 0.
QString contactsColumnHeader(int column);

}  // namespace trafi
