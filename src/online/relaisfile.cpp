/*
 * Reads and writes Relais.dta. readRelaisFile decodes the file from Windows-1252, walks it line by
 * line and parses each line with splitRelaisLine. It stops at the first empty line or bad band
 * code, then sorts what it read by callsign. saveRelaisFile encodes every formatRelaisLine back to
 * Windows-1252 and writes the file only when every character encodes.
 */
#include "online/relaisfile.h"

#include <QFile>

#include <algorithm>

#include "support/savefile.h"
#include "support/win1252.h"

namespace trafi {

TRelais TRelais::Create(int band, const QString &ind, const QString &cty, const QString &lie, const QString &alt,
                        const QString &dpt, const QString &lat, const QString &lon, const QString &loc,
                        const QString &cnl, const QString &fre, const QString &frs, const QString &rsp,
                        const QString &nfo)
{
    // The arguments follow the member order of the aggregate, so any reordering of TRelais fields
    // must be matched here.
    return TRelais{band, ind, cty, lie, alt, dpt, lat, lon, loc, cnl, fre, frs, rsp, nfo};
}

bool splitRelaisLine(QStringView line, TRelais *out)
{
    QStringView rest = line;
    QString f[14];
    // Thirteen splits fill f[0] to f[12]; when no "|" is found the rest is not advanced, so the
    // remaining fields all get the same trimmed text.
    for (int i = 0; i < 13; ++i) {
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0) {
            f[i] = rest.trimmed().toString();
            continue;
        }
        f[i] = rest.left(bar).trimmed().toString();
        rest = rest.mid(bar + 1);
    }
    // The last field takes everything left, extra bars included: "…|info|more" after thirteen bars
    // gives NFO "info|more".
    f[13] = rest.trimmed().toString();
    bool ok = false;
    // Parsed after trimming, so " 144 " is accepted, while "144.5" fails and gives band 0 with the
    // texts still filled in.
    const int band = f[0].toInt(&ok);
    *out = TRelais::Create(ok ? band : 0, f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], f[9], f[10], f[11], f[12],
                           f[13]);
    return ok;
}

QString formatRelaisLine(const TRelais &r)
{
    // Fields are joined without escaping, so a record reads back the same only when no field holds
    // "|" or spaces at its ends.
    return QStringList{QString::number(r.RelaisBDE),
                       r.RelaisIND,
                       r.RelaisCTY,
                       r.RelaisLIE,
                       r.RelaisALT,
                       r.RelaisDPT,
                       r.RelaisLAT,
                       r.RelaisLON,
                       r.RelaisLOC,
                       r.RelaisCNL,
                       r.RelaisFRE,
                       r.RelaisFRS,
                       r.RelaisRSP,
                       r.RelaisNFO}
        .join(u'|');
}

RelaisLoad readRelaisFile(const QString &path)
{
    RelaisLoad load;
    QFile f(path);
    // Any failure to open is reported as Missing, whatever the cause.
    if (!f.open(QIODevice::ReadOnly)) {
        load.status = RelaisLoad::Status::Missing;
        return load;
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        load.status = RelaisLoad::Status::ReadError;
        return load;
    }
    const QString text = fromWin1252(bytes);
    const QStringView view(text);
    qsizetype start = 0;
    int n = 0;
    while (start < view.size()) {
        qsizetype end = start;
        while (end < view.size() && view[end] != u'\r' && view[end] != u'\n')
            ++end;
        const QStringView line = view.mid(start, end - start);
        ++n;
        if (end < view.size() && view[end] == u'\r' && end + 1 < view.size() && view[end + 1] == u'\n')
            ++end;
        start = end + 1;
        // Leaves the loop rather than returning, so the records read before the empty line are
        // still sorted. A line of spaces is not empty here and fails as BadBand instead.
        if (line.isEmpty()) {
            load.status = RelaisLoad::Status::EmptyLine;
            load.line = n;
            break;
        }
        TRelais r;
        if (!splitRelaisLine(line, &r)) {
            load.status = RelaisLoad::Status::BadBand;
            load.line = n;
            return load; // left unsorted
        }
        load.records.append(r);
    }
    // Stable, so repeaters sharing a callsign keep their file order.
    std::stable_sort(load.records.begin(), load.records.end(),
                     [](const TRelais &a, const TRelais &b) { return a.RelaisIND < b.RelaisIND; });
    return load;
}

bool saveRelaisFile(const QString &path, const QList<TRelais> &records, QString *error)
{
    QByteArray bytes;
    for (const TRelais &r : records) {
        const QString line = formatRelaisLine(r);
        // Each character is encoded on its own, and the first one with no Windows-1252 byte stops
        // the save.
        for (QChar c : line) {
            char b;
            if (!win1252Byte(c.unicode(), &b)) {
                // Written as "?" the text would be lost at the next reading.
                if (error)
                    *error = QStringLiteral("Le caractère « %1 » du relais %2 ne peut pas être enregistré.")
                                 .arg(c, r.RelaisIND);
                return false;
            }
            bytes.append(b);
        }
        // Every line ends with CR LF, the last one included.
        bytes.append("\r\n");
    }
    QString why;
    // Runs only once all records have encoded, so a failing character leaves the existing file
    // untouched.
    if (!saveWholeFile(path, bytes, &why)) {
        if (error)
            *error = QStringLiteral("Impossible d'enregistrer le fichier %1 : %2").arg(path, why);
        return false;
    }
    return true;
}

} // namespace trafi
