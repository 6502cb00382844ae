/*
 * Holds one program-wide list of callbacks for single logged QSOs. Listeners are appended or all
 * cleared. NotifyQsoLogged ignores a row outside the table and calls each listener with the table
 * and row.
 */
#include "logbook/qsologged.h"

#include <vector>

namespace trafi {

namespace {
std::vector<QsoLoggedListener> &listeners()
{
    static std::vector<QsoLoggedListener> all;
    return all;
}
} // namespace

void AddQsoLoggedListener(QsoLoggedListener listener)
{
    listeners().push_back(std::move(listener));
}

void NotifyQsoLogged(const TableData &data, int row)
{
    if (row < 0 || row >= data.rowCount())
        return;
    // A copy: a listener may add another.
    const std::vector<QsoLoggedListener> now = listeners();
    for (const QsoLoggedListener &l : now)
        l(data, row);
}

void ClearQsoLoggedListeners()
{
    listeners().clear();
}

} // namespace trafi
