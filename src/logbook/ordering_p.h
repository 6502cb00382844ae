#pragma once
// The orders of the logbook table: shared by the cursor and editing code
// (logbooktable.cpp) and the order maintenance (logbookorders.cpp).
#include "logbook/logbooktable.h"

#include <functional>
#include <vector>

namespace trafi {

struct TraficTable::Ordering {
    QString name;                 // index name; "" for the file order or a sort
    bool isSort = false;
    std::vector<int> fields;
    bool caseInsensitive = false;
    bool descending = false;
    bool unique = false;
    int bandField = -1;           // sorts: this field's bands go by frequency
    RowIds ids;
    bool valid = false;
    int pendingFrom = -1;         // rows from here on are not yet in ids (bulk append)
};

namespace orders {

int cmpText(QByteArrayView a, QByteArrayView b, bool ci);
int cmpField(const TableData &da, int ra, const TableData &db, int rb, int f, bool ci);
// Band names by frequency ("160m" < "80m" < "2m" < "70cm"); names that are
// not a wavelength come after, as text.
int cmpBand(QByteArrayView a, QByteArrayView b);

// One field of an ordering: bands by frequency in a sort, the rest as stored.
template <class O>
int cmpOrdered(const O &o, const TableData &da, int ra, const TableData &db, int rb, int f)
{
    if (f == o.bandField && !da.isNull(ra, f) && !db.isNull(rb, f)
        && da.fields[f].storage() == Storage::Text)
        return cmpBand(da.textBytes(ra, f), db.textBytes(rb, f));
    return cmpField(da, ra, db, rb, f, o.caseInsensitive);
}

// Strict order of rows a (of da) and b (of db) for an ordering; ties by row.
template <class O>
bool rowLess(const O &o, const TableData &da, int a, const TableData &db, int b, int tieA, int tieB)
{
    for (int f : o.fields) {
        int c = cmpOrdered(o, da, a, db, b, f);
        if (c)
            return o.descending ? c > 0 : c < 0;
    }
    return tieA < tieB;
}

// Keeps ids sorted by less when a row leaves or joins an order.
void eraseFrom(RowIds &ids, int row, const std::function<bool(int, int)> &less);
void insertInto(RowIds &ids, int row, const std::function<bool(int, int)> &less);

} // namespace orders
} // namespace trafi
