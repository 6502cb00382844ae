// The radio side of a QSO as the entry dialogs take it: a frequency typed in
// megahertz or kilohertz, the band it falls in, and the submodes ADIF 3.1
// lists under a mode.
//
//   parseTypedFrequency(u"14074")     -> 14074000 (Hz, read as kHz)
//   parseTypedFrequency(u"14.074")    -> 14074000 (read as MHz)
//   bandOfHz(14074000)                -> "20m"
//   submodesOf(u"SSB/MOBILE")         -> {"LSB", "USB"}
#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace trafi {

// A frequency typed by the operator, in hertz. "MHz", "kHz" (any case, with
// or without a blank) say the unit; without one, the reading that falls in
// a band wins (kilohertz first from 1000 on, megahertz first below). A comma
// works as the decimal point. nullopt for an empty text, a text that is not
// a positive number, or one finer than the hertz.
std::optional<qint64> parseTypedFrequency(QStringView text);

// The band of the vocabulary a frequency falls in (the edges of the ADIF
// band table; the 33 cm band is the vocabulary's "35cm"), or nullopt.
std::optional<QString> bandOfHz(qint64 hz);

// The ADIF 3.1 mode a mode of the vocabulary belongs to: "SSB/QRP" -> "SSB",
// "PSK31" -> "PSK", "FT4" -> "MFSK"; empty when ADIF has none.
QString adifModeOf(QStringView mode);
// The ADIF 3.1 submodes of that mode, in the enumeration's order; empty when
// the mode has none.
QStringList submodesOf(QStringView mode);

} // namespace trafi
