/*
 * Keeps the link's message lines with a per-second limit. add() counts the lines stamped within
 * the current clock second and stores the first kLinesPerSecond of them; the rest are only
 * counted. The count is written as a single line when a later second begins or when a timer fires.
 * The clock can be replaced through setClock.
 */
#include "wsjtx/messagelog.h"

#include <QTimer>

namespace trafi::wsjtx {

MessageLog::MessageLog(QObject *parent)
    : QObject(parent), m_clock([] { return QDateTime::currentDateTimeUtc(); })
{
}

void MessageLog::add(const QString &text)
{
    const QDateTime now = m_clock();
    const qint64 second = now.toSecsSinceEpoch();
    if (second != m_second) {
        flushOmitted();
        m_second = second;
        m_inSecond = 0;
    }
    // For example, with a limit of 20, the 21st to 30th lines in one second leave m_omitted at 10.
    // Only the first omitted line arms the timer, which is set for the end of that second.
    if (++m_inSecond > kLinesPerSecond) {
        // The count is written when the second is over, even if nothing follows.
        if (m_omitted++ == 0)
            QTimer::singleShot(1000 - int(now.time().msec()), this, [this] {
                // If the clock still reads the same second when the timer fires, the flush is
                // tried again 100 ms later.
                if (m_clock().toSecsSinceEpoch() != m_second)
                    flushOmitted();
                else
                    QTimer::singleShot(100, this, [this] { flushOmitted(); });
            });
        return;
    }
    append(now, text);
}

void MessageLog::flushOmitted()
{
    if (m_omitted == 0)
        return;
    const int n = m_omitted;
    m_omitted = 0;
    append(m_clock(), QStringLiteral("%1 messages semblables omis.").arg(n));
}

void MessageLog::append(const QDateTime &when, const QString &text)
{
    // Drops enough of the oldest lines to leave room, so at most kMaxLines remain after the
    // append.
    if (m_lines.size() >= kMaxLines)
        m_lines.remove(0, m_lines.size() - kMaxLines + 1);
    m_lines.append({when, text});
    emit lineAdded(m_lines.last());
}

void MessageLog::clear()
{
    m_lines.clear();
}

} // namespace trafi::wsjtx
