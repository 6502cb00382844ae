/*
 * Keeps a list of Change records in memory together with a file that mirrors it. The file is a
 * magic line followed by frames, each made of a 4-byte length, a 2-byte checksum and a QDataStream
 * payload. The constructor takes a lock file for the object's lifetime, then reads frames until it
 * meets the first short or damaged one. append adds a single frame and syncs it to disk. popFront
 * and renumber rewrite the whole file through QSaveFile, and an empty queue is kept as no file at
 * all.
 */
#include "sharedlog/queue.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <unistd.h>

namespace trafi {

namespace {
// Written once, at the very start of the file, ahead of the first frame.
constexpr char kMagic[] = "TRAFILOG-QUEUE-1\n";

// The payload holds kind, uid, number, version and a count, then for each value a presence flag, a
// binary flag and its bytes when present; decode reads the fields in this same order.
QByteArray encode(const Change &c)
{
    QByteArray b;
    QDataStream s(&b, QIODevice::WriteOnly);
    s << quint8(c.kind) << c.uid << c.number << c.version << quint32(c.values.size());
    for (const PgParam &p : c.values) {
        s << bool(p.value.has_value()) << p.binary;
        if (p.value)
            s << *p.value;
    }
    return b;
}

bool decode(const QByteArray &b, Change &c)
{
    QDataStream s(b);
    quint8 kind = 0;
    quint32 n = 0;
    s >> kind >> c.uid >> c.number >> c.version >> n;
    // Unknown kinds and counts above 1000 are rejected as damage before any value is read.
    if (kind < Change::Insert || kind > Change::Delete || n > 1000)
        return false;
    c.kind = Change::Kind(kind);
    // The loop stops as soon as the stream fails, and the final status check turns a short payload
    // into false.
    for (quint32 i = 0; i < n && s.status() == QDataStream::Ok; ++i) {
        bool has = false;
        PgParam p;
        s >> has >> p.binary;
        if (has) {
            QByteArray v;
            s >> v;
            p.value = v;
        }
        c.values.push_back(std::move(p));
    }
    return s.status() == QDataStream::Ok;
}

QByteArray frame(const QByteArray &payload)
{
    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    // The 6-byte frame header is big-endian, as QDataStream writes by default; the constructor
    // reads back exactly these 6 bytes.
    s << quint32(payload.size()) << quint16(qChecksum(payload));
    out.append(payload);
    return out;
}

QString cannotWrite(const QString &path)
{
    return QStringLiteral("Impossible d'écrire la file d'attente du carnet partagé (%1) : "
                          "le dernier QSO n'est gardé que dans ce carnet ouvert.").arg(QDir::toNativeSeparators(path));
}
} // namespace

OfflineQueue::OfflineQueue(QString path) : m_path(std::move(path)), m_lock(m_path + QStringLiteral(".lock"))
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    // Only a live owner keeps the lock; a crashed one leaves it stale.
    m_lock.setStaleLockTime(0);
    // tryLock(0) does not wait. LockFailedError means another running process holds the queue; any
    // other error means the lock file could not be made, so it is reported as a write failure.
    if (!m_lock.tryLock(0)) {
        if (m_lock.error() == QLockFile::LockFailedError)
            throw SharedLogError(QStringLiteral(
                "Ce carnet partagé est déjà ouvert par une autre copie de TRAFILOG sur cet ordinateur "
                "(même serveur, même base, même utilisateur) : fermez-le d'abord dans l'autre copie."));
        throw SharedLogError(cannotWrite(m_path));
    }
    QFile f(m_path);
    // If the file is missing or cannot be opened, the queue simply starts empty.
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray all = f.readAll();
    f.close();
    if (all.isEmpty())
        return;
    qsizetype pos = 0;
    bool cutShort = false;
    // A file without the magic leaves pos at 0, so all of its contents count as unreadable below.
    if (all.startsWith(kMagic)) {
        pos = qsizetype(sizeof kMagic) - 1;
        while (pos < all.size()) {
            if (all.size() - pos < 6) {
                cutShort = true;
                break;
            }
            QDataStream s(all.mid(pos, 6));
            quint32 len = 0;
            quint16 sum = 0;
            s >> len >> sum;
            // The length is compared with the bytes left after the header. In a 100-byte file with
            // pos 17 and len 90, 90 is greater than 77, so the frame is cut short.
            if (qsizetype(len) > all.size() - pos - 6) {
                cutShort = true;   // the last change, written when the program stopped: never confirmed
                break;
            }
            const QByteArray payload = all.mid(pos + 6, len);
            Change c;
            // A checksum or decode failure is damage rather than a cut, so cutShort stays false
            // and the problem is reported.
            if (quint16(qChecksum(payload)) != sum || !decode(payload, c))
                break;
            pos += 6 + len;
            m_items.push_back(std::move(c));
        }
    }
    // Every byte was read as a frame, so the file already matches m_items.
    if (pos == all.size())
        return;
    // Whatever follows would be unreadable after the next append: keep the
    // file as it was beside, go on with what could be read.
    const QString aside = m_path + QStringLiteral(".bad");
    QFile::remove(aside);
    QFile::copy(m_path, aside);
    rewrite();
    // A cut-short last frame alone stays silent. A damaged frame, or a file with no magic, where
    // pos is still 0, sets the message.
    if (!cutShort || pos < qsizetype(sizeof kMagic) - 1)
        m_problem = QStringLiteral("La file d'attente du carnet partagé était abîmée : %1 changement(s) ont pu "
                                   "être relus et seront envoyés ; le fichier d'origine est gardé dans %2.")
                        .arg(m_items.size())
                        .arg(QDir::toNativeSeparators(aside));
}

void OfflineQueue::append(const Change &c)
{
    QFile f(m_path);
    // This is checked before opening, so a new or empty file gets the magic ahead of its first
    // frame.
    const bool fresh = !f.exists() || f.size() == 0;
    if (!f.open(QIODevice::Append))
        throw SharedLogError(cannotWrite(m_path));
    QByteArray bytes = frame(encode(c));
    if (fresh)
        bytes.prepend(kMagic);
    // The data is written, Qt's buffer is flushed, then fsync puts the change on disk before it
    // enters m_items; on any failure this throws and m_items is left unchanged.
    if (f.write(bytes) != bytes.size() || !f.flush() || ::fsync(f.handle()) != 0)
        throw SharedLogError(cannotWrite(m_path));
    m_items.push_back(c);
}

void OfflineQueue::popFront()
{
    // This must only be called on a non-empty queue, because pop_front on an empty deque is
    // undefined.
    m_items.pop_front();
    rewrite();
}

void OfflineQueue::renumber(qint64 from, qint64 to)
{
    // renumber(-2, 157) makes every queued change for the insert sent as -2 name 157 instead; the
    // file is rewritten only when something changed.
    bool any = false;
    for (Change &c : m_items)
        if (c.number == from) {
            c.number = to;
            any = true;
        }
    if (any)
        rewrite();
}

qint64 OfflineQueue::nextProvisional() const
{
    // The search starts at 0, so the first provisional number is -1. With queued numbers 12, -1
    // and -3 the result is -4.
    qint64 low = 0;
    for (const Change &c : m_items)
        low = std::min(low, c.number);
    return low - 1;
}

void OfflineQueue::rewrite()
{
    if (m_items.empty()) {
        QFile::remove(m_path);
        return;
    }
    // QSaveFile writes to a temporary file and replaces the queue only on commit, so a failure
    // part-way leaves the previous file whole.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        throw SharedLogError(cannotWrite(m_path));
    f.write(kMagic);
    for (const Change &c : m_items)
        f.write(frame(encode(c)));
    if (!f.commit())
        throw SharedLogError(cannotWrite(m_path));
}

} // namespace trafi
