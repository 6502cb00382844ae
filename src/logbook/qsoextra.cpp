/*
 * Reads and rewrites the AdifExtra memo as a list of ADIF elements, and converts frequencies
 * between hertz, megahertz doubles and megahertz text. Each memo edit parses the memo, changes the
 * list and writes it back with formatAdifExtra. Any rewrite therefore drops text typed between
 * elements and puts one element per line. dropReplacedKeptTexts links an edit of the columns to
 * the memo, and frequencyHz links the float columns to whole hertz.
 */
#include "logbook/qsoextra.h"

#include <cmath>

namespace trafi {

QList<AdifItem> parseAdifExtra(QStringView memo)
{
    QList<AdifItem> items;
    qsizetype i = 0;
    const qsizetype n = memo.size();
    while (i < n) {
        const qsizetype lt = memo.indexOf(u'<', i);
        if (lt < 0)
            break;
        const qsizetype gt = memo.indexOf(u'>', lt + 1);
        if (gt < 0)
            break;
        const QStringView tagText = memo.sliced(lt + 1, gt - lt - 1);
        const qsizetype c1 = tagText.indexOf(u':');
        // A tag with no colon, or with an empty name, is no element. The scan resumes just after
        // its '<', so a later '<' inside it may still open one.
        if (c1 <= 0) {
            i = lt + 1;
            continue;
        }
        const qsizetype c2 = tagText.indexOf(u':', c1 + 1);
        // The length runs to a second colon if there is one, and the rest is the type: "SRX:3:N"
        // gives tag "SRX", length 3, type "N".
        const QStringView lenText = c2 < 0 ? tagText.sliced(c1 + 1) : tagText.sliced(c1 + 1, c2 - c1 - 1);
        bool ok = false;
        const qint64 len = lenText.toLongLong(&ok);
        if (!ok || len < 0) {
            i = lt + 1;
            continue;
        }
        AdifItem item;
        item.tag = tagText.first(c1).toString();
        if (c2 >= 0)
            item.type = tagText.sliced(c2 + 1).toString();
        const qsizetype start = gt + 1;
        // A value is taken by count, not up to the next '<', so it may hold '<' or '>'. A length
        // past the end is clipped: "<NAME:10>Jean" gives "Jean" and ends the scan.
        const qsizetype take = qsizetype(std::min<qint64>(len, n - start));
        item.value = memo.sliced(start, take).toString();
        items.append(std::move(item));
        i = start + take;
    }
    return items;
}

QString formatAdifExtra(const QList<AdifItem> &items)
{
    QString out;
    for (const AdifItem &it : items) {
        if (!out.isEmpty())
            out += u'\n';
        out += u'<' + it.tag + u':' + QString::number(it.value.size());
        if (!it.type.isEmpty())
            out += u':' + it.type;
        out += u'>' + it.value;
    }
    return out;
}

QString adifExtraValue(QStringView memo, QStringView tag)
{
    for (const AdifItem &it : parseAdifExtra(memo))
        if (it.tag.compare(tag, Qt::CaseInsensitive) == 0)
            return it.value.isNull() ? QStringLiteral("") : it.value;
    return QString();
}

QString withAdifExtraValue(QStringView memo, QStringView tag, QStringView value, QStringView type)
{
    QList<AdifItem> items = parseAdifExtra(memo);
    bool done = false;
    // Only the first element with the tag, in any case, takes the new value and type, in place,
    // and keeps its own tag case. Later ones are removed; i-- keeps the index on the element that
    // moved up.
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items[i].tag.compare(tag, Qt::CaseInsensitive) != 0)
            continue;
        if (done) {
            items.removeAt(i--);
            continue;
        }
        items[i].value = value.toString();
        items[i].type = type.toString();
        done = true;
    }
    if (!done)
        items.append({tag.toString(), type.toString(), value.toString()});
    return formatAdifExtra(items);
}

QString withoutAdifExtra(QStringView memo, QStringView tag)
{
    QList<AdifItem> items = parseAdifExtra(memo);
    items.removeIf([&](const AdifItem &it) { return it.tag.compare(tag, Qt::CaseInsensitive) == 0; });
    return formatAdifExtra(items);
}

void dropReplacedKeptTexts(const TableData &before, int row, TableData &edited, int editedRow)
{
    using namespace QsoField;
    if (AdifExtra >= before.fieldCount() || AdifExtra >= edited.fieldCount())
        return;
    const QString memo = before.asString(row, AdifExtra);
    if (memo.isEmpty() || edited.asString(editedRow, AdifExtra) != memo)
        return; // nothing kept, or the memo itself edited: as typed
    static const struct {
        int field;
        const char16_t *tag;
    } kKept[] = {
        {Indicatif, u"CALL"},           {Rst_lui, u"RST_SENT"},        {Rst_moi, u"RST_RCVD"},
        {Locator, u"GRIDSQUARE"},       {Iota, u"IOTA"},               {Was_Ddfm, u"STATE"},
        {QslVia, u"QSL_VIA"},           {MonLocator, u"MY_GRIDSQUARE"}, {IndicStation, u"STATION_CALLSIGN"},
        {Operateur, u"OPERATOR"},       {Qsl_Env, u"QSL_SENT"},        {Qsl_Rec, u"QSL_RCVD"},
        {eQSL, u"EQSL_QSL_RCVD"},
    };
    QList<AdifItem> items;
    bool parsed = false;
    bool dropped = false;
    // The memo is parsed only once a kept column has changed. For each changed column, only the
    // first element with its tag goes. For example, Indicatif edited from "F1ABC" to "F1ABD"
    // removes the first CALL element.
    for (const auto &k : kKept) {
        if (k.field >= before.fieldCount()
            || before.asString(row, k.field) == edited.asString(editedRow, k.field))
            continue;
        if (!parsed) {
            items = parseAdifExtra(memo);
            parsed = true;
        }
        for (qsizetype i = 0; i < items.size(); ++i)
            if (items[i].tag.compare(k.tag, Qt::CaseInsensitive) == 0) {
                items.removeAt(i);
                dropped = true;
                break;
            }
    }
    // The memo is rewritten only when an element went, so an untouched memo keeps its exact text.
    if (dropped)
        edited.setAsString(editedRow, AdifExtra, formatAdifExtra(items));
}

// Computed in double, as the entry dialogs store it: the column keeps doubles
// (to the hertz up to far beyond any radio frequency).
long double mhzOfHz(qint64 hz) { return static_cast<double>(hz) / 1000000.0; }

// Rounds to the nearest hertz, so a double just under 14.074 gives 14074000 rather than 14073999.
qint64 hzOfMhz(long double mhz) { return qint64(std::llround(mhz * 1000000.0L)); }

QString mhzText(qint64 hz)
{
    const bool neg = hz < 0;
    // The magnitude is built as -(hz+1)+1 so that negating the smallest qint64 does not overflow.
    const quint64 a = neg ? quint64(-(hz + 1)) + 1 : quint64(hz);
    QString s = QString::number(a / 1000000);
    quint64 frac = a % 1000000;
    if (frac) {
        // Trace: 14074000 gives "14", then fraction 74000 padded to "074000" and trimmed to "074",
        // so "14.074". 135700 gives "0.1357".
        QString f = QString::number(frac).rightJustified(6, u'0');
        while (f.endsWith(u'0'))
            f.chop(1);
        s += u'.' + f;
    }
    return neg ? u'-' + s : s;
}

std::optional<qint64> hzOfMhzText(QStringView text)
{
    const QStringView t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = 0;
    if (t[0] == u'+')
        ++i;
    quint64 whole = 0;
    int digits = 0;
    // Only ASCII digits count, since isDigit alone accepts other scripts. The bound keeps whole *
    // 1000000 + frac within qint64.
    for (; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i, ++digits) {
        whole = whole * 10 + quint64(t[i].unicode() - '0');
        if (whole > 1000000000000ULL) // a terahertz: no radio frequency
            return std::nullopt;
    }
    quint64 frac = 0;
    int fracDigits = 0;
    if (i < t.size() && (t[i] == u'.' || t[i] == u',')) {
        for (++i; i < t.size() && t[i].isDigit() && t[i].unicode() < 128; ++i) {
            const int d = t[i].unicode() - '0';
            // Digits past the sixth pass only as zeros: "14.0740000" is accepted, "14.0740001" is
            // not.
            if (fracDigits < 6) {
                frac = frac * 10 + quint64(d);
                ++fracDigits;
            } else if (d != 0) {
                return std::nullopt; // finer than a hertz
            }
            ++digits;
        }
    }
    // Rejects trailing text, a minus sign (never consumed), and "+" or "." with no digit.
    if (i != t.size() || digits == 0)
        return std::nullopt;
    // Scales the fraction to millionths. "7.0355" gives frac 355 with 4 digits, then 35500, so
    // 7000000 + 35500 = 7035500 Hz.
    while (fracDigits < 6) {
        frac *= 10;
        ++fracDigits;
    }
    return qint64(whole * 1000000 + frac);
}

std::optional<qint64> frequencyHz(const TableData &data, int row, int field)
{
    if (!hasExtendedFields(data) || data.isNull(row, field))
        return std::nullopt;
    return hzOfMhz(data.floatValue(row, field));
}

} // namespace trafi
