// The DXCC country list (Dxcc.dta): one TPAYSDXCC per line, in file order.
//
// File: 8-bit Windows-1252 text (a UTF-8 or UTF-16 byte-order mark selects that
// encoding instead), CR LF / LF / CR line ends, eight fields split by "|":
//   prefix|country|ITU zone|CQ zone|latitude|longitude|continent|ADIF code
// Note the ITU zone comes before the CQ zone, both on reading and on writing.
//
// The field splitter works on a copy of the line, eight times: the text before the
// first "|" is the field and the rest goes on; with no "|" left the whole remaining
// text is the field and stays, so a short line repeats its last field into all the
// remaining ones; anything after an eighth "|" is ignored.
//
// Lines that run out before their eighth field (the working text becomes empty, i.e.
// an empty line or a line that ends with "|" too early):
//   - an empty line is skipped: it holds no record;
//   - any other such line keeps the fields it has, each in its own place, and the
//     missing fields are empty texts (never shifted). The missing ADIF code is then not
//     a decimal integer: trafilog refuses the file (AdifCodeRule::Required) naming the
//     line, trafimig stores -1 (AdifCodeRule::MinusOneWhenInvalid).
// A file without any record is refused like an unreadable one (Status::Empty).
//
// Lookups by prefix and by country name return the first record in list order with
// that exact text (case-sensitive, no trimming, "0" and "Ø" differ). They are served by
// hash indexes that every change of the list keeps in step.
//
// Beside the list, callsigns that belong elsewhere than their prefix says (special-event
// calls, stations with their own zones: the "=CALL" entries of a country file) live in
// DxccCall.dta, same eight fields with the whole callsign first. Older programs never
// open that file, so Dxcc.dta keeps its form. Resolution looks the whole callsign up
// there before any prefix.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <memory>
#include <vector>

namespace trafi {

// One country record, one line of Dxcc.dta. Texts are kept exactly as read.
struct TPAYSDXCC {
    QString FPFX;    // prefix, the key for callsign resolution
    QString FPYS;    // country name as QSO records store it
    QString FCQZ;    // CQ zone
    QString FITU;    // ITU zone
    QString FLAT;    // e.g. "48N"
    QString FLON;    // e.g. "2E"
    QString FWAC;    // continent
    qint32 FADI = 0; // ADIF entity code; -1 in trafimig for an unreadable code

    friend bool operator==(const TPAYSDXCC &, const TPAYSDXCC &) = default;
};

// What the reader does with an eighth field that is not a decimal integer.
enum class AdifCodeRule {
    Required,           // trafilog: the file is refused
    MinusOneWhenInvalid // trafimig: the record gets -1
};

struct DxccLoadError {
    enum class Status { Ok, Unreadable, Empty, BadAdifCode };
    Status status = Status::Ok;
    int line = 0;   // 1-based line of the file for BadAdifCode
    QString detail; // system reason (Unreadable) or the offending text (BadAdifCode)
    // One French sentence for the user, empty when Ok.
    QString message() const;
};

// The file name beside the program (trafilog) or in the current directory (trafimig).
inline constexpr char16_t kDxccFileName[] = u"Dxcc.dta";
QString dxccFilePath(const QString &directory);
inline constexpr char16_t kDxccCallFileName[] = u"DxccCall.dta";
QString dxccCallFilePath(const QString &directory);

// Splits one line into the eight texts, as described above. Returns false when the line
// ran out before its eighth field (missing fields are then empty).
bool splitDxccLine(QStringView line, QString fields[8]);

class DxccList {
public:
    DxccList();
    ~DxccList();
    DxccList(DxccList &&) noexcept;
    DxccList &operator=(DxccList &&) noexcept;
    void swap(DxccList &other) noexcept;
    DxccList(const DxccList &) = delete;
    DxccList &operator=(const DxccList &) = delete;

    // Reads the file; on success replaces the whole list, on failure leaves it as it was.
    // The callsign exceptions are read from DxccCall.dta in the same folder (none when
    // that file is absent; see exceptionsWarning() when it could not be read whole).
    bool load(const QString &path, AdifCodeRule rule, DxccLoadError *error = nullptr);
    // Same from the bytes of a file; the callsign exceptions stay as they were.
    bool parse(const QByteArray &bytes, AdifCodeRule rule, DxccLoadError *error = nullptr);

    // Callsign exceptions: replaces them all from the bytes of DxccCall.dta. Lines that
    // do not make a record (no ADIF code) are skipped and counted in *skipped.
    void parseExceptions(const QByteArray &bytes, int *skipped = nullptr);
    void setExceptions(const std::vector<TPAYSDXCC> &records);
    // DxccCall.dta as written: lines sorted by callsign, CR LF, Windows-1252.
    bool serializeExceptions(QByteArray *out, QString *error = nullptr) const;
    int exceptionCount() const { return int(calls_.size()); }
    const TPAYSDXCC &exceptionAt(int i) const { return *calls_[size_t(i)]; }
    // French sentence when load() found DxccCall.dta but not all of it could be used.
    QString exceptionsWarning() const { return exceptionsWarning_; }
    // The exception record of exactly this whole callsign, or nullptr.
    const TPAYSDXCC *findCallsign(QStringView callsign) const;
    // findCallsign(), else findPrefix(): what a whole text typed in a callsign field is.
    const TPAYSDXCC *findCallsignOrPrefix(QStringView text) const;

    // Lines in list order, "prefix|country|ITU|CQ|lat|lon|continent|ADIF", not sorted.
    QStringList lines() const;
    // The file the list editor writes: lines sorted case-insensitively with the locale
    // collation, CR LF after each, Windows-1252, no byte-order mark. Returns false and
    // names the character when a text holds one that Windows-1252 cannot write.
    bool serialize(QByteArray *out, QString *error = nullptr) const;
    // Writes serialize() through QSaveFile: on failure the old file is left whole and
    // *error holds a French message.
    bool save(const QString &path, QString *error = nullptr) const;

    int count() const { return int(records_.size()); }
    bool isEmpty() const { return records_.empty(); }
    const TPAYSDXCC &at(int i) const { return *records_[size_t(i)]; }

    // First record with exactly this prefix / country name, or nullptr.
    const TPAYSDXCC *findPrefix(QStringView prefix) const;
    const TPAYSDXCC *findCountry(QStringView name) const;
    // Same as positions in the list, -1 when absent.
    int indexOfPrefix(QStringView prefix) const;
    int indexOfCountry(QStringView name) const;
    // The record of the longest leading part of callsign, at most maxLength code units
    // long, that is a listed prefix (prefix resolution; see prefixes.h).
    const TPAYSDXCC *findLongestLeadingPrefix(QStringView callsign, int maxLength) const;
    // The exception of the whole callsign first, then as findLongestLeadingPrefix().
    const TPAYSDXCC *resolveCallsign(QStringView callsign, int maxLength, bool exceptionsFirst = true) const;
    // trafimig: the ADIF code of a country name, -1 when no record has that name.
    qint32 adifCodeOfCountry(QStringView name) const;

    // Enumerations in list order, one entry per record (duplicates included).
    QStringList countryNames() const;
    QStringList prefixes() const;
    // Longest prefix in the list (code units), 0 for an empty list.
    int longestPrefix() const { return longestPrefix_; }

    // Changes made by the list editor; pointers to other records stay valid.
    void append(const TPAYSDXCC &record);
    void insert(int i, const TPAYSDXCC &record);
    void replace(int i, const TPAYSDXCC &record);
    void removeAt(int i);
    void clear();

    // Grows by one at every change, so a caller can tell that its cached results are stale.
    quint64 revision() const { return revision_; }

private:
    class Index;
    void rebuildIndexes();
    void addToIndexes(int i);

    std::vector<std::unique_ptr<TPAYSDXCC>> records_;
    std::unique_ptr<Index> byPrefix_;
    std::unique_ptr<Index> byCountry_;
    std::vector<std::unique_ptr<TPAYSDXCC>> calls_;
    std::unique_ptr<Index> byCall_;
    QString exceptionsWarning_;
    int longestPrefix_ = 0;
    quint64 revision_ = 0;
};

// The one list of trafilog, loaded by the shell at start-up and shared by every window.
DxccList &dxccList();

} // namespace trafi
