#pragma once
// TraficTable: the in-memory logbook table. It holds a TableData (fields,
// index definitions, records) and adds what the windows use: a current
// record, the current order (a named index or a sort on a field list), a
// caller-supplied filter, edit/insert states and auto-increment.
//
//   TraficTable t;
//   t.CreateLogbook();                     // 24 fields, 5 indexes, open, empty
//   t.AppendRecord({QVariant(), "FØABC", QDate(2014,3,15), QTime(14,5), "20m", "CW", ...});
//   t.SetIndexName(u"byIndicatif");
//   if (t.FindKey({"FØABC"})) ... t.FieldByName(u"Date").AsString() ...
//   t.Edit(); t.Fields(QsoField::Qsl_Rec).SetAsBoolean(true); t.Post();
//   for (t.First(); !t.Eof(); t.Next()) ...
//
// Orders are kept as sorted vectors of row numbers, updated on every change;
// a look-up (FindKey, FindNearest, LowerBound) is a binary search.
// Errors (wrong state, read-only field, duplicate key, bad conversion) throw
// TableError. Signals tell the data source (traficsource.h) what changed;
// the after* signals are the table events the data module hooks.
#include "logbook/qsorecord.h"
#include "logbook/tabledata.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QTime>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

namespace trafi {

class TraficTable;

// Row numbers of an order (a million of them for a large logbook).
using RowIds = std::vector<int, HugeAllocator<int>>;

// Read access to one record of a table (any row, the current record or the
// edit buffer). Cheap to copy; not valid across a delete or a reload.
class RecordRef {
public:
    RecordRef(const TableData *data, int row) : m_data(data), m_row(row) {}
    int row() const { return m_row; }
    const TableData &data() const { return *m_data; }
    bool IsNull(int f) const { return m_data->isNull(m_row, f); }
    QString AsString(int f) const { return m_data->asString(m_row, f); }
    qint64 AsInteger(int f) const { return m_data->asInteger(m_row, f); }
    bool AsBoolean(int f) const { return m_data->asBoolean(m_row, f); }
    long double AsFloat(int f) const { return m_data->asFloat(m_row, f); }
    QVariant Value(int f) const { return m_data->value(m_row, f); }
    QString AsString(QStringView name) const { return AsString(index(name)); }

private:
    int index(QStringView name) const;
    const TableData *m_data;
    int m_row;
};

// One field of the current record (or of the edit buffer while editing).
// Setters need the Edit or Insert state.
class Field {
public:
    Field(TraficTable *table, int index) : m_table(table), m_index(index) {}
    int Index() const { return m_index; }
    const FieldDef &Def() const;
    QString FieldName() const { return Def().name; }
    bool IsNull() const;
    QString AsString() const;       // dates "dd/mm/yyyy", times "hh:mm", "True"/"False"
    qint64 AsInteger() const;
    bool AsBoolean() const;
    long double AsFloat() const;    // day numbers for dates and times
    QDate AsDate() const;
    QTime AsTime() const;
    QDateTime AsDateTime() const;
    QVariant Value() const;
    void SetAsString(QStringView text);   // "" clears a date/time/number, stores "" in a text
    void SetAsInteger(qint64 v);
    void SetAsBoolean(bool v);
    void SetAsFloat(long double v);
    void SetAsDate(QDate d);              // invalid date clears
    void SetAsTime(QTime t);              // invalid time clears
    void SetValue(const QVariant &v);     // null QVariant clears
    void Clear();

private:
    TraficTable *m_table;
    int m_index;
};

class TraficTable : public QObject {
    Q_OBJECT
public:
    enum class State { Inactive, Browse, Edit, Insert };
    // Filter predicate: true keeps the record.
    using FilterFunc = std::function<bool(const RecordRef &)>;

    explicit TraficTable(QObject *parent = nullptr);
    ~TraficTable() override;

    // --- structure ---------------------------------------------------------
    // Empty logbook with the fields of the layout and 5 indexes, "byNumero"
    // current, open. The program's new logbooks are 9.7 (TDM::NewLogbook).
    void CreateLogbook(bool trafilogNames = true, LogbookLayout layout = LogbookLayout::V96a);
    // Replaces fields (drops the records) / index definitions. Table closed.
    void SetFieldDefs(const QList<FieldDef> &defs);
    void SetIndexDefs(const QList<IndexDef> &defs);
    // Adds fields after the last one, null in every record; records, order,
    // current record and filter stay, views get one reset. Not while editing.
    void AppendFieldDefs(const QList<FieldDef> &defs);
    // Compaction: the records are copied into fresh storage (text space
    // given back, records marked deleted dropped, every status unchanged);
    // order, current record, filter and numbering stay. The table is left
    // as it was when this throws. Needs the Browse state.
    void Pack();
    const TableData &Data() const { return m_data; }
    int FieldCount() const { return m_data.fieldCount(); }
    int FieldIndex(QStringView name) const { return m_data.fieldIndex(name); }
    // Changes the read-only flag of a field (kept in the file).
    void SetFieldReadOnly(int field, bool readOnly);

    // --- life ----------------------------------------------------------------
    void Open();                  // Browse state, cursor on the first record
    void Close();                 // Inactive; records are dropped
    bool Active() const { return m_state != State::Inactive; }
    State state() const { return m_state; }

    // Replaces definitions and records with the file's (tfbfile.h), opens the
    // table in file order (no current index). On error the table is closed and
    // TableError is thrown with the reader's text.
    void LoadFromFile(const QString &path);
    void LoadFromData(TableData &&data);
    // Writes every record (filter lifted) in the current order through
    // QSaveFile. Throws TableError; the old file is then left whole.
    void SaveToFile(const QString &path) const;
    // Row numbers of every record in the current order, filter lifted.
    std::vector<int> SaveOrder() const;

    // --- records and cursor (all on the filtered view) ------------------------
    int RecordCount() const;
    bool IsEmpty() const { return RecordCount() == 0; }
    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);
    bool Bof() const { return m_bof; }
    bool Eof() const { return m_eof; }
    int RecNo() const;            // 1-based position, 0 when empty
    void SetRecNo(int recNo);     // go to a record by position
    int CurrentRow() const { return m_curRow; }   // row in Data(), -1 if none
    // Makes the record at data row `row` current (must be visible).
    bool GoToRow(int row);
    // Data row of the record at view position pos (0-based).
    int RowAt(int pos) const;
    // View position of a data row, -1 if hidden.
    int PositionOf(int row) const;
    RecordRef Record(int row) const { return RecordRef(&m_data, row); }
    // The current record (the edit buffer while editing).
    RecordRef Current() const;

    Field Fields(int index) { return Field(this, index); }
    // Throws TableError when no such field.
    Field FieldByName(QStringView name);
    Field operator[](int index) { return Fields(index); }

    // --- editing ----------------------------------------------------------------
    void Edit();                  // current record into the edit buffer
    void Append();                // blank buffer, Insert state
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();                // current record; the next becomes current
    // Append + a value per field in field order (null QVariant = null field;
    // null for an auto-increment field = the next number) + Post.
    void AppendRecord(const QVariantList &values);
    // The same with the values of src's row srcRow (a table of the same
    // fields), without going through QVariant.
    void AppendRow(const TableData &src, int srcRow);
    // Around a run of appends (an import): the orders on a non-unique key
    // take the new records once, at EndBulkAppend (a sort of the new keys and
    // a merge), instead of one insert each. Unique keys are still checked
    // record by record. Includes DisableControls/EnableControls (one reset at
    // the end). Reading an order meanwhile brings it up to date first.
    void BeginBulkAppend();
    void EndBulkAppend();
    // True when rows numbered by the auto-increment cannot clash with a
    // unique key (every unique index starts with the numbered field and no
    // record has a number above the auto-increment), so AppendRows takes
    // them in one go with nothing to refuse.
    bool AutoIncKeysFree() const;
    // Appends every row of src (same fields), in order, as AppendRow would
    // one by one: same numbers, orders, current record; afterInsert and
    // afterPost once. When the keys are not free or a row brings its own
    // number, goes record by record (a refused key throws, the rows before
    // it stay).
    void AppendRows(const TableData &src);
    // Same, emptying src: into an empty logbook its values are taken without a copy.
    void AppendRows(TableData &&src);
    // Next auto-increment value that Append will give; -1 before any record.
    qint64 AutoIncValue() const { return m_autoInc; }

    // --- order ----------------------------------------------------------------
    // Makes a named index current ("" = file order). Throws if unknown.
    void SetIndexName(QStringView name);
    QString IndexName() const { return m_indexName; }
    // Orders the records on a ";"-separated field list without a named index;
    // descending reverses it. Bands ("Bande") go by frequency, not as text.
    void SortOn(QStringView fieldList, bool caseInsensitive = true, bool descending = false);
    QString SortFields() const;   // fields of the current order
    bool SortDescending() const;  // the current order is a descending sort

    // Exact look-up on the current order's leading fields: goes to the first
    // match and returns true; otherwise the cursor does not move.
    bool FindKey(const QVariantList &keys);
    // Goes to the first record whose key is >= keys (or the last record).
    void FindNearest(const QVariantList &keys);
    // Locate-style look-up by index name without moving the cursor: data rows
    // of records whose leading fields equal keys, in that index's order.
    // Built once per index and kept up to date; a binary search.
    std::vector<int> LookupRows(QStringView indexName, const QVariantList &keys) const;
    // First row (in the index's order) with that key, -1 if none.
    int LookupFirst(QStringView indexName, const QVariantList &keys) const;

    // --- filter ---------------------------------------------------------------
    void SetFilter(FilterFunc predicate, const QString &text = QString());
    QString FilterText() const { return m_filterText; }
    void SetFiltered(bool on);
    bool Filtered() const { return m_filtered && bool(m_filter); }

    // --- display -----------------------------------------------------------------
    // Around long loops: views get no per-record notice while disabled and one
    // reset when the last EnableControls runs. Calls nest.
    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return m_disabled > 0; }

signals:
    // For the data source (not sent while controls are disabled).
    void aboutToReset();
    void resetDone();
    void rowAboutToBeInserted(int pos);
    void rowInserted(int pos);
    void rowAboutToBeRemoved(int pos);
    void rowRemoved(int pos);
    void rowChanged(int pos);
    void rowAboutToBeMoved(int from, int to);   // to: its place afterwards
    void rowMoved(int from, int to);
    void currentChanged();
    void stateChanged();
    // Table events (always sent).
    void afterInsert();
    void afterEdit();
    void afterPost();
    void afterDelete();
    void afterOpen();
    void afterClose();

private:
    friend class Field;
    struct Ordering;

    Ordering &currentOrdering() const;
    Ordering *orderingFor(QStringView indexName) const;
    void buildOrdering(Ordering &o) const;
    void resetOrderings();
    void appendRows(TableData &src, bool take);
    void settle(Ordering &o) const;
    void settleAll() const;
    void invalidateView() const;
    const RowIds &view() const;
    int viewPosition(int row) const;
    bool passesFilter(int row) const;
    void setCurrent(int row);
    void checkBrowse() const;
    void checkActive() const;
    void checkUnique(const TableData &src, int srcRow, int selfRow) const;
    void postBulk(int row);
    void placeBulk(int row, bool visible);
    void notifyReset();
    void setState(State s);
    TableData &keyRow(const Ordering &o, const QVariantList &keys) const;
    RowIds::const_iterator lowerBoundKeys(const Ordering &o, const RowIds &ids, const QVariantList &keys,
                                          bool *exact) const;

    TableData m_data;
    TableData m_buffer;           // one row: the edit buffer
    mutable TableData m_key;      // one row: the key of a look-up
    State m_state = State::Inactive;
    int m_curRow = -1;
    int m_editRow = -1;
    bool m_bof = true;
    bool m_eof = true;
    qint64 m_autoInc = -1;
    int m_autoIncField = -1;

    mutable std::vector<std::unique_ptr<Ordering>> m_orderings;
    int m_current = 0;            // index into m_orderings
    QString m_indexName;

    FilterFunc m_filter;
    QString m_filterText;
    bool m_filtered = false;
    mutable RowIds m_view;
    mutable bool m_viewValid = false;
    mutable int m_posCacheRow = -1;
    mutable int m_posCache = -1;

    int m_disabled = 0;
    int m_bulk = 0;
};

} // namespace trafi
