/*
 * Plays a list of sound files one after another without blocking the event loop. wavDurationMs
 * reads just enough of a WAV file's header to work out how long it plays, and SoundQueue uses that
 * length to arm a single-shot timer. The timer's timeout then starts the next file. play adds
 * files to the queue, next starts them, and clear empties the queue and stops the timer. m_playing
 * is true only while the timer is running.
 */
#include "online/soundqueue.h"

#include "ui/interaction.h"

#include <QFile>
#include <QtEndian>

namespace trafi {

// Returns 0 for anything it cannot follow. Example: a data chunk of 44100 bytes with a byte rate
// of 22050 gives 44100 * 1000 / 22050 = 2000 ms.
int wavDurationMs(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray head = f.read(12);
    // The 12-byte RIFF header is "RIFF", a 4-byte size, then "WAVE".
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return 0;
    quint32 byteRate = 0;
    // Walk the chunks; only the two small headers are read.
    for (int guard = 0; guard < 64; ++guard) {
        const QByteArray ch = f.read(8);
        if (ch.size() < 8)
            return 0;
        // Each chunk header is a 4-byte id followed by a little-endian 32-bit body size.
        const quint32 size = qFromLittleEndian<quint32>(ch.constData() + 4);
        if (ch.startsWith("fmt ")) {
            const QByteArray fmt = f.read(16);
            if (fmt.size() < 16)
                return 0;
            // In the fmt body, the byte rate sits after the 2-byte format, the 2-byte channel
            // count and the 4-byte sample rate, so at offset 8.
            byteRate = qFromLittleEndian<quint32>(fmt.constData() + 8);
            // Skips whatever is left of the fmt body after the 16 bytes already read, plus the pad
            // byte that follows an odd-sized chunk.
            if (!f.seek(f.pos() + qint64(size) - 16 + (size & 1)))
                return 0;
        } else if (ch.startsWith("data")) {
            const qint64 avail = f.size() - f.pos();
            // A truncated file claims more data than it holds, so the length uses only the bytes
            // actually present.
            const qint64 bytes = qMin<qint64>(size, avail);
            // If no fmt chunk came before the data chunk, the byte rate is still 0 and the length
            // is 0.
            return byteRate ? int(bytes * 1000 / byteRate) : 0;
        } else if (!f.seek(f.pos() + qint64(size) + (size & 1))) {
            return 0;
        }
    }
    return 0;
}

SoundQueue::SoundQueue(QObject *parent) : QObject(parent)
{
    m_timer.setSingleShot(true);
    // When a file's time has run out, the queue moves on to the next waiting file.
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_playing = false;
        next();
    });
}

bool SoundQueue::play(const QStringList &files)
{
    if (files.isEmpty())
        return true;
    // The whole sequence is refused rather than cut short, so a spelled callsign is never played
    // in part.
    if (m_waiting.size() + files.size() > kMaxWaiting)
        return false;
    m_waiting += files;
    // While a file is timing, the new files just wait; the timeout will reach them.
    if (!m_playing)
        next();
    return true;
}

void SoundQueue::clear()
{
    m_waiting.clear();
    // Stopping the timer means no queued file starts later; nothing is done about a sound that is
    // already playing.
    m_timer.stop();
    m_playing = false;
}

void SoundQueue::next()
{
    // A file whose length reads as 0 is played, but nothing waits for it, and the loop goes
    // straight to the next file. The queue ends idle, with m_playing left as it was.
    while (!m_waiting.isEmpty()) {
        const QString file = m_waiting.takeFirst();
        UI().playSound(file);
        const int ms = wavDurationMs(file);
        if (ms > 0) {
            m_playing = true;
            m_timer.start(ms);
            return;
        }
    }
}

}  // namespace trafi
