/*
 * Runs one HTTP exchange on the Qt event loop and turns every outcome into an HttpResult, with one
 * French sentence on failure. start() resets all per-exchange state, builds the QNetworkRequest
 * and connects the reply's signals. readSome() gathers the body as it arrives: it stays in m_body
 * until memoryBytes is passed and then moves to a temporary file, while a single-shot stall timer,
 * restarted on each sign of life, aborts a silent exchange. Each abort stores its reason in
 * m_stop, and replyFinished() checks that reason first to choose the message before emitting
 * finished(). Free helpers build service addresses, encode form fields, format byte counts and
 * flatten error pages to text.
 */
#include "services/httpfetch.h"

#include <QHttpMultiPart>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSslError>
#include <QTemporaryFile>
#include <QTimer>

namespace trafi {

// An error answer is read this far, for the server's reason only.
constexpr qsizetype kErrorBodyBytes = 4096;

// The file is mapped on the first call and the mapping is cached; if mapping fails, the whole file
// is read once into m_read instead. Later calls reuse whichever worked, so a result is never
// mapped or read twice.
QByteArrayView HttpResult::data() const
{
    if (!file)
        return QByteArrayView(body);
    // An empty file cannot be mapped, so an empty view is returned without trying.
    if (size == 0)
        return {};
    if (!m_map && m_read.isEmpty()) {
        m_map = file->map(0, size);
        // The seek is needed because the file is left positioned after the last write made while
        // receiving.
        if (!m_map && file->seek(0))
            m_read = file->readAll();
    }
    return m_map ? QByteArrayView(m_map, size) : QByteArrayView(m_read);
}

QUrl ServiceUrl(const QUrl &base, const QString &file)
{
    QUrl folder = base;
    if (!folder.path().endsWith(QLatin1Char('/')))
        folder.setPath(folder.path() + QLatin1Char('/'));
    return folder.resolved(QUrl(file));
}

// Both keys and values are encoded, so an '&' or '=' inside a value cannot split a pair; an empty
// list gives an empty array.
QByteArray EncodeFormFields(const HttpFields &fields)
{
    QByteArray out;
    for (const auto &[key, value] : fields) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// Below 1024 the exact count is given, singular for 0 and 1. Kilobytes are truncated, so 1536
// gives "1 ko". Megabytes keep one decimal with the French comma, so 1572864 gives "1,5 Mo".
QString FrenchByteCount(qint64 bytes)
{
    const QLocale fr(QLocale::French, QLocale::France);
    if (bytes < 1024)
        return QStringLiteral("%1 octet%2").arg(bytes).arg(bytes > 1 ? "s" : "");
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 ko").arg(fr.toString(bytes / 1024));
    return QStringLiteral("%1 Mo").arg(fr.toString(double(bytes) / (1024 * 1024), 'f', 1));
}

QString PlainErrorText(QByteArrayView body, int maxChars)
{
    // Only the first kErrorBodyBytes bytes are looked at, the same cap readSome applies to an
    // error page.
    QString text = QString::fromUtf8(body.first(qMin<qsizetype>(body.size(), kErrorBodyBytes)));
    // Script, style and head elements go with their content. An element with no closing tag runs
    // to the end of the text, because the byte cap may have cut off its close.
    static const QRegularExpression hidden(QStringLiteral("<(script|style|head)\\b.*?(</\\1\\s*>|$)"),
                                           QRegularExpression::CaseInsensitiveOption
                                               | QRegularExpression::DotMatchesEverythingOption);
    // A tag that has lost its '>' at the cut end is removed too. Any stray '<' or '>' left after
    // that is blanked in the loop below.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>?"));
    text.replace(hidden, QStringLiteral(" "));
    text.replace(tag, QStringLiteral(" "));
    for (QChar &c : text) {
        if (c == u'<' || c == u'>' || (c.category() == QChar::Other_Control))
            c = u' ';
    }
    text = text.simplified();
    // The cut keeps at most maxChars-1 characters plus an ellipsis, so the result never exceeds
    // maxChars. With the default 300, at most 299 characters are kept before the ellipsis.
    if (text.size() > maxChars)
        text = text.left(maxChars - 1).trimmed() + QChar(0x2026);
    return text;
}

namespace {

// Returns the wording for the first error in the list that has a specific French text, skipping
// errors of other kinds. If none has one, a generic refusal is returned.
QString sslReason(const QList<QSslError> &errors)
{
    for (const QSslError &e : errors) {
        switch (e.error()) {
        case QSslError::CertificateExpired:
            return QStringLiteral("certificat expiré");
        case QSslError::CertificateNotYetValid:
            return QStringLiteral("certificat pas encore valable");
        case QSslError::HostNameMismatch:
            return QStringLiteral("certificat établi pour un autre nom");
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain:
            return QStringLiteral("certificat signé par lui-même");
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::CertificateUntrusted:
            return QStringLiteral("autorité de certification inconnue");
        case QSslError::CertificateRevoked:
            return QStringLiteral("certificat révoqué");
        default:
            break;
        }
    }
    return QStringLiteral("certificat refusé");
}

}  // namespace

// The timer is restarted by start()'s alive lambda on each sign of progress. When it fires, it
// records Stalled before aborting, so replyFinished reports a silent server rather than a plain
// abort.
THttpFetch::THttpFetch(QObject *parent)
    : QObject(parent), m_net(new QNetworkAccessManager(this)), m_stall(new QTimer(this))
{
    m_stall->setSingleShot(true);
    connect(m_stall, &QTimer::timeout, this, [this] {
        if (m_reply) {
            m_stop = Stop::Stalled;
            m_reply->abort();
        }
    });
}

// Stopping silently keeps a dying object from emitting finished().
THttpFetch::~THttpFetch() { stop(true); }

QString THttpFetch::name() const
{
    return m_request.service.isEmpty() ? m_request.url.host() : m_request.service;
}

// The silent path forgets the reply and disconnects it before aborting, so its finished signal
// never reaches replyFinished and no answer is emitted. The other path keeps the connections and
// marks Cancelled, so the abort runs through replyFinished and produces the Cancelled result.
void THttpFetch::stop(bool silently)
{
    m_stall->stop();
    if (!m_reply)
        return;
    QNetworkReply *reply = m_reply;
    if (silently) {
        m_reply = nullptr;
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    } else {
        m_stop = Stop::Cancelled;
        reply->abort();
    }
}

void THttpFetch::cancel() { stop(false); }

// The result is emitted through a zero-delay timer, so finished() arrives only after start() has
// returned, even for an address refused at once.
void THttpFetch::fail(const QString &error)
{
    HttpResult r;
    r.error = error;
    QTimer::singleShot(0, this, [this, r] { emit finished(r); });
}

void THttpFetch::start(const HttpRequest &request)
{
    // The running exchange is dropped first and every per-exchange field is then cleared. Without
    // this, a new exchange could inherit the old body, file, counters, SSL reasons or stop reason.
    stop(true);
    m_request = request;
    m_body.clear();
    m_file.reset();
    m_received = 0;
    m_total = -1;
    m_progressClock.invalidate();
    m_sslErrors.clear();
    m_stop = Stop::None;
    m_writeError.clear();

    QUrl url = request.url;
    // Only http and https are sent. Any other scheme, or an invalid address, fails without
    // touching the network.
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        fail(QStringLiteral("Adresse du service %1 non valable : « %2 » (voir Options, Services en ligne).")
                 .arg(name(), request.url.toString()));
        return;
    }
    // For GET, the fields are appended to any query the address already has, joined by '&'. The
    // combined text is already percent-encoded and is set back in strict mode.
    if (request.method == HttpRequest::Method::Get && !request.fields.isEmpty()) {
        QByteArray query = url.query(QUrl::FullyEncoded).toLatin1();
        if (!query.isEmpty())
            query += '&';
        query += EncodeFormFields(request.fields);
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    }
    QNetworkRequest nr(url);
    nr.setHeader(QNetworkRequest::UserAgentHeader, QStringLiteral("TRAFILOG"));
    // Redirects are followed only when they do not drop from https to http. A downgrade ends with
    // InsecureRedirectError, which replyFinished reports.
    nr.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    nr.setMaximumRedirectsAllowed(request.maxRedirects);

    switch (request.method) {
    case HttpRequest::Method::Get:
        m_reply = m_net->get(nr);
        break;
    case HttpRequest::Method::PostForm:
        nr.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        m_reply = m_net->post(nr, EncodeFormFields(request.fields));
        break;
    case HttpRequest::Method::PostMultipart: {
        auto *multi = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const HttpPart &p : request.parts) {
            QHttpPart part;
            // Names and file names are ours; quotes and line ends are dropped all the same.
            auto clean = [](QString s) {
                s.remove(QLatin1Char('"'));
                s.remove(QLatin1Char('\r'));
                s.remove(QLatin1Char('\n'));
                return s;
            };
            QString disposition = QStringLiteral("form-data; name=\"%1\"").arg(clean(p.name));
            if (!p.fileName.isEmpty())
                disposition += QStringLiteral("; filename=\"%1\"").arg(clean(p.fileName));
            part.setHeader(QNetworkRequest::ContentDispositionHeader, disposition);
            // The part's own content type is used if given; otherwise a field gets UTF-8 plain
            // text and a file gets octet-stream.
            const QString type = !p.contentType.isEmpty() ? p.contentType
                                 : p.fileName.isEmpty()   ? QStringLiteral("text/plain; charset=utf-8")
                                                          : QStringLiteral("application/octet-stream");
            part.setHeader(QNetworkRequest::ContentTypeHeader, type);
            part.setBody(p.data);
            multi->append(part);
        }
        m_reply = m_net->post(nr, multi);
        // With the reply as its parent, the multipart body lives as long as the upload and is
        // deleted with the reply.
        multi->setParent(m_reply);
        break;
    }
    }
    QNetworkReply *reply = m_reply;
    // Every readyRead and every download or upload progress restarts the timer, so stallMs
    // measures silence, not total duration. The call at the end of start() arms it before any byte
    // arrives.
    auto alive = [this] { m_stall->start(m_request.stallMs); };
    connect(reply, &QNetworkReply::readyRead, this, [this, alive] {
        alive();
        readSome();
    });
    connect(reply, &QNetworkReply::downloadProgress, this, alive);
    connect(reply, &QNetworkReply::uploadProgress, this, alive);
    // Content-Length is checked as soon as the headers come, so a 2xx answer announced larger than
    // maxBytes is refused before its body is read. Error and redirect statuses are left to
    // readSome. Without the header, m_total stays -1 for the progress signal.
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        m_total = reply->header(QNetworkRequest::ContentLengthHeader).isValid() ? announced : -1;
        if (status >= 200 && status < 300 && announced > m_request.maxBytes) {
            m_stop = Stop::TooBig;
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        // Never ignored: the exchange ends with SslHandshakeFailedError.
        m_sslErrors << sslReason(errors);
    });
    connect(reply, &QNetworkReply::finished, this, &THttpFetch::replyFinished);
    alive();
}

// Called on each readyRead and once more from replyFinished, to take what is left. Redirect bodies
// are skipped, error pages are capped at kErrorBodyBytes, and only a success body counts toward
// maxBytes and memoryBytes.
void THttpFetch::readSome()
{
    if (!m_reply || m_stop != Stop::None || !m_reply->isOpen())
        return;  // an error page cut short is closed already
    const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status >= 300 && status < 400)
        return;  // a redirect's own page
    const QByteArray chunk = m_reply->readAll();
    if (chunk.isEmpty())
        return;
    if (status >= 400) {
        // Only the reason is wanted: the rest of an error page is not fetched.
        const bool wasShort = m_body.size() < kErrorBodyBytes;
        // Only what still fits under the cap is appended, so later chunks add nothing. The
        // wasShort test queues the abort just once, on the chunk that fills the cap.
        m_body += chunk.left(qMax<qsizetype>(0, kErrorBodyBytes - m_body.size()));
        // Not from inside the reply's own signal: Qt 6.4 then reports its error twice.
        if (wasShort && m_body.size() >= kErrorBodyBytes)
            QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
        return;
    }
    // m_received counts only success-body bytes and is checked as a running total. The chunk that
    // takes the total past maxBytes aborts with TooBig.
    m_received += chunk.size();
    if (m_received > m_request.maxBytes) {
        m_stop = Stop::TooBig;
        m_reply->abort();
        return;
    }
    // The first chunk that takes the total past memoryBytes moves what is already in memory to a
    // new temporary file and frees m_body; that chunk is written to the file just below. With the
    // default 1 MB, a 1.5 MB answer ends up wholly in the file.
    if (!m_file && m_received > m_request.memoryBytes) {
        m_file = std::make_shared<QTemporaryFile>();
        if (!m_file->open() || m_file->write(m_body) != m_body.size()) {
            m_writeError = m_file->errorString();
            m_stop = Stop::WriteFailed;
            m_reply->abort();
            return;
        }
        m_body = QByteArray();
    }
    if (m_file) {
        if (m_file->write(chunk) != chunk.size()) {
            m_writeError = m_file->errorString();
            m_stop = Stop::WriteFailed;
            m_reply->abort();
        }
    } else {
        m_body += chunk;
    }
    // A few updates a second are enough for the progress window.
    if (!m_progressClock.isValid() || m_progressClock.elapsed() >= 100) {
        m_progressClock.start();
        emit progress(m_received, m_total);
    }
}

// The reply is drained, detached and scheduled for deletion before the result is built, so a
// start() called from a finished() handler finds no reply to drop. The message is chosen in a
// fixed order: our own stop reasons, then TLS, redirects, HTTP error status, other network errors,
// and otherwise success.
void THttpFetch::replyFinished()
{
    QNetworkReply *reply = m_reply;
    // No reply means it was dropped silently or already handled, so nothing is emitted.
    if (!reply)
        return;
    readSome();
    m_reply = nullptr;
    m_stall->stop();
    reply->deleteLater();

    HttpResult r;
    r.httpStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    r.finalUrl = reply->url();
    r.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    const QString who = name();
    const QNetworkReply::NetworkError error = reply->error();
    // Our own reason is checked before Qt's error code because each of them ended with abort(),
    // which Qt reports only as OperationCanceledError.
    if (m_stop == Stop::Cancelled) {
        r.status = HttpResult::Status::Cancelled;
        r.error = QStringLiteral("Échange avec %1 annulé.").arg(who);
    } else if (m_stop == Stop::Stalled || error == QNetworkReply::TimeoutError) {
        // Seconds are rounded up: stallMs 30000 gives 30, and 1500 gives 2.
        r.error = QStringLiteral("%1 ne répond pas (rien reçu pendant %2 s) : réessayez plus tard.")
                      .arg(who)
                      .arg((m_request.stallMs + 999) / 1000);
    } else if (m_stop == Stop::TooBig) {
        r.error = QStringLiteral("Réponse de %1 trop volumineuse (plus de %2) : refusée.")
                      .arg(who, FrenchByteCount(m_request.maxBytes));
    } else if (m_stop == Stop::WriteFailed) {
        r.error = QStringLiteral("Réponse de %1 : le fichier temporaire n'a pas pu être écrit (%2).").arg(who, m_writeError);
    } else if (error == QNetworkReply::SslHandshakeFailedError || !m_sslErrors.isEmpty()) {
        r.error = QStringLiteral("Connexion sécurisée à %1 refusée (%2) : rien n'a été échangé.")
                      .arg(who, m_sslErrors.isEmpty() ? QStringLiteral("négociation TLS impossible") : m_sslErrors.first());
    } else if (error == QNetworkReply::TooManyRedirectsError) {
        r.error = QStringLiteral("%1 renvoie d'adresse en adresse (plus de %2 redirections) : abandon.")
                      .arg(who)
                      .arg(m_request.maxRedirects);
    } else if (error == QNetworkReply::InsecureRedirectError) {
        r.error = QStringLiteral("%1 redirige vers une adresse non sécurisée : refusé.").arg(who);
    } else if (r.httpStatus >= 400) {
        // The server's own text goes into errorText. The sentence in error treats 401 and 403 as a
        // credentials problem and gives other statuses with Qt's reason phrase.
        r.errorText = PlainErrorText(m_body);
        const QString reason = reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
        r.error = r.httpStatus == 401 || r.httpStatus == 403
                      ? QStringLiteral("%1 refuse l'accès (erreur HTTP %2) : vérifiez l'identifiant et le mot de passe.")
                            .arg(who)
                            .arg(r.httpStatus)
                      : QStringLiteral("%1 a répondu par une erreur (HTTP %2 %3).").arg(who).arg(r.httpStatus).arg(reason).trimmed();
        if (r.error.endsWith(QLatin1Char(' ')))
            r.error.chop(1);
    } else if (error != QNetworkReply::NoError) {
        switch (error) {
        case QNetworkReply::RemoteHostClosedError:
        case QNetworkReply::ProtocolFailure:
            r.error = QStringLiteral("%1 a coupé la connexion sans réponse complète : réessayez plus tard.").arg(who);
            break;
        case QNetworkReply::HostNotFoundError:
        case QNetworkReply::ConnectionRefusedError:
        case QNetworkReply::TemporaryNetworkFailureError:
        case QNetworkReply::NetworkSessionFailedError:
        case QNetworkReply::UnknownNetworkError:
        case QNetworkReply::ProxyConnectionRefusedError:
        case QNetworkReply::ProxyNotFoundError:
            r.error = QStringLiteral("%1 injoignable : pas de connexion Internet, ou le serveur est arrêté. "
                                     "Vérifiez la connexion et réessayez.")
                          .arg(who);
            break;
        default: {
            // Qt's text may quote the address, whose query holds the password.
            QString why = reply->errorString();
            // Everything from a '?' up to the next blank is removed, which takes a quoted query
            // out along with its password.
            why.replace(QRegularExpression(QStringLiteral("\\?\\S*")), QString());
            r.error = QStringLiteral("Échange avec %1 interrompu (%2).").arg(who, why);
        }
        }
    } else {
        r.status = HttpResult::Status::Ok;
        r.size = m_received;
        // When no length was ever announced, the last progress gives total equal to received, so a
        // progress bar can reach its end.
        emit progress(m_received, m_total < 0 ? m_received : m_total);
        if (m_file) {
            // The flush pushes every written byte to the file before data() maps it. The file is
            // still handed over when the flush fails, with status set to Failed.
            if (!m_file->flush()) {
                r.status = HttpResult::Status::Failed;
                r.error = QStringLiteral("Réponse de %1 : le fichier temporaire n'a pas pu être écrit (%2).")
                              .arg(who, m_file->errorString());
            }
            r.file = m_file;
        } else {
            r.body = m_body;
        }
    }
    // Our own references are dropped here; from now on only the result's shared pointer keeps the
    // temporary file.
    m_body = QByteArray();
    m_file.reset();
    emit finished(r);
}

}  // namespace trafi
