// Any award reference file: decoded (byte-order marks, Windows-1252), cut into
// lines, every line's columns taken for every kind of award, and a summary run
// over keys made from the file itself.
#include "awards/awardfiles.h"

#include <cstdint>
#include <cstdlib>

using namespace trafi;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = decodeAwardText(bytes);
    const QStringList lines = splitAwardLines(text);
    if (!text.isEmpty() && lines.isEmpty() && !text.contains(u'\n') && !text.contains(u'\r'))
        std::abort(); // a text without line ends is one line
    for (AwardKind kind : {AwardKind::Iota, AwardKind::Was, AwardKind::Ddfm, AwardKind::Difm}) {
        for (const QString &line : lines) {
            (void)awardCode(kind, line).size();
            (void)awardName(kind, line).size();
            (void)awardUncontactedRow(kind, line);
            (void)awardQsoKey(kind, line).size();
        }
        AwardReferences refs(kind, lines);
        for (const QString &line : lines)
            (void)refs.isPending(awardQsoKey(kind, line));
    }
    return 0;
}
