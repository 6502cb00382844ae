#include "online/spotline.h"

#include <QList>

namespace trafi {

namespace {

// Characters first..last (1-based, inclusive) of line, trimmed.
QString column(QStringView line, qsizetype first, qsizetype last)
{
    if (first < 1)
        first = 1;
    if (last < first || first > line.size())
        return QString();
    return line.mid(first - 1, last - first + 1).trimmed().toString();
}

QString timeText(QStringView t)
{
    if (t.isEmpty())
        return QString();
    return t.left(2).toString() + u':' + t.mid(2, 3).toString();
}

bool isFrequency(QStringView w)
{
    int dots = 0, digits = 0;
    for (QChar c : w) {
        if (c == u'.')
            ++dots;
        else if (c.isDigit())
            ++digits;
        else
            return false;
    }
    return digits > 0 && dots <= 1 && w.front() != u'.';
}

// "1234Z": four digits and a Z (some nodes write a lower-case z).
bool isSpotTime(QStringView w)
{
    if (w.size() != 5 || (w[4] != u'Z' && w[4] != u'z'))
        return false;
    for (int i = 0; i < 4; ++i)
        if (!w[i].isDigit())
            return false;
    return w.left(2).toInt() < 24 && w.mid(2, 2).toInt() < 60;
}

struct Word {
    qsizetype start, end;  // [start, end) in the line
};

QList<Word> words(QStringView s, qsizetype from)
{
    QList<Word> out;
    qsizetype i = from;
    while (i < s.size()) {
        while (i < s.size() && s[i] == u' ')
            ++i;
        if (i >= s.size())
            break;
        const qsizetype b = i;
        while (i < s.size() && s[i] != u' ')
            ++i;
        out.append({b, i});
    }
    return out;
}

}  // namespace

QString cleanClusterLine(QStringView line)
{
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        if (c == u'\t')
            out += u' ';
        else if (c.unicode() >= 0x20 && c.unicode() != 0x7F && !(c.unicode() >= 0x80 && c.unicode() < 0xA0))
            out += c;
    }
    return out;
}

SpotFields spotFieldsByColumns(QStringView raw)
{
    QString line = raw.trimmed().toString();
    if (line.size() < 80)
        line = line.leftJustified(80, u' ');
    const qsizetype c = line.indexOf(u':') + 1;  // 0 when none
    SpotFields f;
    f.by = column(line, 6, c - 1);
    f.freq = column(line, c + 1, 25);
    f.call = column(line, 27, 39);
    f.comment = column(line, 40, 65);
    f.time = timeText(column(line, 70, 76));
    return f;
}

std::optional<SpotFields> parseSpotFields(QStringView raw)
{
    const QString clean = cleanClusterLine(raw);
    const qsizetype at = clean.indexOf(u"DX de", 0, Qt::CaseInsensitive);
    if (at < 0)
        return std::nullopt;
    // Whatever came before "DX de" (the end of a cut line, a prompt) is not part of the spot.
    const QString line = clean.mid(at);
    QList<Word> w = words(line, 5);
    auto text = [&line](const Word &x) { return QStringView(line).mid(x.start, x.end - x.start); };

    SpotFields f;
    int next = 0;
    if (w.isEmpty())
        return spotFieldsByColumns(line);
    // The spotter, its colon glued to it, or glued to the frequency too ("VE7CC-1-#:14025.0").
    const QStringView first = text(w[0]);
    const qsizetype colon = first.indexOf(u':');
    if (colon >= 0 && colon + 1 < first.size()) {
        f.by = first.left(colon).toString();
        w[0].start += colon + 1;
    } else {
        f.by = (colon >= 0 ? first.left(colon) : first).toString();
        next = 1;
    }
    if (next + 1 >= w.size() || !isFrequency(text(w[next])))
        return spotFieldsByColumns(line);
    f.freq = text(w[next]).toString();
    f.call = text(w[next + 1]).toString();
    const qsizetype commentStart = w[next + 1].end;
    // The time is the last "hhmmZ" word; a locator or zone may follow it.
    qsizetype commentEnd = line.size();
    for (qsizetype i = w.size() - 1; i > next + 1; --i) {
        if (isSpotTime(text(w[i]))) {
            f.time = timeText(text(w[i]));
            commentEnd = w[i].start;
            break;
        }
    }
    f.comment = QStringView(line).mid(commentStart, commentEnd - commentStart).trimmed().toString();
    return f;
}

}  // namespace trafi
