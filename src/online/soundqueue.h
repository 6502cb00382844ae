#pragma once
// Sounds that must play one after the other, each to its end (a spelled
// callsign, the connection sounds), without blocking the window: the next
// file starts when the previous one has had the time it lasts.
#include <QObject>
#include <QStringList>
#include <QTimer>

namespace trafi {

// Length of a PCM WAV file in milliseconds; 0 when it cannot be read.
int wavDurationMs(const QString &path);

class SoundQueue : public QObject {
    Q_OBJECT
public:
    // At most this many files wait; a sequence that does not fit is dropped
    // whole (a burst of spots must not queue minutes of spelling).
    static constexpr int kMaxWaiting = 64;

    explicit SoundQueue(QObject *parent = nullptr);
    // False when the sequence was dropped.
    bool play(const QStringList &files);
    bool busy() const { return m_playing || !m_waiting.isEmpty(); }
    int waiting() const { return int(m_waiting.size()); }
    void clear();

private:
    void next();
    QStringList m_waiting;
    QTimer m_timer;
    bool m_playing = false;
};

}  // namespace trafi
