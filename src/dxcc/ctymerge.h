#pragma once
// A country file merged into the DXCC list: what would change, then the change itself.
//
// The list keeps its ADIF codes and its country names (the logbooks store the names).
// An entity of the file is the list's entity of the same DXCC number (cty.csv), or of
// the same main prefix or name (cty.dat, which has no numbers); a "*" award split joins
// its DXCC entity. Prefixes of the entities the file covers follow the file (added,
// removed, moved to another entity, zones and continent updated); a prefix that stays
// keeps the list's position text. Entities the file does not cover are kept unless
// asked otherwise. "=CALL" entries become the list's callsign exceptions.
#include "dxcc/ctyfile.h"
#include "dxcc/dxcclist.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace trafi {

struct CtyMergeOptions {
    bool removeMissing = false; // drop the list's entities that the file does not cover
};

struct CtyMerge {
    std::vector<TPAYSDXCC> records;    // the new list, in list order
    std::vector<TPAYSDXCC> exceptions; // the new callsign exceptions

    struct Move {
        QString prefix, from, to;
        friend bool operator==(const Move &, const Move &) = default;
    };
    QStringList entitiesAdded;    // "Name (ADIF n)"
    QStringList entitiesRemoved;  // removed with removeMissing
    QStringList entitiesMissing;  // not in the file, kept
    QStringList prefixesAdded;    // "PFX : Name"
    QStringList prefixesRemoved;  // "PFX : Name"
    std::vector<Move> prefixesMoved;
    QStringList prefixesChanged;  // "PFX : CQ 05 → 04, ITU ..."
    int exceptionsAdded = 0, exceptionsRemoved = 0, exceptionsChanged = 0;
    QStringList problems;         // French: unknown numbers, unmatched entities, duplicates

    bool changesAnything() const;
};

CtyMerge mergeCtyFile(const DxccList &list, const CtyFile &file, const CtyMergeOptions &options = {});

// Writes the merge beside the program: backup copies Dxcc.bak and DxccCall.bak first,
// then DxccCall.dta and Dxcc.dta through temporary files. On any failure the files on
// disk and the list are left as they were and *error holds a French message; on
// success the list holds the new records and exceptions.
bool applyCtyMerge(DxccList &list, const CtyMerge &merge, const QString &directory, QString *error);

inline constexpr char16_t kDxccBackupName[] = u"Dxcc.bak";
inline constexpr char16_t kDxccCallBackupName[] = u"DxccCall.bak";

} // namespace trafi
