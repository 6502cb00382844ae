/*
 * Looks up amateur callsigns on QRZ.com or HamQTH over HTTP and reads their XML answers. lookup
 * reduces the typed call to its base call and answers from the cache when it can. Otherwise it
 * sends a log-in or a query through send. replyFinished parses the body with the service's word
 * table, chains the log-in to the query, retries once on an expired session and stores found
 * records in the cache. The session key, the sticky login refusal and the offline deadline persist
 * across look-ups. Every outcome goes through answer, which emits finished on a later event-loop
 * turn.
 */
#include "services/callbook.h"

#include "services/httpfetch.h"

#include <QDateTime>
#include <QHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QXmlStreamReader>

namespace trafi {

namespace {
// After a network failure the services are left alone this long: with no
// network each look-up answers from the cache at once instead of waiting
// for a timeout per callsign.
constexpr qint64 kOfflineMs = 60 * 1000;

using Sections = QHash<QString, QHash<QString, QString>>;

// The text of every leaf element, by the name of the element around it
// ("Callsign"/"Session" for QRZ.com, "search"/"session" for HamQTH).
// false: not well-formed, or carrying a document type declaration.
bool readSections(const QByteArray &xml, Sections &out)
{
    // Refuses oversized input before any parsing, using the same limit the download is cut at.
    if (xml.size() > kCallbookMaxAnswer)
        return false;
    QXmlStreamReader r(xml);
    // With expansion at zero and DTD or entity references rejected below, no entity is ever
    // expanded.
    r.setEntityExpansionLimit(0);
    QStringList path;
    QString text;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::DTD:
        case QXmlStreamReader::EntityReference:
            return false;
        case QXmlStreamReader::StartElement:
            // path is the stack of open element names; text gathers only the characters since the
            // last tag.
            path << r.name().toString();
            text.clear();
            break;
        case QXmlStreamReader::Characters:
            text += r.text();
            break;
        case QXmlStreamReader::EndElement:
            // Example: <QRZDatabase><Callsign><call>DL1ABC</call></Callsign></QRZDatabase> gives
            // out["Callsign"]["call"] = "DL1ABC". The root has no parent and is not stored, and a
            // repeated name keeps its last value.
            if (path.size() >= 2)
                out[path.at(path.size() - 2)].insert(path.last(), text.trimmed());
            path.removeLast();
            text.clear();
            break;
        default:
            break;
        }
    }
    // A malformed or truncated document ends with an error and gives false, even if some sections
    // were already filled.
    return !r.hasError();
}

bool yes(const QString &v)
{
    // "1" or Y in either case counts as yes; anything else, including empty, is no.
    return v == QLatin1String("1") || v.compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
}
}  // namespace

QString CallbookBaseCall(const QString &call)
{
    // Letters after the last digit: a home call has a suffix ("K1AB"), an
    // added prefix hardly any ("VP2E"); they break a tie on length.
    const auto score = [](const QString &part) {
        qsizetype tail = 0;
        while (tail < part.size() && part.at(part.size() - 1 - tail).isLetter())
            ++tail;
        // A part made only of letters, such as a bare "P", scores no tail.
        return std::pair(part.size(), tail == part.size() ? 0 : tail);
    };
    // The logbook writes the zero slashed (Ø); the callbooks know the digit.
    QString typed = call.trimmed().toUpper();
    typed.replace(QChar(0xD8), QLatin1Char('0'));
    QString best;
    // Empty parts from doubled or edge slashes are skipped, and only a strictly higher score
    // replaces best. Example: "VP2E/K1AB" scores (4,1) and (4,2), giving K1AB. Empty input gives
    // an empty string.
    for (const QString &part : typed.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        if (best.isEmpty() || score(part) > score(best))
            best = part;
    return best;
}

namespace {

// How one service names its answer's parts; an empty "else" name is not asked.
struct AnswerWords {
    // The section names select two groups from readSections' result; the other names are element
    // names inside the record section, or phrases searched in the error text.
    const char *sessionSection, *recordSection, *sessionKey, *error, *call;
    const char *name, *nameElse, *qth, *qthElse, *locator, *iota, *qslVia, *state;
    const char *cqZone, *ituZone, *dxcc, *photo, *lotw, *eqsl, *service;
    const char *notFound;
    bool notFoundAtStart;
    // Up to two phrases each; a null slot is skipped by saysAny.
    const char *expired[2];
    const char *badLogin[2];
};

bool saysAny(const QString &error, const char *const (&needles)[2])
{
    for (const char *n : needles)
        if (n && error.contains(QLatin1String(n), Qt::CaseInsensitive))
            return true;
    return false;
}

CallbookAnswer parseAnswer(const QByteArray &xml, const AnswerWords &w)
{
    CallbookAnswer a;
    Sections s;
    if (!readSections(xml, s)) {
        a.message = QStringLiteral("réponse illisible");
        return a;
    }
    // A missing section gives an empty map, so every field read from it is empty rather than an
    // error.
    const auto &session = s.value(QLatin1String(w.sessionSection));
    const auto &c = s.value(QLatin1String(w.recordSection));
    // A null tag, used for an "else" name a service lacks, reads as empty.
    auto field = [&c](const char *tag) { return tag ? c.value(QLatin1String(tag)) : QString(); };
    // The session key is read whatever the answer kind, so the client can keep it even from a
    // record answer.
    a.session = session.value(QLatin1String(w.sessionKey));
    const QString error = session.value(QLatin1String(w.error));
    const bool notFound = w.notFoundAtStart
                              ? error.startsWith(QLatin1String(w.notFound), Qt::CaseInsensitive)
                              : error.contains(QLatin1String(w.notFound), Qt::CaseInsensitive);
    // The order of checks sets the priority: a record with a call wins over any error text, then
    // not found, expired session, refused login, any other error, a bare session and finally an
    // empty answer.
    if (!field(w.call).isEmpty()) {
        a.kind = CallbookAnswer::Kind::Record;
        CallbookRecord &r = a.record;
        r.call = field(w.call).toUpper();
        r.name = field(w.name);
        if (r.name.isEmpty())
            r.name = field(w.nameElse);
        r.qth = field(w.qth);
        if (r.qth.isEmpty())
            r.qth = field(w.qthElse);
        r.locator = field(w.locator);
        r.iota = field(w.iota);
        r.qslVia = field(w.qslVia);
        r.state = field(w.state);
        // Missing or non-numeric zones and DXCC become 0.
        r.cqZone = field(w.cqZone).toInt();
        r.ituZone = field(w.ituZone).toInt();
        r.dxcc = field(w.dxcc).toInt();
        r.photoUrl = field(w.photo);
        r.lotw = yes(field(w.lotw));
        r.eqsl = yes(field(w.eqsl));
        r.service = QString::fromLatin1(w.service);
    } else if (notFound) {
        a.kind = CallbookAnswer::Kind::NotFound;
    } else if (saysAny(error, w.expired)) {
        a.kind = CallbookAnswer::Kind::SessionExpired;
    } else if (saysAny(error, w.badLogin)) {
        a.kind = CallbookAnswer::Kind::BadLogin;
    } else if (!error.isEmpty()) {
        // The kind stays Error and carries the service's own text.
        a.message = error;
    } else if (!a.session.isEmpty()) {
        a.kind = CallbookAnswer::Kind::Session;
    } else {
        a.message = QStringLiteral("réponse vide");
    }
    return a;
}

} // namespace

CallbookAnswer ParseQrzAnswer(const QByteArray &xml)
{
    // QRZ.com's not-found text is matched at the start of the error, and no fallback QTH element
    // is asked for.
    static const AnswerWords w{"Session", "Callsign", "Key", "Error", "call",
                               "fname", "name", "addr2", nullptr, "grid", "iota", "qslmgr", "state",
                               "cqzone", "ituzone", "dxcc", "image", "lotw", "eqsl", "QRZ.com",
                               "Not found", true,
                               {"Session Timeout", "Invalid session key"},
                               {"password incorrect", "Username/password"}};
    return parseAnswer(xml, w);
}

CallbookAnswer ParseHamQthAnswer(const QByteArray &xml)
{
    // HamQTH's not-found text may appear anywhere in the error, and its login refusal has a single
    // phrase.
    static const AnswerWords w{"session", "search", "session_id", "error", "callsign",
                               "nick", "adr_name", "qth", "adr_city", "grid", "iota", "qsl_via", "us_state",
                               "cq", "itu", "adif", "picture", "lotw", "eqsl", "HamQTH",
                               "not found", false,
                               {"Session does not exist", "expired"},
                               {"Wrong user name or password", nullptr}};
    return parseAnswer(xml, w);
}

TCallbookClient::TCallbookClient(const CallbookConfig &config, QObject *parent)
    : QObject(parent), m_config(config), m_cache(config.cacheFile, config.cacheDays),
      m_net(new QNetworkAccessManager(this))
{
    // A failed cache load is only warned about here; its message is kept and reported once with
    // the next answer.
    if (!m_cache.load(&m_cacheStatus))
        qWarning("%s", qPrintable(m_cacheStatus));
}

TCallbookClient::~TCallbookClient()
{
    // m_reply is a QPointer, so it is null if the reply is already gone.
    if (m_reply)
        m_reply->abort();
}

QString TCallbookClient::serviceName() const
{
    return m_config.service == CallbookService::Qrz ? QStringLiteral("QRZ.com") : QStringLiteral("HamQTH");
}

void TCallbookClient::lookup(const QString &call)
{
    // The old reply is disconnected before abort, so the finished signal that abort emits cannot
    // reach replyFinished and answer for the new call.
    if (m_reply) {
        QNetworkReply *old = m_reply;
        m_reply = nullptr;
        old->disconnect(this);
        old->abort();
        old->deleteLater();
    }
    m_call = call;
    m_base = CallbookBaseCall(call);
    // Each look-up allows one session-renewal retry.
    m_retried = false;
    CallbookResult result;
    result.call = m_call;
    result.baseCall = m_base;
    // Calls shorter than three characters, or no chosen service, answer at once with the default
    // Off kind and send nothing.
    if (m_base.size() < 3 || m_config.service == CallbookService::None) {
        answer(result);
        return;
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // Only a record within the cache's age limit counts here; older ones are still offered by
    // fail.
    if (auto hit = m_cache.find(m_base, now)) {
        result.kind = CallbookResult::Kind::Found;
        result.record = *hit;
        result.fromCache = true;
        answer(result);
        return;
    }
    // After one refused login, this client sends no more requests; fail still offers any cached
    // record.
    if (m_loginRefused) {
        fail(QStringLiteral("Annuaire %1 : identifiant ou mot de passe refusé (voir Options).").arg(serviceName()));
        return;
    }
    // For 60 seconds after a network error, the service is skipped and only the cache answers.
    if (now.toMSecsSinceEpoch() < m_offlineUntil) {
        fail(QStringLiteral("Annuaire %1 injoignable : recherche dans le cache seulement.").arg(serviceName()));
        return;
    }
    // Without a session key the first request is a log-in; replyFinished sends the query after it.
    send(m_session.isEmpty() ? Step::Login : Step::Lookup);
}

void TCallbookClient::send(Step step)
{
    m_step = step;
    // Reset on each request, so a flag from an earlier aborted reply cannot reject this one.
    m_tooBig = false;
    const bool qrz = m_config.service == CallbookService::Qrz;
    QUrl url = qrz ? m_config.qrzUrl : m_config.hamQthUrl;
    HttpFields items;
    if (step == Step::Login) {
        items = {{qrz ? QStringLiteral("username") : QStringLiteral("u"), m_config.user},
                 {qrz ? QStringLiteral("password") : QStringLiteral("p"), m_config.password}};
        if (qrz)
            items.append({QStringLiteral("agent"), QStringLiteral("TRAFILOG")});
    } else {
        // Queries use the base call, which is also the key the cache is searched and filled with.
        items = {{qrz ? QStringLiteral("s") : QStringLiteral("id"), m_session},
                 {QStringLiteral("callsign"), m_base}};
        if (!qrz)
            items.append({QStringLiteral("prg"), QStringLiteral("TRAFILOG")});
    }
    // Every value percent-encoded: a password holding '&', ';' or '+' stays one value.
    url.setQuery(QString::fromLatin1(EncodeFormFields(items)), QUrl::StrictMode);
    QNetworkRequest request(url);
    // A stalled transfer is aborted after this time and ends with OperationCanceledError.
    request.setTransferTimeout(m_config.timeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TRAFILOG"));
    m_reply = m_net->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Aborting once the received bytes pass the limit stops a large body from downloading; the
        // flag tells replyFinished why the reply ended.
        if (received > kCallbookMaxAnswer && m_reply) {
            m_tooBig = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &TCallbookClient::replyFinished);
}

void TCallbookClient::replyFinished()
{
    QNetworkReply *reply = m_reply;
    m_reply = nullptr;
    // A reply detached by lookup or already handled leaves m_reply null, and then nothing is done.
    if (!reply)
        return;
    reply->deleteLater();
    const QString name = serviceName();
    // Checked before the error code: an abort for size also ends with a cancel error and must not
    // be taken as the network being down.
    if (m_tooBig || reply->size() > kCallbookMaxAnswer) {
        fail(QStringLiteral("Annuaire %1 : réponse trop volumineuse (plus de 1 Mo), refusée.").arg(name));
        return;
    }
    if (reply->error() != QNetworkReply::NoError) {
        m_offlineUntil = QDateTime::currentMSecsSinceEpoch() + kOfflineMs;
        const QString why = reply->error() == QNetworkReply::OperationCanceledError
                                ? QStringLiteral("pas de réponse")
                                : reply->errorString();
        fail(QStringLiteral("Annuaire %1 injoignable (%2) : recherche dans le cache seulement.").arg(name, why));
        return;
    }
    const QByteArray body = reply->readAll();
    const CallbookAnswer a = m_config.service == CallbookService::Qrz ? ParseQrzAnswer(body) : ParseHamQthAnswer(body);
    // Any session key in the answer replaces the stored one, so a log-in's key is ready for the
    // query that follows.
    if (!a.session.isEmpty())
        m_session = a.session;
    CallbookResult result;
    result.call = m_call;
    result.baseCall = m_base;
    switch (a.kind) {
    case CallbookAnswer::Kind::Session:
        // After a log-in, the same call is queried with the new key; a session-only answer to a
        // query means no record came back.
        if (m_step == Step::Login) {
            send(Step::Lookup);
            return;
        }
        fail(QStringLiteral("Annuaire %1 : réponse sans indicatif.").arg(name));
        return;
    case CallbookAnswer::Kind::Record: {
        result.kind = CallbookResult::Kind::Found;
        result.record = a.record;
        // Stored under the base call asked, not the service's spelling, so any form of the call
        // hits the cache next time: "F/DL1ABC" is cached as DL1ABC.
        result.record.call = m_base;
        result.record.fetched = QDateTime::currentDateTimeUtc();
        QString error;
        // A failed store does not stop the answer; its error becomes the status line.
        if (!m_cache.store(result.record, &error))
            result.status = error;
        answer(result);
        return;
    }
    case CallbookAnswer::Kind::NotFound:
        result.kind = CallbookResult::Kind::NotFound;
        result.status = QStringLiteral("%1 : indicatif inconnu de l'annuaire %2.").arg(m_base, name);
        answer(result);
        return;
    case CallbookAnswer::Kind::SessionExpired:
        // The key ran out: one new log-in, then the same question again.
        m_session.clear();
        // Example: an expired key sends a log-in, and the session reply sends the query again; a
        // second expiry in the same look-up ends in fail.
        if (!m_retried) {
            m_retried = true;
            send(Step::Login);
            return;
        }
        fail(QStringLiteral("Annuaire %1 : la session n'a pas pu être renouvelée.").arg(name));
        return;
    case CallbookAnswer::Kind::BadLogin:
        m_session.clear();
        // The refusal lasts for the client's lifetime, so wrong credentials are not resent for
        // every call typed.
        m_loginRefused = true;
        fail(QStringLiteral("Annuaire %1 : identifiant ou mot de passe refusé (voir Options).").arg(name));
        return;
    case CallbookAnswer::Kind::Error:
        fail(QStringLiteral("Annuaire %1 : %2.").arg(name, a.message));
        return;
    }
}

void TCallbookClient::fail(const QString &status)
{
    CallbookResult result;
    result.kind = CallbookResult::Kind::Failed;
    result.call = m_call;
    result.baseCall = m_base;
    result.status = status;
    // What was fetched before still helps, however old.
    if (auto hit = m_cache.find(m_base, QDateTime::currentDateTimeUtc(), -1)) {
        result.kind = CallbookResult::Kind::Found;
        result.record = *hit;
        result.fromCache = true;
    }
    answer(result);
}

void TCallbookClient::answer(CallbookResult result)
{
    // The cache warning is attached only to a result with nothing else to say, and then cleared so
    // it shows once.
    if (!m_cacheStatus.isEmpty() && result.status.isEmpty()) {
        result.status = m_cacheStatus;
        m_cacheStatus.clear();
    }
    // Never from inside lookup(): the caller finishes its own work first.
    QTimer::singleShot(0, this, [this, result] { emit finished(result); });
}

}  // namespace trafi
