#pragma once
// Decimal text of numbers with "." as separator whatever the locale.
//
// numText gives the shortest text that shows the value to 15 significant
// digits (trailing zeros dropped): 44.7083333333333, 0.5, 1000000, 1E-6.
// Fixed notation unless the value needs more than 15 integer digits or is
// below 0.00001; then mantissa, "E", exponent ("1.5E20", "-2E-7").
#include <QString>
#include <QStringView>

namespace trafi {

QString numText(long double value, int significantDigits = 15);

// Reads a decimal text with "." (also accepts ","), surrounding blanks
// ignored. *ok false and 0 when the text is not a number.
long double parseNumText(QStringView text, bool *ok = nullptr);

// French agreement of a count: 0 and 1 take the singular.
//   countText(1, u"contact", u"contacts") == "1 contact"
//   plural(19, u"a été", u"ont été") == "ont été"
bool frenchPlural(qint64 n);
QString plural(qint64 n, QStringView singular, QStringView pluralForm);
QString countText(qint64 n, QStringView singular, QStringView pluralForm);

} // namespace trafi
