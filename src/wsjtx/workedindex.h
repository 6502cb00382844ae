// Worked-before status of the stations WSJT-X decodes, for the colours sent
// back with Highlight Callsign: a country never worked, a country not yet
// worked on this band, a station already worked. Countries and bands are
// gathered in one pass over the logbook and kept up to date as QSOs are
// appended; a callsign is looked up by binary search on "byIndicatif".
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

namespace trafi {
class DxccList;
class TraficTable;
} // namespace trafi

namespace trafi::wsjtx {

enum class WorkedStatus { Nothing, NewDxcc, NewBand, WorkedBefore };

// The station that sent a decoded message: "CQ DX F5ABC JN05" -> "F5ABC",
// "K1ABC F5ABC -10" -> "F5ABC", "<PJ4/K1ABC> F5ABC R-10" -> "F5ABC". Empty
// when no word looks like a callsign.
QString decodedCallsign(const QString &message);

class WorkedIndex : public QObject {
    Q_OBJECT
public:
    explicit WorkedIndex(const DxccList &list, QObject *parent = nullptr);
    // The logbook to look in; the index follows its changes.
    void setTable(TraficTable *table);
    // callsign as decoded (plain zeros); band may be empty (no new-band status then).
    WorkedStatus status(const QString &callsign, const QString &band);
    // Brings the country sets up to date (one pass at first use).
    void refresh();

private:
    void invalidate() { m_rows = -1; }
    bool worked(const QString &callsign) const;

    const DxccList &m_list;
    QPointer<TraficTable> m_table;
    int m_rows = -1; // rows gathered, -1: to rebuild
    QSet<QByteArray> m_countries;
    QSet<QByteArray> m_countryBands;
};

} // namespace trafi::wsjtx
