#pragma once
// The one rule for a contact logged twice: the same callsign (exactly,
// blanks around removed), band and mode (case ignored), with start times at
// most a set number of minutes apart. The compaction's report, the duplicate
// search of the grid, the ADIF import and the merge all ask it here.
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>

#include <cstdint>
#include <vector>

namespace trafi {

class TableData;

inline constexpr int kDefaultDuplicateMinutes = 10;

// The rule in words: "même indicatif, même bande et même mode à 10 minutes près".
QString duplicateRuleText(int minutes);

// Data rows that repeat an earlier QSO of the same table: the QSOs are
// grouped by callsign, band and mode and put in time order, and each one is
// compared with the one just before it (three alike give two). Sorted on a
// key hash and the time, never compared pair by pair. Rows in no set order.
std::vector<int> duplicateRows(const TableData &data, int minutes = kDefaultDuplicateMinutes);

// The QSOs of a table as they were when it was built, for "is this QSO
// already there?" questions (an import or a merge asks one per record).
// Holds a reference to `data`, whose rows it indexed must stay.
class DuplicateIndex {
public:
    explicit DuplicateIndex(const TableData &data, int minutes = kDefaultDuplicateMinutes);
    // The callsign, band and mode as Windows-1252 bytes; a null date matches
    // only QSOs without a date at the same time.
    bool contains(QByteArrayView call, QByteArrayView band, QByteArrayView mode, QDate date, QTime time) const;
    // Row `row` of another table with the logbook's fields.
    bool containsRow(const TableData &other, int row) const;

    struct Entry {
        std::uint64_t hash;
        std::int64_t minute;
        int row;
    };

private:
    const TableData &m_data;
    int m_minutes;
    std::vector<Entry> m_entries;
};

} // namespace trafi
