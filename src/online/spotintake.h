#pragma once
// What the cluster window does with a block of received lines, without the
// window: each announcement parsed, counted on its band, marked when the
// logbook holds the station, and the block's one sound decided.
#include "online/spotgrid.h"
#include "online/spots.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

namespace trafi {

class DxccList;
class TraficTable;

// The window's sound choices for the block.
struct SpotSoundChoice {
    bool alertOn = false; // only the alert callsign sounds
    QString alertCall;
    int mode = 0; // 0 silent, 1 one sound, 2 spell the callsign, 3 spell its first two characters
};

// One received block, read.
struct SpotBlock {
    QList<TDXSPOT> spots; // in arrival order
    QList<SpotRow> rows;  // one per spot, for the grid
    QStringList alertCalls; // the alert callsign, each time it was spotted
    bool alertSound = false;
    bool spotSound = false;
    QString spellText; // what to spell (last spot of the block), empty for none
    QString spelledCall; // the callsign behind spellText
};

class SpotIntake {
public:
    // `table` may be null (no logbook open: nothing worked before). With
    // `seen`, a spot already listed (time, callsign, frequency, announcer) is
    // dropped: nodes send their last spots again after each login.
    SpotIntake(const DxccList &list, const TraficTable *table, BandCounters &counters,
               QSet<QString> *seen = nullptr);
    // Lines that are no announcement are skipped; the counters grow by the
    // spots read.
    SpotBlock take(const QList<QByteArray> &lines, const SpotSoundChoice &sound) const;

private:
    const DxccList &m_list;
    const TraficTable *m_table;
    BandCounters &m_counters;
    QSet<QString> *m_seen;
};

} // namespace trafi
