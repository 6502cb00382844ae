/*
 * Reads a block of received cluster lines into spots and their grid rows, with the block's single
 * sound decision. Lines that do not parse are skipped; with a seen set, a repeat of the same time,
 * callsign, frequency and announcer is dropped. The band counters and the seen set belong to the
 * caller and change on every call, although take is const.
 */
#include "online/spotintake.h"

namespace trafi {

SpotIntake::SpotIntake(const DxccList &list, const TraficTable *table, BandCounters &counters,
                       QSet<QString> *seen)
    : m_list(list), m_table(table), m_counters(counters), m_seen(seen)
{
}

SpotBlock SpotIntake::take(const QList<QByteArray> &lines, const SpotSoundChoice &sound) const
{
    SpotBlock block;
    for (const QByteArray &raw : lines) {
        std::optional<TDXSPOT> spot = parseSpotLine(decodeClusterText(raw), &m_list);
        if (!spot)
            continue;
        if (m_seen) {
            const QString key = spot->SpotTime + u'|' + spot->SpotCall + u'|' + spot->SpotFreq + u'|' + spot->SpotBy;
            if (m_seen->contains(key))
                continue;
            m_seen->insert(key);
        }
        const SpotBand band = BandNumber(spot->SpotFreq);
        ++m_counters[bandSlot(band.band)];
        SpotRow row;
        row.cells = {spot->SpotTime, spot->SpotCall, spot->SpotFreq,
                     spot->SpotBy, spot->SpotCountry, spot->SpotComment};
        row.colour = band.colour;
        row.worked = workedBefore(m_table, spot->SpotCall);
        block.rows.append(row);
        // With the alert on, only an exact match of the alert callsign sounds; every other spot
        // stays silent whatever the mode.
        if (sound.alertOn) {
            if (spot->SpotCall == sound.alertCall) {
                block.alertSound = true;
                block.alertCalls.append(spot->SpotCall);
            }
        } else if (sound.mode == 1) {
            block.spotSound = true;
        } else if (sound.mode == 2 || sound.mode == 3) {
            // Each later spot overwrites this, so the block spells only its last spot.
            block.spelledCall = spot->SpotCall;
        }
        block.spots.append(std::move(*spot));
    }
    if (!block.spelledCall.isEmpty())
        block.spellText = sound.mode == 2 ? block.spelledCall : block.spelledCall.left(2);
    return block;
}

} // namespace trafi
