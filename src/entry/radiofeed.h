#pragma once
// What the radio is on, as the rig link or WSJT-X report it, for the entry
// dialogs that follow it in "Temps réel". The sources publish; the dialogs
// take what changed and leave what the operator typed over alone.
//
//   RadioFeed::instance()->publish({QStringLiteral("Radio"), 14074000, "20m", "FT8"});
#include <QObject>
#include <QString>

namespace trafi {

struct RadioReading {
    QString source;            // "Radio", "WSJT-X"...
    quint64 frequencyHz = 0;   // 0: not known
    QString band;              // band word of the frequency, empty outside the bands
    QString mode;              // as the logbook writes it ("SSB", "FT8", "CW")
    QString dxCall;            // the station worked, when the source knows it
    bool connected = true;     // false: the source lost its radio (nothing to follow)
    friend bool operator==(const RadioReading &, const RadioReading &) = default;
};

class RadioFeed : public QObject {
    Q_OBJECT
public:
    static RadioFeed *instance();
    void publish(const RadioReading &r);
    // The last reading of any source.
    const RadioReading &last() const { return m_last; }
    // A window asks for the radio to go there (a spot double-clicked); the
    // rig link, when there is one, tunes. The hint is a mode or the spot's
    // comment ("FT8 -12dB"), from which the link guesses the mode.
    void requestTune(quint64 hz, const QString &modeHint) { emit tuneRequested(hz, modeHint); }

signals:
    void reading(const trafi::RadioReading &r);
    void tuneRequested(quint64 hz, const QString &modeHint);

private:
    RadioReading m_last;
};

// The band word of a frequency in hertz from the amateur band edges (ADIF's
// bounds, the words of the band list); empty outside every band.
QString bandOfHz(quint64 hz);

} // namespace trafi
