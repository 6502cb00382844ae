#pragma once
// Readers of the country files that most loggers share (AD1C's cty.dat and cty.csv).
//
// cty.dat: an entity line "Name: CQ: ITU: Cont: Lat: Lon: UTC: Prefix:" then its
// prefixes, separated by commas over one or more lines and ended by ";".
// cty.csv: one line per entity "prefix,name,DXCC,cont,CQ,ITU,lat,lon,UTC,list;" with the
// prefixes of the list separated by blanks.
// In both, "=CALL" is one whole callsign, a leading "*" on the main prefix marks an
// entity that exists only for the WAE or CQ awards, and a prefix may carry its own
// (CQ) [ITU] <lat/lon> {continent} ~UTC~. Longitudes are west-positive in the files and
// east-positive here. cty.dat has no DXCC numbers; cty.csv has them.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace trafi {

struct CtyPrefix {
    QString text;       // without "=" and overrides
    bool exact = false; // "=CALL": this callsign only
    QString cq, itu;    // two digits, empty when not overridden
    QString cont;       // empty when not overridden
    std::optional<double> lat, lon;
    friend bool operator==(const CtyPrefix &, const CtyPrefix &) = default;
};

struct CtyEntity {
    QString label;    // main prefix without its "*"
    bool wae = false; // "*": an award split of a DXCC entity, not an entity itself
    QString name;
    int adif = -1; // DXCC number (cty.csv); -1 when the file has none
    QString cq, itu, cont;
    double lat = 0, lon = 0; // degrees, north and east positive
    std::vector<CtyPrefix> prefixes;
    int line = 0; // first line of the entity in the file
};

struct CtyFile {
    enum class Format { Dat, Csv };
    Format format = Format::Dat;
    std::vector<CtyEntity> entities;
    QString version; // from the "=VER" entry, e.g. "20230502"
    // Lines or entries that could not be read: line number and French reason.
    struct Skipped {
        int line;
        QString reason;
    };
    std::vector<Skipped> skipped;
};

// Biggest country file accepted: the full files are well under 2 MB.
inline constexpr qsizetype kCtyFileMaxBytes = 16 * 1024 * 1024;

// Reads either format (told from the text). Broken lines are skipped and listed; false
// with a French *error when the text is no country file at all or holds no entity.
bool readCtyFile(const QByteArray &bytes, CtyFile *out, QString *error);

// "Islands" or else "Island" shortened to "Isl.", as the shipped list names them.
QString ctyShortName(const QString &name);
// "46N", "2E": whole degrees and hemisphere, as Dxcc.dta writes positions.
QString ctyLatitudeText(double lat);
QString ctyLongitudeText(double lon);

} // namespace trafi
