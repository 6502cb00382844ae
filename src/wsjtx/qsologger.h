// What becomes of a QSO that WSJT-X reports: logged once into the open
// logbook through the entry dialog's rules, or kept in the list to check
// with the reason, never dropped.
#pragma once

#include "wsjtx/pendingqsos.h"
#include "wsjtx/wsjtxqso.h"

#include <QObject>

#include <functional>

namespace trafi {
class DxccList;
class TraficTable;
} // namespace trafi

namespace trafi::wsjtx {

class MessageLog;

class QsoLogger : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Logged, Duplicate, ToCheck };
    // The open logbook (nullptr or inactive: none open).
    using TableFunc = std::function<TraficTable *()>;
    using ClockFunc = std::function<QDateTime()>;

    QsoLogger(TableFunc table, const DxccList &list, PendingQsos *pending, MessageLog *log,
              QObject *parent = nullptr);
    void setClock(ClockFunc clock) { m_clock = std::move(clock); }

    // A QSO as received: the second report of one QSO is dropped.
    Outcome receive(const ReceivedQso &q);
    // Logs it now if the checks pass; otherwise returns the reasons (and
    // logs nothing). Used by receive() and by the list to check.
    QString tryLog(const ReceivedQso &q);

    // The values of the record a QSO becomes, in field order.
    QVariantList recordValues(const ReceivedQso &q, const TraficTable &table) const;

signals:
    // After each QSO appended (the main window updates its count, saves...).
    void logged(const trafi::wsjtx::ReceivedQso &q);

private:
    TableFunc m_table;
    const DxccList &m_list;
    PendingQsos *m_pending;
    MessageLog *m_log;
    ClockFunc m_clock;
    DuplicateFilter m_duplicates;
};

} // namespace trafi::wsjtx
