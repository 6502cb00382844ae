/*
 * Formats long double values as locale-independent decimal text with a chosen number of
 * significant digits and reads such text back. It also picks French singular or plural forms by
 * count.
 */
#include "support/numtext.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace trafi {

QString numText(long double value, int significantDigits)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
    if (value == 0)
        return QStringLiteral("0");
    if (significantDigits < 1)
        significantDigits = 1;
    if (significantDigits > 18)
        significantDigits = 18;

    // d.ddddde±xx, rounded to the wanted digits.
    char buf[64];
    // %Le rounds before the digits are read, so a carry such as 9.9999999999999999 turning into
    // 1.0e+01 is already in the exponent read below.
    std::snprintf(buf, sizeof buf, "%.*Le", significantDigits - 1, value);
    bool neg = buf[0] == '-';
    const char *p = buf + (neg ? 1 : 0);
    QByteArray digits;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9')
            digits.append(*p);
    int exp = *p == 'e' ? std::atoi(p + 1) : 0;
    while (digits.size() > 1 && digits.endsWith('0'))
        digits.chop(1);

    QString out;
    if (neg)
        out.append(u'-');
    // Scientific form is used when the integer digits would exceed the kept digits or the value is
    // below 1E-5: 1.5e20 with 15 digits gives "1.5E20".
    if (exp >= significantDigits || exp < -5) {
        out.append(QChar(digits[0]));
        if (digits.size() > 1) {
            out.append(u'.');
            out.append(QLatin1StringView(digits.constData() + 1, digits.size() - 1));
        }
        out.append(u'E');
        out.append(QString::number(exp));
    } else if (exp < 0) {
        out.append(QStringLiteral("0."));
        out.append(QString(-exp - 1, u'0'));
        out.append(QLatin1StringView(digits));
    } else {
        int intDigits = exp + 1;
        // 1000000 keeps only the digit "1" with exp 6, so six zeros are put back. 44.7083333333333
        // splits into "44" and the rest.
        if (digits.size() <= intDigits) {
            out.append(QLatin1StringView(digits));
            out.append(QString(intDigits - digits.size(), u'0'));
        } else {
            out.append(QLatin1StringView(digits.constData(), intDigits));
            out.append(u'.');
            out.append(QLatin1StringView(digits.constData() + intDigits, digits.size() - intDigits));
        }
    }
    return out;
}

long double parseNumText(QStringView text, bool *ok)
{
    // toLatin1 turns characters outside Latin-1 into '?', which the character check below then
    // rejects.
    QByteArray b = text.trimmed().toLatin1();
    b.replace(',', '.');
    if (ok)
        *ok = false;
    if (b.isEmpty())
        return 0;
    for (char c : b) {
        if (!((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return 0;
    }
    const char *first = b.constData();
    // from_chars takes a leading '-' but not '+', so the '+' is skipped here.
    if (*first == '+')
        ++first;
    long double v = 0;
    // from_chars ignores the C locale, unlike strtold.
    auto [end, ec] = std::from_chars(first, b.constData() + b.size(), v);
    // The whole text must be used: "1,000.5" becomes "1.000.5", parsing stops after "1.000", and
    // the call fails.
    if (ec != std::errc() || end != b.constData() + b.size())
        return 0;
    if (ok)
        *ok = true;
    return v;
}

bool frenchPlural(qint64 n)
{
    return n >= 2 || n <= -2;
}

QString plural(qint64 n, QStringView singular, QStringView pluralForm)
{
    return (frenchPlural(n) ? pluralForm : singular).toString();
}

QString countText(qint64 n, QStringView singular, QStringView pluralForm)
{
    return QString::number(n) + u' ' + plural(n, singular, pluralForm);
}

} // namespace trafi
