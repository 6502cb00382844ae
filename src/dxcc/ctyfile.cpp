/*
 * Parses a country-prefix file in either the colon-separated cty.dat layout or the comma-separated
 * cty.csv layout into a CtyFile, and formats names and positions for Dxcc.dta. readCtyFile screens
 * the raw bytes, decodes them, picks the format from the first non-blank line, then passes every
 * line to readDat or readCsv. Both readers use readEntityValues for an entity's zones, continent
 * and position, and readTokens/readToken for each prefix entry and its overrides. A line or entry
 * that cannot be read never stops the reading: it goes into CtyFile::skipped with its line number
 * and a French reason. Only an empty entity list fails the whole file.
 */
#include "dxcc/ctyfile.h"

#include "support/win1252.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <cmath>

namespace trafi {

namespace {

// These are the only continent codes accepted, both on an entity line and in a {XX} override; any
// other code refuses the entity or the prefix.
const QStringList kContinents = {QStringLiteral("AF"), QStringLiteral("AN"), QStringLiteral("AS"),
                                 QStringLiteral("EU"), QStringLiteral("NA"), QStringLiteral("OC"),
                                 QStringLiteral("SA")};

// Strict UTF-8 is tried first; if any byte sequence is invalid, the whole buffer is reread with
// fromWin1252, so a file is never decoded partly one way and partly the other. The byte-order mark
// is dropped only on the UTF-8 path.
QString decodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (utf8.hasError())
        return fromWin1252(bytes);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

// Zone as two digits when it is a number in 1..top.
std::optional<QString> zoneText(QStringView text, int top)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < 1 || v > top)
        return std::nullopt;
    // Pads to two digits: " 5" gives "05", while "41" with top 40, "0" or "x" gives nullopt.
    return QStringLiteral("%1").arg(v, 2, 10, QChar(u'0'));
}

// Accepts a decimal value whose magnitude is at most limit; NaN, infinity and unparsable text give
// nullopt. Example: "-91" with limit 90 is refused, and "-90" is kept.
std::optional<double> number(QStringView text, double limit)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::abs(v) > limit)
        return std::nullopt;
    return v;
}

// Entity values common to both formats; the reason of the first bad one, empty if none.
QString readEntityValues(CtyEntity &e, QStringView cq, QStringView itu, QStringView cont, QStringView lat,
                         QStringView lon, QStringView utc)
{
    // The fields are checked in a fixed order and the first failure is returned, so e is left
    // untouched unless every field passes.
    const auto cqz = zoneText(cq, 40);
    if (!cqz)
        return QStringLiteral("zone CQ \u00AB %1 \u00BB illisible").arg(cq.trimmed());
    const auto ituz = zoneText(itu, 90);
    if (!ituz)
        return QStringLiteral("zone ITU \u00AB %1 \u00BB illisible").arg(itu.trimmed());
    const QString c = cont.trimmed().toString();
    if (!kContinents.contains(c))
        return QStringLiteral("continent \u00AB %1 \u00BB inconnu").arg(c);
    const auto la = number(lat, 90);
    const auto lo = number(lon, 180);
    if (!la || !lo)
        return QStringLiteral("position \u00AB %1 / %2 \u00BB illisible").arg(lat.trimmed(), lon.trimmed());
    // The UTC offset is only checked against ±24 and then dropped, because CtyEntity has no field
    // for it.
    if (!number(utc, 24))
        return QStringLiteral("décalage horaire \u00AB %1 \u00BB illisible").arg(utc.trimmed());
    e.cq = *cqz;
    e.itu = *ituz;
    e.cont = c;
    e.lat = *la;
    e.lon = -*lo; // the files count west positive
    return {};
}

// Group 1 is an optional "=", group 2 the prefix or callsign in upper-case letters, digits and
// "/", and group 3 any run of overrides. Lower-case letters or stray characters fail the match.
// The pattern is a function-local static, so it is compiled once.
const QRegularExpression &tokenPattern()
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(=?)([A-Z0-9/]+)((?:\(\d+\)|\[\d+\]|<-?[\d.]+/-?[\d.]+>|\{[A-Z]{2}\}|~-?[\d.]+~)*)$)"));
    return re;
}

// Matches one override at a time inside group 3 of tokenPattern. Exactly one alternative captures
// in each match, which is how readToken tells them apart by captured length.
const QRegularExpression &overridePattern()
{
    static const QRegularExpression re(QStringLiteral(
        R"(\((\d+)\)|\[(\d+)\]|<(-?[\d.]+)/(-?[\d.]+)>|\{([A-Z]{2})\}|~(-?[\d.]+)~)"));
    return re;
}

// One prefix entry; false with a reason when it cannot be read.
bool readToken(const QString &token, CtyPrefix *out, QString *reason)
{
    const QRegularExpressionMatch m = tokenPattern().match(token);
    if (!m.hasMatch()) {
        *reason = QStringLiteral("préfixe illisible \u00AB %1 \u00BB").arg(token);
        return false;
    }
    CtyPrefix p;
    p.exact = !m.capturedView(1).isEmpty();
    p.text = m.captured(2);
    // Overrides are applied in order, so a repeated one such as "(5)(6)" keeps the last value.
    // Example: "EA8(33)[36]" gives exact false, text "EA8", cq "33", itu "36".
    auto it = overridePattern().globalMatch(m.capturedView(3));
    while (it.hasNext()) {
        const QRegularExpressionMatch o = it.next();
        if (o.capturedLength(1)) {
            const auto z = zoneText(o.capturedView(1), 40);
            if (!z) {
                *reason = QStringLiteral("zone CQ illisible dans \u00AB %1 \u00BB").arg(token);
                return false;
            }
            p.cq = *z;
        } else if (o.capturedLength(2)) {
            const auto z = zoneText(o.capturedView(2), 90);
            if (!z) {
                *reason = QStringLiteral("zone ITU illisible dans \u00AB %1 \u00BB").arg(token);
                return false;
            }
            p.itu = *z;
        } else if (o.capturedLength(3)) {
            // [\d.]+ lets through text such as "1.2.3", which number then refuses.
            const auto la = number(o.capturedView(3), 90);
            const auto lo = number(o.capturedView(4), 180);
            if (!la || !lo) {
                *reason = QStringLiteral("position illisible dans \u00AB %1 \u00BB").arg(token);
                return false;
            }
            p.lat = *la;
            p.lon = -*lo;
        } else if (o.capturedLength(5)) {
            if (!kContinents.contains(o.captured(5))) {
                *reason = QStringLiteral("continent inconnu dans \u00AB %1 \u00BB").arg(token);
                return false;
            }
            p.cont = o.captured(5);
        }
        // ~UTC~: the program keeps no time offset.
    }
    *out = p;
    return true;
}

// Adds the entries of one piece of prefix list (separated by sep) to e.
void readTokens(QStringView list, QChar sep, int line, CtyEntity &e, CtyFile *file)
{
    // split drops empty pieces between separators and the trimmed check drops blank ones, so
    // "A,,B" or a trailing comma adds no entry. A refused token is listed against the line, and
    // the rest of the list is still read.
    for (QStringView raw : list.split(sep, Qt::SkipEmptyParts)) {
        const QString token = raw.trimmed().toString();
        if (token.isEmpty())
            continue;
        CtyPrefix p;
        QString reason;
        if (!readToken(token, &p, &reason)) {
            file->skipped.push_back({line, reason});
            continue;
        }
        // "=VER20230502": the file's date, not a callsign.
        static const QRegularExpression ver(QStringLiteral("^VER\\d{8}$"));
        // The version entry is taken out of the prefix list. The stored text drops "VER", leaving
        // the eight digits, and when several such entries appear the last one wins.
        if (p.exact && ver.match(p.text).hasMatch()) {
            file->version = p.text.mid(3);
            continue;
        }
        e.prefixes.push_back(std::move(p));
    }
}

// A leading "*" after trimming sets wae and is stripped from the label: "*IG9" gives label "IG9"
// with wae true.
void setLabel(CtyEntity &e, QString label)
{
    label = label.trimmed();
    e.wae = label.startsWith(u'*');
    e.label = e.wae ? label.mid(1) : label;
}

// Walks the lines with at most one open entity. A line holding ":" starts an entity, the following
// lines add prefixes until one holds ";", and only then is the entity appended to file->entities.
void readDat(const QStringList &lines, CtyFile *file)
{
    std::optional<CtyEntity> open; // entity whose list has not ended yet
    bool skipping = false;         // lines of an entity whose first line was refused
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString &line = lines[i];
        const QStringView text = QStringView(line).trimmed();
        if (text.isEmpty())
            continue;
        // Any colon marks an entity line. An entity still open at that point is dropped and
        // reported at its own first line.
        if (text.contains(u':')) {
            if (open) {
                file->skipped.push_back(
                    {open->line, QStringLiteral("liste de préfixes de \u00AB %1 \u00BB sans \u00AB ; \u00BB final")
                                     .arg(open->name)});
                open.reset();
            }
            skipping = false;
            // A good line has eight colons, so it splits into nine pieces with the last one empty.
            // A blank name or a blank main prefix refuses the line.
            const QList<QStringView> f = text.split(u':');
            // Eight fields and the empty text after the last colon.
            if (f.size() != 9 || !f[8].trimmed().isEmpty() || f[0].trimmed().isEmpty() || f[7].trimmed().isEmpty()) {
                file->skipped.push_back({lineNo, QStringLiteral("ligne de contrée illisible")});
                // skipping makes the prefix lines of a refused entity be ignored silently instead
                // of each being reported as prefixes outside an entity.
                skipping = true;
                continue;
            }
            CtyEntity e;
            e.line = lineNo;
            e.name = f[0].trimmed().toString();
            setLabel(e, f[7].toString());
            const QString why = readEntityValues(e, f[1], f[2], f[3], f[4], f[5], f[6]);
            if (!why.isEmpty()) {
                file->skipped.push_back({lineNo, QStringLiteral("%1 : %2").arg(e.name, why)});
                skipping = true;
                continue;
            }
            open = std::move(e);
            continue;
        }
        // For prefix lines with no entity to hold them, only the first line is reported. skipping
        // then swallows the following lines until one with ";" ends that list.
        if (skipping || !open) {
            if (!skipping)
                file->skipped.push_back({lineNo, QStringLiteral("préfixes hors d'une contrée")});
            if (text.contains(u';'))
                skipping = false;
            else
                skipping = true;
            continue;
        }
        // Text after ";" on the same line is ignored.
        const qsizetype end = text.indexOf(u';');
        readTokens(end < 0 ? text : text.first(end), u',', lineNo, *open, file);
        if (end >= 0) {
            file->entities.push_back(std::move(*open));
            open.reset();
        }
    }
    // The file ended inside a prefix list, so that entity is dropped rather than kept half read.
    if (open)
        file->skipped.push_back(
            {open->line,
             QStringLiteral("liste de préfixes de \u00AB %1 \u00BB sans \u00AB ; \u00BB final").arg(open->name)});
}

// Comma-separated fields; a field may be quoted with double quotes.
QStringList csvFields(QStringView line)
{
    QStringList out;
    QString cur;
    bool quoted = false;
    // A quote opens quoted text anywhere in a field, a doubled quote inside it stands for one
    // quote, and commas inside quotes stay in the field. Example: a,"b,c","d""e" gives a | b,c |
    // d"e. An unclosed quote runs to the end of the line.
    for (qsizetype i = 0; i < line.size(); ++i) {
        const QChar c = line[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < line.size() && line[i + 1] == u'"') {
                    cur += c;
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cur += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == u',') {
            out.append(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field is appended after the loop, so n commas always give n+1 fields, and a line
    // with no comma gives one field.
    out.append(cur);
    return out;
}

// Each non-blank line is one whole entity. Unlike readDat, no state is carried from one line to
// the next.
void readCsv(const QStringList &lines, CtyFile *file)
{
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QStringView text = QStringView(lines[i]).trimmed();
        if (text.isEmpty())
            continue;
        const QStringList f = csvFields(text);
        // Exactly ten fields are required; fewer or more refuses the line with the count found.
        if (f.size() != 10) {
            file->skipped.push_back({lineNo, f.size() == 1 ? QStringLiteral("1 champ au lieu de 10")
                                                           : QStringLiteral("%1 champs au lieu de 10").arg(f.size())});
            continue;
        }
        const QString list = f[9].trimmed();
        // A list that does not end in ";" refuses the whole entity.
        if (!list.endsWith(u';')) {
            file->skipped.push_back({lineNo, QStringLiteral("liste de préfixes sans \u00AB ; \u00BB final")});
            continue;
        }
        CtyEntity e;
        e.line = lineNo;
        setLabel(e, f[0]);
        e.name = f[1].trimmed();
        bool ok = false;
        // The DXCC number must parse as an integer. A blank label (after any "*" is removed) or a
        // blank name also refuses the line.
        e.adif = f[2].trimmed().toInt(&ok);
        if (!ok || e.label.isEmpty() || e.name.isEmpty()) {
            file->skipped.push_back(
                {lineNo, QStringLiteral("numéro DXCC \u00AB %1 \u00BB illisible").arg(f[2].trimmed())});
            continue;
        }
        // The columns are in a different order from cty.dat, so the continent, CQ and ITU fields
        // are passed in the order readEntityValues expects.
        const QString why = readEntityValues(e, f[4], f[5], f[3], f[6], f[7], f[8]);
        if (!why.isEmpty()) {
            file->skipped.push_back({lineNo, QStringLiteral("%1 : %2").arg(e.name, why)});
            continue;
        }
        // chopped(1) removes the final ";". The prefixes in this layout are separated by blanks.
        readTokens(QStringView(list).chopped(1), u' ', lineNo, e, file);
        file->entities.push_back(std::move(e));
    }
}

} // namespace

// On any failure *out is left as it was, and error may be null. A file whose lines are all refused
// still fails, because its entity list is empty.
bool readCtyFile(const QByteArray &bytes, CtyFile *out, QString *error)
{
    auto fail = [&](const QString &why) {
        if (error)
            *error = why;
        return false;
    };
    // The size is checked before decoding, so an oversized buffer is never turned into a QString.
    // The size in the message is rounded down to whole MiB: 20,000,000 bytes shows 19.
    if (bytes.size() > kCtyFileMaxBytes)
        return fail(QStringLiteral("Ce fichier est trop gros pour être un fichier de contrées (%1 Mo).")
                        .arg(bytes.size() / (1024 * 1024)));
    // This is the zip local-header signature. It is tested before the NUL check so the operator is
    // told to unpack the archive.
    if (bytes.startsWith("PK\x03\x04"))
        return fail(QStringLiteral("Ce fichier est une archive zip : décompressez-la et choisissez le fichier "
                                   "cty.dat ou cty.csv qu'elle contient."));
    // A NUL byte marks the content as not text.
    if (bytes.contains('\0'))
        return fail(QStringLiteral("Ce fichier n'est pas un fichier texte : ce n'est ni un fichier cty.dat ni un "
                                   "fichier cty.csv."));
    const QString text = decodeText(bytes);
    static const QRegularExpression lineEnd(QStringLiteral("\r\n|\r|\n"));
    // Splitting on CRLF, a lone CR or a lone LF gives the same line numbers whatever line endings
    // the file uses.
    const QStringList lines = text.split(lineEnd);
    QStringView first;
    for (const QString &l : lines) {
        if (!QStringView(l).trimmed().isEmpty()) {
            first = QStringView(l).trimmed();
            break;
        }
    }
    CtyFile file;
    // The first non-blank line decides the format: at least eight colons means a cty.dat entity
    // line, else at least nine commas means a cty.csv line.
    if (first.count(u':') >= 8)
        file.format = CtyFile::Format::Dat;
    else if (first.count(u',') >= 9)
        file.format = CtyFile::Format::Csv;
    else
        return fail(QStringLiteral("Ce fichier n'est ni un fichier cty.dat ni un fichier cty.csv : sa première "
                                   "ligne n'a pas la forme d'une contrée."));
    if (file.format == CtyFile::Format::Dat)
        readDat(lines, &file);
    else
        readCsv(lines, &file);
    if (file.entities.empty())
        return fail(QStringLiteral("Ce fichier ne contient aucune contrée lisible."));
    *out = std::move(file);
    return true;
}

// The test is case-sensitive but the replacement is not, so "Cook Islands" becomes "Cook Isl.". A
// name holding "Islands" never reaches the singular rule, which keeps it from becoming "Isl.s".
QString ctyShortName(const QString &name)
{
    QString n = name;
    if (n.contains(QStringLiteral("Islands")))
        n.replace(QStringLiteral("islands"), QStringLiteral("Isl."), Qt::CaseInsensitive);
    else if (n.contains(QStringLiteral("Island")))
        n.replace(QStringLiteral("island"), QStringLiteral("Isl."), Qt::CaseInsensitive);
    return n;
}

namespace {
// Rounds the magnitude to whole degrees with nearbyint under the default round-to-nearest-even
// mode, so 2.5 gives 2 and 3.5 gives 4. A value that rounds to zero takes the positive letter, so
// latitude -0.4 gives "0N", while longitude -71.3 gives "71W".
QString degreesText(double v, QChar pos, QChar neg)
{
    // Halves go to the even degree, as the generator of the shipped list rounds.
    const long d = std::lrint(std::nearbyint(std::abs(v)));
    return QString::number(d) + (v < 0 && d != 0 ? neg : pos);
}
} // namespace

QString ctyLatitudeText(double lat) { return degreesText(lat, u'N', u'S'); }
QString ctyLongitudeText(double lon) { return degreesText(lon, u'E', u'W'); }

} // namespace trafi
