#pragma once
// Values of the ADIF 3.1 enumerations the program writes: bands with their
// frequency ranges, modes with their submodes. Exports write only these;
// the entry dialogs offer the submodes of a mode from here.
//
//   adifBandOfHz(14074000)       -> "20m"
//   adifBandOfMhzText(u"14")     -> "20m"  (xlog writes whole megahertz)
//   adifModeOf(u"USB")           -> {"SSB", "USB"}
//   adifSubmodes(u"MFSK")        -> {"FSQCALL", "FST4", ..., "FT4", ...}
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace trafi {

// Band of a frequency in hertz (lower case, "20m"), or a null QString.
QString adifBandOfHz(qint64 hz);
// Band of a frequency text in megahertz, whatever its digits ("14", "14.074",
// "0.136", "1296"). A whole number of megahertz that falls in no band is taken
// as the band starting in that megahertz ("5" -> 60m), as loggers that offer
// a list of bands write them. Null for no number or no band.
QString adifBandOfMhzText(QStringView mhz);
// True when the text (any case) is an ADIF band.
bool isAdifBand(QStringView band);
// Lower edge of a band in hertz, nullopt when not a band.
std::optional<qint64> adifBandLowHz(QStringView band);

// True when the text (any case) is an ADIF mode / submode.
bool isAdifMode(QStringView mode);
bool isAdifSubmode(QStringView submode);
// Mode a submode belongs to ("SSB" for "USB"), null when not a submode.
QString adifParentMode(QStringView submode);
// Submodes of a mode, in the enumeration's order; empty when none.
QStringList adifSubmodes(QStringView mode);
// Every ADIF mode, in alphabetical order.
QStringList adifModes();

// How a mode text of the logbook goes out: an ADIF MODE, maybe a SUBMODE,
// and whether the text itself must travel beside them (APP_TRAFILOG_MODE)
// because ADIF does not list it. mode is empty when ADIF has no parent.
struct AdifModePair {
    QString mode;
    QString submode;
    bool ownText = false;
};
// text: the Mode column; submode: the SousMode column (may be empty).
// A text cut to 10 characters that only one ADIF mode starts with is that
// mode ("DIGITALVOI" -> DIGITALVOICE).
AdifModePair adifModeOf(QStringView text, QStringView submode = {});

} // namespace trafi
