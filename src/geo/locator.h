// Maidenhead locator and great-circle arithmetic shared by the setup dialog,
// the entry dialogs, the maps, the tools window and the propagation engine.
// All arithmetic is done in long double (x87 extended on x86-64).
#pragma once

#include <QString>
#include <limits>
#include <optional>

namespace trafi {

#if defined(__x86_64__) || defined(__i386__)
static_assert(std::numeric_limits<long double>::digits == 64,
              "station coordinates need the 80-bit extended type");
#endif

inline constexpr long double kPi = 3.14159265358979323846264338327950288L;

// Reduces an angle in radians into (-pi, pi].
long double reduceTurn(long double a);

// Degree/radian factors as the program has always written them.
inline constexpr long double kDegToRad = 0.017453292519943295769L;
inline constexpr long double kRadToDeg = 57.295779513082320877L;

// Texts shown by the callers of this library.
inline const QString kMsgCoordError = QStringLiteral("Erreur probable de coordonnées...");
inline const QString kMsgSameLocator = QStringLiteral("Probablement le même QTH Locator...");
inline const QString kCaptionErreur = QStringLiteral("Erreur !");
inline const QString kCaptionAttention = QStringLiteral("Attention");
inline const QString kTextErreur = QStringLiteral("Erreur");
inline const QString kMsgTypingFields =
    QStringLiteral("Les deux premiers caractères doivent être entre A et R");
inline const QString kMsgTypingDigits =
    QStringLiteral("Les troisième et quatrième caractères sont des chiffres");
inline const QString kMsgTypingSubsquares =
    QStringLiteral("Les deux derniers caractères doivent être entre A et X");

// Six-character locator of a position (degrees, east-positive longitude).
// Exactly +180 / +90 give the letter "S" as they always did. Returns an empty
// string for values that are not numbers or lie outside [-180, 180] x [-90, 90]:
// the caller then shows kMsgCoordError.
QString LatLonToLocator(long double latitude, long double longitudeEast);

enum class LocatorCoord { Latitude, Longitude };

// South-west corner of the subsquare, in degrees (east-positive longitude).
// A text that fails CheckLocatorText gives std::nullopt.
std::optional<long double> LocatorToLatLon(const QString &locator, LocatorCoord which);

// Shortest decimal text of a value at 15 significant digits, "." separator.
QString ShortestDecimalText(long double value);

// Text form of LocatorToLatLon (for example "44.7083333333333"); empty when invalid.
QString LocatorToLatLonText(const QString &locator, LocatorCoord which);

// Complete locator check. Returns 0 when the text is valid (after upper-casing),
// 1..6 the position of the first wrong character, -1 when the text is not six
// characters long (not checked, nothing shown).
int CheckLocatorText(const QString &text);
// Message for a wrong character position (caption kCaptionAttention, warning icon).
QString CheckLocatorTextMessage(int position);

// Check of a locator being typed (up to six characters, no case conversion).
// Returns an empty string when every character so far is acceptable, otherwise
// the message to show (caption kCaptionErreur, warning beep); the caller then
// empties the field.
QString CheckLocatorTyping(const QString &typed);

enum class LonConvention { EastPositive, WestPositive };

struct GreatCircleResult {
    long double distance = 0;  // central angle D, radians, [0, pi]
    long double azimuth0 = 0;  // arccos of the bearing cosine, [0, pi]
    long double azimuth = 0;   // initial bearing from point 1, [0, 2 pi)
};

// Spherical law of cosines; points in radians, both in the same convention.
// std::nullopt when the bearing is undefined: identical or antipodal points,
// or point 1 at a pole.
std::optional<GreatCircleResult> GreatCircle(long double lat1, long double lon1,
                                             long double lat2, long double lon2,
                                             LonConvention convention);

struct DistanceTexts {
    QString distance;  // "1234.5km" / "1234km"
    QString azimuth;   // "47.3°" / "47°"
};

// Tools window: points in degrees, east-positive. std::nullopt when the
// computation fails (the caller shows kMsgSameLocator and keeps its texts).
std::optional<DistanceTexts> ToolsDistanceTexts(long double ownLat, long double ownLonEast,
                                                long double remoteLat,
                                                long double remoteLonEast);

// World map station record.
struct TStation {
    QString RadioCall;
    QString RadioBearing;
    QString RadioDistance;
    long double Malat = 0;   // own latitude, degrees
    long double Malong = 0;  // own longitude, degrees, west-positive
    long double Salat = 0;   // country latitude, degrees
    long double Salong = 0;  // country longitude, degrees, west-positive
};

// Reads a country coordinate text such as "48N" or "2E" into degrees,
// north-positive latitude / west-positive longitude.
std::optional<long double> CountryLatitude(const QString &flat);
std::optional<long double> CountryLongitudeWest(const QString &flon);

// Entry dialog: own station from the settings (east-positive longitude) and a
// country's FLAT/FLON texts. On success fills the texts and the record's
// texts and coordinates; on failure (std::nullopt) the record is untouched and
// the caller beeps and shows kTextErreur in both fields.
std::optional<DistanceTexts> CountryDistanceTexts(long double ownLat, long double ownLonEast,
                                                  const QString &flat, const QString &flon,
                                                  TStation *station = nullptr);

// Centre of a 4-, 6- or 8-character locator in any case (square, subsquare
// or extended square), degrees, east-positive; std::nullopt for any other text.
struct LatLon {
    long double latitude = 0;
    long double longitudeEast = 0;
};
std::optional<LatLon> LocatorCentre(const QString &locator);

// The station's position as every feature uses it. The setup dialog keeps
// coordinates and a locator; either may be left empty (coordinates both 0):
// the coordinates then are the centre of the locator, the locator the one of
// the coordinates. Coordinates and locator both given stay as they are.
struct StationPosition {
    long double latitude = 0;
    long double longitudeEast = 0;
    QString locator;
};
StationPosition ResolveStationPosition(long double latitude, long double longitudeEast,
                                       const QString &locator);

// Entry dialogs: distance and bearing from the station to the QSO's locator
// when it reads as one (4, 6 or 8 characters), otherwise to the country's
// FLAT/FLON, as CountryDistanceTexts. The same place gives "0km" and no
// bearing ("-"). std::nullopt when neither point reads or the bearing fails.
std::optional<DistanceTexts> QsoDistanceTexts(long double ownLat, long double ownLonEast,
                                              const QString &locator, const QString &flat,
                                              const QString &flon, TStation *station = nullptr);

// Degree-minute text of a non-negative value: "44° 42'", "2°".
QString FormatDegMin(long double degrees);

}  // namespace trafi
