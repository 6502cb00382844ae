#pragma once
// The class of a mode text, the one place that knows it: every summary and
// every report check asks here. A mode is a free text of the logbook (the
// vocabulary's words, an ADIF mode or submode, what an older program wrote);
// its letter case does not matter.
//
//   modeFamily(u"FT8")               -> ModeFamily::Data
//   modeFamily(u"CW/QRP")            -> ModeFamily::Cw
//   modeFamily(u"MFSK", u"FT4")      -> ModeFamily::Data   (the mode decides)
//   modeFamily(u"", u"USB")          -> ModeFamily::Phone  (no mode: the submode)
//   baseMode(u"SSB/MOBILE")          -> "SSB"
//   baseMode(u"PSK63")               -> "PSK"
#include <QString>
#include <QStringView>

namespace trafi {

// Image modes are apart from phone and data, as the QSL services class them.
enum class ModeFamily { None, Cw, Phone, Data, Image };

// The family of a mode; a record's submode is asked only when its mode has
// no family (empty, or a word such as "QRP" or "EME" that is no mode).
ModeFamily modeFamily(QStringView mode, QStringView submode = {});
// "CW", "PHONE", "DATA", "IMAGE", empty for None.
QString modeFamilyWord(ModeFamily family);
// Signal reports of these modes may be in dB ("-10", "+05").
bool isDataMode(QStringView mode, QStringView submode = {});

// The ADIF mode a text stands for, upper case: "CW" for "CW/QRP", "SSB" for
// "USB" or "SSB/MOBILE", "PSK" for "PSK31", "MFSK" for "FT4", "PKT" for
// "PACKET", "PAC" for "PACTOR", "TOR" for "AMTOR", "RTTY" for "TTY". Empty
// when the text is no mode. Same rule as modeFamily for the submode.
QString baseMode(QStringView mode, QStringView submode = {});

} // namespace trafi
