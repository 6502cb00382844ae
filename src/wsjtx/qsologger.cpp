/*
 * Turns each QSO reported over the link into either a new logbook record or an entry in the
 * pending list. receive() filters repeated reports, then empties a waiting queue through tryLog().
 * tryLog() checks the QSO with the entry rules, may have the logbook extended, appends the values
 * built by recordValues() and emits logged(). Each failure goes to the pending list with its
 * reason and one line in the message log. The queue and m_busy make a QSO that arrives while
 * m_extend runs its event loop wait for the outer loop instead of being logged reentrantly.
 */
#include "wsjtx/qsologger.h"

#include "dxcc/dxcclist.h"
#include "entry/references.h"
#include "logbook/logbooktable.h"
#include "logbook/qsoextra.h"
#include "logbook/qsologged.h"
#include "logbook/qsorecord.h"
#include "wsjtx/messagelog.h"

namespace trafi::wsjtx {

namespace {
QString describe(const ReceivedQso &q)
{
    return QStringLiteral("%1 du %2 à %3, %4 %5")
        .arg(q.callsign, q.on.date().toString(QStringLiteral("dd/MM/yyyy")),
             q.on.time().toString(QStringLiteral("hh:mm")), megahertzText(q.frequencyHz), recordMode(q));
}
} // namespace

QsoLogger::QsoLogger(TableFunc table, const DxccList &list, PendingQsos *pending, MessageLog *log,
                     QObject *parent)
    : QObject(parent), m_table(std::move(table)), m_list(list), m_pending(pending), m_log(log),
      m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

QsoLogger::Outcome QsoLogger::receive(const ReceivedQso &q)
{
    // The duplicate filter runs before queueing, so a report arriving while busy is also filtered,
    // once.
    if (!m_duplicates.firstTime(duplicateKey(q), m_clock()))
        return Outcome::Duplicate;
    if (m_busy) {
        m_waiting.append(q);
        // Reported as Logged even though it only waits; its real fate shows only in the message
        // log and the pending list.
        return Outcome::Logged;
    }
    m_busy = true;
    Outcome outcome = Outcome::Logged;
    m_waiting.append(q);
    while (!m_waiting.isEmpty()) {
        const ReceivedQso next = m_waiting.takeFirst();
        const QString problem = tryLog(next);
        if (problem.isEmpty())
            continue;
        outcome = Outcome::ToCheck;
        m_log->add(
            QStringLiteral("QSO %1 à vérifier : %2").arg(describe(next), problem.section(u'\n', 0, 0).trimmed()));
        // If saving fails, the QSO still stays in the in-memory list, and only the write error is
        // logged.
        const QString error = m_pending->add({next, problem, m_clock()});
        if (!error.isEmpty())
            m_log->add(error);
    }
    m_busy = false;
    return outcome;
}

QVariantList QsoLogger::recordValues(const ReceivedQso &q, const TraficTable &table) const
{
    const QsoEntry e = toEntry(q, m_list);
    QVariantList v = qsoRecordValues(e, m_list);
    // A table without the extended fields gets the plain values untouched.
    if (!hasExtendedFields(table.Data()))
        return v;
    // The ADIF form: MFSK in the mode, FT4 in the submode.
    v[QsoField::Mode] = q.mode;
    QList<AdifItem> extra;
    // When a text is longer than its 9.6a column, the whole text also goes into the ADIF memo. For
    // example, the 8-character locator "JN05AB12" exceeds width 6 and is kept as GRIDSQUARE.
    auto keepWhole = [&extra](const char *tag, const QString &text, int width) {
        if (text.size() > width)
            extra.append({QString::fromLatin1(tag), QString(), text});
    };
    keepWhole("MODE", q.mode, 10);
    keepWhole("GRIDSQUARE", q.locator.toUpper(), 6);
    keepWhole("RST_SENT", q.rstSent, 3);
    keepWhole("RST_RCVD", q.rstReceived, 3);
    if (!q.exchangeSent.isEmpty())
        extra.append({QStringLiteral("STX_STRING"), QString(), q.exchangeSent});
    if (!q.exchangeReceived.isEmpty())
        extra.append({QStringLiteral("SRX_STRING"), QString(), q.exchangeReceived});
    if (!q.propagationMode.isEmpty())
        extra.append({QStringLiteral("PROP_MODE"), QString(), q.propagationMode});
    bool powerOk = false;
    QString power = q.txPower.trimmed();
    if (power.endsWith(u'W', Qt::CaseInsensitive))
        power.chop(1);
    const double watts = power.trimmed().toDouble(&powerOk);
    if (!q.txPower.isEmpty() && (!powerOk || watts < 0))
        extra.append({QStringLiteral("TX_PWR"), QString(), q.txPower});
    for (const auto &[tag, value] : q.otherFields)
        extra.append({tag, QString(), value});

    // Pads the row to Count97 values so that the 9.7 indices below are writable.
    while (v.size() < QsoField::Count97)
        v.append(QVariant());
    if (q.frequencyHz > 0)
        v[QsoField::Frequence] = double(mhzOfHz(qint64(q.frequencyHz)));
    v[QsoField::SousMode] = q.submode.isEmpty() ? QVariant() : QVariant(q.submode);
    if (q.off.isValid())
        v[QsoField::HeureFin] = q.off.time();
    auto text = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s.toUpper()); };
    v[QsoField::IndicStation] = text(q.stationCall);
    v[QsoField::Operateur] = text(q.operatorCall);
    v[QsoField::MonLocator] = q.myGrid.isEmpty() ? QVariant() : QVariant(standardLocator(q.myGrid));
    if (powerOk && watts >= 0)
        v[QsoField::Puissance] = watts;
    if (!extra.isEmpty())
        v[QsoField::AdifExtra] = formatAdifExtra(extra);
    return v;
}

QString QsoLogger::tryLog(const ReceivedQso &q)
{
    TraficTable *t = m_table ? m_table() : nullptr;
    if (!t || !t->Active())
        return QStringLiteral("Aucun carnet de trafic n'est ouvert.");
    const QsoEntry e = toEntry(q, m_list);
    const QString problem = checkProblems(e);
    if (!problem.isEmpty())
        return problem;
    // The return value of m_extend is not used; if the table still lacks the fields,
    // recordValues() gives the 24 plain values.
    if (!hasExtendedFields(t->Data()) && m_extend)
        m_extend();
    t = m_table(); // the conversion may have replaced it
    if (!t || !t->Active())
        return QStringLiteral("Aucun carnet de trafic n'est ouvert.");
    try {
        t->AppendRecord(recordValues(q, *t));
    } catch (const std::exception &) {
        return QStringLiteral("Erreur lors de l'enregistrement !!!");
    }
    // The appended record is taken to be the last row of the data.
    NotifyQsoLogged(t->Data(), t->Data().rowCount() - 1);
    m_log->add(QStringLiteral("QSO %1 enregistré.").arg(describe(q)));
    emit logged(q);
    return QString();
}

} // namespace trafi::wsjtx
