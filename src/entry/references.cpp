/*
 * Keeps IOTA references and Maidenhead locators in one stored form, however they were typed or
 * imported. Each parser works on a copy and never changes its input. plainZeros turns slashed
 * zeros into the digit 0 before any digit check runs. iotaReference does the strict parsing, and
 * iotaKey falls back to a rough key when that fails. standardLocator only recases texts that pass
 * every Maidenhead character test.
 */
#include "entry/references.h"

namespace trafi {

namespace {

constexpr char16_t kSlashedZero = 0x00D8;
constexpr char16_t kSmallSlashedZero = 0x00F8;

// Both the capital and the small slashed zero become '0', so "EU-ØØ5" reaches the digit checks as
// "EU-005".
QString plainZeros(QStringView text)
{
    QString t = text.toString();
    t.replace(QChar(kSlashedZero), u'0');
    t.replace(QChar(kSmallSlashedZero), u'0');
    return t;
}

bool isContinent(QStringView c)
{
    static const char *const kContinents[] = {"AF", "AN", "AS", "EU", "NA", "OC", "SA"};
    for (const char *k : kContinents)
        if (c == QLatin1String(k))
            return true;
    return false;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool inRange(QChar c, char16_t lo, char16_t hi) { return c.unicode() >= lo && c.unicode() <= hi; }

} // namespace

std::optional<QString> iotaReference(QStringView text)
{
    const QString t = plainZeros(text).trimmed().toUpper();
    if (t.isEmpty() || t == u"-")
        return QString();
    // The text needs at least three characters, and its first two must be a continent code, or it
    // is refused.
    if (t.size() < 3 || !isContinent(QStringView(t).left(2)))
        return std::nullopt;
    // Blanks and one optional dash may sit between continent and number: "EU 5" leaves "5" and
    // "EU-005" leaves "005".
    QStringView rest = QStringView(t).mid(2).trimmed();
    if (rest.startsWith(u'-'))
        rest = rest.mid(1).trimmed();
    // At most three digits are allowed, so only numbers 1 to 999 can pass.
    if (rest.isEmpty() || rest.size() > 3)
        return std::nullopt;
    for (QChar c : rest)
        if (!isAsciiDigit(c))
            return std::nullopt;
    const int number = rest.toInt();
    // An all-zero number such as "EU-000" is refused.
    if (number == 0)
        return std::nullopt;
    // The number is zero-padded to three digits: "eu 5" gives "EU-005".
    return t.left(2) + u'-' + QStringLiteral("%1").arg(number, 3, 10, QLatin1Char('0'));
}

QString iotaKey(QStringView stored)
{
    // An empty result (empty text or the mask "-") is not used as a key and falls through.
    if (const std::optional<QString> r = iotaReference(stored); r && !r->isEmpty())
        return *r;
    // The fallback keeps only the first six characters, upper-cased with plain zeros: "EU--ØØ"
    // gives "EU--00".
    return plainZeros(stored.left(6)).toUpper();
}

QString iotaRefusedText(QStringView typed)
{
    return QStringLiteral("La référence IOTA « %1 » n'est pas correcte.\r\n"
                          "Tapez le continent (AF, AN, AS, EU, NA, OC ou SA) suivi du numéro : "
                          "EU-005, EU005 ou EU 5.")
        .arg(typed.trimmed());
}

QString standardLocator(QStringView text)
{
    const QString t = text.trimmed().toString();
    // Only lengths 4, 6 and 8 can be a locator. Any other length comes back trimmed as typed.
    if (t.size() != 4 && t.size() != 6 && t.size() != 8)
        return t;
    const QString up = t.toUpper();
    // The tests run on the upper-cased copy, but a failure returns the text in its original case.
    if (!inRange(up[0], u'A', u'R') || !inRange(up[1], u'A', u'R') || !isAsciiDigit(up[2]) || !isAsciiDigit(up[3]))
        return t;
    if (t.size() >= 6 && (!inRange(up[4], u'A', u'X') || !inRange(up[5], u'A', u'X')))
        return t;
    if (t.size() == 8 && (!isAsciiDigit(up[6]) || !isAsciiDigit(up[7])))
        return t;
    // "jn18DU" gives "JN18" plus "du", and "jn18du12" gives "JN18du12".
    QString out = up.left(4);
    if (t.size() >= 6)
        out += up.mid(4, 2).toLower();
    if (t.size() == 8)
        out += up.mid(6, 2);
    return out;
}

} // namespace trafi
