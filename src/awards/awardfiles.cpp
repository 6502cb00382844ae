/*
 * Reads award reference files, decoding them by byte order mark or as Windows-1252 and splitting
 * them into lines, then cuts fixed columns from each line through a per-award Layout.
 * AwardReferences keeps the file's lines and the codes not yet claimed; AwardSummary feeds QSOs
 * in, turning the first QSO for each pending reference into entries and letting a later confirmed
 * QSO replace an unconfirmed entry's QSO. WAZ has no layout, so its column lookups return empty
 * results.
 */
#include "awards/awardfiles.h"
#include "entry/references.h"

#include <QFile>
#include <QStringDecoder>

#include "support/win1252.h"

namespace trafi {

namespace {

// Fixed-width columns of one award reference file: the code is the first codeLength characters and
// the name is cut from nameColumn for nameLength; the other trio does the same for the
// non-contacted view.
struct Layout {
    const char16_t *file;
    const char16_t *upperFile;
    int codeLength;
    int nameColumn; // 1-based
    int nameLength;
    int otherCodeLength; // non-contacted view
    int otherNameColumn;
    int otherNameLength;
};

// WAZ and any unlisted kind give nullptr, and every lookup below then returns an empty result.
// IOTA, for instance, has a 6-character code and a name from column 8.
const Layout *layoutOf(AwardKind kind)
{
    static const Layout iota{u"Iota.dta", u"IOTA.DTA", 6, 8, 64, 6, 8, 64};
    static const Layout was{u"Was.dta", u"WAS.DTA", 2, 4, 30, 2, 4, 36};
    static const Layout ddfm{u"Ddfm.dta", u"DDFM.DTA", 2, 4, 30, 2, 4, 36};
    // The non-contacted view reads DIFM lines with the summary's columns: read like
    // IOTA's (1-6, 8...) it would show the separator and drop the name's first letter.
    static const Layout difm{u"Difm.dta", u"DIFM.DTA", 5, 7, 30, 5, 7, 64};
    switch (kind) {
    case AwardKind::Iota: return &iota;
    case AwardKind::Was: return &was;
    case AwardKind::Ddfm: return &ddfm;
    case AwardKind::Difm: return &difm;
    case AwardKind::Waz: break;
    }
    return nullptr;
}

QString columns(QStringView line, int first, int length)
{
    // Converts the 1-based column to mid's 0-based index. A line shorter than first yields an
    // empty string; a line that ends inside the field yields what is there, e.g. a 10-character
    // line with first 8 gives its last three characters.
    if (line.size() < first)
        return QString();
    return line.mid(first - 1, length).toString();
}

// An entry shows the QSO that counts for its reference.
void takeQso(AwardEntry &e, const AwardQso &qso)
{
    // The entry's code and name stay as the caller set them; only the QSO fields are overwritten.
    e.number = qso.number;
    e.callsign = qso.callsign;
    e.date = qso.date;
    e.time = qso.time;
    e.band = qso.band;
    e.mode = qso.mode;
    e.rstSent = qso.rstSent;
    e.rstReceived = qso.rstReceived;
    e.confirmed = qso.confirmed;
}

} // namespace

QString awardFileName(AwardKind kind)
{
    const Layout *l = layoutOf(kind);
    return l ? QString::fromUtf16(l->file) : QString();
}

QString awardFileMissingMessage(AwardKind kind)
{
    const Layout *l = layoutOf(kind);
    if (!l)
        return QString();
    // The message names the upper-case spelling of the file.
    return QStringLiteral("Fichier [%1] non trouvé. Abandon...").arg(QString::fromUtf16(l->upperFile));
}

QString awardRulesFileName(AwardKind kind)
{
    switch (kind) {
    case AwardKind::Iota: return QStringLiteral("Iota.nfo");
    case AwardKind::Was: return QStringLiteral("Was.nfo");
    case AwardKind::Ddfm: return QStringLiteral("Ddfm.nfo");
    case AwardKind::Difm: return QStringLiteral("Difm.nfo");
    case AwardKind::Waz: return QStringLiteral("Waz.nfo");
    }
    return QString();
}

QString awardRulesTitle(AwardKind kind)
{
    switch (kind) {
    case AwardKind::Iota: return QStringLiteral("Règlement du programme IOTA");
    case AwardKind::Was: return QStringLiteral("Règlement du WAS");
    case AwardKind::Ddfm: return QStringLiteral("Règlement du DDFM");
    case AwardKind::Difm: return QStringLiteral("Règlement du DIFM");
    case AwardKind::Waz: return QStringLiteral("Règlement du WAZ");
    }
    return QString();
}

QString awardRulesMissingMessage(AwardKind kind)
{
    // Unlike the data file functions, WAZ gets a message here too, since it has a rules file.
    return QStringLiteral("Fichier [%1] non trouvé. Abandon...").arg(awardRulesFileName(kind).toUpper());
}

QString decodeAwardText(const QByteArray &bytes)
{
    // A UTF-8 byte order mark is dropped and the rest read as UTF-8; a UTF-16 mark picks little or
    // big endian and is dropped too; text with no mark is read as Windows-1252.
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) {
        QStringDecoder dec(bytes.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return dec(bytes.mid(2));
    }
    return fromWin1252(bytes);
}

QStringList splitAwardLines(QStringView text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Each of CR, LF and CRLF ends a line, CRLF counting once; empty lines are kept but a final
    // terminator adds no empty line. Example: "A\r\nB\n\nC" gives "A", "B", "" and "C".
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text[i];
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start).toString());
        if (c == u'\r' && i + 1 < n && text[i + 1] == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start).toString());
    return lines;
}

bool readAwardFile(const QString &path, QStringList *lines, QString *error)
{
    QFile f(path);
    // error may be null; lines is written only on success and must not be null.
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = f.readAll();
    // A read error after a successful open is also a failure, so callers never get a partly read
    // file as lines.
    if (f.error() != QFileDevice::NoError) {
        if (error)
            *error = f.errorString();
        return false;
    }
    *lines = splitAwardLines(decodeAwardText(bytes));
    return true;
}

QString awardCode(AwardKind kind, QStringView line)
{
    const Layout *l = layoutOf(kind);
    // A line shorter than the code length gives the whole line.
    return l ? line.left(l->codeLength).toString() : QString();
}

QString awardName(AwardKind kind, QStringView line)
{
    const Layout *l = layoutOf(kind);
    return l ? columns(line, l->nameColumn, l->nameLength) : QString();
}

std::pair<QString, QString> awardUncontactedRow(AwardKind kind, QStringView line)
{
    const Layout *l = layoutOf(kind);
    if (!l)
        return {};
    return {line.left(l->otherCodeLength).toString(), columns(line, l->otherNameColumn, l->otherNameLength)};
}

QString awardQsoKey(AwardKind kind, QStringView field)
{
    // WAS and DIFM take the first five characters as they stand; DDFM trims first, so " 75 " gives
    // "75"; any other kind uses the field unchanged.
    switch (kind) {
    // Any spelling of a reference ("EU-ØØ5", "eu005") counts as the file's one.
    case AwardKind::Iota: return iotaKey(field);
    case AwardKind::Was:
    case AwardKind::Difm: return field.left(5).toString();
    case AwardKind::Ddfm: return field.trimmed().left(2).toString();
    case AwardKind::Waz: break;
    }
    return field.toString();
}

AwardReferences::AwardReferences(AwardKind kind, QStringList lines) : kind_(kind), lines_(std::move(lines))
{
    // Every line's code starts pending; lines that share a code give one pending key and are
    // claimed together.
    for (const QString &line : std::as_const(lines_))
        pending_.insert(awardCode(kind_, line));
}

QStringList AwardReferences::claim(const QString &key, bool keepLines)
{
    QStringList found;
    // A key already claimed or absent from the file gives an empty list, so each reference is
    // claimed once.
    if (!pending_.remove(key))
        return found;
    // The index is not advanced after a removal, so the line that moves into slot i is checked
    // too; with keepLines the lines stay for later reads.
    for (qsizetype i = 0; i < lines_.size();) {
        if (awardCode(kind_, lines_[i]) == key) {
            found.append(lines_[i]);
            if (!keepLines) {
                lines_.removeAt(i);
                continue;
            }
        }
        ++i;
    }
    return found;
}

AwardSummary::AwardSummary(AwardKind kind, QStringList lines) : refs_(kind, std::move(lines)) {}

void AwardSummary::add(const AwardQso &qso)
{
    const QString key = awardQsoKey(refs_.kind(), qso.field);
    // A QSO whose field yields no key is ignored.
    if (key.isEmpty())
        return;
    // The first QSO for a reference makes one entry per file line with that code, even when it is
    // unconfirmed.
    if (refs_.isPending(key)) {
        const QStringList found = refs_.claim(key);
        for (const QString &line : found) {
            AwardEntry e;
            e.code = key;
            e.name = awardName(refs_.kind(), line);
            takeQso(e, qso);
            entries_.append(e);
        }
        return;
    }
    // Later QSOs count only when confirmed: the first unconfirmed entry with the same code takes
    // over the confirmed QSO, and a confirmed entry is never replaced. Example: a reference worked
    // first without confirmation, then with it, ends showing the second QSO; a third confirmed QSO
    // changes nothing.
    if (!qso.confirmed)
        return;
    for (AwardEntry &e : entries_) {
        if (e.code != key || e.confirmed)
            continue;
        takeQso(e, qso);
        return;
    }
}

} // namespace trafi
