/*
 * Reads ADIF records into logbook contacts. AdifScanner yields raw records, convertKey and
 * convertRecord turn their values into Windows-1252 bytes (with text copies when asked), and
 * importAdif appends each contact through the caller's callbacks. importAdif first checks the
 * header. When given a DuplicateIndex, it counts matching records with countExisting and asks the
 * user what to do with them. It then loops over the records, asking ImportDecisions about missing
 * times and reporting progress about every 64 KiB. A later range of the file may be read at the
 * same time by importAdifPart; when the main loop reaches that range, it takes the part's counts
 * and resumes where the part stopped.
 */
#include "adif/adifimport.h"
#include "logbook/duplicates.h"

#include "entry/references.h"
#include "support/numtext.h"
#include "support/win1252.h"

#include <QScopeGuard>

namespace trafi::adif {

namespace {

// Windows-1252 code points for 0x80..0x9F; the rest is Latin-1.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

inline bool digit(char c) { return c >= '0' && c <= '9'; }
// Two ASCII digits as a number, e.g. "07" gives 7; every caller checks that both bytes are digits
// first.
inline int num2(const char *p) { return (p[0] - '0') * 10 + (p[1] - '0'); }

// Records of a UTF-8 file decode as UTF-8, others as Windows-1252, following the record's utf8
// flag.
QString decoded(const RawRecord &rec, QByteArrayView v)
{
    return rec.utf8 ? QString::fromUtf8(v) : fromCp1252(v);
}

QString text(const RawRecord &rec, Tag t) { return decoded(rec, rec.value(t)); }

// Text to Windows-1252 (the band words are ASCII; anything else becomes '?').
QByteArray toCp1252Bytes(const QString &s)
{
    // One output byte per UTF-16 unit, so a character outside the BMP yields two '?' bytes; "é"
    // (U+00E9) gives byte 0xE9 directly.
    QByteArray out(s.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < s.size(); ++i) {
        const char16_t c = s.at(i).unicode();
        char b = '?';
        if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
            b = char(c);
        } else {
            // Linear search of the 0x80..0x9F table; a character found nowhere keeps '?'.
            for (int k = 0; k < 32; ++k)
                if (kHigh[k] == c)
                    b = char(0x80 + k);
        }
        out[i] = b;
    }
    return out;
}

// Lower case of Windows-1252 bytes, as the table's text conversion gives.
void lower1252(QByteArray &bytes)
{
    for (char &c : bytes) {
        const uchar u = uchar(c);
        // Latin-1 capitals 0xC0..0xDE apart from 0xD7 move up by 32, the same offset as ASCII;
        // bytes of 0x80..0x9F have no common offset, hence the separate cases.
        if ((u >= 'A' && u <= 'Z') || (u >= 0xC0 && u <= 0xDE && u != 0xD7))
            c = char(u + 32);
        else if (u == 0x8A || u == 0x8C || u == 0x8E)
            c = char(u + 0x10);
        else if (u == 0x9F)
            c = char(0xFF);
    }
}

} // namespace

QString fromCp1252(QByteArrayView bytes)
{
    // Each byte maps to exactly one UTF-16 unit, so the string is sized once and filled in place;
    // byte 0xE9 becomes U+00E9, and only 0x80..0x9F go through kHigh.
    QString s(bytes.size(), Qt::Uninitialized);
    char16_t *out = reinterpret_cast<char16_t *>(s.data());
    const uchar *in = reinterpret_cast<const uchar *>(bytes.data());
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = in[i];
        out[i] = (c >= 0x80 && c < 0xA0) ? kHigh[c - 0x80] : char16_t(c);
    }
    return s;
}

// Accepts only all-digit YYYYMMDD or YYMMDD values; any other length or a non-digit returns a null
// date with *ok false, and an impossible date such as 20230230 also leaves *ok false.
QDate importDate(QByteArrayView v, bool *ok)
{
    *ok = false;
    for (char c : v)
        if (!digit(c))
            return {};
    int y, m, d;
    if (v.size() == 8) {
        y = num2(v.data()) * 100 + num2(v.data() + 2);
        m = num2(v.data() + 4);
        d = num2(v.data() + 6);
    } else if (v.size() == 6) {
        const int yy = num2(v.data());
        // Two-digit years pivot at 26: "990101" gives 1999-01-01, and "050312" gives 2005-03-12.
        y = yy < 26 ? 2000 + yy : 1900 + yy;
        m = num2(v.data() + 2);
        d = num2(v.data() + 4);
    } else {
        return {};
    }
    const QDate date(y, m, d);
    *ok = date.isValid();
    return date;
}

// Only the first four digits count as HHMM; anything after them is ignored here, so "123045" gives
// 12:30 with *ok true when hours and minutes are in range.
QTime importTime(QByteArrayView v, bool *ok)
{
    *ok = false;
    if (v.size() < 4 || !digit(v[0]) || !digit(v[1]) || !digit(v[2]) || !digit(v[3]))
        return {};
    const QTime t(num2(v.data()), num2(v.data() + 2));
    *ok = t.isValid();
    return t;
}

namespace {

// A value of a UTF-8 file in the Windows-1252 fields; `slot` numbers the
// converted values of one record.
QByteArrayView cp1252Value(const RawRecord &rec, Tag t, ConvertedRecord &out, int &slot)
{
    const QByteArrayView v = rec.value(t);
    if (!rec.utf8 || isAscii(v))
        return v;
    // Each converted value gets its own slot of out.converted, so views returned earlier for the
    // same record stay valid; the returned view points into `out` and holds only until the next
    // record reuses the slot.
    QByteArray &s = out.converted[size_t(slot++)];
    s.clear();
    // A value that loses any characters counts once in lostValues, however many characters it
    // loses.
    if (utf8ToWin1252(v, &s) > 0)
        ++out.lostValues;
    return s;
}

// What tells one contact from another: callsign, date, time, band and mode
// (out.bytes and out.qso's date and time, the status). Returns the slots used.
int convertKey(const RawRecord &rec, const BandFromFrequency &bandOf, ConvertedRecord &out)
{
    // Every output field is reset first because one ConvertedRecord is reused across records.
    out.status = Conversion::Ok;
    out.missingDate = out.missingTime = false;
    out.badValue.clear();
    ImportedQso &q = out.qso;
    q = ImportedQso();
    QsoBytes &b = out.bytes;
    q.bytes = &b;
    out.lostValues = 0;
    int slot = 0;
    b.indicatif = cp1252Value(rec, Tag::Call, out, slot);

    const QByteArrayView date = rec.value(Tag::QsoDate);
    if (date.isEmpty()) {
        out.missingDate = true;
    } else {
        bool ok;
        q.date = importDate(date, &ok);
        if (!ok) {
            out.status = Conversion::BadDate;
            out.badValue = decoded(rec, date);
        }
    }
    const QByteArrayView time = rec.value(Tag::TimeOn);
    if (time.isEmpty()) {
        out.missingTime = true;
    } else {
        bool ok;
        q.heure = importTime(time, &ok);
        // A bad date already found wins, so only the first fault of a record is reported.
        if (!ok && out.status == Conversion::Ok) {
            out.status = Conversion::BadTime;
            out.badValue = decoded(rec, time);
        }
    }

    // The band comes from BAND, else from FREQ through bandOf when the caller gave one, else stays
    // empty; it is lowered so that "20M" and "20m" compare alike.
    const QByteArrayView band = cp1252Value(rec, Tag::Band, out, slot);
    if (!band.isEmpty()) {
        b.bande = band.toByteArray();
    } else if (!rec.value(Tag::Freq).isEmpty() && bandOf) {
        b.bande = toCp1252Bytes(bandOf(text(rec, Tag::Freq)));
    } else {
        b.bande.clear();
    }
    lower1252(b.bande);
    b.mode = cp1252Value(rec, Tag::Mode, out, slot);
    // Returning the slot count lets convertRecord continue numbering slots without overwriting the
    // key's converted values.
    return slot;
}

// The stored form of a locator as standardLocator gives it, for the usual
// ASCII values; false when the text needs the full rule. `out` receives the
// stored form when it differs; `v` is left to point at the value otherwise.
bool standardLocatorBytes(QByteArrayView &v, QByteArray &out)
{
    const qsizetype n = v.size();
    // Blanks or other bytes at an end would be trimmed: the full rule then.
    if (n == 0 || uchar(v[0]) <= ' ' || uchar(v[n - 1]) <= ' ' || !isAscii(v))
        return false;
    auto up = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; };
    auto letter = [&](qsizetype i, char last) { return up(v[i]) >= 'A' && up(v[i]) <= last; };
    // Standard shape: two letters A..R and two digits, optionally followed by two letters A..X and
    // then two digits, in any case; "jn18DU" has it.
    const bool standard = (n == 4 || n == 6 || n == 8) && letter(0, 'R') && letter(1, 'R')
        && digit(v[2]) && digit(v[3]) && (n < 6 || (letter(4, 'X') && letter(5, 'X')))
        && (n < 8 || (digit(v[6]) && digit(v[7])));
    if (!standard)
        return true; // kept as it is
    // Stored form: first pair upper case, letters five and six lower case, digits unchanged;
    // "jn18DU" becomes "JN18du", which differs, so `out` holds it and `v` then points at `out`.
    char form[8];
    for (qsizetype i = 0; i < n; ++i)
        form[i] = (i == 4 || i == 5) ? char(up(v[i]) + 32) : up(v[i]);
    if (QByteArrayView(form, n) != v) {
        out.resize(0);
        out.append(form, n);
        v = out;
    }
    return true;
}

} // namespace

void convertRecord(const RawRecord &rec, const BandFromFrequency &bandOf, ConvertedRecord &out,
                   bool textFields)
{
    // Key fields come first; `slot` continues from the slots convertKey used.
    int slot = convertKey(rec, bandOf, out);
    ImportedQso &q = out.qso;
    QsoBytes &b = out.bytes;
    auto value = [&](Tag t) { return cp1252Value(rec, t, out, slot); };
    // The callsign text is filled whatever textFields says, since the resolver and the messages
    // use it.
    q.indicatif = fromCp1252(b.indicatif);
    b.rstMoi = value(Tag::RstRcvd);
    b.rstLui = value(Tag::RstSent);
    // Only an exact "Y" counts as received or sent; any other value, lower case included, gives
    // false.
    q.qslRec = rec.value(Tag::QslRcvd) == QByteArrayView("Y");
    q.qslEnv = rec.value(Tag::QslSent) == QByteArrayView("Y");
    b.locator = value(Tag::Gridsquare);
    b.iota = value(Tag::Iota);
    // One stored form for what other programs write in any case or spelling.
    if (!b.locator.isEmpty() && !standardLocatorBytes(b.locator, out.standardLocator)) {
        // Reached for values the fast check cannot settle, such as non-ASCII text or blanks at an
        // end; out.standardLocator owns the result so that b.locator can view it.
        const QString typed = fromCp1252(b.locator);
        const QString standard = trafi::standardLocator(typed);
        if (standard != typed) {
            out.standardLocator = toCp1252Bytes(standard);
            b.locator = out.standardLocator;
        }
    }
    if (!b.iota.isEmpty()) {
        const QString typed = fromCp1252(b.iota);
        // The IOTA value is replaced only when iotaReference gives a non-empty form that differs
        // from the text; otherwise the file's value stays.
        const std::optional<QString> ref = iotaReference(typed);
        if (ref && !ref->isEmpty() && *ref != typed) {
            out.standardIota = toCp1252Bytes(*ref);
            b.iota = out.standardIota;
        }
    }
    b.wasDdfm = value(Tag::State);

    // Informations: name, QTH and comment, each followed by a space when present.
    QByteArrayView name = rec.value(Tag::Name);
    // NAME wins; the Nom field is read only when NAME is empty.
    if (name.isEmpty())
        name = rec.value(Tag::Nom);
    b.manager.clear();
    // Empty parts are left out, so "Jean", "" and "Paris" join as "Jean Paris" with no double
    // space.
    for (QByteArrayView part : {name, rec.value(Tag::Qth), rec.value(Tag::Comment)}) {
        if (!part.isEmpty()) {
            b.manager.append(part);
            b.manager.append(' ');
        }
    }
    if (!b.manager.isEmpty())
        b.manager.chop(1); // parts are trimmed: only the last space is at an end
    // b.manager ends up as UTF-8 whatever the file's encoding; ASCII needs no conversion.
    if (!isAscii(b.manager)) {
        if (!rec.utf8) {
            QByteArray utf8;
            win1252ToUtf8(b.manager, &utf8);
            b.manager = std::move(utf8);
        } else if (!isValidUtf8(b.manager)) {
            // Only a file with a byte-order mark can hold broken sequences.
            b.manager = QString::fromUtf8(b.manager).toUtf8();
            // The QString round trip turns broken sequences into replacement characters, which
            // counts as one lost value.
            ++out.lostValues;
        }
    }

    // Fields are present only when the scanner was told to keep them, so extended values exist
    // only for an extended import; convertExtended also gives q.heure its seconds.
    if (!rec.fields.empty()) {
        convertExtended(rec, b, q.heure, out.extended);
        q.extended = &out.extended;
    }

    // Text copies are made only on request; importAdifPart always passes false.
    if (textFields) {
        q.bande = fromCp1252(b.bande);
        q.mode = fromCp1252(b.mode);
        q.rstMoi = fromCp1252(b.rstMoi);
        q.rstLui = fromCp1252(b.rstLui);
        q.locator = fromCp1252(b.locator);
        q.iota = fromCp1252(b.iota);
        q.wasDdfm = fromCp1252(b.wasDdfm);
        q.manager = QString::fromUtf8(b.manager);
    }
}

// Lines follow a fixed title, each on its own CRLF-separated line and decoded with the file's
// encoding.
QString headerMessage(const QList<QByteArrayView> &lines, bool utf8)
{
    QString s = QStringLiteral("EN-TETE DU FICHIER :");
    for (QByteArrayView line : lines) {
        s += QStringLiteral("\r\n");
        s += utf8 ? QString::fromUtf8(line) : fromCp1252(line);
    }
    return s;
}

QString lostValuesMessage(int lostValues)
{
    // Zero or fewer lost values gives an empty message, so nothing is shown.
    if (lostValues <= 0)
        return {};
    return QStringLiteral("Attention : %1 de ce fichier %2 des caractères que "
                          "les champs du carnet ne peuvent pas enregistrer (hors champ "
                          "Informations) ; ces caractères ont été remplacés par « ? ».")
        .arg(countText(lostValues, u"valeur", u"valeurs"), plural(lostValues, u"contenait", u"contenaient"));
}

QString skippedMessage(int skipped)
{
    if (skipped <= 0)
        return {};
    return QStringLiteral("%1 sans indicatif ou sans date %2 (ce ne sont pas des contacts).")
        .arg(countText(skipped, u"enregistrement", u"enregistrements"),
             plural(skipped, u"a été ignoré", u"ont été ignorés"));
}

QString duplicatesSkippedMessage(int duplicates)
{
    if (duplicates <= 0)
        return QString();
    return countText(duplicates, u"QSO déjà dans le carnet a été ignoré.", u"QSO déjà dans le carnet ont été ignorés.");
}

QString missingTimeMessage(const QString &callsign)
{
    return QStringLiteral("Ce contact [") + callsign
         + QStringLiteral("] ne comporte pas d'heure...Vérifiez votre fichier !");
}

QString headerNeverEndsMessage()
{
    return QStringLiteral(
        "L'en-tête de ce fichier ne se termine jamais : la balise <EOH> est introuvable.\r\n"
        "Ce fichier n'est pas un fichier ADIF valide. Aucun QSO n'a été importé.");
}

QString outOfMemoryMessage(int imported)
{
    return QStringLiteral("Mémoire insuffisante pour importer ce fichier.\r\n"
                          "L'importation est arrêtée. %1 QSO %2 et %3 dans "
                          "le carnet.")
        .arg(imported)
        .arg(plural(imported, u"a été importé", u"ont été importés"), plural(imported, u"reste", u"restent"));
}

namespace {

QString badRecordMessage(const AdifScanner &scanner, const RawRecord &rec,
                         const ConvertedRecord &conv, int imported)
{
    // Only BadDate and BadTime reach here, because convertKey sets no other failing status;
    // anything that is not BadDate is worded as a time.
    const QString what = conv.status == Conversion::BadDate
        ? QStringLiteral("la date \"%1\" n'est pas une date valide").arg(conv.badValue)
        : QStringLiteral("l'heure \"%1\" n'est pas une heure valide").arg(conv.badValue);
    // The record number and line point the user at the stopping record, and the count covers only
    // the contacts appended before it.
    return QStringLiteral("Enregistrement n° %1 du fichier (ligne %2), indicatif [%3] : %4.\r\n"
                          "L'importation est arrêtée. %5 QSO %6 avant cet "
                          "enregistrement et %7 dans le carnet.")
        .arg(rec.ordinal)
        .arg(scanner.lineOf(rec.start))
        .arg(conv.qso.indicatif, what)
        .arg(imported)
        .arg(plural(imported, u"a été importé", u"ont été importés"), plural(imported, u"reste", u"restent"));
}

bool alreadyThere(const DuplicateIndex &existing, const ConvertedRecord &conv)
{
    // A record without a time is compared at defaultTime(), the time the import gives it.
    return existing.contains(conv.bytes.indicatif, conv.bytes.bande, conv.bytes.mode, conv.qso.date,
                             conv.missingTime ? defaultTime() : conv.qso.heure);
}

// The QSOs that the import would append and that the logbook holds already,
// up to the first record that would stop it.
int countExisting(QByteArrayView data, const BandFromFrequency &bandOf, const DuplicateIndex &existing)
{
    AdifScanner scanner(data);
    RawRecord rec;
    ConvertedRecord conv;
    int count = 0;
    while (scanner.next(rec)) {
        // Only the key is converted, which is all the index needs.
        convertKey(rec, bandOf, conv);
        // The skip and stop rules are the same as importAdif's, so the count covers the records
        // the import would reach; it stops at the first bad date or time, where the import stops
        // too.
        if (conv.bytes.indicatif.isEmpty() || conv.missingDate)
            continue;
        if (conv.status != Conversion::Ok)
            break;
        if (alreadyThere(existing, conv))
            ++count;
    }
    return count;
}

} // namespace

PartOutcome importAdifPart(QByteArrayView data, qsizetype from, const CountryResolver &resolve,
                           const BandFromFrequency &bandOf, const QsoAppender &append, bool extended,
                           const std::atomic<bool> &stop, std::atomic<qsizetype> &position)
{
    PartOutcome out;
    try {
        AdifScanner scanner(data);
        scanner.setKeepFields(extended);
        // Resuming at `from` with ordinal 0 makes scanner.ordinal() count only this part's
        // records; a failed resume returns a default outcome.
        if (!scanner.resumeAt(from, 0))
            return {};
        RawRecord rec;
        ConvertedRecord conv;
        qsizetype nextReport = 0;
        while (true) {
            // A stop request ends the part with a default outcome.
            if (stop.load(std::memory_order_relaxed))
                return {};
            if (!scanner.next(rec))
                break;
            convertRecord(rec, bandOf, conv, false);
            if (conv.bytes.indicatif.isEmpty() || conv.missingDate) {
                ++out.skipped;
                continue;
            }
            // The operator's answer or a message: the caller's.
            if (conv.status != Conversion::Ok || conv.missingTime) {
                // stoppedAt is the record's start, so the main reader resumes there and handles
                // this record itself.
                out.stoppedAt = rec.start;
                break;
            }
            ImportedQso &q = conv.qso;
            if (resolve)
                resolve(q.indicatif, q);
            // keepFileDxcc comes after resolve because it compares the file's DXCC with the
            // resolved code.
            if (q.extended)
                keepFileDxcc(conv.extended, q.adifCode);
            if (!append(q).isEmpty()) {
                out.stoppedAt = rec.start;
                break;
            }
            ++out.imported;
            out.lostValues += conv.lostValues;
            // Progress is published relative to `from`, at most once per 64 KiB of file.
            if (scanner.position() >= nextReport) {
                position.store(scanner.position() - from, std::memory_order_relaxed);
                nextReport = scanner.position() + 65536;
            }
        }
        // The stopping record was read but not imported, so it is taken off the count; importAdif
        // adds this count to its own ordinal to keep record numbers right.
        out.records = scanner.ordinal() - (out.stoppedAt >= 0 ? 1 : 0);
    } catch (...) {
        return {}; // the caller reads it again, and meets what went wrong itself
    }
    // After the loop, whether it ended at a stopping record or at the end, the position shows the
    // whole range as done.
    position.store(data.size() - from, std::memory_order_relaxed);
    out.usable = true;
    return out;
}

ImportOutcome importAdif(QByteArrayView data, ImportDecisions &decisions,
                         const CountryResolver &resolve, const BandFromFrequency &bandOf,
                         const QsoAppender &append, bool textFields, bool extended,
                         const DuplicateIndex *existing, ImportPart *part)
{
    // However the reading ends, the part's thread is waited for.
    bool partOpen = part != nullptr;
    // The guard calls finish(false) on every early return, including a header failure or a cancel;
    // partOpen is cleared once the part has been collected, so the guard then does nothing.
    const auto closePart = qScopeGuard([&] {
        if (partOpen)
            part->finish(false);
    });
    ImportOutcome outcome;
    AdifScanner scanner(data);
    scanner.setKeepFields(extended);
    // A header without <EOH> ends the import before any record is read.
    if (scanner.header() == AdifScanner::Header::Unterminated) {
        outcome.status = ImportOutcome::Status::HeaderNeverEnds;
        outcome.message = headerNeverEndsMessage();
        return outcome;
    }
    if (scanner.header() == AdifScanner::Header::Text)
        decisions.header(headerMessage(scanner.headerLines(), scanner.isUtf8()));

    bool skipExisting = false;
    if (existing) {
        // The duplicate question is asked only when an index is given and at least one record
        // matches; Cancel returns before any record is appended.
        if (const int count = countExisting(data, bandOf, *existing); count > 0) {
            switch (decisions.duplicates(count)) {
            case ImportDecisions::Duplicates::Cancel: outcome.cancelled = true; return outcome;
            case ImportDecisions::Duplicates::Skip: skipExisting = true; break;
            case ImportDecisions::Duplicates::Keep: break;
            }
        }
    }

    bool timeForRest = false;
    RawRecord rec;
    ConvertedRecord conv;
    // Progress is reported about every 64 KiB of file.
    qsizetype nextProgress = 0;
    decisions.progress(0, scanner.size());
    while (true) {
        // The part is collected as soon as the next tag reaches its start, before this reader
        // would cross into its range.
        if (partOpen && scanner.nextTag() >= part->start) {
            // The part follows on only when no tag starts between the end of
            // the last record read here and its start.
            partOpen = false;
            const PartOutcome p = part->finish(scanner.position() <= part->start);
            // An unusable part is ignored and this loop reads its range itself; otherwise the
            // part's counts are added, and reading resumes at the record where the part stopped,
            // or at the end of the file when it ran through, with the ordinal advanced by the
            // part's records.
            if (p.usable) {
                outcome.imported += p.imported;
                outcome.skipped += p.skipped;
                outcome.lostValues += p.lostValues;
                scanner.resumeAt(p.stoppedAt < 0 ? scanner.size() : p.stoppedAt, scanner.ordinal() + p.records);
            }
        }
        if (!scanner.next(rec))
            break;
        convertRecord(rec, bandOf, conv, textFields);
        // No station or no day: nothing of a contact to keep.
        if (conv.bytes.indicatif.isEmpty() || conv.missingDate) {
            ++outcome.skipped;
            continue;
        }
        // A bad date or time stops the whole import; records already appended stay in the logbook.
        if (conv.status != Conversion::Ok) {
            outcome.status = ImportOutcome::Status::BadRecord;
            outcome.message = badRecordMessage(scanner, rec, conv, outcome.imported);
            break;
        }
        // skipExisting is set only when existing is non-null and the user answered Skip, so the
        // dereference always has an index.
        if (skipExisting && alreadyThere(*existing, conv)) {
            ++outcome.duplicates;
            continue;
        }
        ImportedQso &q = conv.qso;
        if (conv.missingTime) {
            // The user is asked about each record lacking a time until the answer is
            // UseDefaultForRest; every such record gets defaultTime() either way.
            if (!timeForRest
                && decisions.missingTime(missingTimeMessage(q.indicatif))
                       == ImportDecisions::Missing::UseDefaultForRest)
                timeForRest = true;
            q.heure = defaultTime();
        }
        if (resolve)
            resolve(q.indicatif, q);
        if (q.extended)
            keepFileDxcc(conv.extended, q.adifCode);
        // append returns an empty string on success; any other text is its error and ends the
        // import.
        const QString err = append(q);
        if (!err.isEmpty()) {
            outcome.status = ImportOutcome::Status::AppendFailed;
            outcome.message = QStringLiteral("Enregistrement n° %1 du fichier (ligne %2), "
                                             "indicatif [%3] : %4\r\nL'importation est arrêtée. "
                                             "%5 QSO %6 avant cet enregistrement "
                                             "et %7 dans le carnet.")
                                  .arg(rec.ordinal)
                                  .arg(scanner.lineOf(rec.start))
                                  .arg(q.indicatif, err)
                                  .arg(outcome.imported)
                                  .arg(plural(outcome.imported, u"a été importé", u"ont été importés"),
                                       plural(outcome.imported, u"reste", u"restent"));
            break;
        }
        ++outcome.imported;
        outcome.lostValues += conv.lostValues;
        if (scanner.position() >= nextProgress) {
            // While the part still runs, its own progress is added so the reported position covers
            // both readers.
            decisions.progress(scanner.position() + (partOpen ? part->progress() : 0), scanner.size());
            nextProgress = scanner.position() + 65536;
        }
    }
    decisions.progress(scanner.position(), scanner.size());
    // The notes on lost characters, skipped records and duplicates are added to the message only
    // when outcome.ok() is false.
    if (outcome.lostValues > 0 && !outcome.ok())
        outcome.message += QStringLiteral("\r\n") + lostValuesMessage(outcome.lostValues);
    if (outcome.skipped > 0 && !outcome.ok())
        outcome.message += QStringLiteral("\r\n") + skippedMessage(outcome.skipped);
    if (outcome.duplicates > 0 && !outcome.ok())
        outcome.message += QStringLiteral("\r\n") + duplicatesSkippedMessage(outcome.duplicates);
    return outcome;
}

} // namespace trafi::adif
