#pragma once
// The twelve searches of the search page, the print selection and its
// sorted print list. Plain functions over the logbook table.
#include "logbook/qsorecord.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace trafi {
class TraficTable;
}

namespace trafi::print {

enum SearchKind : int {
    Prefixe = 0, Indicatif, Date, Bande, Mode, QslRecues, QslEnvoyees, QslNonEnvoyees,
    QsoMarques, QslImprimees, UnNumero, EntreNumeros, SearchKindCount
};

// Item of the " Chercher " group and the prompt shown for it.
QString SearchItem(int kind);
QString SearchPrompt(int kind);
// Kinds searched without an input (5 to 9).
bool SearchNeedsNoInput(int kind);

const QStringList &FindBands();
const QStringList &FindModes();

struct SearchInput {
    QString text;        // kinds 0 and 1
    QDate date;          // kind 2
    QString choice;      // kinds 3 and 4
    QString from, to;    // kinds 10 (from) and 11
};

struct SearchResult {
    QString info;        // the information line
    bool addAll = false; // "&Tout ajouter" enabled afterwards
    bool moved = false;  // the current record moved (kinds 0 and 10)
    bool filtered = false;
};

// Runs a search on the table: a filter (with its text) switched on, or a
// move of the current record. Throws TableError from the table.
SearchResult RunSearch(TraficTable &table, int kind, const SearchInput &in);
// "&Annuler le tri": filter off and cleared.
void CancelSearch(TraficTable &table);
// Filter text of a search, as kept by the table ("Indicatif='FØABC'").
QString SearchFilterText(int kind, const SearchInput &in);

// The print selection: snapshots in the order added, the same QSO possibly
// more than once, and the print list sorted by callsign where each line
// stands for its own entry.
class PrintSelection {
public:
    // Snapshot for the selection: every field but Locator, IsDxcc, eQSL.
    static TQSO Snapshot(const TraficTable &table, int row);

    void add(const TQSO &q);
    int size() const { return int(m_entries.size()); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    bool everMade() const { return m_everMade; }
    const QList<TQSO> &entries() const { return m_entries; }
    const TQSO &entry(int i) const { return m_entries.at(i); }
    void clear() { m_entries.clear(); }

    // Lines of the print list in display order, and the entry of each.
    QStringList lines() const;
    int entryOfLine(int line) const;
    void removeLine(int line);

private:
    QList<int> sortedOrder() const;
    QList<TQSO> m_entries;
    bool m_everMade = false;
};

} // namespace trafi::print
