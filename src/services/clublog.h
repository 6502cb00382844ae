#pragma once
// Club Log: each new QSO sent as it is logged (realtime.php), and the whole
// logbook sent at once (putlogs.php).
//
//   auto *rt = new ClubLogRealtime(parent);
//   rt->setSettings(settings);                 // with the password and API key
//   rt->add(clublogRecord(table.Data(), row), QStringLiteral("F6ABC 20m"));
//
// Real-time QSOs wait in a queue and go one at a time, in order. A refused
// login (HTTP 403) stops the queue until the Club Log settings change
// (setSettings with other values), instead of knocking again and again; a
// QSO Club Log rejects (HTTP 400) is given up at once; any other failure
// (no network, server error, silence) is tried again a bounded number of
// times, after growing delays, then given up and said.
//
// With a queue file (setQueueFile), the waiting QSOs are kept on disk, in
// order, rewritten whole at each change: those still waiting when the
// program quits go at the next start, once setSettings gives the account.
#include "services/httpfetch.h"

#include "services/servicesettings.h"

#include "logbook/tabledata.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

class QTimer;

namespace trafi {

// One QSO as an ADIF record ending with <EOR>, plain zeros in the call; a
// 9.6a logbook gives the fields of the classic export (its comment aside).
// The whole logbook goes as the ADIF export writes it (adif::exportTable).
QByteArray clublogRecord(const TableData &data, int row);

// The two requests; the secrets come from the settings, sent in the body only.
HttpRequest clublogRealtimeRequest(const ServiceSettings &s, const QByteArray &record);
HttpRequest clublogPutlogsRequest(const ServiceSettings &s, const QByteArray &adif);

// What one answer means for what was sent.
enum class ClubLogVerdict { Done, Rejected, LoginRefused, TryAgain };
struct ClubLogAnswer {
    ClubLogVerdict verdict = ClubLogVerdict::TryAgain;
    QString message;   // French
};
ClubLogAnswer clublogAnswer(const HttpResult &result);

// True when the settings name a Club Log account (e-mail, callsign,
// password, API key all given).
bool clublogReady(const ServiceSettings &s);

// The queue file of the real-time upload in the per-user data folder; tests
// point it elsewhere (empty: the default).
QString ClubLogQueueFile();
void SetClubLogQueueFile(const QString &path);

// The queue as kept on disk, and read back; a damaged text gives false and
// leaves *items empty.
struct ClubLogQueued {
    QByteArray record;
    QString label;
};
QByteArray ClubLogQueueBytes(const QList<ClubLogQueued> &items);
bool ReadClubLogQueue(QByteArrayView bytes, QList<ClubLogQueued> *items);

class ClubLogRealtime : public QObject {
    Q_OBJECT
public:
    explicit ClubLogRealtime(QObject *parent = nullptr);
    ~ClubLogRealtime() override;

    // New settings: a stop after a refused login is lifted when the account
    // (address, e-mail, callsign, password, API key) differs from the refused one.
    void setSettings(const ServiceSettings &s);
    // Queues one QSO; `label` names it in the messages ("F6ABC 20m SSB").
    void add(const QByteArray &record, const QString &label);
    // Queues one QSO (kept on disk) without sending: the account is not
    // complete yet; setSettings() with a complete one sends it.
    void hold(const QByteArray &record, const QString &label);
    // Keeps the queue in `path`: what the file holds goes first, then what
    // was already waiting. A damaged file is set aside as "<path>.bad" and
    // the French reason returned (empty when all went well).
    QString setQueueFile(const QString &path);

    bool stopped() const { return m_stopped; }
    int waiting() const { return int(m_queue.size()); }
    // Delays before the second, third... try; as many tries as delays + 1.
    void setRetryDelays(const QList<int> &ms) { m_delays = ms; }

signals:
    void sent(const QString &label);
    void givenUp(const QString &label, const QString &message);
    // The login was refused: nothing more goes until the settings change.
    void loginRefused(const QString &message);
    // The queue file could not be written (French); the QSOs still wait in memory.
    void notKept(const QString &message);

private:
    struct Item {
        QByteArray record;
        QString label;
        int tries = 0;
    };
    void sendNext();
    void answered(const HttpResult &r);
    QString account(const ServiceSettings &s) const;
    void keep();

    THttpFetch *m_fetch;
    QTimer *m_retry;
    ServiceSettings m_settings;
    QList<Item> m_queue;
    QList<int> m_delays{30000, 120000, 600000};
    QString m_queueFile;
    bool m_haveSettings = false;
    bool m_stopped = false;
    bool m_sending = false;
    QString m_refusedAccount;
};

} // namespace trafi
