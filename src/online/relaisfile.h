#pragma once
// The repeater list "Relais.dta" beside the program: one repeater per line,
// fourteen fields separated by "|", the band code first (Windows-1252, CR LF).
//
// Reading splits from the left: a field ends at the next "|" and the last
// field is the rest of the line; each field is trimmed. When no "|" is left the
// remaining text fills every later field (a three-field line "144|F1ZZZ|Lyon"
// reads Lyon as town, place and everything after), and a line ending with "|"
// gives empty fields from there on.
#include <QList>
#include <QString>
#include <QStringView>

namespace trafi {

struct TRelais {
    int RelaisBDE = 0; // band code: 144, 430, 1296, 29, 555 (transponders), 999 (BBS)
    QString RelaisIND; // callsign
    QString RelaisCTY; // nearby town
    QString RelaisLIE; // place name
    QString RelaisALT; // altitude, metres
    QString RelaisDPT; // département
    QString RelaisLAT; // decimal degrees with a point
    QString RelaisLON; // decimal degrees, east positive
    QString RelaisLOC; // locator
    QString RelaisCNL; // channel
    QString RelaisFRE; // input frequency
    QString RelaisFRS; // output frequency
    QString RelaisRSP; // person in charge
    QString RelaisNFO; // free information

    static TRelais Create(int band, const QString &ind, const QString &cty, const QString &lie, const QString &alt,
                          const QString &dpt, const QString &lat, const QString &lon, const QString &loc,
                          const QString &cnl, const QString &fre, const QString &frs, const QString &rsp,
                          const QString &nfo);
    friend bool operator==(const TRelais &, const TRelais &) = default;
};

inline constexpr char16_t kRelaisFileName[] = u"Relais.dta";

// False when the band code is not an integer (*out then holds the texts).
bool splitRelaisLine(QStringView line, TRelais *out);
// The fourteen fields as they stand, joined by "|".
QString formatRelaisLine(const TRelais &r);

struct RelaisLoad {
    enum class Status { Ok, Missing, ReadError, EmptyLine, BadBand };
    Status status = Status::Ok;
    int line = 0;           // 1-based line that stopped the reading
    QList<TRelais> records; // read before any stop
};

// Reads the file; the records are sorted by callsign (character codes,
// case-sensitive) except after a bad band code, which leaves them unsorted.
RelaisLoad readRelaisFile(const QString &path);
// Replaces the whole file through QSaveFile; false with a French message.
bool saveRelaisFile(const QString &path, const QList<TRelais> &records, QString *error = nullptr);

} // namespace trafi
