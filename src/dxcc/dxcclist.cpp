/*
 * Holds the DXCC list in memory: records in file order, owned through unique_ptr so that their
 * addresses stay stable, plus hash indexes by prefix and by country name. The callsign exceptions
 * are kept in a separate vector with their own index. load reads Dxcc.dta and then DxccCall.dta
 * from the same folder. parse builds a separate list and swaps it in only on success, carrying the
 * current exceptions over. serialize checks the texts, sorts the lines with locale collation, and
 * encodes them in Windows-1252 with CR LF. Every change updates or rebuilds the indexes and raises
 * revision_.
 */
#include "dxcc/dxcclist.h"

#include "support/savefile.h"
#include "support/win1252.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStringDecoder>

#include <algorithm>
#include <limits>

namespace trafi {

// Open-addressing table from a key text to the position of the first record holding it.
// Each slot keeps the upper half of its key's hash, so that a probe that meets another
// key is told apart without reading that record (most look-ups, such as the callsign
// exceptions, find nothing).
class DxccList::Index {
public:
    // field_ chooses which text is the key: byPrefix_ and byCall_ use FPFX, and byCountry_ uses
    // FPYS.
    explicit Index(QString TPAYSDXCC::*field) : field_(field) {}

    // Each step XORs one UTF-16 code unit into the hash and then multiplies. resolveCallsign calls
    // hashStep directly to get the hash of every leading part in one pass, so hashOf must stay the
    // same loop over hashStep.
    static quint64 hashStep(quint64 h, char16_t c) { return (h ^ c) * 0x100000001B3ULL; }
    static constexpr quint64 kSeed = 0xCBF29CE484222325ULL;
    static quint64 hashOf(QStringView key)
    {
        quint64 h = kSeed;
        for (QChar c : key)
            h = hashStep(h, c.unicode());
        return h;
    }

    void rebuild(const std::vector<std::unique_ptr<TPAYSDXCC>> &records)
    {
        // The table is the smallest power of two that is at least 16 and at least 2n+2 slots. For
        // example, 300 records need 602 slots, so bits is 10 and there are 1024 slots. present_
        // then has 2048 bits, which is 32 words. For 16 slots it has one word.
        int bits = 4;
        while ((size_t(1) << bits) < records.size() * 2 + 2)
            ++bits;
        bits_ = bits;
        slots_.assign(size_t(1) << bits, Slot{});
        present_.assign(std::max<size_t>(1, (size_t(2) << bits) / 64), 0);
        used_ = 0;
        for (size_t i = 0; i < records.size(); ++i)
            add(records, int(i));
    }

    // Adds record i unless an earlier record already holds its key.
    void add(const std::vector<std::unique_ptr<TPAYSDXCC>> &records, int i)
    {
        // The load factor stays at one half or below. The rebuild re-adds records 0 to size−1, so
        // record i must already be in the vector.
        if ((used_ + 1) * 2 > slots_.size()) {
            rebuild(records); // rebuild covers i as well: records are added in list order
            return;
        }
        const QString &key = (*records[size_t(i)]).*field_;
        const quint64 hash = hashOf(key);
        const quint32 tag = tagOf(hash);
        size_t s = slotOf(hash);
        // Linear probing that ends at the first empty slot. Since at least half the slots are
        // empty, the loop always ends. A key already present returns early, so the index keeps the
        // position of the first record that holds it.
        for (;; s = (s + 1) & mask()) {
            const Slot &slot = slots_[s];
            if (slot.at < 0)
                break;
            if (slot.tag == tag && (*records[size_t(slot.at)]).*field_ == key)
                return;
        }
        slots_[s] = Slot{i, tag};
        const size_t b = presentBit(hash);
        // Presence bits are only ever set here and are cleared only by rebuild.
        present_[b >> 6] |= quint64(1) << (b & 63);
        ++used_;
    }

    // The hash passed in must equal hashOf(key), or the filter and the probe look in the wrong
    // place.
    int find(const std::vector<std::unique_ptr<TPAYSDXCC>> &records, QStringView key, quint64 hash) const
    {
        if (slots_.empty())
            return -1;
        // Most keys looked up are not there (the longer leading parts of a
        // callsign): the small bit set answers without touching the slots.
        const size_t b = presentBit(hash);
        if (!((present_[b >> 6] >> (b & 63)) & 1))
            return -1;
        const quint32 tag = tagOf(hash);
        for (size_t s = slotOf(hash);; s = (s + 1) & mask()) {
            const Slot &slot = slots_[s];
            if (slot.at < 0)
                return -1;
            if (slot.tag != tag)
                continue;
            const QString &k = (*records[size_t(slot.at)]).*field_;
            // The tag and the size are compared first, so the full text comparison runs only on a
            // likely match.
            if (k.size() == key.size() && QStringView(k) == key)
                return slot.at;
        }
    }

private:
    struct Slot {
        // A negative "at" marks an empty slot. The tag is the upper 32 bits of the key's hash.
        int at = -1;
        quint32 tag = 0;
    };
    static quint32 tagOf(quint64 h) { return quint32(h >> 32); }
    size_t mask() const { return slots_.size() - 1; }
    // The slot comes from the top bits_ bits of the multiplied hash. presentBit takes one bit
    // more, so each slot has two presence bits and the filter rejects absent keys more often.
    size_t slotOf(quint64 h) const { return size_t((h * 0x9E3779B97F4A7C15ULL) >> (64 - bits_)); }
    // One bit more than the slot: a set of two bits per slot, a few KiB.
    size_t presentBit(quint64 h) const
    {
        return size_t((h * 0x9E3779B97F4A7C15ULL) >> (63 - bits_)) & ((size_t(2) << bits_) - 1);
    }

    QString TPAYSDXCC::*field_;
    std::vector<Slot> slots_;
    std::vector<quint64> present_; // bit per presentBit() of the keys held
    size_t used_ = 0;
    int bits_ = 4;
};

namespace {

QString frenchReason(const QString &systemText)
{
    return systemText.isEmpty() ? QStringLiteral("erreur inconnue") : systemText;
}

// Decimal integer with an optional sign; blanks around it are tolerated.
bool parseAdifCode(QStringView text, qint32 *value)
{
    // Example: "-2147483648" is accepted. "2147483648" is refused by the final range check, and
    // "-" or "+" alone is refused because no digit follows.
    text = text.trimmed();
    if (text.isEmpty())
        return false;
    qsizetype i = 0;
    bool negative = false;
    if (text[0] == u'-' || text[0] == u'+') {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return false;
    qint64 v = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        // Checking against the maximum plus one on every digit keeps a long run of digits from
        // overflowing qint64, while still letting the negative minimum through.
        if (v > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        v = -v;
    if (v > std::numeric_limits<qint32>::max() || v < std::numeric_limits<qint32>::min())
        return false;
    *value = qint32(v);
    return true;
}

// A UTF-8 or UTF-16 byte-order mark selects that encoding and is dropped from the text. Any other
// text is read as Windows-1252.
QString decodeFile(const QByteArray &bytes)
{
    const auto *b = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        QStringDecoder d(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(3));
    }
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xFE) {
        QStringDecoder d(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    if (n >= 2 && b[0] == 0xFE && b[1] == 0xFF) {
        QStringDecoder d(QStringConverter::Utf16BE, QStringConverter::Flag::Stateless);
        return d.decode(QByteArrayView(bytes).sliced(2));
    }
    return fromWin1252(bytes);
}

// Writes the fields in file order, with ITU before CQ, which is the order readRecords reads them
// back.
QString recordLine(const TPAYSDXCC &r)
{
    const QChar bar = u'|';
    QString line;
    line.reserve(r.FPFX.size() + r.FPYS.size() + 32);
    line += r.FPFX;
    line += bar;
    line += r.FPYS;
    line += bar;
    line += r.FITU;
    line += bar;
    line += r.FCQZ;
    line += bar;
    line += r.FLAT;
    line += bar;
    line += r.FLON;
    line += bar;
    line += r.FWAC;
    line += bar;
    line += QString::number(r.FADI);
    return line;
}

enum class BadCode { Refuse, MinusOne, Skip };

// The records of a text shaped like Dxcc.dta, in file order. An eighth field that is not
// a decimal integer refuses the text, gives -1, or drops the line (counted in *skipped).
bool readRecords(const QByteArray &bytes, BadCode bad, std::vector<std::unique_ptr<TPAYSDXCC>> *out,
                 DxccLoadError *error, int *skipped)
{
    // A lone CR, a lone LF, or CR LF each end a line. Empty lines still raise lineNo, so the line
    // number in an error matches the file.
    const QString text = decodeFile(bytes);
    QString fields[8];
    int lineNo = 0;
    qsizetype pos = 0;
    const qsizetype n = text.size();
    while (pos < n) {
        qsizetype end = pos;
        while (end < n && text[end] != u'\r' && text[end] != u'\n')
            ++end;
        const QStringView line = QStringView(text).sliced(pos, end - pos);
        ++lineNo;
        pos = end;
        if (pos < n) {
            ++pos; // CR, LF, or the CR of CR LF
            if (text[end] == u'\r' && pos < n && text[pos] == u'\n')
                ++pos;
        }

        if (line.isEmpty())
            continue;
        // Example: "F|" gives "F" followed by seven empty fields, so the code field is empty and
        // counts as bad. "F|France" repeats "France" into every later field, including the ADIF
        // code.
        splitDxccLine(line, fields);
        auto record = std::make_unique<TPAYSDXCC>();
        record->FPFX = fields[0];
        record->FPYS = fields[1];
        record->FITU = fields[2];
        record->FCQZ = fields[3];
        record->FLAT = fields[4];
        record->FLON = fields[5];
        record->FWAC = fields[6];
        if (!parseAdifCode(fields[7], &record->FADI)) {
            if (bad == BadCode::Refuse) {
                if (error)
                    *error = {DxccLoadError::Status::BadAdifCode, lineNo, fields[7]};
                return false;
            }
            if (bad == BadCode::Skip) {
                if (skipped)
                    ++*skipped;
                continue;
            }
            record->FADI = -1;
        }
        out->push_back(std::move(record));
    }
    return true;
}

bool checkRecordTexts(const TPAYSDXCC &r, QString *error)
{
    // FADI is not checked here because it is written as a number.
    for (const QString *t : {&r.FPFX, &r.FPYS, &r.FITU, &r.FCQZ, &r.FLAT, &r.FLON, &r.FWAC}) {
        for (QChar c : *t) {
            if (c == u'|' || c == u'\r' || c == u'\n') {
                if (error)
                    *error = QStringLiteral("La contrée \u00AB %1 \u00BB (préfixe %2) contient un caractère "
                                            "interdit dans DXCC.DTA (barre verticale ou saut de ligne).")
                                 .arg(r.FPYS, r.FPFX);
                return false;
            }
        }
    }
    return true;
}

// Windows-1252 bytes of the lines, CR LF after each.
bool encodeLines(const QStringList &sorted, QByteArray *out, QString *error)
{
    QByteArray bytes;
    for (const QString &line : sorted) {
        for (qsizetype i = 0; i < line.size(); ++i) {
            char byte;
            // The whole line is refused instead of writing a substitute byte. A surrogate pair is
            // quoted whole in the message.
            if (!win1252Byte(line[i].unicode(), &byte)) {
                // Nothing may be turned into "?": the record would read back as another one.
                if (error)
                    *error = QStringLiteral("La ligne \u00AB %1 \u00BB contient le caractère \u00AB %2 \u00BB que le "
                                            "fichier DXCC.DTA ne peut pas enregistrer.")
                                 .arg(line, line.mid(i, line[i].isHighSurrogate() ? 2 : 1));
                return false;
            }
            bytes.append(byte);
        }
        bytes.append("\r\n", 2);
    }
    // A first line starting with the bytes of a byte-order mark would be read back in
    // another encoding.
    if (bytes.startsWith("\xEF\xBB\xBF") || bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        if (error)
            *error = QStringLiteral("La ligne \u00AB %1 \u00BB ne peut pas être la première du fichier DXCC.DTA : ses "
                                    "premiers caractères y seraient mal relus.")
                         .arg(sorted.first());
        return false;
    }
    *out = std::move(bytes);
    return true;
}

QLocale collationLocale()
{
    // Only a bare C locale is replaced. Every other system locale is used as it is.
    const QLocale system = QLocale::system();
    // A bare "C" locale collates by code point, which puts "|" after the letters; the
    // program's own French locale keeps "F|" before "FG|" as on the operator's desktop.
    if (system.language() == QLocale::C)
        return QLocale(QLocale::French, QLocale::France);
    return system;
}

} // namespace

QString DxccLoadError::message() const
{
    switch (status) {
    case Status::Ok: return {};
    case Status::Unreadable:
        return QStringLiteral("Le fichier DXCC.DTA ne peut pas être lu : %1.").arg(frenchReason(detail));
    case Status::Empty: return QStringLiteral("Le fichier DXCC.DTA ne contient aucune contrée.");
    case Status::BadAdifCode:
        return QStringLiteral("Le fichier DXCC.DTA est corrompu : à la ligne %1, le code ADIF \u00AB %2 \u00BB n'est "
                              "pas un nombre entier.")
            .arg(line)
            .arg(detail);
    }
    return {};
}

QString dxccFilePath(const QString &directory) { return QDir(directory).filePath(QString::fromUtf16(kDxccFileName)); }
QString dxccCallFilePath(const QString &directory)
{
    return QDir(directory).filePath(QString::fromUtf16(kDxccCallFileName));
}

bool splitDxccLine(QStringView line, QString fields[8])
{
    // Fields past the eighth are dropped, because the eighth field keeps only the text before its
    // bar.
    QStringView rest = line;
    bool complete = true;
    for (int f = 0; f < 8; ++f) {
        if (rest.isEmpty()) {
            // Ran out: the missing fields stay empty in their own places.
            complete = false;
            for (; f < 8; ++f)
                fields[f].clear();
            break;
        }
        const qsizetype bar = rest.indexOf(u'|');
        if (bar < 0) {
            // Because rest is not advanced here, each later field gets the same text again.
            fields[f] = rest.toString(); // the last field repeats into the remaining ones
        } else {
            fields[f] = rest.left(bar).toString();
            rest = rest.sliced(bar + 1);
        }
    }
    return complete;
}

// byCall_ uses FPFX as its key, but on the exception records that field holds whole callsigns.
DxccList::DxccList()
    : byPrefix_(std::make_unique<Index>(&TPAYSDXCC::FPFX)),
      byCountry_(std::make_unique<Index>(&TPAYSDXCC::FPYS)),
      byCall_(std::make_unique<Index>(&TPAYSDXCC::FPFX))
{}
DxccList::~DxccList() = default;
// A moved-from list is an empty, usable list.
DxccList::DxccList(DxccList &&other) noexcept : DxccList() { swap(other); }
// Going through a temporary leaves "other" empty, and the old contents of this list are destroyed
// along with "taken".
DxccList &DxccList::operator=(DxccList &&other) noexcept
{
    DxccList taken(std::move(other));
    swap(taken);
    return *this;
}

// Every data member is swapped here, so any new member has to be added here as well, or moves will
// lose it.
void DxccList::swap(DxccList &other) noexcept
{
    std::swap(records_, other.records_);
    std::swap(byPrefix_, other.byPrefix_);
    std::swap(byCountry_, other.byCountry_);
    std::swap(calls_, other.calls_);
    std::swap(byCall_, other.byCall_);
    std::swap(exceptionsWarning_, other.exceptionsWarning_);
    std::swap(longestPrefix_, other.longestPrefix_);
    std::swap(revision_, other.revision_);
}

// A failure reading Dxcc.dta leaves the list untouched, because parse builds a separate list.
// After that, problems with the exceptions file give only a warning.
bool DxccList::load(const QString &path, AdifCodeRule rule, DxccLoadError *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = {DxccLoadError::Status::Unreadable, 0, file.errorString()};
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (error)
            *error = {DxccLoadError::Status::Unreadable, 0, file.errorString()};
        return false;
    }
    if (!parse(bytes, rule, error))
        return false;
    // The exceptions beside: a missing file means none, an unreadable one is told but
    // does not stop the list.
    exceptionsWarning_.clear();
    QFile calls(dxccCallFilePath(QFileInfo(path).absolutePath()));
    if (!calls.exists()) {
        setExceptions({});
        return true;
    }
    QByteArray callBytes;
    if (calls.open(QIODevice::ReadOnly))
        callBytes = calls.readAll();
    // After a failed open, error() already reports that failure, so one check covers both the open
    // and the read.
    if (calls.error() != QFileDevice::NoError) {
        setExceptions({});
        exceptionsWarning_ = QStringLiteral("Le fichier DxccCall.dta ne peut pas être lu : %1. Les indicatifs "
                                            "particuliers ne sont pas pris en compte.")
                                 .arg(frenchReason(calls.errorString()));
        return true;
    }
    int skipped = 0;
    parseExceptions(callBytes, &skipped);
    if (skipped > 0)
        exceptionsWarning_ = skipped == 1 ? QStringLiteral("Le fichier DxccCall.dta contient 1 ligne illisible, ignorée.")
                                          : QStringLiteral("Le fichier DxccCall.dta contient %1 lignes illisibles, "
                                                           "ignorées.")
                                                .arg(skipped);
    return true;
}

bool DxccList::parse(const QByteArray &bytes, AdifCodeRule rule, DxccLoadError *error)
{
    DxccList fresh;
    // Required refuses the whole text on a bad code. Otherwise a bad code is stored as −1.
    if (!readRecords(bytes, rule == AdifCodeRule::Required ? BadCode::Refuse : BadCode::MinusOne, &fresh.records_,
                     error, nullptr))
        return false;
    if (fresh.records_.empty()) {
        if (error)
            *error = {DxccLoadError::Status::Empty, 0, {}};
        return false;
    }
    fresh.rebuildIndexes();
    // The exceptions come from their own file and stay.
    std::swap(fresh.calls_, calls_);
    std::swap(fresh.byCall_, byCall_);
    std::swap(fresh.exceptionsWarning_, exceptionsWarning_);
    fresh.revision_ = revision_ + 1;
    *this = std::move(fresh);
    if (error)
        *error = {};
    return true;
}

void DxccList::parseExceptions(const QByteArray &bytes, int *skipped)
{
    std::vector<std::unique_ptr<TPAYSDXCC>> records;
    int bad = 0;
    // Lines with a bad code are counted and skipped, so this parse never fails as a whole.
    readRecords(bytes, BadCode::Skip, &records, nullptr, &bad);
    calls_ = std::move(records);
    byCall_->rebuild(calls_);
    exceptionsWarning_.clear();
    ++revision_;
    if (skipped)
        *skipped = bad;
}

void DxccList::setExceptions(const std::vector<TPAYSDXCC> &records)
{
    calls_.clear();
    calls_.reserve(records.size());
    for (const TPAYSDXCC &r : records)
        calls_.push_back(std::make_unique<TPAYSDXCC>(r));
    byCall_->rebuild(calls_);
    exceptionsWarning_.clear();
    ++revision_;
}

bool DxccList::serializeExceptions(QByteArray *out, QString *error) const
{
    QStringList lines;
    lines.reserve(exceptionCount());
    for (const auto &r : calls_) {
        if (!checkRecordTexts(*r, error))
            return false;
        lines.append(recordLine(*r));
    }
    // Sorted by plain code-unit order, unlike serialize, which uses locale collation.
    std::sort(lines.begin(), lines.end());
    return encodeLines(lines, out, error);
}

const TPAYSDXCC *DxccList::findCallsign(QStringView callsign) const
{
    if (calls_.empty())
        return nullptr;
    // Exceptions must match the whole callsign exactly, with case.
    const int at = byCall_->find(calls_, callsign, Index::hashOf(callsign));
    return at < 0 ? nullptr : calls_[size_t(at)].get();
}

const TPAYSDXCC *DxccList::findCallsignOrPrefix(QStringView text) const
{
    if (const TPAYSDXCC *r = findCallsign(text))
        return r;
    return findPrefix(text);
}

QStringList DxccList::lines() const
{
    QStringList out;
    out.reserve(count());
    for (const auto &r : records_)
        out.append(recordLine(*r));
    return out;
}

bool DxccList::serialize(QByteArray *out, QString *error) const
{
    for (const auto &r : records_)
        if (!checkRecordTexts(*r, error))
            return false;
    // All the texts are checked before sorting. The stable sort keeps list order among lines that
    // compare equal without regard to case.
    QStringList sorted = lines();
    QCollator collator(collationLocale());
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [&](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    return encodeLines(sorted, out, error);
}

bool DxccList::save(const QString &path, QString *error) const
{
    QByteArray bytes;
    if (!serialize(&bytes, error))
        return false;
    QString why;
    if (!saveWholeFile(path, bytes, &why)) {
        if (error)
            *error
                = QStringLiteral("Le fichier DXCC.DTA n'a pas pu être enregistré : %1. L'ancien fichier est conservé.")
                      .arg(frenchReason(why));
        return false;
    }
    return true;
}

const TPAYSDXCC *DxccList::findPrefix(QStringView prefix) const
{
    const int i = indexOfPrefix(prefix);
    return i < 0 ? nullptr : records_[size_t(i)].get();
}

const TPAYSDXCC *DxccList::findCountry(QStringView name) const
{
    const int i = indexOfCountry(name);
    return i < 0 ? nullptr : records_[size_t(i)].get();
}

int DxccList::indexOfPrefix(QStringView prefix) const
{
    return byPrefix_->find(records_, prefix, Index::hashOf(prefix));
}

int DxccList::indexOfCountry(QStringView name) const { return byCountry_->find(records_, name, Index::hashOf(name)); }

qint32 DxccList::adifCodeOfCountry(QStringView name) const
{
    const TPAYSDXCC *r = findCountry(name);
    return r ? r->FADI : -1;
}

const TPAYSDXCC *DxccList::findLongestLeadingPrefix(QStringView callsign, int maxLength) const
{
    // Same as resolveCallsign with exceptionsFirst false, so the callsign exceptions are never
    // consulted.
    return resolveCallsign(callsign, maxLength, false);
}

const TPAYSDXCC *DxccList::resolveCallsign(QStringView callsign, int maxLength, bool exceptionsFirst) const
{
    exceptionsFirst = exceptionsFirst && !calls_.empty();
    // Cases the one-pass hashing below cannot cover are looked up directly: maxLength below 1, an
    // empty callsign, or one longer than 15.
    if (exceptionsFirst && (maxLength < 1 || callsign.isEmpty() || callsign.size() > 15))
        if (const TPAYSDXCC *r = findCallsign(callsign))
            return r;
    if (maxLength < 1)
        return nullptr;
    // An empty callsign can match only an empty prefix.
    if (callsign.isEmpty())
        return findPrefix(callsign);
    // Longer candidates than the longest listed prefix cannot match.
    const qsizetype n = std::min<qsizetype>({callsign.size(), qsizetype(maxLength), qsizetype(longestPrefix_)});
    constexpr qsizetype kKept = 15;
    quint64 hashes[kKept + 1];
    // One pass gives the hashes of the leading parts and, short callsigns being the
    // rule, of the whole callsign for the exceptions.
    const qsizetype m = std::min(exceptionsFirst ? std::max(n, callsign.size()) : n, kKept);
    quint64 h = Index::kSeed;
    for (qsizetype i = 0; i < m; ++i)
        hashes[i + 1] = h = Index::hashStep(h, callsign[i].unicode());
    if (exceptionsFirst && callsign.size() <= kKept) {
        const int at = byCall_->find(calls_, callsign, hashes[callsign.size()]);
        if (at >= 0)
            return calls_[size_t(at)].get();
    }
    for (qsizetype len = n; len >= 1; --len) {
        const QStringView candidate = callsign.first(len);
        // A length above 15 can occur only when both maxLength and the longest prefix exceed 15.
        // Its hash is then computed separately.
        const quint64 hash = len <= kKept ? hashes[len] : Index::hashOf(candidate);
        const int at = byPrefix_->find(records_, candidate, hash);
        if (at >= 0)
            return records_[size_t(at)].get();
    }
    return nullptr;
}

QStringList DxccList::countryNames() const
{
    QStringList out;
    out.reserve(count());
    for (const auto &r : records_)
        out.append(r->FPYS);
    return out;
}

QStringList DxccList::prefixes() const
{
    QStringList out;
    out.reserve(count());
    for (const auto &r : records_)
        out.append(r->FPFX);
    return out;
}

void DxccList::append(const TPAYSDXCC &record)
{
    // Appending at the end keeps every earlier position valid, so adding only the new record to
    // the indexes is enough.
    records_.push_back(std::make_unique<TPAYSDXCC>(record));
    addToIndexes(count() - 1);
    ++revision_;
}

void DxccList::insert(int i, const TPAYSDXCC &record)
{
    // Positions shift after an insert, a replace or a removal, so those changes rebuild both
    // indexes and recompute the longest prefix.
    records_.insert(records_.begin() + i, std::make_unique<TPAYSDXCC>(record));
    rebuildIndexes();
    ++revision_;
}

void DxccList::replace(int i, const TPAYSDXCC &record)
{
    *records_[size_t(i)] = record;
    rebuildIndexes();
    ++revision_;
}

void DxccList::removeAt(int i)
{
    records_.erase(records_.begin() + i);
    rebuildIndexes();
    ++revision_;
}

void DxccList::clear()
{
    // Unlike parse, clear also drops the exceptions.
    records_.clear();
    calls_.clear();
    byCall_->rebuild(calls_);
    exceptionsWarning_.clear();
    rebuildIndexes();
    ++revision_;
}

void DxccList::rebuildIndexes()
{
    byPrefix_->rebuild(records_);
    byCountry_->rebuild(records_);
    // longestPrefix_ limits how many leading parts resolveCallsign tries.
    longestPrefix_ = 0;
    for (const auto &r : records_)
        longestPrefix_ = std::max(longestPrefix_, int(r->FPFX.size()));
}

void DxccList::addToIndexes(int i)
{
    byPrefix_->add(records_, i);
    byCountry_->add(records_, i);
    longestPrefix_ = std::max(longestPrefix_, int(records_[size_t(i)]->FPFX.size()));
}

DxccList &dxccList()
{
    // One shared list, built the first time it is asked for.
    static DxccList list;
    return list;
}

} // namespace trafi
