/*
 * Keeps the one registered callbook service in a function-local static, and turns a callbook
 * answer into dialog text and field values. FillFromCallbook copies the current fields and fills
 * only empty ones, or a zone still equal to the country's, trimming and capping each.
 * CallbookInfoText and CallbookMarks build the memo text and the rich-text marks line.
 */
#include "entry/callbookhook.h"

#include <QStringList>
#include <QUrl>

namespace trafi {

namespace {
std::unique_ptr<ICallbookLookup> &current()
{
    // Owns the service. SetCallbookLookup destroys the previous one, so callers fetch the pointer
    // anew for each look-up.
    static std::unique_ptr<ICallbookLookup> p;
    return p;
}

// Only zones 1 to 99 produce text; 0 (not given) yields an empty string, which leaves the field
// untouched.
QString zoneText(int zone) { return zone > 0 && zone < 100 ? QString::number(zone) : QString(); }
}  // namespace

ICallbookLookup::~ICallbookLookup() = default;

ICallbookLookup *CallbookLookup() { return current().get(); }
void SetCallbookLookup(std::unique_ptr<ICallbookLookup> lookup) { current() = std::move(lookup); }

QString CallbookInfoText(const CallbookInfo &info)
{
    QStringList parts;
    for (const QString &p : {info.name.trimmed(), info.qth.trimmed()})
        if (!p.isEmpty())
            parts << p;
    if (!info.qslVia.trimmed().isEmpty())
        parts << QStringLiteral("QSL via ") + info.qslVia.trimmed().toUpper();
    return parts.join(QStringLiteral(", "));
}

CallbookTargets FillFromCallbook(const CallbookTargets &now, const CallbookInfo &info, const QString &countryCq,
                                 const QString &countryItu, int maxInfo)
{
    CallbookTargets t = now;
    if (!info.found)
        return t;
    if (t.info.trimmed().isEmpty())
        t.info = CallbookInfoText(info).left(maxInfo);
    if (t.locator.trimmed().isEmpty())
        t.locator = info.locator.trimmed().left(6);
    if (t.iota.trimmed().isEmpty())
        t.iota = info.iota.trimmed().toUpper().left(8);
    const auto zone = [](QString &field, const QString &fromCountry, int zone) {
        const QString z = zoneText(zone);
        // Example: the country gave "14", the field still holds "14", and the callbook says 15, so
        // the field becomes "15". A typed "16" stays.
        if (!z.isEmpty() && (field.trimmed().isEmpty() || field.trimmed() == fromCountry.trimmed()))
            field = z;
    };
    zone(t.cqZone, countryCq, info.cqZone);
    zone(t.ituZone, countryItu, info.ituZone);
    // The field holds a US state's two letters (WAS) or a French
    // department's number: only a station in the United States, Alaska or
    // Hawaii gives its state there (a Canadian "ON" is no WAS state).
    const QString state = info.state.trimmed().toUpper();
    const bool us = info.dxcc == 291 || info.dxcc == 6 || info.dxcc == 110;
    if (us && t.state.trimmed().isEmpty() && state.size() == 2 && state.at(0).isLetter() && state.at(1).isLetter())
        t.state = state;
    return t;
}

QString CallbookMarks(const CallbookInfo &info)
{
    if (!info.found)
        return {};
    QStringList parts;
    if (info.lotw)
        parts << QStringLiteral("LoTW");
    if (info.eqsl)
        parts << QStringLiteral("eQSL");
    const QUrl photo(info.photoUrl.trimmed());
    // Only http and https URLs become a Photo link; the URL is fully encoded, then HTML-escaped
    // inside the href.
    if (photo.isValid() && (photo.scheme() == QLatin1String("https") || photo.scheme() == QLatin1String("http")))
        parts << QStringLiteral("<a href=\"%1\">Photo</a>").arg(photo.toString(QUrl::FullyEncoded).toHtmlEscaped());
    return parts.join(QStringLiteral(" - "));
}

}  // namespace trafi
