/*
 * Runs the eQSL exchanges over the network and applies them to the logbook. EqslInboxDownload
 * makes two requests on one fetcher, first the inbox page and then the .adi file it links;
 * m_onFile tells answered() which of the two is answering. applyEqslInbox matches the cards and
 * marks the eQSL received fields. EqslUpload posts one ADIF file and reads the answer.
 * EqslUploadRun splits a batch, sends the parts one after another, marks each part's accepted QSOs
 * as its answer arrives, and adds the answers into one report.
 */
#include "services/eqslservice.h"

#include "logbook/logbooktable.h"
#include "logbook/qsorecord.h"
#include "services/qslmarks.h"

namespace trafi {

EqslInboxDownload::EqslInboxDownload(QObject *parent) : QObject(parent), m_fetch(new THttpFetch(this))
{
    // Registered so that EqslInbox can travel through queued signal connections.
    qRegisterMetaType<EqslInbox>();
    connect(m_fetch, &THttpFetch::finished, this, &EqslInboxDownload::answered);
}

void EqslInboxDownload::start(const ServiceSettings &s, const QDateTime &since, QDate today)
{
    m_settings = s;
    m_today = today;
    // A new start always begins with the page, even if an earlier run stopped at the file step.
    m_onFile = false;
    m_page = eqslInboxUrl(s.eqslUrl, s.eqslUser, s.eqslPassword, s.eqslNickname, since);
    HttpRequest r;
    r.service = QStringLiteral("eQSL");
    r.url = m_page;
    r.stallMs = s.timeoutMs;
    // The page is capped at 1 MiB; the file request below sets no cap of its own.
    r.maxBytes = 1024 * 1024; // a short page
    emit step(QStringLiteral("Demande des eQSL reçues à eQSL.cc…"));
    m_fetch->start(r);
}

void EqslInboxDownload::cancel()
{
    m_fetch->cancel();
}

void EqslInboxDownload::answered(const HttpResult &r)
{
    EqslInbox inbox;
    if (!r.ok()) {
        // A failed fetch at either step ends the run with the fetcher's error, and nothing is
        // read.
        inbox.error = r.error + QStringLiteral(" Rien n'a été modifié.");
        emit finished(inbox);
        return;
    }
    if (m_onFile) {
        inbox = readEqslInbox(r.data(), m_today);
        emit finished(inbox);
        return;
    }
    // The page names the file; the redirects it took are where it lives.
    const EqslLink link = findEqslAdiLink(r.data(), r.finalUrl.isValid() ? r.finalUrl : m_page);
    // An empty inbox ends with no error and no cards, which applyEqslInbox reports as no new eQSL.
    if (!link.error.isEmpty() || link.empty) {
        inbox.error = link.error;
        emit finished(inbox);
        return;
    }
    // m_onFile is set before the second request, so its answer is read as the file.
    m_onFile = true;
    HttpRequest file;
    file.service = QStringLiteral("eQSL");
    file.url = link.url;
    file.stallMs = m_settings.timeoutMs;
    emit step(QStringLiteral("Téléchargement du fichier des eQSL reçues…"));
    m_fetch->start(file);
}

QString EqslApplied::text() const
{
    QString t = cards == 0 ? QStringLiteral("Aucune nouvelle eQSL reçue.")
                           : QStringLiteral("%1 eQSL reçue(s), %2 rapprochée(s) d'un QSO du carnet, %3 QSO "
                                            "marqué(s) « eQSL reçue ».")
                                 .arg(cards)
                                 .arg(matched)
                                 .arg(changed);
    if (!unmatched.isEmpty()) {
        t += QStringLiteral("\n\n%1 eQSL sans QSO certain dans le carnet (rien n'a été changé pour elles) :")
                 .arg(unmatched.size());
        // At most 10 unmatched lines are listed; e.g. 13 give 10 lines and then "… et 3 autre(s)".
        constexpr int kShown = 10;
        for (const QString &line : unmatchedLines.first(std::min<qsizetype>(kShown, unmatchedLines.size())))
            t += QStringLiteral("\n- ") + line;
        if (unmatchedLines.size() > kShown)
            t += QStringLiteral("\n- … et %1 autre(s).").arg(unmatchedLines.size() - kShown);
    }
    return t;
}

EqslApplied applyEqslInbox(TraficTable &table, const EqslInbox &inbox, QDate today)
{
    EqslApplied done;
    done.cards = int(inbox.cards.size());
    if (inbox.cards.isEmpty())
        return done;
    const LotwMatchResult result = LotwMatcher(table.Data()).match(inbox.cards);
    done.matched = int(result.matches.size());
    done.unmatched = result.unmatched;
    for (const LotwUnmatched &u : result.unmatched) {
        // u.confirmation indexes inbox.cards; the line shows the submode when there is one, else
        // the mode.
        const LotwConfirmation &c = inbox.cards.at(u.confirmation);
        done.unmatchedLines << QStringLiteral("%1 %2 %3 %4 %5 : %6")
                                   .arg(c.call, c.qsoDate.toString(QStringLiteral("dd/MM/yyyy")),
                                        c.timeOn.toString(QStringLiteral("hh:mm")), c.band,
                                        c.submode.isEmpty() ? c.mode : c.submode, u.text());
    }
    const int changed = markQslFields(table, matchedNumbers(table.Data(), result),
                                      {QsoField::eQSL, QsoField::eQslDateRec}, today);
    // A negative return from markQslFields is reported as 0 changes.
    done.changed = std::max(changed, 0);
    return done;
}

int applyEqslUpload(TraficTable &table, const EqslBatch &batch, const EqslUploadAnswer &answer, QDate today,
                    int *accepted)
{
    // Only the numbers that eqslAcceptedNumbers vouches for are marked sent; *accepted gets their
    // count, whatever markQslFields changes.
    const QList<int> numbers = eqslAcceptedNumbers(table.Data(), batch, answer);
    if (accepted)
        *accepted = int(numbers.size());
    const int changed = markQslFields(table, numbers, {QsoField::eQslEnv, QsoField::eQslDateEnv}, today);
    return std::max(changed, 0);
}

EqslUpload::EqslUpload(QObject *parent) : QObject(parent), m_fetch(new THttpFetch(this))
{
    qRegisterMetaType<EqslUploadAnswer>();
    connect(m_fetch, &THttpFetch::finished, this, [this](const HttpResult &r) {
        if (!r.ok()) {
            // On a transport failure, the answer stays default (added -1) and the error text goes
            // with it.
            emit finished({}, r.error);
            return;
        }
        const EqslUploadAnswer a = readEqslUploadAnswer(r.data());
        emit finished(a, QString());
    });
}

void EqslUpload::start(const ServiceSettings &s, const QByteArray &adif)
{
    HttpRequest r;
    r.method = HttpRequest::Method::PostMultipart;
    r.service = QStringLiteral("eQSL");
    r.url = ServiceUrl(s.eqslUrl, QStringLiteral("ImportADIF.cfm"));
    r.stallMs = s.timeoutMs;
    r.maxBytes = 4 * 1024 * 1024;
    // The user name is trimmed, the password is sent unchanged, and the ADIF goes as the file
    // trafilog.adi.
    r.parts = {HttpPart{QStringLiteral("EQSL_USER"), s.eqslUser.trimmed().toUtf8(), QString(), QString()},
               HttpPart{QStringLiteral("EQSL_PSWD"), s.eqslPassword.toUtf8(), QString(), QString()},
               HttpPart{QStringLiteral("Filename"), adif, QStringLiteral("trafilog.adi"), QStringLiteral("text/plain")}};
    m_fetch->start(r);
}

void EqslUpload::cancel()
{
    m_fetch->cancel();
}

EqslUploadRun::EqslUploadRun(QObject *parent) : QObject(parent), m_upload(new EqslUpload(this))
{
    connect(m_upload, &EqslUpload::finished, this, [this](const EqslUploadAnswer &a, const QString &error) {
        // m_part still indexes the part just answered; it advances only after the answer is
        // handled.
        const EqslBatch &part = m_parts.at(m_part);
        // Each part is marked as soon as it is answered, so a later failure leaves the earlier
        // parts marked. A null table marks nothing.
        if (error.isEmpty() && m_table) {
            int accepted = 0;
            applyEqslUpload(*m_table, part, a, m_today, &accepted);
            m_accepted += accepted;
        }
        // Only answers with a Result line are added up; max(…, 0) turns the initial -1 into 0.
        // E.g. 100/100 and then 40/50 give 140/150.
        if (a.added >= 0) {
            m_all.added = std::max(m_all.added, 0) + a.added;
            m_all.total = std::max(m_all.total, 0) + a.total;
        }
        m_all.errors << a.errors;
        m_all.warnings << a.warnings;
        m_all.refused << a.refused;
        // The first failure ends the run, and the remaining parts are not sent.
        if (!error.isEmpty()) {
            QString text = error;
            if (m_accepted > 0)
                text += QStringLiteral("\n%1 QSO envoyés avant l'incident sont marqués comme envoyés à eQSL ; les "
                                       "autres partiront au prochain envoi.")
                            .arg(m_accepted);
            else
                text += QStringLiteral(" Aucun QSO n'a été marqué comme envoyé.");
            emit finished(text, false);
            return;
        }
        ++m_part;
        next();
    });
}

void EqslUploadRun::start(const ServiceSettings &s, TraficTable *table, const EqslBatch &batch, QDate today,
                          int perPart)
{
    m_settings = s;
    m_table = table;
    m_today = today;
    m_parts = splitEqslBatch(batch, perPart);
    m_part = 0;
    m_sent = int(batch.numbers.size());
    m_accepted = 0;
    m_all = EqslUploadAnswer{};
    // Queued, so the first part is sent from the event loop after start() returns.
    QMetaObject::invokeMethod(this, &EqslUploadRun::next, Qt::QueuedConnection);
}

void EqslUploadRun::next()
{
    if (m_part >= m_parts.size()) {
        // The run succeeds only when every QSO of the batch was accepted. A batch that splits into
        // no part finishes at once, and it succeeds only if the batch was empty.
        emit finished(eqslUploadText(m_all, m_sent, m_accepted), m_accepted == m_sent);
        return;
    }
    // The progress step is shown only when there is more than one part.
    if (m_parts.size() > 1)
        emit step(QStringLiteral("Envoi à eQSL.cc, lot %1 sur %2…").arg(m_part + 1).arg(m_parts.size()));
    m_upload->start(m_settings, m_parts.at(m_part).adif);
}

void EqslUploadRun::cancel()
{
    m_upload->cancel();
}

} // namespace trafi
