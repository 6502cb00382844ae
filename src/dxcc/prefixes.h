// Callsign to country: prefix resolution for whole callsigns and typed-prefix matching
// for the entry dialogs. Both rest on the exact prefix lookup of the DXCC list; no
// meaning is given to "/" or to portable suffixes, and "0" and "Ø" stay different.
// A callsign listed whole among the list's exceptions takes that record before any prefix.
#pragma once

#include "dxcc/dxcclist.h"

#include <QString>
#include <QStringView>

namespace trafi {

// Maximum prefix lengths tried by prefix resolution.
inline constexpr int kAdifPrefixLength = 5;    // ADIF import, trafimig
inline constexpr int kClusterPrefixLength = 4; // DX cluster spots

// The exception of the whole callsign, else for n from maxLength down to 1, looks up the first n characters (the whole callsign
// when shorter): the longest leading part that is a listed prefix wins; nullptr if none.
const TPAYSDXCC *resolvePrefix(const DxccList &list, QStringView callsign, int maxLength = kAdifPrefixLength);
// The cluster's variant: each candidate is trimmed of blanks at both ends first.
const TPAYSDXCC *resolveClusterPrefix(const DxccList &list, QStringView callsign, int maxLength = kClusterPrefixLength);

// True when text holds only "/", "0"-"9", "A"-"Z" and "Ø" (an empty text passes).
bool hasOnlyCallsignCharacters(QStringView text);

// The four country fields an entry dialog keeps in step with its callsign field.
struct CountryFields {
    QString country;   // FPYS
    QString cqZone;    // FCQZ
    QString ituZone;   // FITU
    QString continent; // FWAC
    friend bool operator==(const CountryFields &, const CountryFields &) = default;
};

struct TypedPrefixResult {
    enum class Action {
        Cleared, // empty text: the fields (and the dialog's other country fields) are cleared
        Refused, // a character outside the callsign set: nothing changed
        Matched, // the whole text is a listed exception or prefix: fields set from record
        NoMatch  // not listed: fields left exactly as they were
    };
    Action action = Action::NoMatch;
    CountryFields fields;              // the fields after this keystroke
    const TPAYSDXCC *record = nullptr; // the matched record (Matched only)
};

// One change of the callsign field: (current country fields, new text) -> new fields.
// Fields are only ever set or cleared, never guessed, so the result depends on how the
// text was typed; replaying the keystrokes one by one gives the dialog's behaviour.
TypedPrefixResult matchTypedPrefix(const DxccList &list, const CountryFields &current, QStringView text);

} // namespace trafi
