// The lines the WSJT-X link writes for the operator: what was received,
// logged, refused or ignored. Kept in memory (there is no log file), the
// newest last, at most kMaxLines; a flood of lines in one second is cut to a
// count, so bad datagrams cannot bury the useful lines or the window.
#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace trafi::wsjtx {

struct LogLine {
    QDateTime when; // UTC
    QString text;
};

class MessageLog : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxLines = 1000;
    static constexpr int kLinesPerSecond = 20;
    using Clock = std::function<QDateTime()>;

    explicit MessageLog(QObject *parent = nullptr);
    void setClock(Clock clock) { m_clock = std::move(clock); }
    void add(const QString &text);
    const QList<LogLine> &lines() const { return m_lines; }
    void clear();

signals:
    void lineAdded(const trafi::wsjtx::LogLine &line);

private:
    void append(const QDateTime &when, const QString &text);
    void flushOmitted();
    QList<LogLine> m_lines;
    Clock m_clock;
    qint64 m_second = -1;
    int m_inSecond = 0;
    int m_omitted = 0;
};

} // namespace trafi::wsjtx
