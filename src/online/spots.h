#pragma once
// DX cluster spots: the announcement line ("DX de ...") read by its fields, the cluster's own band numbering and colours, the per-band
// counters, spelling of a callsign, and the spot list as comma-separated text.
#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <optional>

namespace trafi {

class DxccList;

// One announcement; all texts trimmed.
struct TDXSPOT {
    QString SpotTime;     // "hh:mm" + the rest of the time field ("12:34Z")
    QString SpotCall;     // announced station
    QString SpotFreq;     // kHz as sent
    QString SpotBy;       // announcer
    QString SpotComment;
    QString SpotPrefix;   // prefix that matched the country list
    QString SpotCountry, SpotCQ, SpotITU, SpotContinent, SpotLat, SpotLon;
};

// Prefix lengths tried for the country of a spot, longest first.
inline constexpr int kSpotPrefixLength = 4;

// True when the text holds "DX de" in any case.
bool isSpotLine(QStringView line);
// Reads one line (already split from the stream) by its fields, see
// parseSpotFields. nullopt when it is not an announcement. The country fields come from list (may be null: no country).
std::optional<TDXSPOT> parseSpotLine(QStringView line, const DxccList *list);

// Band of a spot frequency (kHz text). 888 means "other".
struct SpotBand {
    int band = 888;
    QColor colour = Qt::white;
};
SpotBand BandNumber(QStringView freq);

// The 14 counters: 160, 80, 60, 40, 30, 20, 17, 15, 12, 10, 6, 2 m, 70 cm, other.
inline constexpr int kBandSlots = 14;
int bandSlot(int band);                 // 0..13 (13 for anything else)
QString bandSlotLabel(int slot);        // "160m" ... "70cm", "Autres"
QColor bandSlotColour(int slot);        // the band's row colour, white for others
using BandCounters = std::array<int, kBandSlots>;
// Counted since the program started; kept when the window closes.
BandCounters &bandCounters();

// Sound files that spell text (folder with trailing separator): "slash.wav"
// for "/", otherwise the character + ".wav".
QStringList spellingFiles(const QString &soundDir, QStringView text);

// Splits a received byte stream into lines. A line longer than maxLine bytes
// keeps its first maxLine bytes; the rest up to its end is dropped, so a
// stream without line ends never grows the buffer past maxLine.
class LineSplitter {
public:
    explicit LineSplitter(int maxLine = 4096) : m_max(maxLine) {}
    // Complete lines found in data (without their CR/LF).
    QList<QByteArray> feed(QByteArrayView data);
    // The unfinished line, if any, and an empty buffer afterwards.
    std::optional<QByteArray> flush();
    qsizetype pending() const { return m_buf.size(); }

private:
    QByteArray m_buf;
    bool m_overflow = false;
    bool m_any = false;  // something (maybe cut) is waiting for its line end
    int m_max;
};

// Received bytes as text: UTF-8 when the bytes are valid UTF-8, otherwise
// the 8-bit code page.
QString decodeClusterText(QByteArrayView bytes);

// Comma-separated spot lists: one row per line, every field in double quotes
// (a quote inside doubled), Windows-1252, CR LF.
QByteArray spotRowsToCsv(const QList<QStringList> &rows);
QList<QStringList> spotRowsFromCsv(QByteArrayView bytes);

// Name of the file the spot list is saved to at closing: "ddmmyyyy - Spots.txt".
QString spotSaveFileName(const QDate &day);

}  // namespace trafi
