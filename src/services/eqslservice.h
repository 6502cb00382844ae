#pragma once
// eQSL.cc over the network: the inbox in its two steps (the page, then the
// .adi file it links) and the upload of new QSOs. Each answers once through
// finished(), after the last step, a failure or cancel().
//
//   auto *in = new EqslInboxDownload(this);
//   progressForm->follow(in->fetch());
//   connect(in, &EqslInboxDownload::finished, this, [&](const EqslInbox &inbox) {
//       if (!inbox.error.isEmpty()) { warn(inbox.error); return; }      // nothing changed
//       EqslApplied done = applyEqslInbox(table, inbox, today);
//   });
//   in->start(settings, since);
#include "services/eqsl.h"
#include "services/httpfetch.h"

#include "services/servicesettings.h"

#include <QObject>

namespace trafi {

class TraficTable;

class EqslInboxDownload : public QObject {
    Q_OBJECT
public:
    explicit EqslInboxDownload(QObject *parent = nullptr);
    // Cards received since `since` (invalid: all of them); `today` is the
    // date they are recorded as received on.
    void start(const ServiceSettings &s, const QDateTime &since, QDate today);
    void cancel();
    THttpFetch *fetch() const { return m_fetch; }

signals:
    void step(const QString &text);   // French, for the progress window
    void finished(const trafi::EqslInbox &inbox);

private:
    void answered(const HttpResult &r);

    THttpFetch *m_fetch;
    ServiceSettings m_settings;
    QDate m_today;
    QUrl m_page;
    bool m_onFile = false;
};

struct EqslApplied {
    int cards = 0;        // cards read
    int matched = 0;      // cards that found their QSO
    int changed = 0;      // QSOs newly marked
    QList<LotwUnmatched> unmatched;
    QStringList unmatchedLines;  // "F6ABC 01/11/2026 10:12 20m SSB : écart d'heure de 31 min"
    QString text() const; // French summary, the first unmatched cards named
};

// Matches the cards to the logbook and marks the QSOs found (eQSL received
// and its date; the date needs the 9.7 fields, asked for by the caller).
EqslApplied applyEqslInbox(TraficTable &table, const EqslInbox &inbox, QDate today);

// After an upload: marks as sent to eQSL (and the day) the QSOs of the
// batch the answer accounts for; returns how many changed. *accepted: how
// many the answer accounts for, marked before or not.
int applyEqslUpload(TraficTable &table, const EqslBatch &batch, const EqslUploadAnswer &answer, QDate today,
                    int *accepted = nullptr);

class EqslUpload : public QObject {
    Q_OBJECT
public:
    explicit EqslUpload(QObject *parent = nullptr);
    void start(const ServiceSettings &s, const QByteArray &adif);
    void cancel();
    THttpFetch *fetch() const { return m_fetch; }

signals:
    // error: French, the exchange failed (nothing is known to be on eQSL);
    // else the answer's lines.
    void finished(const trafi::EqslUploadAnswer &answer, const QString &error);

private:
    THttpFetch *m_fetch;
};

// A whole upload: the batch sent in parts, one after the other; the QSOs of
// each part that eQSL accounts for are marked sent as its answer comes. A
// failed exchange stops the run (what was marked before stays marked).
class EqslUploadRun : public QObject {
    Q_OBJECT
public:
    explicit EqslUploadRun(QObject *parent = nullptr);
    void start(const ServiceSettings &s, TraficTable *table, const EqslBatch &batch, QDate today, int perPart = 500);
    void cancel();
    THttpFetch *fetch() const { return m_upload->fetch(); }

signals:
    void step(const QString &text);
    // text: French summary; complete: every part answered and every QSO marked.
    void finished(const QString &text, bool complete);

private:
    void next();

    EqslUpload *m_upload;
    TraficTable *m_table = nullptr;
    QList<EqslBatch> m_parts;
    int m_part = 0;
    int m_sent = 0;
    int m_accepted = 0;
    QDate m_today;
    ServiceSettings m_settings;
    EqslUploadAnswer m_all;
};

} // namespace trafi

Q_DECLARE_METATYPE(trafi::EqslInbox)
Q_DECLARE_METATYPE(trafi::EqslUploadAnswer)
