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
    // Called before a QSO is logged into a logbook without the 9.7 fields:
    // true when they are there now (the data module asks the operator and
    // converts). Without it, 9.6a logbooks get their 24 fields only.
    using ExtendFunc = std::function<bool()>;

    QsoLogger(TableFunc table, const DxccList &list, PendingQsos *pending, MessageLog *log,
              QObject *parent = nullptr);
    void setClock(ClockFunc clock) { m_clock = std::move(clock); }
    void setExtend(ExtendFunc extend) { m_extend = std::move(extend); }

    // A QSO as received: the second report of one QSO is dropped.
    Outcome receive(const ReceivedQso &q);
    // Logs it now if the checks pass; otherwise returns the reasons (and
    // logs nothing). Used by receive() and by the list to check.
    QString tryLog(const ReceivedQso &q);

    // The values of the record a QSO becomes, in field order: the 24 of
    // 9.6a, and the 9.7 ones when the table has them (frequency, submode,
    // end time, station callsign, operator, own locator, power; exchange,
    // propagation mode, texts a 9.6a field cuts and the other ADIF fields
    // in the memo).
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
    ExtendFunc m_extend;
    DuplicateFilter m_duplicates;
    // The conversion question runs an event loop: QSOs arriving meanwhile wait.
    bool m_busy = false;
    QList<ReceivedQso> m_waiting;
};

} // namespace trafi::wsjtx
