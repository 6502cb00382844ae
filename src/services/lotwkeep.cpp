/*
 * Keeps the unmatched LoTW confirmations of each logbook in an ADIF file of their own, so they
 * survive a restart. LotwKeptFile names the file by LogbookDigest inside LotwKeptFolder.
 * SaveLotwKept writes LotwKeptAdif through saveWholeFile, or removes the file when the list is
 * empty. LoadLotwKept reads the file back with readLotwReport and sets aside any file that is not
 * whole. MergeLotwConfirmations joins a new report with the kept list so that each confirmation
 * appears once.
 */
#include "services/lotwkeep.h"

#include "support/savefile.h"
#include "support/win1252.h"
#include "ui/logbookidentity.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStandardPaths>

namespace trafi {

namespace {

// A function-local static, so the override exists before its first use; empty selects the default
// folder.
QString &folderOverride()
{
    static QString folder;
    return folder;
}

void addField(QByteArray &out, const char *name, const QString &value)
{
    // Empty values are left out entirely. The length written is the byte count of the Windows-1252
    // encoding, so a four-letter call with an accented letter is still written with length 4.
    if (value.isEmpty())
        return;
    const QByteArray bytes = toWin1252(value);
    out += '<' + QByteArray(name) + ':' + QByteArray::number(bytes.size()) + '>' + bytes + '\n';
}

// Sets the file aside so that the next save does not overwrite what the
// operator may still want to look at.
QString setAside(const QString &path)
{
    const QString bad = path + QStringLiteral(".bad");
    // An earlier .bad file is removed first so the rename can take its name. When the rename
    // fails, the caller gets an empty path and reports the damage without a file name.
    QFile::remove(bad);
    if (!QFile::rename(path, bad))
        return {};
    return bad;
}

}  // namespace

QString LogbookDigest(const QString &logbookPath)
{
    // A file path is made absolute and cleaned, so the same file reached by different relative
    // paths gets one digest; a shared identity is hashed as it stands. Only the first 16 hex
    // digits of the SHA-1 are kept.
    const QString key = IsSharedLogbookIdentity(logbookPath)
        ? logbookPath
        : QDir::cleanPath(QFileInfo(logbookPath).absoluteFilePath());
    return QString::fromLatin1(QCryptographicHash::hash(key.toUtf8(), QCryptographicHash::Sha1).toHex().left(16));
}

QString LotwKeptFolder()
{
    if (!folderOverride().isEmpty())
        return folderOverride();
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("Norvane Software/TRAFILOG/LoTW"));
}

void SetLotwKeptFolder(const QString &folder) { folderOverride() = folder; }

QString LotwKeptFile(const QString &logbookPath)
{
    return QDir(LotwKeptFolder()).filePath(LogbookDigest(logbookPath) + QStringLiteral(".adi"));
}

QByteArray LotwKeptAdif(const QList<LotwConfirmation> &confirmations)
{
    QByteArray out = "Confirmations LoTW non rapprochées\n";
    // The tag length is the number of digits in the count, so 250 confirmations give
    // "<APP_LoTW_NUMREC:3>250", the value LoadLotwKept compares with the records it reads back.
    out += "<PROGRAMID:8>TRAFILOG\n<APP_LoTW_NUMREC:" + QByteArray::number(QByteArray::number(confirmations.size()).size())
        + '>' + QByteArray::number(confirmations.size()) + "\n<EOH>\n";
    for (const LotwConfirmation &c : confirmations) {
        addField(out, "STATION_CALLSIGN", c.stationCall);
        addField(out, "CALL", c.call);
        addField(out, "BAND", c.band);
        addField(out, "MODE", c.mode);
        addField(out, "SUBMODE", c.submode);
        addField(out, "APP_LoTW_MODEGROUP", c.modeGroup);
        addField(out, "PROP_MODE", c.propMode);
        addField(out, "SAT_NAME", c.satName);
        addField(out, "QSO_DATE", c.qsoDate.toString(QStringLiteral("yyyyMMdd")));
        addField(out, "TIME_ON", c.timeOn.toString(QStringLiteral("HHmmss")));
        // QSL_RCVD Y goes on every record because readLotwReport keeps only records marked as
        // received; without it the reloaded list would be empty.
        addField(out, "QSL_RCVD", QStringLiteral("Y"));
        if (c.qslDate.isValid())
            addField(out, "QSLRDATE", c.qslDate.toString(QStringLiteral("yyyyMMdd")));
        out += "<EOR>\n";
    }
    return out + "<APP_LoTW_EOF>\n";
}

LotwKeptLoad LoadLotwKept(const QString &logbookPath)
{
    LotwKeptLoad out;
    if (logbookPath.isEmpty())
        return out;
    const QString path = LotwKeptFile(logbookPath);
    QFile f(path);
    // A missing file means nothing was kept; this is not an error, and status stays empty.
    if (!f.exists())
        return out;
    if (!f.open(QIODevice::ReadOnly)) {
        out.status = QStringLiteral("Les confirmations LoTW non rapprochées gardées (« %1 ») ne peuvent pas être lues : %2")
                         .arg(QDir::toNativeSeparators(path), f.errorString());
        return out;
    }
    const QByteArray bytes = f.readAll();
    f.close();
    const LotwReport report = readLotwReport(bytes);
    // Written whole with its count and end mark: anything else is a cut or damaged file.
    const bool whole = report.error.isEmpty() && report.problems.isEmpty()
        && report.numRec == report.confirmations.size() && bytes.trimmed().endsWith("<APP_LoTW_EOF>");
    // A file that fails any of these checks is never partly used: the list starts empty and the
    // file is moved out of the way.
    if (whole) {
        out.confirmations = report.confirmations;
        return out;
    }
    const QString bad = setAside(path);
    out.status = QStringLiteral("Le fichier des confirmations LoTW non rapprochées est abîmé ou incomplet : la liste "
                                "repart vide")
        + (bad.isEmpty() ? QStringLiteral(".")
                         : QStringLiteral(" (fichier mis de côté sous « %1 »).").arg(QDir::toNativeSeparators(bad)));
    return out;
}

bool SaveLotwKept(const QString &logbookPath, const QList<LotwConfirmation> &confirmations, QString *error)
{
    if (logbookPath.isEmpty())
        return true;
    const QString path = LotwKeptFile(logbookPath);
    if (confirmations.isEmpty()) {
        // A missing file already stands for an empty list, so only a removal that fails is an
        // error.
        if (!QFile::exists(path) || QFile::remove(path))
            return true;
        *error = QStringLiteral("le fichier « %1 » ne peut pas être effacé").arg(QDir::toNativeSeparators(path));
        return false;
    }
    // The folder is created on the first save of any logbook.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *error = QStringLiteral("le dossier « %1 » ne peut pas être créé")
                     .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath()));
        return false;
    }
    QString why;
    if (saveWholeFile(path, LotwKeptAdif(confirmations), &why))
        return true;
    *error = QStringLiteral("« %1 » : %2").arg(QDir::toNativeSeparators(path), why);
    return false;
}

bool SameLotwConfirmation(const LotwConfirmation &a, const LotwConfirmation &b)
{
    // Calls are compared after normalCall, so case, spaces and the slashed-zero letters do not set
    // two confirmations apart. The mode group, propagation mode and QSL date are not compared.
    return a.qsoDate == b.qsoDate && a.timeOn == b.timeOn && a.band == b.band && a.mode == b.mode
        && a.submode == b.submode && a.satName == b.satName && a.stationCall == b.stationCall
        && LotwMatcher::normalCall(a.call) == LotwMatcher::normalCall(b.call);
}

QList<LotwConfirmation> MergeLotwConfirmations(QList<LotwConfirmation> first, const QList<LotwConfirmation> &more)
{
    // A report may bring many thousands: looked up, not compared pairwise.
    const auto key = [](const LotwConfirmation &c) {
        // The key holds the same fields that SameLotwConfirmation compares, with date and time as
        // numbers; the '|' separators keep neighbouring fields from running together.
        return LotwMatcher::normalCall(c.call) + '|' + c.band.toUtf8() + '|' + c.mode.toUtf8() + '|' + c.submode.toUtf8()
            + '|' + c.satName.toUtf8() + '|' + c.stationCall.toUtf8() + '|'
            + QByteArray::number(c.qsoDate.toJulianDay()) + '|' + QByteArray::number(c.timeOn.msecsSinceStartOfDay());
    };
    QSet<QByteArray> seen;
    seen.reserve(first.size() + more.size());
    for (const LotwConfirmation &c : first)
        seen.insert(key(c));
    // Each added key goes into `seen`, so a confirmation repeated within `more` is added only
    // once. Duplicates already inside `first` are left as they are.
    for (const LotwConfirmation &c : more)
        if (!seen.contains(key(c))) {
            seen.insert(key(c));
            first << c;
        }
    return first;
}

}  // namespace trafi
