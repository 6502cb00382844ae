/*
 * Reads and writes a tagged binary table stream: a four-byte signature, an optional version
 * number, then lists of field definitions, index definitions, field type codes and records, each
 * list closed by a null tag. Reading walks the bytes once through Reader, which throws TableError
 * on any short or ill-tagged value. For each record value, readValue decodes it into a TableData
 * column by its field's storage; values at positions past the table's fields are decoded and
 * dropped. Writing goes through Out, which appends into a growing buffer and picks the smallest
 * tag form for each integer and text. The version read decides which optional parts of definitions
 * and records are present, while the writer writes every part.
 */
#include "logbook/tfbfile.h"

#include "logbook/qsorecord.h"

#include "support/filebytes.h"
#include "support/hugepages.h"
#include "support/savefile.h"
#include "support/win1252.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cfloat>
#include <cstring>

// Extended values are copied byte for byte into long double, which is only correct when long
// double is the 80-bit format with a 64-bit mantissa.
static_assert(LDBL_MANT_DIG == 64, "the file's floating-point values are x87 80-bit extended");

namespace trafi {

namespace {

// Tag byte that opens each value; tNull also closes a list.
enum Tag : unsigned char {
    tNull = 0x00, tList = 0x01, tInt8 = 0x02, tInt16 = 0x03, tInt32 = 0x04,
    tExtended = 0x05, tString = 0x06, tFalse = 0x08, tTrue = 0x09,
    tLString = 0x0C, tWString = 0x12, tInt64 = 0x13, tUtf8 = 0x14, tDouble = 0x15,
};

// Never returns: every format error ends the read with a TableError carrying one of the fixed
// messages.
[[noreturn]] void fail(const char *text) { throw TableError(QString::fromLatin1(text)); }

// Forward-only cursor: m_end bounds every read, and m_begin lets consumed() report the offset used
// for progress, size estimates and the empty-record check.
class Reader {
public:
    explicit Reader(QByteArrayView b)
        : m_p(reinterpret_cast<const unsigned char *>(b.data())), m_end(m_p + b.size()), m_begin(m_p)
    {
    }

    size_t remaining() const { return size_t(m_end - m_p); }
    size_t consumed() const { return size_t(m_p - m_begin); }

    // Every read checks here first, so running off the end throws a stream read error instead of
    // touching memory past m_end.
    void need(size_t n) const
    {
        if (remaining() < n)
            fail(kTfbStreamReadError);
    }
    unsigned char peek() const
    {
        need(1);
        return *m_p;
    }
    unsigned char tag()
    {
        need(1);
        return *m_p++;
    }
    const unsigned char *take(size_t n)
    {
        need(n);
        const unsigned char *p = m_p;
        m_p += n;
        return p;
    }
    // memcpy because values sit at any byte offset; the value is taken in host byte order.
    template <class T> T raw()
    {
        T v;
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
    }

    // A short code page text (tag, length byte, bytes), most values of a
    // logbook, when one comes whole next: one bounds check for the three.
    bool takeShortString(QByteArrayView &v)
    {
        // remaining() < 2 is tested before m_p[1] is read, and the length byte then bounds the
        // payload. Example: bytes 06 03 'A' 'B' 'C' give a three-byte view and advance 5. On false
        // nothing is consumed, so the caller can fall back to readText.
        if (remaining() < 2 || m_p[0] != tString || remaining() < 2 + size_t(m_p[1]))
            return false;
        v = QByteArrayView(reinterpret_cast<const char *>(m_p + 2), qsizetype(m_p[1]));
        m_p += 2 + size_t(m_p[1]);
        return true;
    }

    void expect(unsigned char t)
    {
        if (tag() != t)
            fail(kTfbInvalidValue);
    }
    // True (and consumed) when the next tag closes a list.
    bool endOfList()
    {
        if (peek() == tNull) {
            ++m_p;
            return true;
        }
        return false;
    }

    // A tInt64 tag throws here; readAnyInt is the entry that accepts it.
    qint64 readInt()
    {
        switch (tag()) {
        case tInt8: return raw<qint8>();
        case tInt16: return raw<qint16>();
        case tInt32: return raw<qint32>();
        default: fail(kTfbInvalidValue);
        }
    }
    // 64-bit values too (only for fields of wider integer types).
    qint64 readAnyInt()
    {
        if (peek() == tInt64) {
            ++m_p;
            return raw<qint64>();
        }
        return readInt();
    }
    bool readBool()
    {
        switch (tag()) {
        case tFalse: return false;
        case tTrue: return true;
        default: fail(kTfbInvalidValue);
        }
    }
    // Integer tags are also accepted and widened; tExtended is copied whole into the 80-bit long
    // double.
    long double readFloat()
    {
        switch (tag()) {
        case tExtended: {
            long double v = 0;
            std::memcpy(&v, take(10), 10);
            return v;
        }
        case tDouble: return static_cast<long double>(raw<double>());
        case tInt8: return raw<qint8>();
        case tInt16: return raw<qint16>();
        case tInt32: return raw<qint32>();
        case tInt64: return static_cast<long double>(raw<qint64>());
        default: fail(kTfbInvalidValue);
        }
    }

    // A text value as raw pieces: kind + bytes (UTF-16LE for tWString).
    struct Text {
        unsigned char kind;
        const unsigned char *data;
        size_t size;      // bytes
    };
    // The length prefix is one byte for tString and four for tLString and tUtf8. For tWString it
    // is four bytes counting UTF-16 units, doubled into bytes: a count of 3 takes 6 bytes.
    Text readText()
    {
        unsigned char t = tag();
        size_t n = 0;
        switch (t) {
        case tString:
            n = raw<quint8>();
            break;
        case tLString:
        case tUtf8:
            n = raw<quint32>();
            break;
        case tWString:
            n = size_t(raw<quint32>()) * 2;
            break;
        default:
            fail(kTfbInvalidValue);
        }
        return {t, take(n), n};
    }

    QString readString()
    {
        Text t = readText();
        const char *d = reinterpret_cast<const char *>(t.data);
        switch (t.kind) {
        case tString:
        case tLString: return fromWin1252(QByteArrayView(d, qsizetype(t.size)));
        case tUtf8: return QString::fromUtf8(d, qsizetype(t.size));
        // The UTF-16LE bytes are copied straight into the QString's storage, t.size / 2 units.
        default: {
            QString s(qsizetype(t.size / 2), Qt::Uninitialized);
            std::memcpy(s.data(), t.data, t.size);
            return s;
        }
        }
    }

    // One value of any kind, skipped; returns its bytes, tag included.
    QByteArrayView skipValue(int depth = 0)
    {
        const unsigned char *start = m_p;
        const unsigned char t = tag();
        switch (t) {
        case tInt8: take(1); break;
        case tInt16: take(2); break;
        case tInt32: case 0x0F /* single */: take(4); break;
        case tInt64: case tDouble: case 0x10 /* currency */: case 0x11 /* date */: take(8); break;
        case tExtended: take(10); break;
        case tString: case 0x07 /* identifier */: take(raw<quint8>()); break;
        case tLString: case tUtf8: case 0x0A /* binary */: take(raw<quint32>()); break;
        case tWString: take(size_t(raw<quint32>()) * 2); break;
        case tNull: case tFalse: case tTrue: case 0x0D /* nil */: break;
        case tList:
            if (depth > 32)
                fail(kTfbInvalidValue);
            while (!endOfList())
                skipValue(depth + 1);
            break;
        default: fail(kTfbInvalidValue);
        }
        return QByteArrayView(reinterpret_cast<const char *>(start), qsizetype(m_p - start));
    }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
    const unsigned char *m_begin;
};

// Text value into a column: code page bytes for Text, UTF-8 for WideText.
void storeText(TableData &data, int row, int f, bool wide, const Reader::Text &t, QByteArray &scratch)
{
    const char *d = reinterpret_cast<const char *>(t.data);
    // An empty text (written as a wide one) is empty in any form.
    if (t.size == 0) {
        data.setTextBytes(row, f, QByteArrayView());
        return;
    }
    // scratch is reused across values. Each case either stores the input bytes directly and
    // returns, or fills scratch for the shared store at the end.
    scratch.resize(0);
    switch (t.kind) {
    case tString:
    case tLString:
        // Code page bytes go unchanged into a Text column. A WideText column takes them unchanged
        // only when all are ASCII, which reads the same in both encodings; otherwise they are
        // converted to UTF-8.
        if (!wide || isAscii(QByteArrayView(d, qsizetype(t.size)))) {
            data.setTextBytes(row, f, QByteArrayView(d, qsizetype(t.size)));
            return;
        }
        win1252ToUtf8(QByteArrayView(d, qsizetype(t.size)), &scratch);
        break;
    case tUtf8: {
        const QByteArrayView v(d, qsizetype(t.size));
        // ASCII fits either column, and valid UTF-8 fits a WideText column unchanged. Otherwise
        // wide columns re-encode through QString, and Text columns map the text to code page
        // bytes.
        if (isAscii(v) || (wide && isValidUtf8(v))) {
            data.setTextBytes(row, f, v);
            return;
        }
        if (wide)
            scratch = QString::fromUtf8(v).toUtf8(); // broken sequences become U+FFFD once
        else
            utf8ToWin1252(v, &scratch);
        break;
    }
    default: { // UTF-16LE
        const size_t units = t.size / 2;
        if (wide) {
            QString s(qsizetype(units), Qt::Uninitialized);
            std::memcpy(s.data(), t.data, units * 2);
            scratch = s.toUtf8();
        } else {
            // One code page byte per UTF-16 unit; each unit is assembled low byte first, as
            // UTF-16LE.
            scratch.resize(qsizetype(units));
            for (size_t i = 0; i < units; ++i) {
                char16_t c = char16_t(t.data[2 * i] | (t.data[2 * i + 1] << 8));
                win1252Byte(c, scratch.data() + i);
            }
        }
        break;
    }
    }
    data.setTextBytes(row, f, scratch);
}

// How the values of one position of a record are read: into field f, or
// dropped (f < 0) when the record has more values than the table fields.
struct Slot {
    // Target field, or -1 to decode and drop.
    int f;
    // typeCode selects 64-bit integer reads for ftLargeint; storage selects the decoder.
    int typeCode;
    Storage storage;
    // The value is kept as its undecoded bytes, tag included, whatever its storage.
    bool raw = false;
};

// Consumes exactly one value from r in every case, even when the slot drops it, so the cursor
// stays on the next value.
void readValue(Reader &r, TableData &data, int row, const Slot &s, QByteArray &scratch)
{
    if (s.raw) [[unlikely]] {
        const QByteArrayView v = r.skipValue();
        if (s.f >= 0)
            data.setTextBytes(row, s.f, v);
        return;
    }
    switch (s.storage) {
    case Storage::Integer: {
        qint64 v = (s.typeCode == ftLargeint) ? r.readAnyInt() : r.readInt();
        if (s.f >= 0)
            data.setInt(row, s.f, v);
        return;
    }
    case Storage::Boolean: {
        bool v = r.readBool();
        if (s.f >= 0)
            data.setBool(row, s.f, v);
        return;
    }
    case Storage::Float: {
        // Most values are doubles widened to 80 bits (the low 11 bits zero):
        // taken apart by hand, without the x87 unit.
        if (r.peek() == tExtended) {
            r.tag();
            const unsigned char *p = r.take(10);
            std::uint64_t mant;
            std::uint16_t se;
            std::memcpy(&mant, p, 8);
            std::memcpy(&se, p + 8, 2);
            const int exp = se & 0x7FFF;
            double d;
            bool exact = false;
            // Zero keeps its sign.
            if (exp == 0 && mant == 0) {
                d = (se & 0x8000) ? -0.0 : 0.0;
                exact = true;
            } else if ((mant >> 63) && (mant & 0x7FF) == 0 && exp >= 16383 - 1022 && exp <= 16383 + 1023) {
                const std::uint64_t bits = (std::uint64_t(se & 0x8000) << 48)
                    | (std::uint64_t(exp - 16383 + 1023) << 52) | ((mant << 1) >> 12);
                std::memcpy(&d, &bits, 8);
                exact = true;
            }
            // The ten bytes are already consumed when a dropped slot returns.
            if (s.f < 0)
                return;
            if (exact) {
                data.setDouble(row, s.f, d);
            } else {
                // Denormals, infinities, NaNs and values with extra precision go through the
                // 80-bit long double.
                long double v = 0;
                std::memcpy(&v, p, 10);
                data.setFloat(row, s.f, v);
            }
            return;
        }
        long double v = r.readFloat();
        if (s.f >= 0)
            data.setFloat(row, s.f, v);
        return;
    }
    case Storage::Text:
        // Short code page texts are most values of a logbook: stored as they are.
        if (QByteArrayView v; r.takeShortString(v)) {
            if (s.f >= 0)
                data.setTextBytes(row, s.f, v);
            return;
        }
        // A text that isn't a whole short code page string falls through to the general reader,
        // which handles every text tag.
        [[fallthrough]];
    case Storage::WideText: {
        Reader::Text t = r.readText();
        if (s.f >= 0)
            storeText(data, row, s.f, s.storage == Storage::WideText, t, scratch);
        return;
    }
    }
}

} // namespace

namespace {

// The reader; `done` is told now and then how many bytes are behind it.
template <class Done> TfbLoadInfo readTfbBytes(QByteArrayView bytes, TableData &data, Done done)
{
    TfbLoadInfo info;
    // Empty input is a stream read error, like truncated input.
    if (bytes.isEmpty())
        fail(kTfbStreamReadError);
    Reader r(bytes);
    if (std::memcmp(r.take(4), "TPF0", 4) != 0)
        fail(kTfbInvalidFormat);

    // Without a version integer before the first list the version is 100. The version gates the
    // optional parts: indexes from 200, record status lists from 230, null flags from 249, kind
    // from 250 and default expression from 251.
    int version = 100;
    if (r.peek() != tList) {
        qint64 v = r.readInt();
        version = int(std::clamp<qint64>(v, INT_MIN, INT_MAX));
    }
    info.version = version;

    // Field definitions.
    r.expect(tList);
    QList<FieldDef> defs;
    while (!r.endOfList()) {
        FieldDef d;
        d.name = r.readString();
        d.typeName = r.readString();
        d.size = int(r.readInt());
        d.displayName = r.readString();
        d.editMask = r.readString();
        d.displayWidth = int(r.readInt());
        d.required = r.readBool();
        d.readOnly = r.readBool();
        if (version >= 250)
            d.kind = r.readString();
        if (version >= 251)
            d.defaultExpression = r.readString();
        // A negative code marks a type name fieldTypeCode doesn't map; the next loop settles
        // those.
        d.typeCode = fieldTypeCode(d.typeName);
        defs.append(d);
    }
    // A type name nobody here knows is refused, except in the fields a later
    // release appends after the 9.7 record: those are kept as they come.
    bool laterRelease = false;
    for (int i = 0; i < defs.size(); ++i) {
        FieldDef &d = defs[i];
        if (d.typeCode >= 0)
            continue;
        if (i >= QsoField::Count97 && !laterRelease) {
            // The probe is built at most once per file: when it fails, the throw below ends the
            // read at once.
            TableData probe;
            probe.setFields(defs.mid(0, QsoField::Count97));
            laterRelease = hasExtendedFields(probe) && isLogbookLayout(probe);
        }
        if (i < QsoField::Count97 || !laterRelease)
            throw TableError(QString::fromLatin1(kTfbUnknownFieldType).replace(QStringLiteral("%s"), d.typeName));
        // Kept fields become raw: their values are carried as undecoded bytes, with size zeroed.
        d.typeCode = ftUnknown;
        d.rawTypeCode = 0; // the type list says which
        d.size = 0;
    }
    if (!defs.isEmpty())
        data.setFields(defs);
    else
        data.clearRows();

    // Index definitions.
    if (version >= 200) {
        r.expect(tList);
        QList<IndexDef> idx;
        while (!r.endOfList()) {
            IndexDef d;
            d.name = r.readString();
            d.fields = r.readString();
            d.displayName = r.readString();
            d.descending = r.readBool();
            d.caseInsensitive = r.readBool();
            d.nonMaintained = r.readBool();
            d.unique = r.readBool();
            idx.append(d);
        }
        // An empty index list leaves data.indexes as it was.
        if (!idx.isEmpty())
            data.indexes = idx;
    }

    const int fieldCount = data.fieldCount();
    if (fieldCount == 0)
        fail(kTfbNoFieldCount);

    // Field type list.
    r.expect(tList);
    // The type list holds its own count, then that many codes. It may list more or fewer positions
    // than the table has fields.
    const qint64 count = r.readInt();
    if (count < 0)
        fail(kTfbInvalidValue);
    std::vector<int> types;
    for (qint64 i = 0; i < count; ++i) {
        qint64 t = r.readInt();
        // A raw field's real type code comes only from here; it is kept so the writer can emit it
        // again.
        if (i < fieldCount && data.fields[qsizetype(i)].isRaw())
            data.fields[qsizetype(i)].rawTypeCode = int(std::clamp<qint64>(t, 0, INT_MAX));
        // Out-of-range codes are clamped to -1 or FieldTypeCount before storageOf sees them.
        types.push_back(int(std::clamp<qint64>(t, -1, FieldTypeCount)));
    }
    r.expect(tNull);

    // The table's fields take the values of their position; values past them
    // are read by the file's type codes and dropped.
    std::vector<Slot> layout;
    // One slot per entry of the type list, not per table field: a file listing fewer types reads
    // fewer values per record.
    layout.reserve(types.size());
    for (size_t i = 0; i < types.size(); ++i) {
        if (int(i) < fieldCount) {
            const FieldDef &d = data.fields[qsizetype(i)];
            layout.push_back({int(i), d.typeCode, d.storage(), d.isRaw()});
        } else {
            layout.push_back({-1, types[i], storageOf(types[i])});
        }
    }
    const bool nullFlags = version >= 249;

    // Records.
    r.expect(tList);
    QByteArray scratch;
    // The offset where records begin, used to measure the average record size.
    const size_t startOfRecords = r.consumed();
    bool reserved = false;
    // Rows are added null in batches and filled in place; the unused ones go at the end.
    int next = data.rowCount();
    int batch = 64;
    constexpr size_t kReleaseStep = size_t(8) << 20;
    size_t releaseAt = kReleaseStep;
    while (!r.endOfList()) {
        if (next == data.rowCount()) {
            // Every 8 MiB read, done receives the offset, so loadTfbFile can release the mapped
            // pages behind it.
            if (r.consumed() >= releaseAt) {
                done(r.consumed());
                releaseAt = r.consumed() + kReleaseStep;
            }
            if (!reserved && next >= 64) {
                // Room for the rest, from the size of the first records, plus 2 %.
                size_t per = std::max<size_t>(1, (r.consumed() - startOfRecords) / size_t(next));
                data.reserveRowsLike(qsizetype(next + (r.remaining() / per) * 102 / 100));
                reserved = true;
                batch = 512;
            }
            data.appendNullRows(batch);
        }
        const size_t recordStart = r.consumed();
        int status = rsUnchanged;
        // Before version 230 a record is a bare run of values with no list wrapper, and its status
        // is rsUnchanged.
        if (version >= 230) {
            r.expect(tList);
            status = int(r.readInt());
        }
        const int row = next++;
        // The status is clamped to 0..255 to fit the one-byte column.
        data.setStatus(row, std::uint8_t(std::clamp(status, 0, 255)));
        if (status == rsDeleted)
            ++info.deletedRecords;
        for (const Slot &s : layout) {
            // With null flags, tTrue means the value is absent and nothing follows it; tFalse is
            // followed by the value.
            if (nullFlags && r.readBool())
                continue; // null: the new row is null already
            readValue(r, data, row, s, scratch);
        }
        if (version >= 230)
            r.expect(tNull);
        // A layout whose records take no bytes would add rows until memory runs out.
        if (r.consumed() == recordStart)
            fail(kTfbInvalidValue);
    }
    // Drops the batch rows that were appended but never filled.
    data.truncateRows(next);
    return info;
}

} // namespace

// The same read with no progress callback, for bytes already in memory.
TfbLoadInfo readTfb(QByteArrayView bytes, TableData &data)
{
    return readTfbBytes(bytes, data, [](size_t) {});
}

// --- writer ------------------------------------------------------------------

namespace {

// Output through a raw pointer: values are appended without per-byte checks.
class Out {
public:
    // The target is cleared, so Out always writes from its start. For this reason the tfbWrite
    // helpers write into a fresh buffer and then append it.
    explicit Out(QByteArray &target) : m_b(target) { m_b.clear(); }
    // Destruction trims the buffer to the bytes written, so a scope that ends without finish()
    // still leaves the right size.
    ~Out() { finish(); }

    // Every put must be preceded by an ensure covering all its bytes; put never checks m_end.
    void ensure(size_t n)
    {
        if (size_t(m_end - m_p) < n) [[unlikely]]
            grow(n);
    }
    void put(char c) { *m_p++ = c; }
    void put(const void *d, size_t n)
    {
        std::memcpy(m_p, d, n);
        m_p += n;
    }
    void finish()
    {
        // Cuts the over-allocated buffer back to what was written and clears the pointers; a later
        // ensure grows again from m_b.size().
        if (m_p) {
            m_b.resize(qsizetype(m_p - m_b.data()));
            m_p = m_end = nullptr;
        }
    }

private:
    [[gnu::noinline]] void grow(size_t n)
    {
        const qsizetype used = m_p ? qsizetype(m_p - m_b.data()) : m_b.size();
        // Capacity is twice the need, and at least 4096 bytes. Needing 10 bytes in an empty buffer
        // gives 4096; needing 3000 more after 4000 used gives 14000.
        qsizetype cap = std::max<qsizetype>(4096, (used + qsizetype(n)) * 2);
        m_b.resize(cap);
        adviseHugePages(m_b.data() + used, size_t(cap - used));
        // The pointers are recomputed after resize because the QByteArray data may have moved.
        m_p = m_b.data() + used;
        m_end = m_b.data() + cap;
    }

    QByteArray &m_b;
    char *m_p = nullptr;
    char *m_end = nullptr;
};

// Uses the smallest tag that holds v: 100 takes tInt8 (2 bytes), 1000 tInt16 (3), 100000 tInt32
// (5), and anything wider tInt64 (9). The ensure of 9 covers the widest.
void putInt(Out &o, qint64 v)
{
    o.ensure(9);
    if (v >= -128 && v <= 127) {
        o.put(char(tInt8));
        o.put(char(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
        const qint16 x = qint16(v);
        o.put(char(tInt16));
        o.put(&x, 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        const qint32 x = qint32(v);
        o.put(char(tInt32));
        o.put(&x, 4);
    } else {
        o.put(char(tInt64));
        o.put(&v, 8);
    }
}

void putBool(Out &o, bool v)
{
    o.ensure(1);
    o.put(char(v ? tTrue : tFalse));
}

// No ensure here: callers reserve room for the length along with their payload.
void putLen32(Out &o, size_t n)
{
    const quint32 x = quint32(n);
    o.put(&x, 4);
}

// ORs every byte together, so one pass without branches tells whether any byte has the high bit
// set.
bool asciiOnly(QByteArrayView text)
{
    unsigned char any = 0;
    for (char ch : text)
        any |= static_cast<unsigned char>(ch);
    return any < 0x80;
}

// Code page text by the tag rules.
void putText(Out &o, QByteArrayView text)
{
    const size_t c = size_t(text.size());
    // 5 + 3c covers the widest case: a tag, four length bytes and up to three UTF-8 bytes per code
    // page byte.
    o.ensure(5 + 3 * c);
    // An empty text is written as a zero-length wide string, which storeText reads back as empty
    // in either column.
    if (c == 0) {
        o.put(char(tWString));
        putLen32(o, 0);
        return;
    }
    if (c < 256 && asciiOnly(text)) { // most values
        o.put(char(tString));
        o.put(char(quint8(c)));
        o.put(text.data(), c);
        return;
    }
    // u counts the UTF-8 bytes the text would take once each byte is mapped through win1252Char.
    size_t u = 0;
    bool ascii = true;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x80) {
            ++u;
            continue;
        }
        ascii = false;
        const char16_t w = win1252Char(b);
        u += w < 0x800 ? 2 : 3;
    }
    if (ascii) {
        if (c >= 256) {
            o.put(char(tLString));
            putLen32(o, c);
        } else {
            o.put(char(tString));
            o.put(char(quint8(c)));
        }
        o.put(text.data(), c);
        return;
    }
    // For non-ASCII text the smaller encoding wins: UTF-16 takes 2c bytes and is chosen when UTF-8
    // would need at least as many. Example: one byte mapping below U+0800 gives c = 1, u = 2 and
    // goes wide; four bytes with one such byte give u = 5 < 8 and go as UTF-8.
    if (u >= 2 * c) {
        o.put(char(tWString));
        // The length counts UTF-16 units, one per code page byte.
        putLen32(o, c);
        for (char ch : text) {
            const char16_t w = win1252Char(static_cast<unsigned char>(ch));
            o.put(char(w & 0xFF));
            o.put(char(w >> 8));
        }
        return;
    }
    o.put(char(tUtf8));
    putLen32(o, u);
    for (char ch : text) {
        const char16_t w = win1252Char(static_cast<unsigned char>(ch));
        if (w < 0x80) {
            o.put(char(w));
        } else if (w < 0x800) {
            // Two- and three-byte UTF-8 forms; a single char16_t never needs four.
            o.put(char(0xC0 | (w >> 6)));
            o.put(char(0x80 | (w & 0x3F)));
        } else {
            o.put(char(0xE0 | (w >> 12)));
            o.put(char(0x80 | ((w >> 6) & 0x3F)));
            o.put(char(0x80 | (w & 0x3F)));
        }
    }
}

void putUtf8Text(Out &o, QByteArrayView utf8)
{
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    // ASCII UTF-8 is also code page text, so it takes putText's short forms.
    if (ascii) {
        putText(o, utf8);
        return;
    }
    const QString s = QString::fromUtf8(utf8);
    // Room for the header plus the larger of the two encodings, whichever is chosen below.
    o.ensure(5 + size_t(std::max(utf8.size(), s.size() * 2)));
    // Same size rule as putText: UTF-16 when the UTF-8 bytes are at least twice the unit count,
    // e.g. 2 bytes for a single unit below U+0800.
    if (utf8.size() >= 2 * s.size()) {
        o.put(char(tWString));
        putLen32(o, size_t(s.size()));
        o.put(s.utf16(), size_t(s.size()) * 2);
        return;
    }
    o.put(char(tUtf8));
    putLen32(o, size_t(utf8.size()));
    o.put(utf8.data(), size_t(utf8.size()));
}

// Definition strings go through UTF-8, so every QString character is written.
void putString(Out &o, const QString &s) { putUtf8Text(o, s.toUtf8()); }

// Always the 10-byte extended form, whatever form the value was read in.
void putFloat(Out &o, long double v)
{
    o.ensure(11);
    o.put(char(tExtended));
    o.put(&v, 10);
}

void putTag(Out &o, unsigned char t)
{
    o.ensure(1);
    o.put(char(t));
}

} // namespace

// Written through a separate buffer because Out clears its target. The inner scope ends Out first,
// so its destructor trims b before it is appended.
void tfbWriteInt(QByteArray &out, qint64 v)
{
    QByteArray b;
    {
        Out o(b);
        putInt(o, v);
    }
    out += b;
}

void tfbWriteText(QByteArray &out, QByteArrayView win1252)
{
    QByteArray b;
    {
        Out o(b);
        putText(o, win1252);
    }
    out += b;
}

void tfbWriteUtf8Text(QByteArray &out, QByteArrayView utf8)
{
    QByteArray b;
    {
        Out o(b);
        putUtf8Text(o, utf8);
    }
    out += b;
}

void tfbWriteFloat(QByteArray &out, long double v)
{
    QByteArray b;
    {
        Out o(b);
        putFloat(o, v);
    }
    out += b;
}

QByteArray writeTfb(const TableData &data, const std::vector<int> &rows)
{
    QByteArray bytes;
    Out o(bytes);
    // The initial room allows about six bytes per value; Out grows past it as needed.
    o.ensure(4096 + rows.size() * size_t(data.fieldCount()) * 6);
    o.put("TPF0", 4);
    // The version written is always kTfbVersion, and every part the reader gates by version is
    // written below.
    putInt(o, kTfbVersion);

    putTag(o, tList);
    for (const FieldDef &d : data.fields) {
        putString(o, d.name);
        putString(o, d.typeName.isEmpty() ? fieldTypeName(d.typeCode) : d.typeName);
        putInt(o, d.size);
        putString(o, d.displayName);
        putString(o, d.editMask);
        putInt(o, d.displayWidth);
        putBool(o, d.required);
        putBool(o, d.readOnly);
        // kind and defaultExpression are written for every field; the reader expects them from
        // versions 250 and 251.
        putString(o, d.kind);
        putString(o, d.defaultExpression);
    }
    putTag(o, tNull);

    putTag(o, tList);
    for (const IndexDef &d : data.indexes) {
        putString(o, d.name);
        putString(o, d.fields);
        putString(o, d.displayName);
        putBool(o, d.descending);
        putBool(o, d.caseInsensitive);
        putBool(o, d.nonMaintained);
        putBool(o, d.unique);
    }
    putTag(o, tNull);

    putTag(o, tList);
    putInt(o, data.fieldCount());
    for (const FieldDef &d : data.fields)
        putInt(o, d.isRaw() ? d.rawTypeCode : d.typeCode);
    putTag(o, tNull);

    const int n = data.fieldCount();
    std::vector<Storage> storage;
    // Positions of raw fields, checked per Text value below.
    std::vector<int> rawFields;
    for (const FieldDef &d : data.fields) {
        storage.push_back(d.storage());
        if (d.isRaw())
            rawFields.push_back(int(storage.size()) - 1);
    }
    putTag(o, tList);
    for (int row : rows) {
        // 16 bytes cover the record's list tag and the status integer, at most 9 bytes.
        o.ensure(16);
        o.put(char(tList));
        putInt(o, data.status(row));
        for (int f = 0; f < n; ++f) {
            o.ensure(2);
            // Each value is preceded by its null flag: tTrue alone for null, tFalse followed by
            // the value.
            if (data.isNull(row, f)) {
                o.put(char(tTrue));
                continue;
            }
            o.put(char(tFalse));
            switch (storage[size_t(f)]) {
            case Storage::Integer: putInt(o, data.intValue(row, f)); break;
            case Storage::Boolean: putBool(o, data.boolValue(row, f)); break;
            case Storage::Float: putFloat(o, data.floatValue(row, f)); break;
            case Storage::Text:
                // A raw field's bytes already hold their tag and payload from skipValue, so they
                // are copied as they are.
                if (!rawFields.empty() && std::find(rawFields.begin(), rawFields.end(), f) != rawFields.end()) {
                    const QByteArrayView v = data.textBytes(row, f);
                    o.ensure(size_t(v.size()));
                    o.put(v.data(), size_t(v.size()));
                    break;
                }
                putText(o, data.textBytes(row, f));
                break;
            case Storage::WideText: putUtf8Text(o, data.textBytes(row, f)); break;
            }
        }
        putTag(o, tNull);
    }
    putTag(o, tNull);
    o.finish();
    return bytes;
}

// Saves every row except those marked rsDeleted, in row order.
QByteArray writeTfb(const TableData &data)
{
    std::vector<int> rows;
    rows.reserve(size_t(data.rowCount()));
    for (int r = 0; r < data.rowCount(); ++r)
        if (data.status(r) != rsDeleted)
            rows.push_back(r);
    return writeTfb(data, rows);
}

TfbLoadInfo loadTfbFile(const QString &path, TableData &data)
{
    // Mapped rather than copied: no second copy of a large logbook in memory.
    FileBytes f;
    QString why;
    if (!f.open(path, &why)) {
        // A missing or unreadable file gets a message with the path and the open error; any other
        // open failure reports a stream read error.
        if (!QFile::exists(path) || !QFileInfo(path).isReadable())
            throw TableError(QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(path, why));
        fail(kTfbStreamReadError);
    }
    // The pages read are given back as the reader goes: a large logbook
    // is never in memory twice.
    return readTfbBytes(f.bytes(), data, [&f](size_t done) { f.release(qint64(done)); });
}

void saveTfbFile(const QString &path, const TableData &data, const std::vector<int> &rows)
{
    // The whole file is built in memory and then handed to saveWholeFile; a failure throws with
    // the path and reason.
    const QByteArray bytes = writeTfb(data, rows);
    QString why;
    if (!saveWholeFile(path, bytes, &why))
        throw TableError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, why));
}

} // namespace trafi
