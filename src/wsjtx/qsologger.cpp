#include "wsjtx/qsologger.h"

#include "dxcc/dxcclist.h"
#include "logbook/logbooktable.h"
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
    if (!m_duplicates.firstTime(duplicateKey(q), m_clock())) {
        return Outcome::Duplicate;
    }
    const QString problem = tryLog(q);
    if (problem.isEmpty())
        return Outcome::Logged;
    PendingQso p{q, problem, m_clock()};
    m_log->add(QStringLiteral("QSO %1 à vérifier : %2").arg(describe(q), problem.section(u'\n', 0, 0).trimmed()));
    const QString error = m_pending->add(p);
    if (!error.isEmpty())
        m_log->add(error);
    return Outcome::ToCheck;
}

QVariantList QsoLogger::recordValues(const ReceivedQso &q, const TraficTable &) const
{
    QsoEntry e = toEntry(q, m_list);
    return qsoRecordValues(e, m_list);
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
    try {
        t->AppendRecord(recordValues(q, *t));
    } catch (const std::exception &) {
        return QStringLiteral("Erreur lors de l'enregistrement !!!");
    }
    m_log->add(QStringLiteral("QSO %1 enregistré.").arg(describe(q)));
    emit logged(q);
    return QString();
}

} // namespace trafi::wsjtx
