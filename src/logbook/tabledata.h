#pragma once
// Generic table image: field definitions, index definitions and records with
// a null flag per value and a record status. This is what a logbook file
// holds (tfbfile.h) and what TraficTable (logbooktable.h) works on; a file
// with any field list loads into it, the logbook's 24 fields are just one
// layout (qsorecord.h).
//
// Storage is by column so that a logbook of 100,000 QSOs loads without one
// allocation per value. A column whose values are all null holds nothing (the
// 9.7 fields are mostly empty); the others keep one null bit per record.
// Floating-point values are kept as doubles (a day number to the millisecond,
// MHz to the hertz); the rare file value that a double cannot hold exactly
// is kept aside in full, so that a file saved again keeps its bytes. Texts of
// code page fields are kept as Windows-1252 bytes (the field widths count
// those bytes), wide fields as UTF-8.
#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>

#include "support/hugepages.h"

#include <cstdint>
#include <exception>
#include <string>
#include <utility>
#include <vector>

namespace trafi {

// Errors of the table and of its file. message() is the text to show.
class TableError : public std::exception {
public:
    explicit TableError(QString message);
    const QString &message() const { return m_message; }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    QByteArray m_what;
};

// Type codes of the general table format, in code order from 0.
enum FieldTypeCode : int {
    ftUnknown = 0, ftString = 1, ftSmallint = 2, ftInteger = 3, ftWord = 4,
    ftBoolean = 5, ftFloat = 6, ftCurrency = 7, ftBCD = 8, ftDate = 9,
    ftTime = 10, ftDateTime = 11, ftBytes = 12, ftVarBytes = 13, ftAutoInc = 14,
    ftBlob = 15, ftMemo = 16, ftGraphic = 17, ftFmtMemo = 18, ftParadoxOle = 19,
    ftDBaseOle = 20, ftTypedBinary = 21, ftCursor = 22, ftFixedChar = 23,
    ftWideString = 24, ftLargeint = 25, ftADT = 26, ftArray = 27, ftReference = 28,
    ftDataSet = 29, ftOraBlob = 30, ftOraClob = 31, ftVariant = 32, ftInterface = 33,
    ftIDispatch = 34, ftGuid = 35, ftTimeStamp = 36, ftFMTBcd = 37,
    ftFixedWideChar = 38, ftWideMemo = 39, ftOraTimeStamp = 40, ftOraInterval = 41,
    ftLongWord = 42, ftShortint = 43, ftByte = 44, ftExtended = 45,
    ftConnection = 46, ftParams = 47, ftStream = 48, ftTimeStampOffset = 49,
    ftObject = 50, ftSingle = 51,
    FieldTypeCount = 52
};

// Type name of a code ("String" for 1), empty outside 0..51.
QString fieldTypeName(int code);
// Code of a type name, first match from code 0 (exact case), -1 if unknown.
int fieldTypeCode(QStringView name);

// How values of a type are kept and written.
enum class Storage : std::uint8_t { Integer, Boolean, Float, Text, WideText };
Storage storageOf(int typeCode);

struct FieldDef {
    QString name;
    QString typeName;          // as read; written back unchanged
    int typeCode = ftString;
    int size = 0;              // width of a text field, 75 for the memo
    QString displayName;
    QString editMask;
    int displayWidth = 0;
    bool required = false;
    bool readOnly = false;
    QString kind = QStringLiteral("Data");
    QString defaultExpression;
    // A field of a later release whose type name this one does not know: its
    // values are kept as the tagged bytes read and written back unchanged,
    // and this is the code the file's type list gave it. -1 otherwise.
    int rawTypeCode = -1;
    bool isRaw() const { return rawTypeCode >= 0; }

    Storage storage() const { return storageOf(typeCode); }
    // Texts longer than this are cut on store; 0 = no limit (memo, blobs).
    int textLimit() const;
};

struct IndexDef {
    QString name;
    QString fields;            // ";"-separated field names
    QString displayName;
    bool descending = false;
    bool caseInsensitive = false;
    bool nonMaintained = false;
    bool unique = false;
    bool primary = false;      // not stored in the file
};

enum RecordStatus : std::uint8_t { rsUnchanged = 0, rsModified = 1, rsInserted = 2, rsDeleted = 3 };

class TableData {
public:
    QList<FieldDef> fields;
    QList<IndexDef> indexes;

    // Replaces the field list; all records are dropped.
    void setFields(const QList<FieldDef> &defs);
    // Adds fields after the last one, null in every record; the records,
    // their statuses and values stay (a logbook upgrade).
    void appendFields(const QList<FieldDef> &defs);
    void clearRows();
    void reserveRows(qsizetype rows, qsizetype textBytes = 0);
    // Room for `rows` records in all, each column's texts sized after the
    // records already there (a reader that has seen the first few).
    void reserveRowsLike(qsizetype rows);

    int fieldCount() const { return int(m_cols.size()); }
    int rowCount() const { return int(m_status.size()); }
    // Position of a field, names compared without regard to case; -1 if none.
    int fieldIndex(QStringView name) const;
    int indexDefIndex(QStringView name) const;

    // A new record, every field null, status unchanged. Returns its row.
    int appendRow();
    // `count` such records at once (a reader fills them, then truncates).
    void appendNullRows(int count);
    // Drops every record from row `rows` on.
    void truncateRows(int rows);
    void removeRow(int row);
    // Copies every value of src's row into dst row (same field list).
    void copyRow(int dstRow, const TableData &src, int srcRow);
    // Appends every row of src (the same fields), column by column.
    void appendRows(const TableData &src);
    // Same, emptying src; into an empty table the values change hands without a copy.
    void moveRowsFrom(TableData &src);

    std::uint8_t status(int row) const { return m_status[size_t(row)]; }
    void setStatus(int row, std::uint8_t s) { m_status[size_t(row)] = s; }

    // Raw access by storage. The caller knows the field's storage.
    bool isNull(int row, int f) const
    {
        const Column &c = m_cols[size_t(f)];
        return !c.live || ((c.nulls[size_t(row) >> 6] >> (row & 63)) & 1) != 0;
    }
    void setNull(int row, int f);
    qint64 intValue(int row, int f) const { return m_cols[size_t(f)].ints[size_t(row)]; }
    bool boolValue(int row, int f) const { return m_cols[size_t(f)].bools[size_t(row)] != 0; }
    long double floatValue(int row, int f) const
    {
        const Column &c = m_cols[size_t(f)];
        const double d = c.floats[size_t(row)];
        if (isWideMark(d)) [[unlikely]]
            return wideValue(c, row, d);
        return d;
    }
    // Windows-1252 bytes (Text) or UTF-8 (WideText); valid until the next store.
    QByteArrayView textBytes(int row, int f) const
    {
        const Column &c = m_cols[size_t(f)];
        const TextRef &t = c.texts[size_t(row)];
        return QByteArrayView(c.arena.data() + t.offset, qsizetype(t.length));
    }
    void setInt(int row, int f, qint64 v)
    {
        Column &c = liveColumn(f);
        c.ints[size_t(row)] = v;
        clearNullBit(c, row);
    }
    void setBool(int row, int f, bool v)
    {
        Column &c = liveColumn(f);
        c.bools[size_t(row)] = v ? 1 : 0;
        clearNullBit(c, row);
    }
    void setFloat(int row, int f, long double v);
    // A value known to be a double (what the program computes): no check.
    void setDouble(int row, int f, double v)
    {
        Column &c = liveColumn(f);
        double &slot = c.floats[size_t(row)];
        if (isWideMark(slot) || isWideMark(v)) [[unlikely]] {
            setFloat(row, f, v);
            return;
        }
        slot = v;
        clearNullBit(c, row);
    }
    // Stores bytes in the column's encoding, cut to the field's width.
    void setTextBytes(int row, int f, QByteArrayView bytes);

    // Typed access with the table's conversions (see Field in logbooktable.h).
    QString asString(int row, int f) const;
    qint64 asInteger(int row, int f) const;
    bool asBoolean(int row, int f) const;
    long double asFloat(int row, int f) const;
    QVariant value(int row, int f) const;
    void setAsString(int row, int f, QStringView text);
    void setAsInteger(int row, int f, qint64 v);
    void setAsBoolean(int row, int f, bool v);
    void setAsFloat(int row, int f, long double v);
    // Null QVariant clears; QDate/QTime/QDateTime, numbers, bool and texts convert.
    void setValue(int row, int f, const QVariant &v);

    // Bytes held by the values (for memory figures).
    qsizetype memoryBytes() const;

private:
    struct TextRef {
        std::uint32_t offset = 0;
        std::uint32_t length = 0;
    };
    template <class T> using Values = std::vector<T, HugeAllocator<T>>;
    struct Column {
        Storage storage = Storage::Text;
        int limit = 0;
        // False while every value is null: then nothing below is allocated.
        bool live = false;
        Values<std::uint64_t> nulls; // bit per row, set = null; bits past the rows are set
        Values<qint64> ints;
        Values<std::uint8_t> bools;
        Values<double> floats;
        // The values a double cannot hold, by row (ascending); their double is the mark.
        std::vector<std::pair<int, long double>> wide;
        Values<TextRef> texts;
        std::basic_string<char, std::char_traits<char>, HugeAllocator<char>> arena;
        std::size_t garbage = 0;
    };
    static bool isWideMark(double d)
    {
        std::uint64_t bits;
        static_assert(sizeof bits == sizeof d);
        __builtin_memcpy(&bits, &d, sizeof bits);
        return bits == kWideMark;
    }
    static long double wideValue(const Column &c, int row, double mark);
    template <class C> static auto findWide(C &c, int row);
    static constexpr std::uint64_t kWideMark = 0x7FFDA17EC0DE0FF5ull; // a NaN no computation gives
    Column &liveColumn(int f)
    {
        Column &c = m_cols[size_t(f)];
        if (!c.live) [[unlikely]]
            makeLive(c);
        return c;
    }
    static void clearNullBit(Column &c, int row) { c.nulls[size_t(row) >> 6] &= ~(std::uint64_t(1) << (row & 63)); }
    void makeLive(Column &c);
    void growColumn(Column &c, size_t rows);
    void compactArena(int f);

    std::vector<Column> m_cols;
    size_t m_reserved = 0;        // rows reserved for: a column made live takes as much
    Values<std::uint8_t> m_status;
};

} // namespace trafi
