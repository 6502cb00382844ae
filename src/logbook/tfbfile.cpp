#include "logbook/tfbfile.h"

#include "support/win1252.h"

#include <QFile>
#include <QSaveFile>

#include <cfloat>
#include <cstring>

static_assert(LDBL_MANT_DIG == 64, "the file's floating-point values are x87 80-bit extended");

namespace trafi {

namespace {

enum Tag : unsigned char {
    tNull = 0x00, tList = 0x01, tInt8 = 0x02, tInt16 = 0x03, tInt32 = 0x04,
    tExtended = 0x05, tString = 0x06, tFalse = 0x08, tTrue = 0x09,
    tLString = 0x0C, tWString = 0x12, tInt64 = 0x13, tUtf8 = 0x14, tDouble = 0x15,
};

[[noreturn]] void fail(const char *text) { throw TableError(QString::fromLatin1(text)); }

class Reader {
public:
    explicit Reader(QByteArrayView b)
        : m_p(reinterpret_cast<const unsigned char *>(b.data())), m_end(m_p + b.size()), m_begin(m_p)
    {
    }

    size_t remaining() const { return size_t(m_end - m_p); }
    size_t consumed() const { return size_t(m_p - m_begin); }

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
    template <class T> T raw()
    {
        T v;
        std::memcpy(&v, take(sizeof(T)), sizeof(T));
        return v;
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
        default: {
            QString s(qsizetype(t.size / 2), Qt::Uninitialized);
            std::memcpy(s.data(), t.data, t.size);
            return s;
        }
        }
    }

private:
    const unsigned char *m_p;
    const unsigned char *m_end;
    const unsigned char *m_begin;
};

// Text value into a column: code page bytes for Text, UTF-8 for WideText.
void storeText(TableData &data, int row, int f, const Reader::Text &t, QByteArray &scratch)
{
    const char *d = reinterpret_cast<const char *>(t.data);
    const bool wide = data.fields[f].storage() == Storage::WideText;
    scratch.clear();
    switch (t.kind) {
    case tString:
    case tLString:
        if (!wide) {
            data.setTextBytes(row, f, QByteArrayView(d, qsizetype(t.size)));
            return;
        }
        win1252ToUtf8(QByteArrayView(d, qsizetype(t.size)), &scratch);
        break;
    case tUtf8: {
        bool ascii = true;
        for (size_t i = 0; i < t.size && ascii; ++i)
            ascii = t.data[i] < 0x80;
        if (ascii || wide) {
            data.setTextBytes(row, f, QByteArrayView(d, qsizetype(t.size)));
            return;
        }
        utf8ToWin1252(QByteArrayView(d, qsizetype(t.size)), &scratch);
        break;
    }
    default: { // UTF-16LE
        const size_t units = t.size / 2;
        if (wide) {
            QString s(qsizetype(units), Qt::Uninitialized);
            std::memcpy(s.data(), t.data, units * 2);
            scratch = s.toUtf8();
        } else {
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

// Reads one value of a field type, into the table or dropped (f < 0).
void readValue(Reader &r, TableData &data, int row, int f, int typeCode, QByteArray &scratch)
{
    switch (storageOf(typeCode)) {
    case Storage::Integer: {
        qint64 v = (typeCode == ftLargeint) ? r.readAnyInt() : r.readInt();
        if (f >= 0)
            data.setInt(row, f, v);
        return;
    }
    case Storage::Boolean: {
        bool v = r.readBool();
        if (f >= 0)
            data.setBool(row, f, v);
        return;
    }
    case Storage::Float: {
        long double v = r.readFloat();
        if (f >= 0)
            data.setFloat(row, f, v);
        return;
    }
    default: {
        Reader::Text t = r.readText();
        if (f >= 0)
            storeText(data, row, f, t, scratch);
        return;
    }
    }
}

} // namespace

TfbLoadInfo readTfb(QByteArrayView bytes, TableData &data)
{
    TfbLoadInfo info;
    if (bytes.isEmpty())
        fail(kTfbStreamReadError);
    Reader r(bytes);
    if (std::memcmp(r.take(4), "TPF0", 4) != 0)
        fail(kTfbInvalidFormat);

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
        d.typeCode = fieldTypeCode(d.typeName);
        if (d.typeCode < 0)
            throw TableError(QString::fromLatin1(kTfbUnknownFieldType).replace(QStringLiteral("%s"), d.typeName));
        defs.append(d);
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
        if (!idx.isEmpty())
            data.indexes = idx;
    }

    const int fieldCount = data.fieldCount();
    if (fieldCount == 0)
        fail(kTfbNoFieldCount);

    // Field type list.
    r.expect(tList);
    const qint64 count = r.readInt();
    if (count < 0)
        fail(kTfbInvalidValue);
    std::vector<int> types;
    for (qint64 i = 0; i < count; ++i) {
        qint64 t = r.readInt();
        types.push_back(int(std::clamp<qint64>(t, -1, FieldTypeCount)));
    }
    r.expect(tNull);

    // Records.
    r.expect(tList);
    QByteArray scratch;
    const size_t startOfRecords = r.consumed();
    bool reserved = false;
    while (!r.endOfList()) {
        if (!reserved && data.rowCount() == 64) {
            // Room for the rest, from the size of the first records, plus 2 %.
            size_t per = std::max<size_t>(1, (r.consumed() - startOfRecords) / 64);
            data.reserveRows(qsizetype(64 + (r.remaining() / per) * 102 / 100));
            reserved = true;
        }
        int status = rsUnchanged;
        if (version >= 230) {
            r.expect(tList);
            status = int(r.readInt());
        }
        const int row = data.appendRow();
        data.setStatus(row, std::uint8_t(std::clamp(status, 0, 255)));
        if (status == rsDeleted)
            ++info.deletedRecords;
        for (size_t i = 0; i < types.size(); ++i) {
            const int f = int(i) < fieldCount ? int(i) : -1;
            if (version >= 249 && r.readBool())
                continue; // null: the new row is null already
            const int type = f >= 0 ? data.fields[f].typeCode : types[i];
            readValue(r, data, row, f, type, scratch);
        }
        if (version >= 230)
            r.expect(tNull);
    }
    return info;
}

// --- writer ------------------------------------------------------------------

void tfbWriteInt(QByteArray &out, qint64 v)
{
    if (v >= -128 && v <= 127) {
        out.append(char(tInt8));
        out.append(char(qint8(v)));
    } else if (v >= -32768 && v <= 32767) {
        const qint16 x = qint16(v);
        out.append(char(tInt16));
        out.append(reinterpret_cast<const char *>(&x), 2);
    } else if (v >= INT32_MIN && v <= INT32_MAX) {
        const qint32 x = qint32(v);
        out.append(char(tInt32));
        out.append(reinterpret_cast<const char *>(&x), 4);
    } else {
        out.append(char(tInt64));
        out.append(reinterpret_cast<const char *>(&v), 8);
    }
}

namespace {
void writeLen32(QByteArray &out, quint32 n) { out.append(reinterpret_cast<const char *>(&n), 4); }

void writeBool(QByteArray &out, bool v) { out.append(char(v ? tTrue : tFalse)); }

void writeQString(QByteArray &out, const QString &s)
{
    QByteArray u = s.toUtf8();
    tfbWriteUtf8Text(out, u);
}

void writeUtf16(QByteArray &out, QStringView s)
{
    out.append(char(tWString));
    writeLen32(out, quint32(s.size()));
    out.append(reinterpret_cast<const char *>(s.utf16()), s.size() * 2);
}
} // namespace

void tfbWriteUtf8Text(QByteArray &out, QByteArrayView utf8)
{
    bool ascii = true;
    for (char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (ascii) {
        tfbWriteText(out, utf8);
        return;
    }
    QString s = QString::fromUtf8(utf8);
    if (utf8.size() >= 2 * s.size()) {
        writeUtf16(out, s);
        return;
    }
    out.append(char(tUtf8));
    writeLen32(out, quint32(utf8.size()));
    out.append(utf8.data(), utf8.size());
}

void tfbWriteText(QByteArray &out, QByteArrayView text)
{
    const qsizetype c = text.size();
    if (c == 0) {
        out.append(char(tWString));
        writeLen32(out, 0);
        return;
    }
    qsizetype u = 0;
    bool ascii = true;
    for (char ch : text) {
        const char16_t w = win1252Char(static_cast<unsigned char>(ch));
        if (w >= 0x80)
            ascii = false;
        u += w < 0x80 ? 1 : (w < 0x800 ? 2 : 3);
    }
    if (ascii) {
        if (c >= 256) {
            out.append(char(tLString));
            writeLen32(out, quint32(c));
        } else {
            out.append(char(tString));
            out.append(char(quint8(c)));
        }
        out.append(text.data(), c);
        return;
    }
    if (u >= 2 * c) {
        out.append(char(tWString));
        writeLen32(out, quint32(c));
        for (char ch : text) {
            const char16_t w = win1252Char(static_cast<unsigned char>(ch));
            out.append(char(w & 0xFF));
            out.append(char(w >> 8));
        }
        return;
    }
    out.append(char(tUtf8));
    writeLen32(out, quint32(u));
    win1252ToUtf8(text, &out);
}

void tfbWriteFloat(QByteArray &out, long double v)
{
    out.append(char(tExtended));
    out.append(reinterpret_cast<const char *>(&v), 10);
}

QByteArray writeTfb(const TableData &data, const std::vector<int> &rows)
{
    QByteArray out;
    out.reserve(4096 + qsizetype(rows.size()) * qsizetype(data.fieldCount()) * 5);
    out.append("TPF0", 4);
    tfbWriteInt(out, kTfbVersion);

    out.append(char(tList));
    for (const FieldDef &d : data.fields) {
        writeQString(out, d.name);
        writeQString(out, d.typeName.isEmpty() ? fieldTypeName(d.typeCode) : d.typeName);
        tfbWriteInt(out, d.size);
        writeQString(out, d.displayName);
        writeQString(out, d.editMask);
        tfbWriteInt(out, d.displayWidth);
        writeBool(out, d.required);
        writeBool(out, d.readOnly);
        writeQString(out, d.kind);
        writeQString(out, d.defaultExpression);
    }
    out.append(char(tNull));

    out.append(char(tList));
    for (const IndexDef &d : data.indexes) {
        writeQString(out, d.name);
        writeQString(out, d.fields);
        writeQString(out, d.displayName);
        writeBool(out, d.descending);
        writeBool(out, d.caseInsensitive);
        writeBool(out, d.nonMaintained);
        writeBool(out, d.unique);
    }
    out.append(char(tNull));

    out.append(char(tList));
    tfbWriteInt(out, data.fieldCount());
    for (const FieldDef &d : data.fields)
        tfbWriteInt(out, d.typeCode);
    out.append(char(tNull));

    out.append(char(tList));
    const int n = data.fieldCount();
    for (int row : rows) {
        out.append(char(tList));
        tfbWriteInt(out, data.status(row));
        for (int f = 0; f < n; ++f) {
            if (data.isNull(row, f)) {
                out.append(char(tTrue));
                continue;
            }
            out.append(char(tFalse));
            switch (data.fields[f].storage()) {
            case Storage::Integer: tfbWriteInt(out, data.intValue(row, f)); break;
            case Storage::Boolean: writeBool(out, data.boolValue(row, f)); break;
            case Storage::Float: tfbWriteFloat(out, data.floatValue(row, f)); break;
            case Storage::Text: tfbWriteText(out, data.textBytes(row, f)); break;
            case Storage::WideText: tfbWriteUtf8Text(out, data.textBytes(row, f)); break;
            }
        }
        out.append(char(tNull));
    }
    out.append(char(tNull));
    return out;
}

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
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw TableError(QStringLiteral("Impossible d'ouvrir le fichier %1 : %2").arg(path, f.errorString()));
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        fail(kTfbStreamReadError);
    return readTfb(bytes, data);
}

void saveTfbFile(const QString &path, const TableData &data, const std::vector<int> &rows)
{
    const QByteArray bytes = writeTfb(data, rows);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        throw TableError(QStringLiteral("Impossible d'écrire le fichier %1 : %2").arg(path, f.errorString()));
}

} // namespace trafi
