#pragma once
// Callbook look-ups: QRZ.com (XML data service, session key) and HamQTH
// (free, session id). Everything runs on the event loop; a look-up answers
// through finished(), never by waiting.
//
//   TCallbookClient client(config);
//   connect(&client, &TCallbookClient::finished, ...);
//   client.lookup("F/DL1ABC");   // asks for DL1ABC: cache first, then the service
#include "services/callbookcache.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;

namespace trafi {

enum class CallbookService { None = 0, Qrz = 1, HamQth = 2 };

struct CallbookConfig {
    CallbookService service = CallbookService::None;
    QString user;
    QString password;
    QUrl qrzUrl = QUrl(QStringLiteral("https://xmldata.qrz.com/xml/current/"));
    QUrl hamQthUrl = QUrl(QStringLiteral("https://www.hamqth.com/xml.php"));
    QString cacheFile;     // empty: DefaultCallbookCacheFile()
    int cacheDays = 30;
    int timeoutMs = 10000;
};

// The call a callbook knows: "F/DL1ABC", "DL1ABC/P", "dl1abc/m" -> "DL1ABC";
// the slashed zero of the entry fields back to a digit ("4XØQIA" -> "4X0QIA").
// The longest part between the slashes; on a tie the one ending in more
// letters after its digit (the first one if still even).
QString CallbookBaseCall(const QString &call);

// One answer of a service, read without the network.
struct CallbookAnswer {
    enum class Kind { Record, Session, NotFound, SessionExpired, BadLogin, Error };
    Kind kind = Kind::Error;
    QString session;   // QRZ.com key or HamQTH session id, when given
    CallbookRecord record;
    QString message;   // the service's own error text (Error)
};
// Answers longer than this are refused before they are read.
inline constexpr qint64 kCallbookMaxAnswer = 1 << 20;
// A document type declaration (and so any entity of one) is refused.
CallbookAnswer ParseQrzAnswer(const QByteArray &xml);
CallbookAnswer ParseHamQthAnswer(const QByteArray &xml);

struct CallbookResult {
    enum class Kind { Found, NotFound, Failed, Off };
    Kind kind = Kind::Off;
    QString call;       // as asked
    QString baseCall;
    CallbookRecord record;  // Found
    bool fromCache = false;
    QString status;     // one French line for the status bar (empty: nothing to say)
};

class TCallbookClient : public QObject {
    Q_OBJECT
public:
    explicit TCallbookClient(const CallbookConfig &config, QObject *parent = nullptr);
    ~TCallbookClient() override;

    // A new look-up replaces the one still running (only the last call typed
    // matters). Always answers through finished(), never before returning.
    void lookup(const QString &call);
    bool busy() const { return m_reply != nullptr; }
    const CallbookConfig &config() const { return m_config; }
    CallbookCache &cache() { return m_cache; }

signals:
    void finished(const trafi::CallbookResult &result);

private:
    enum class Step { Login, Lookup };
    void send(Step step);
    void replyFinished();
    void answer(CallbookResult result);
    void fail(const QString &status);
    QString serviceName() const;

    CallbookConfig m_config;
    CallbookCache m_cache;
    QNetworkAccessManager *m_net;
    QPointer<QNetworkReply> m_reply;
    Step m_step = Step::Login;
    bool m_tooBig = false;
    bool m_retried = false;
    bool m_loginRefused = false;
    QString m_session;
    QString m_call;
    QString m_base;
    QString m_cacheStatus;  // the damaged-cache line, said once
    qint64 m_offlineUntil = 0;  // ms since epoch: the network failed, cache only until then
};

}  // namespace trafi
