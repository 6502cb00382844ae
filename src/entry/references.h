// How award references and locators are kept in the logbook, whatever way
// they were typed or imported.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace trafi {

// IOTA references are kept as "EU-005": continent, dash, three plain digits.
// Accepts "EU-005", "EU005", "eu 5", slashed zeros ("EU-ØØ5"), blanks around.
// The empty text and the empty mask "-" give an empty reference; anything
// else that is not a reference gives nullopt.
std::optional<QString> iotaReference(QStringView text);
// What a stored IOTA field stands for: its reference when it reads as one,
// otherwise the text upper-cased with plain zeros (older or odd entries keep
// counting as they are).
QString iotaKey(QStringView stored);
// The warning for a typed IOTA reference that is none (nothing is saved).
QString iotaRefusedText(QStringView typed);

// A Maidenhead locator written the standard way: field and square upper
// case, subsquare lower case ("jn18DU" gives "JN18du"). A text that is not a
// locator comes back trimmed and otherwise unchanged.
QString standardLocator(QStringView text);

} // namespace trafi
