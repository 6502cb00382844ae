#pragma once
// Byte-level ADIF reader: finds the header and cuts the file into records.
// Values are taken by the length written in their tag; tag names match
// without regard to case. Nothing here allocates per field.
//
// A file that starts with a UTF-8 byte-order mark, or that is valid UTF-8
// with some non-ASCII byte, is UTF-8 (values are then UTF-8 bytes); any other
// file is Windows-1252. Writers of UTF-8 files count lengths in bytes or in
// characters: the scanner takes whichever of the two ends the value where the
// next tag (or the end of the file) starts.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>

#include <array>
#include <vector>

namespace trafi::adif {

// The tags the import reads. Every other tag is skipped.
enum class Tag : int {
    Call, QsoDate, TimeOn, Band, Freq, Mode, RstRcvd, RstSent, QslRcvd, QslSent,
    Name, Nom, Qth, Comment, Gridsquare, Iota, State, Dxcc,
    Count
};
constexpr int TagCount = static_cast<int>(Tag::Count);

// Every tag a 9.7 record takes into its columns: the first TagCount are
// those of Tag, in the same order; the others only a 9.7 logbook reads.
enum KnownTag : int {
    xCall, xQsoDate, xTimeOn, xBand, xFreq, xMode, xRstRcvd, xRstSent, xQslRcvd, xQslSent,
    xName, xNom, xQth, xComment, xGrid, xIota, xState, xDxcc,
    xFreqRx, xSubmode, xTimeOff, xStation, xOperator, xMyGrid, xTxPwr, xLotwSent, xLotwRcvd,
    xLotwSDate, xLotwRDate, xEqslSent, xEqslRcvd, xEqslSDate, xEqslRDate, xQslSDate, xQslRDate,
    xQslVia, xOwnMode, xOwnBand, xOwnSubmode,
    xCount
};
static_assert(int(xDxcc) + 1 == TagCount);

// Maps a tag name (any case) to KnownTag; -1 for any other tag.
int knownTagId(QByteArrayView name);
// Maps a tag name (any case) to the tags of Tag; -1 when not read.
int tagIndex(QByteArrayView name);

// A field as written: name, optional type indicator, value (blanks at both
// ends removed), and its KnownTag (-1 for any other tag).
struct RawField {
    QByteArrayView name, type, value;
    int id = -1;
};

// One record as found in the file: views into the scanned bytes.
struct RawRecord {
    std::array<QByteArrayView, TagCount> values{};
    std::array<bool, TagCount> present{};
    qsizetype start = 0;   // byte offset where the record begins
    int ordinal = 0;       // 1 for the first record of the file
    int fieldCount = 0;    // all fields, read or skipped
    bool utf8 = false;     // values are UTF-8 (else Windows-1252)
    // Every field in file order, when the scanner keeps them (setKeepFields).
    std::vector<RawField> fields;

    bool has(Tag t) const { return present[static_cast<int>(t)]; }
    QByteArrayView value(Tag t) const { return values[static_cast<int>(t)]; }
    void clear();
};

class AdifScanner {
public:
    enum class Header {
        None,         // the file starts with a tag: no header text
        Text,         // header text ended by <EOH>
        Unterminated  // header text without any <EOH>: no record can be trusted
    };

    explicit AdifScanner(QByteArrayView data);

    Header header() const { return m_header; }
    bool isUtf8() const { return m_utf8; }
    // Lines of the header text, up to the <EOH> (the text before it on its line included).
    QList<QByteArrayView> headerLines() const;

    // Also list every field of a record in RawRecord::fields (lossless import).
    void setKeepFields(bool keep) { m_keepFields = keep; }

    // Next record, false when there is none left. Empty records (<EOR><EOR>) are skipped.
    bool next(RawRecord &rec);

    // Goes on from `offset` (just after an <EOR>, or where a record starts),
    // the records before it numbered `ordinal`; as if those had been read.
    // False when the offset is inside the header.
    bool resumeAt(qsizetype offset, int ordinal);
    int ordinal() const { return m_ordinal; }
    // Where the next tag starts (the size when none does).
    qsizetype nextTag() const
    {
        const qsizetype t = m_done ? -1 : nextTagStart(m_pos);
        return t < 0 ? m_data.size() : t;
    }

    // Current byte offset, for progress.
    qsizetype position() const { return m_pos; }
    qsizetype size() const { return m_data.size(); }

    // 1-based line number of a byte offset (for messages).
    int lineOf(qsizetype offset) const;

private:
    void findHeader();
    // Parses the tag starting at '<' at m_pos. Returns false when the text
    // there is not a tag (the '<' is then skipped as plain text).
    enum class Tok { NotTag, Field, Eor, Eoh, Eof, Other };
    Tok readTag(QByteArrayView &name, QByteArrayView &value, QByteArrayView *type = nullptr);
    // Offset of the next '<' from `from` on, -1 when none.
    qsizetype nextTagStart(qsizetype from) const;
    // True when a value ending at p is followed (after blanks) by a tag or the end.
    bool endsValue(qsizetype p) const;
    // Offset after `count` UTF-8 characters from p (at most the end).
    qsizetype afterChars(qsizetype p, qsizetype count) const;

    QByteArrayView m_data;
    qsizetype m_pos = 0;
    qsizetype m_headerEnd = 0;     // offset of the '<' of <EOH> in header text mode
    Header m_header = Header::None;
    bool m_sawRecord = false;
    bool m_done = false;
    bool m_utf8 = false;
    bool m_keepFields = false;
    int m_ordinal = 0;
};

// About how many records the bytes hold (the <EOR> and <eor> marks), to size a table.
qsizetype estimateRecordCount(QByteArrayView data);

// True when ADIF bytes are read as UTF-8 (see above).
bool adifIsUtf8(QByteArrayView data);

// Blanks (space, tab, CR, LF) removed at both ends.
QByteArrayView trimmed(QByteArrayView v);

} // namespace trafi::adif
