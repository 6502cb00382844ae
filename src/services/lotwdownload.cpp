/*
 * Keeps small per-logbook values in the settings store and builds the lotwreport.adi request. Each
 * logbook gets a section named from LogbookDigest: LogbookValue reads from it and SetLogbookValue
 * writes to it. LotwReportRequest turns the service settings and the kept last-QSL stamp into the
 * form fields of one HTTP request.
 */
#include "services/lotwdownload.h"

#include "services/lotwkeep.h"
#include "ui/logbookidentity.h"
#include "ui/settings.h"

#include <QDir>
#include <QFileInfo>

namespace trafi {

namespace {

QString logbookSection(const QString &path)
{
    return QStringLiteral("Carnet ") + LogbookDigest(path);
}

}  // namespace

QString LogbookValue(const QString &logbookPath, const QString &key)
{
    if (logbookPath.isEmpty())
        return {};
    // A settings store that cannot be read gives the same empty value as a key never written, so
    // the next download asks from the beginning.
    try {
        return Settings().readString(logbookSection(logbookPath), key, QString());
    } catch (const SettingsError &) {
        return {};
    }
}

void SetLogbookValue(const QString &logbookPath, const QString &key, const QString &value)
{
    if (logbookPath.isEmpty())
        return;
    Settings s;
    const QString section = logbookSection(logbookPath);
    // Each write also records what the section stands for: a shared identity under "Serveur", or
    // the cleaned absolute path under "Fichier".
    if (IsSharedLogbookIdentity(logbookPath))
        s.writeString(section, QStringLiteral("Serveur"), logbookPath);
    else
        s.writeString(section, QStringLiteral("Fichier"), QDir::cleanPath(QFileInfo(logbookPath).absoluteFilePath()));
    s.writeString(section, key, value);
}

HttpRequest LotwReportRequest(const ServiceSettings &settings, const QString &since, const QString &ownCall)
{
    HttpRequest r;
    r.service = QStringLiteral("LoTW");
    r.url = ServiceUrl(settings.lotwUrl, QStringLiteral("lotwreport.adi"));
    r.stallMs = settings.timeoutMs;
    // A blank `since` becomes 1900-01-01, which asks for every confirmation ever received;
    // qso_qsldetail asks for the QSL date that import stores.
    r.fields = {{QStringLiteral("login"), settings.lotwUser},
                {QStringLiteral("password"), settings.lotwPassword},
                {QStringLiteral("qso_query"), QStringLiteral("1")},
                {QStringLiteral("qso_qsl"), QStringLiteral("yes")},
                {QStringLiteral("qso_qsldetail"), QStringLiteral("yes")},
                {QStringLiteral("qso_qslsince"), since.trimmed().isEmpty() ? QStringLiteral("1900-01-01") : since.trimmed()}};
    // Without an own call the query covers every callsign of the account; with one, it is sent
    // trimmed and upper-cased.
    if (!ownCall.trimmed().isEmpty())
        r.fields.append({QStringLiteral("qso_owncall"), ownCall.trimmed().toUpper()});
    return r;
}

}  // namespace trafi
