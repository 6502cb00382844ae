/*
 * Sets a service's flag, plus its date when the table has one, on QSOs found by their number, then
 * puts the filter and the current row back as they were. Each number is looked up on the number
 * index. A QSO that is gone, or already flagged for that day, is skipped; any other is edited and
 * posted, and the number of posts is returned.
 */
#include "services/qslmarks.h"

#include "logbook/qsorecord.h"

namespace trafi {

int markQslFields(TraficTable &table, const QList<int> &numbers, QslMark mark, QDate day)
{
    // Only a bad flag index gives -1; a date index beyond the table is dropped instead, so the
    // flag is set alone.
    if (mark.flag < 0 || mark.flag >= table.FieldCount())
        return -1;
    if (mark.date >= table.FieldCount())
        mark.date = -1; // a 9.6a logbook: the eQSL flag without its date
    if (numbers.isEmpty())
        return 0;
    // The flag is a Boolean field for eQSL and a text field holding "Y" otherwise, and it is read
    // and written the same way.
    const bool boolFlag = table.Data().fields[mark.flag].typeCode == ftBoolean;
    // Hidden records are marked too: lift the filter and put everything back.
    const bool filtered = table.Filtered();
    const int keep = table.CurrentRow();
    int changed = 0;
    table.DisableControls();
    // Restore runs on both the normal and the exception path: it turns the filter back on and
    // returns to the row that was current.
    auto restore = [&] {
        if (filtered)
            table.SetFiltered(true);
        if (keep >= 0)
            table.GoToRow(keep);
        table.EnableControls();
    };
    try {
        if (filtered)
            table.SetFiltered(false);
        for (int number : numbers) {
            const int row = table.LookupFirst(kByNumero, {QVariant(number)});
            if (row < 0 || !table.GoToRow(row))
                continue; // deleted meanwhile
            const RecordRef r = table.Record(row);
            const bool flagged = boolFlag ? (!r.IsNull(mark.flag) && r.AsBoolean(mark.flag))
                                          : r.AsString(mark.flag) == u"Y";
            // Without a date field or a valid day, a set flag alone counts as done. Otherwise the
            // stored date must equal the day, so a QSO flagged on an earlier day is stamped again.
            const bool dated = mark.date < 0 || !day.isValid()
                || (!r.IsNull(mark.date) && table.Fields(mark.date).AsDate() == day);
            if (flagged && dated)
                continue;
            table.Edit();
            if (boolFlag)
                table.Fields(mark.flag).SetAsBoolean(true);
            else
                table.Fields(mark.flag).SetAsString(u"Y");
            if (mark.date >= 0 && day.isValid())
                table.Fields(mark.date).SetAsDate(day);
            table.Post();
            ++changed;
        }
    } catch (...) {
        // An edit left open by the failure is cancelled before the filter and row are restored,
        // and the exception is then rethrown.
        if (table.state() == TraficTable::State::Edit || table.state() == TraficTable::State::Insert)
            table.Cancel();
        restore();
        throw;
    }
    restore();
    return changed;
}

} // namespace trafi
