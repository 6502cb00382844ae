#pragma once
// The radio's words and the logbook's: rigctld's modes to the logbook's
// (USB/LSB are SSB, the data modes the operator's choice), a logbook mode to
// the one to set for a spot, and the frequencies worth believing.
#include <QString>

namespace trafi::rig {

// "USB" -> "SSB", "PKTUSB" -> dataMode ("FT8"), "CWR" -> "CW"... A mode the
// logbook has no word for is kept as the radio names it; empty stays empty.
QString logbookMode(const QString &rigMode, const QString &dataMode);
// The radio mode for a spot: SSB is LSB below 10 MHz (but 60 m) and USB
// above; the digital modes are PKTUSB; empty when nothing sensible.
QString rigModeFor(const QString &logMode, quint64 hz);
// The logbook mode of a spot: a mode word of its comment ("FT8", "CW",
// "SSB"...), else the usual use of that frequency (FT8 and FT4 calling
// frequencies, CW segments, SSB elsewhere on HF, FM on the FM part of VHF).
QString spotMode(const QString &comment, quint64 hz);
// A frequency a radio can be on: 1 kHz to 300 GHz.
bool plausibleFrequency(quint64 hz);
// A mode word safe to send: 1 to 12 letters and digits.
bool plausibleMode(const QString &mode);
// "14.074000 MHz USB", or "Radio non connectée".
QString radioStatusText(bool connected, quint64 hz, const QString &mode);
inline const QString kNotConnected = QStringLiteral("Radio non connectée");

} // namespace trafi::rig
