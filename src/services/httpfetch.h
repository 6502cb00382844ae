#pragma once
// One HTTP exchange with an online service (LoTW, eQSL, Club Log), on the
// event loop: GET, form POST or multipart POST. Parameters are always
// percent-encoded here, never pasted into an address by the caller. The
// answer stays in memory while small and goes to a temporary file beyond
// HttpRequest::memoryBytes; it is refused beyond maxBytes. Every failure
// comes back as one French sentence (no network, TLS certificate refused,
// server silent, redirect loop, answer too big, HTTP error); TLS errors are
// never ignored.
//
//   auto *fetch = new THttpFetch(this);
//   connect(fetch, &THttpFetch::progress, progressForm, &TServiceProgressForm::setBytes);
//   connect(fetch, &THttpFetch::finished, this, [](const HttpResult &r) {
//       if (r.status != HttpResult::Status::Ok) { warn(r.error); return; }
//       LotwReport report = readLotwReport(r.data());   // a big answer is read from its file, not copied
//   });
//   HttpRequest req;
//   req.service = QStringLiteral("LoTW");
//   req.url = ServiceUrl(settings.lotwUrl, QStringLiteral("lotwreport.adi"));
//   req.fields = {{QStringLiteral("login"), user}, {QStringLiteral("password"), password}};
//   fetch->start(req);   // answers through finished(), never before returning
#include <QByteArray>
#include <QByteArrayView>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <memory>
#include <utility>

class QNetworkAccessManager;
#include <QNetworkReply>
class QTemporaryFile;
class QTimer;

namespace trafi {

using HttpFields = QList<std::pair<QString, QString>>;

struct HttpPart {
    QString name;
    QByteArray data;
    QString fileName;     // non-empty: sent as a file
    QString contentType;  // empty: application/octet-stream for a file, text/plain otherwise
};

struct HttpRequest {
    enum class Method { Get, PostForm, PostMultipart };
    Method method = Method::Get;
    QUrl url;
    QString service;             // named in the messages ("LoTW"); empty: the host
    HttpFields fields;           // GET: added to the address; PostForm: the body
    QList<HttpPart> parts;       // PostMultipart
    qint64 maxBytes = 200LL << 20;    // longer answers are refused
    qint64 memoryBytes = 1LL << 20;   // longer answers go to a temporary file
    int stallMs = 30000;         // nothing received for this long: given up
    int maxRedirects = 5;
};

struct HttpResult {
    enum class Status { Ok, Failed, Cancelled };
    Status status = Status::Failed;
    QString error;          // French, one sentence (Failed, Cancelled)
    int httpStatus = 0;
    QUrl finalUrl;          // after the redirects
    QString contentType;
    qint64 size = 0;
    QByteArray body;                       // the answer when kept in memory
    // On an HTTP error: the server's own words (its reason for refusing), as
    // one line of plain text, tags removed, at most 4 KB read.
    QString errorText;
    std::shared_ptr<QTemporaryFile> file;  // the answer when it was big (removed with the last copy)

    bool ok() const { return status == Status::Ok; }
    // The answer wherever it is: a big one is mapped from its file, not read
    // into memory. Valid while this result (or a copy) lives.
    QByteArrayView data() const;

private:
    mutable const uchar *m_map = nullptr;
    mutable QByteArray m_read;  // when the file could not be mapped
};

// base + file name, base taken as a folder even without its final '/'.
QUrl ServiceUrl(const QUrl &base, const QString &file);
// "a=1&b=x%2By": every key and value percent-encoded (a '+' or '&' in a
// password stays inside its value).
QByteArray EncodeFormFields(const HttpFields &fields);
// An error page's body as one line of plain text: tags and their '<' '>'
// gone (never shown as markup), blanks squeezed, cut to maxChars.
QString PlainErrorText(QByteArrayView body, int maxChars = 300);
// "12,5 Mo", "340 ko", "12 octets".
QString FrenchByteCount(qint64 bytes);

class THttpFetch : public QObject {
    Q_OBJECT
public:
    explicit THttpFetch(QObject *parent = nullptr);
    ~THttpFetch() override;

    // Starts an exchange; one still running is dropped without an answer.
    void start(const HttpRequest &request);
    // The running exchange ends with Status::Cancelled (nothing if none).
    void cancel();
    bool busy() const { return m_reply != nullptr; }

signals:
    // Bytes of the answer so far, a few times a second and once at the end;
    // total is -1 when the server did not say.
    void progress(qint64 received, qint64 total);
    void finished(const trafi::HttpResult &result);

private:
    void readSome();
    void replyFinished();
    void stop(bool silently);
    void fail(const QString &error);
    QString name() const;

    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_stall;
    HttpRequest m_request;
    QByteArray m_body;
    std::shared_ptr<QTemporaryFile> m_file;
    qint64 m_received = 0;
    qint64 m_total = -1;
    QElapsedTimer m_progressClock;
    QStringList m_sslErrors;
    enum class Stop { None, Cancelled, Stalled, TooBig, WriteFailed } m_stop = Stop::None;
    QString m_writeError;
};

}  // namespace trafi

Q_DECLARE_METATYPE(trafi::HttpResult)
