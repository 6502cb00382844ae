#pragma once
// A whole file's bytes for reading, mapped into memory when the system allows
// (no copy, no fresh memory for a large file), read into memory otherwise.
//
//   FileBytes f;
//   if (!f.open(path, &why)) ...;
//   parse(f.bytes());                 // valid while f lives
#include <QByteArray>
#include <QByteArrayView>
#include <QFile>
#include <QString>

namespace trafi {

class FileBytes {
public:
    FileBytes() = default;
    ~FileBytes();
    FileBytes(const FileBytes &) = delete;
    FileBytes &operator=(const FileBytes &) = delete;

    // False with the system's reason in *error when the file cannot be opened or read.
    bool open(const QString &path, QString *error = nullptr);
    // A reader done with the bytes before `offset` lets the system take
    // their pages back (a mapped file only; its bytes stay readable).
    void release(qint64 offset);

    QByteArrayView bytes() const
    {
        return m_map ? QByteArrayView(reinterpret_cast<const char *>(m_map), m_size)
                     : QByteArrayView(m_copy);
    }

private:
    QFile m_file;
    uchar *m_map = nullptr;
    qint64 m_size = 0;
    qint64 m_released = 0;
    QByteArray m_copy;
};

} // namespace trafi
