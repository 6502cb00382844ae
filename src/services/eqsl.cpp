/*
 * Reads eQSL.cc's answers without any network. For the inbox, it builds the request URL, strips
 * the returned page to text lines to find either a "no entries" notice, an error line or the .adi
 * link, and then parses that file into confirmations. For the upload, it gathers the unsent QSOs
 * into one ADIF text with their NmrQso numbers in the same order, and cuts that text into parts at
 * <EOR> boundaries. It then reads the "Result:", "Error:" and "Warning:" lines of eQSL's answer
 * and decides which numbers may be marked sent. pageLines reads every HTML answer, and the batch's
 * numbers must stay in step with its records, since splitting and acceptance index one by the
 * other.
 */
#include "services/eqsl.h"

#include "adif/adifextended.h"
#include "adif/adifimport.h"
#include "adif/adifscanner.h"
#include "logbook/qsorecord.h"
#include "support/daynumbers.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace trafi {

namespace {

// Only the first 4096 bytes are judged, trimmed and lowercased. A leading doctype, <html or <?xml
// settles it. An <html or <body tag further in counts only when no <eoh> or <eor> appears, so an
// ADIF file whose text mentions such a tag is not taken for a page.
bool looksLikeHtml(QByteArrayView bytes)
{
    const QByteArray head = bytes.first(std::min<qsizetype>(bytes.size(), 4096)).toByteArray().trimmed().toLower();
    const bool adif = head.contains("<eoh>") || head.contains("<eor>");
    return head.startsWith("<!doctype") || head.startsWith("<html") || head.startsWith("<?xml")
        || (head.contains("<html") && !adif) || (head.contains("<body") && !adif);
}

// The page as text lines: tags out, line breaks kept, a few entities decoded.
QStringList pageLines(QByteArrayView html)
{
    // At most 1 MiB (1 << 20 bytes) of the page is read; anything past that is ignored.
    QString s = QString::fromUtf8(html.first(std::min<qsizetype>(html.size(), 1 << 20)));
    // The br, p, div, li, tr and heading tags, opening or closing, become line breaks before all
    // other tags are removed, so text from separate blocks stays on separate lines.
    static const QRegularExpression breaks(QStringLiteral("<\\s*(br|/?p|/?div|/?li|/?tr|/?h\\d)\\b[^>]*>"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    s.replace(breaks, QStringLiteral("\n"));
    s.replace(tags, QString());
    // &amp; is decoded last, because decoding it first would turn "&amp;lt;" into "<" instead of
    // the literal text "&lt;".
    for (const auto &[entity, ch] : {std::pair{"&nbsp;", " "}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""},
                                     {"&#39;", "'"}, {"&amp;", "&"}})
        s.replace(QLatin1String(entity), QLatin1String(ch));
    QStringList out;
    for (const QString &line : s.split(QLatin1Char('\n'))) {
        // simplified() collapses inner runs of whitespace, including the spaces left by &nbsp;,
        // and blank lines are dropped, so callers see only lines that hold text.
        const QString t = line.simplified();
        if (!t.isEmpty())
            out << t;
    }
    return out;
}

// Text after "Error:" on the page's lines.
QStringList linesAfter(const QStringList &lines, QStringView word)
{
    QStringList out;
    for (const QString &l : lines) {
        // The search ignores case, and only the first occurrence on each line counts; e.g. "Error:
        // No such Username" gives "No such Username".
        const qsizetype at = l.indexOf(word, 0, Qt::CaseInsensitive);
        if (at >= 0)
            out << l.mid(at + word.size()).trimmed();
    }
    return out;
}

// The words "password", "username" or "no such" in eQSL's error are read as a refused login, and
// the message points to the configuration; any other error is quoted as eQSL wrote it.
QString errorText(const QString &eqslError)
{
    const QString lower = eqslError.toLower();
    if (lower.contains(u"password") || lower.contains(u"username") || lower.contains(u"no such"))
        return QStringLiteral("eQSL a refusé l'identification (« %1 ») : vérifiez l'indicatif, le mot de "
                              "passe et le surnom de QTH eQSL dans la configuration. Rien n'a été modifié.")
            .arg(eqslError);
    return QStringLiteral("eQSL a répondu par une erreur : « %1 ». Rien n'a été modifié.").arg(eqslError);
}

QString dateKey(QDate d)
{
    // This is the day key used to match a refusal to a QSO; e.g. 1 November 2026 gives "20261101".
    return d.toString(QStringLiteral("yyyyMMdd"));
}

QDate rowDate(const TableData &data, int row)
{
    // floor drops any fractional part of the stored Date value before daysToDate converts it, and
    // a null date gives an invalid QDate.
    return data.isNull(row, QsoField::Date) ? QDate()
                                            : daysToDate(std::floor(double(data.floatValue(row, QsoField::Date))));
}

} // namespace

QUrl eqslInboxUrl(const QUrl &base, const QString &user, const QString &password, const QString &nickname,
                  const QDateTime &since)
{
    // URL resolution replaces the last path segment of base, so base must end with '/'
    // (".../qslcard/") for DownloadInBox.cfm to land under it.
    QUrl url = base.resolved(QUrl(QStringLiteral("DownloadInBox.cfm")));
    QList<std::pair<QString, QString>> items{{QStringLiteral("UserName"), user.trimmed()},
                                             {QStringLiteral("Password"), password}};
    if (!nickname.trimmed().isEmpty())
        items.append({QStringLiteral("QTHNickname"), nickname.trimmed()});
    if (since.isValid())
        items.append({QStringLiteral("RcvdSince"), since.toUTC().toString(QStringLiteral("yyyyMMddHHmm"))});
    // Every reserved character encoded from the raw text: a '%', '+' or '&'
    // in a password stays itself (QUrlQuery would read "%26" as '&').
    QString encoded;
    for (const auto &[key, value] : items) {
        if (!encoded.isEmpty())
            encoded += QLatin1Char('&');
        encoded += QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=')
            + QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    // The query text is already fully percent-encoded here; it is set in StrictMode rather than
    // being re-read tolerantly.
    url.setQuery(encoded, QUrl::StrictMode);
    return url;
}

EqslLink findEqslAdiLink(QByteArrayView html, const QUrl &page)
{
    EqslLink link;
    const QStringList lines = pageLines(html);
    // "You have no log entries" (with or without "Error:"): nothing new, not a failure.
    for (const QString &l : lines)
        if (l.contains(u"no log entries", Qt::CaseInsensitive) || l.contains(u"no entries", Qt::CaseInsensitive)) {
            link.empty = true;
            return link;
        }
    // This check runs only after the empty-inbox test; only the first error line becomes the
    // message.
    const QStringList errors = linesAfter(lines, u"Error:");
    if (!errors.isEmpty()) {
        link.error = errorText(errors.first());
        return link;
    }
    // The href value may be double-quoted, single-quoted or bare. Only one of the three groups
    // captures, so joining the three captures gives the value.
    static const QRegularExpression href(QStringLiteral("href\\s*=\\s*(?:\"([^\"]*)\"|'([^']*)'|([^\\s>]+))"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Links are searched in the raw HTML, with the same 1 MiB limit, because pageLines removes the
    // tags.
    const QString s = QString::fromUtf8(html.first(std::min<qsizetype>(html.size(), 1 << 20)));
    for (auto it = href.globalMatch(s); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QString target = m.captured(1) + m.captured(2) + m.captured(3);
        target.replace(QLatin1String("&amp;"), QLatin1String("&"));
        // A relative link resolves against the page; e.g. "files/x.adi" on
        // ".../qslcard/DownloadInBox.cfm" gives ".../qslcard/files/x.adi".
        const QUrl url = page.resolved(QUrl(target.trimmed()));
        // Non-.adi links are skipped; the first .adi link found decides the result, whether it
        // passes or fails the checks below.
        if (!url.path().endsWith(u".adi", Qt::CaseInsensitive))
            continue;
        // The file comes from eQSL itself, by the same road as the page.
        const bool sameHost = url.host().compare(page.host(), Qt::CaseInsensitive) == 0
            && url.port(page.scheme() == u"https" ? 443 : 80) == page.port(page.scheme() == u"https" ? 443 : 80);
        const bool sameScheme = url.scheme().compare(page.scheme(), Qt::CaseInsensitive) == 0;
        if (!sameHost || !sameScheme) {
            link.error = QStringLiteral("La page d'eQSL renvoie vers un autre site (%1) : le fichier n'a pas été "
                                        "téléchargé. Rien n'a été modifié.")
                             .arg(url.host().isEmpty() ? url.scheme() : url.host());
            return link;
        }
        link.url = url;
        return link;
    }
    // With no .adi link, any non-empty answer gives the "no link" message; only a zero-byte answer
    // gives the "empty" message.
    link.error = looksLikeHtml(html) || !html.isEmpty()
        ? QStringLiteral("La réponse d'eQSL ne contient pas de lien vers le fichier des eQSL reçues (.adi) : "
                         "rien n'a été modifié.")
        : QStringLiteral("La réponse d'eQSL est vide : rien n'a été modifié.");
    return link;
}

EqslInbox readEqslInbox(QByteArrayView bytes, QDate received)
{
    EqslInbox inbox;
    // A file holding only blank space is an error, not an empty inbox.
    if (adif::trimmed(bytes).isEmpty()) {
        inbox.error = QStringLiteral("Le fichier des eQSL reçues est vide : rien n'a été modifié.");
        return inbox;
    }
    // When eQSL sent a page instead of the file, the page's first Error line, if there is one, is
    // worded by errorText like a refused login or another error.
    if (looksLikeHtml(bytes)) {
        const QStringList errors = linesAfter(pageLines(bytes), u"Error:");
        inbox.error = errors.isEmpty()
            ? QStringLiteral("eQSL a envoyé une page web au lieu du fichier ADIF des eQSL reçues : rien n'a été "
                             "modifié.")
            : errorText(errors.first());
        return inbox;
    }
    // Without any '<', the text cannot hold a single ADIF field.
    if (!bytes.contains('<')) {
        inbox.error = QStringLiteral("Le fichier d'eQSL n'est pas un fichier ADIF : rien n'a été modifié.");
        return inbox;
    }
    adif::AdifScanner scanner(bytes);
    if (scanner.header() == adif::AdifScanner::Header::Unterminated) {
        inbox.error = QStringLiteral("Le fichier d'eQSL est incomplet ou n'est pas un fichier ADIF (pas de fin "
                                     "d'en-tête <EOH>) : rien n'a été modifié.");
        return inbox;
    }
    scanner.setKeepFields(true);
    adif::RawRecord rec;
    qsizetype counted = 0; // lines counted up to this offset, never again from the start
    int line = 1;
    while (scanner.next(rec)) {
        LotwConfirmation c;
        c.ordinal = rec.ordinal;
        line += int(bytes.sliced(counted, rec.start - counted).count('\n'));
        counted = rec.start;
        c.line = line;
        c.confirmed = true;
        // Each card is confirmed, with the download day as its QSL date.
        c.qslDate = received;
        // A record that readConfirmation turns down is left out of cards.
        if (!readConfirmation(rec, c, inbox.problems))
            continue;
        inbox.cards << c;
    }
    return inbox;
}

QList<int> matchedNumbers(const TableData &data, const LotwMatchResult &result)
{
    QList<int> out;
    out.reserve(result.matches.size());
    for (const LotwMatch &m : result.matches)
        out << int(data.asInteger(m.row, QsoField::NmrQso));
    return out;
}

EqslBatch pendingEqslUpload(const TableData &data, const QString &nickname, const QDateTime &nowUtc)
{
    EqslBatch batch;
    // Without the extended fields, the table has no eQSL sent column, so nothing is queued.
    if (!hasExtendedFields(data))
        return batch;
    QByteArray extra;
    if (!nickname.trimmed().isEmpty()) {
        const QByteArray v = nickname.trimmed().toUtf8();
        // The field is built once with its UTF-8 byte length; e.g. "F6ABC Home" gives
        // "<APP_EQSL_QTH_NICKNAME:10>F6ABC Home ".
        extra = "<APP_EQSL_QTH_NICKNAME:" + QByteArray::number(v.size()) + '>' + v + ' ';
    }
    for (int row = 0; row < data.rowCount(); ++row) {
        if (data.status(row) == rsDeleted)
            continue;
        // A null eQslEnv, or any value other than "Y", counts as not yet sent.
        if (!data.isNull(row, QsoField::eQslEnv) && data.asString(row, QsoField::eQslEnv).trimmed() == u"Y")
            continue;
        // The header is written only on the first pending QSO, so a batch with nothing to send
        // keeps an empty adif.
        if (batch.adif.isEmpty())
            batch.adif = adif::adif31Header(QStringLiteral("envoi eQSL"), nowUtc);
        const qsizetype start = batch.adif.size();
        adif::appendExtendedQso(batch.adif, data, row, adif::Zeros::Plain);
        if (!extra.isEmpty()) {
            // The search runs from the end, and eor >= start keeps the nickname inside this
            // record, just before its <EOR>.
            const qsizetype eor = batch.adif.lastIndexOf("<EOR>");
            if (eor >= start)
                batch.adif.insert(eor, extra);
        }
        // Numbers are appended in record order; splitEqslBatch and eqslAcceptedNumbers rely on the
        // i-th number being the i-th record.
        batch.numbers.append(int(data.asInteger(row, QsoField::NmrQso)));
    }
    return batch;
}

QList<EqslBatch> splitEqslBatch(const EqslBatch &batch, int perPart)
{
    QList<EqslBatch> parts;
    const qsizetype eoh = batch.adif.indexOf("<EOH>");
    if (eoh < 0 || batch.numbers.isEmpty())
        return parts;
    // The header runs up to the first '<' after <EOH>, so the line breaks that follow <EOH> stay
    // with the header.
    qsizetype from = batch.adif.indexOf('<', eoh + 5); // the first record
    const QByteArray header = batch.adif.left(from);
    // A perPart below 1 is taken as 1; e.g. 250 numbers with perPart 100 give parts of 100, 100
    // and 50 records.
    perPart = std::max(perPart, 1);
    for (qsizetype i = 0; i < batch.numbers.size(); i += perPart) {
        const qsizetype count = std::min<qsizetype>(perPart, batch.numbers.size() - i);
        qsizetype to = from;
        for (qsizetype k = 0; k < count; ++k) {
            to = batch.adif.indexOf("<EOR>", to);
            // Fewer <EOR> tags than numbers make the whole split fail empty, never partial.
            if (to < 0)
                return {}; // not a batch this program wrote
            to += 5;
            // The CR and LF bytes after each <EOR> stay with that record, so the next part starts
            // on the next record's '<'.
            while (to < batch.adif.size() && (batch.adif[to] == '\r' || batch.adif[to] == '\n'))
                ++to;
        }
        // Each part repeats the same header before its slice of records, with the matching slice
        // of numbers.
        parts.append(EqslBatch{batch.numbers.mid(i, count), header + batch.adif.mid(from, to - from)});
        from = to;
    }
    return parts;
}

EqslUploadAnswer readEqslUploadAnswer(QByteArrayView html)
{
    EqslUploadAnswer a;
    static const QRegularExpression result(QStringLiteral("Result:\\s*(\\d+)\\s+out\\s+of\\s+(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
    // "Warning: Y=2026 M=11 D=1 F6ABC 20M SSB Bad record: Duplicate"
    static const QRegularExpression record(
        QStringLiteral("Y=(\\d{4})\\s+M=(\\d{1,2})\\s+D=(\\d{1,2})\\s+(\\S+)\\s+(\\S+)\\s+(\\S+)\\s*(.*)"),
        QRegularExpression::CaseInsensitiveOption);
    for (const QString &line : pageLines(html)) {
        // E.g. "Result: 3 out of 5 records added" gives added 3 and total 5; such a line is not
        // also checked for errors or warnings.
        if (const QRegularExpressionMatch m = result.match(line); m.hasMatch()) {
            a.added = m.captured(1).toInt();
            a.total = m.captured(2).toInt();
            continue;
        }
        const qsizetype err = line.indexOf(u"Error:", 0, Qt::CaseInsensitive);
        if (err >= 0) {
            // The offset of 6 skips "Error:" itself.
            a.errors << line.mid(err + 6).trimmed();
            continue;
        }
        qsizetype warn = line.indexOf(u"Warning:", 0, Qt::CaseInsensitive);
        if (warn < 0)
            warn = line.indexOf(u"Caution:", 0, Qt::CaseInsensitive); // as long as "Warning:"
        if (warn < 0)
            continue;
        const QString rest = line.mid(warn + 8).trimmed();
        // The warning text is kept whole in warnings even when it names no record.
        a.warnings << rest;
        // Traced on the example above: the date is 2026-11-01, the call F6ABC, the band is
        // confirmationBand("20M"), the mode SSB, the reason "Bad record: Duplicate", and duplicate
        // is true.
        if (const QRegularExpressionMatch m = record.match(rest); m.hasMatch()) {
            EqslRefused r;
            r.date = QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
            r.call = m.captured(4).toUpper();
            r.band = confirmationBand(m.captured(5));
            r.mode = m.captured(6).toUpper();
            r.reason = m.captured(7).trimmed();
            r.duplicate = r.reason.contains(u"duplicate", Qt::CaseInsensitive);
            a.refused << r;
        }
    }
    return a;
}

QList<int> eqslAcceptedNumbers(const TableData &data, const EqslBatch &batch, const EqslUploadAnswer &answer)
{
    const qsizetype n = batch.numbers.size();
    // Without a Result line (added -1), or when the total differs from the batch size, nothing is
    // accepted.
    if (answer.added < 0 || answer.total != n)
        return {};
    if (answer.added == n)
        return batch.numbers;
    // The batch's QSOs by call, day and band: a refusal names one of them.
    QHash<int, int> rowOf;
    // Each non-deleted row is indexed by NmrQso; if two rows share a number, the later row wins.
    for (int row = 0; row < data.rowCount(); ++row)
        if (data.status(row) != rsDeleted)
            rowOf.insert(int(data.asInteger(row, QsoField::NmrQso)), row);
    // The key joins the normalized call, the yyyyMMdd day and the band with spaces; QSOs of the
    // batch that share all three share a key.
    const auto key = [](const QByteArray &call, QDate date, const QString &band) {
        return call + ' ' + dateKey(date).toLatin1() + ' ' + band.toUtf8();
    };
    QMultiHash<QByteArray, qsizetype> byKey;
    for (qsizetype i = 0; i < n; ++i) {
        const int row = rowOf.value(batch.numbers[i], -1);
        if (row >= 0)
            byKey.insert(key(LotwMatcher::normalCall(data.textBytes(row, QsoField::Indicatif)), rowDate(data, row),
                             confirmationBand(data.asString(row, QsoField::Bande))),
                         i);
    }
    std::vector<char> refused(size_t(n), 0);
    int notAdded = 0;
    // Every refusal counts as not added, duplicates included. A duplicate marks nothing refused,
    // since it is already on eQSL.
    for (const EqslRefused &r : answer.refused) {
        ++notAdded;
        if (r.duplicate)
            continue;
        const QList<qsizetype> named = byKey.values(key(LotwMatcher::normalCall(r.call), r.date, r.band));
        // A refusal that names no QSO of the batch makes the answer unreadable, so nothing is
        // accepted.
        if (named.isEmpty())
            return {};
        for (qsizetype i : named)
            refused[size_t(i)] = 1; // every QSO it may name
    }
    // E.g. a batch of 5 with "2 out of 5", one duplicate and two other refusals: 2 + 3 = 5, so 3
    // numbers are returned. With only one refusal listed, 2 + 1 ≠ 5 gives none.
    if (answer.added + notAdded != n)
        return {};
    QList<int> out;
    for (qsizetype i = 0; i < n; ++i)
        if (!refused[size_t(i)])
            out << batch.numbers[i];
    return out;
}

QString eqslUploadText(const EqslUploadAnswer &answer, int sent, int marked)
{
    QStringList parts;
    // The count line appears only when a Result line was read.
    if (answer.added >= 0)
        parts << QStringLiteral("eQSL a accepté %1 QSO sur %2.").arg(answer.added).arg(answer.total);
    const auto duplicates = std::count_if(answer.refused.cbegin(), answer.refused.cend(),
                                          [](const EqslRefused &r) { return r.duplicate; });
    if (duplicates > 0)
        parts << QStringLiteral("%1 QSO étaient déjà sur eQSL.").arg(duplicates);
    for (const QString &e : answer.errors)
        parts << QStringLiteral("Erreur signalée par eQSL : « %1 »").arg(e);
    for (const EqslRefused &r : answer.refused)
        if (!r.duplicate)
            parts << QStringLiteral("Refusé : %1 du %2 sur %3 en %4 (%5)")
                         .arg(r.call, r.date.toString(QStringLiteral("dd/MM/yyyy")), r.band, r.mode, r.reason);
    // The missing-count note appears only when neither a count nor an error explains the answer.
    if (answer.added < 0 && answer.errors.isEmpty())
        parts << QStringLiteral("La réponse d'eQSL n'indique pas combien de QSO ont été reçus.");
    // The last line reports none, all, or some of the sent QSOs as marked.
    if (marked == 0)
        parts << QStringLiteral("Aucun QSO n'a été marqué comme envoyé à eQSL.");
    else if (marked == sent)
        parts << QStringLiteral("Les %1 QSO sont marqués comme envoyés à eQSL.").arg(marked);
    else
        parts << QStringLiteral("%1 QSO sur %2 sont marqués comme envoyés à eQSL.").arg(marked).arg(sent);
    return parts.join(QLatin1Char('\n'));
}

} // namespace trafi
