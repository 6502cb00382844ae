/*
 * Writes a whole file through QSaveFile and commits only after an explicit flush has succeeded. On
 * any failure it cancels the save so the old file stays as it was.
 */
#include "support/savefile.h"

#include <QSaveFile>

namespace trafi {

bool commitSaveFile(QSaveFile &f, QString *errorString)
{
    // flush() reports what commit() would drop: the write buffer not reaching the disk.
    const bool written = f.error() == QFileDevice::NoError && f.flush()
                         && f.error() == QFileDevice::NoError;
    if (written && f.commit())
        return true;
    if (errorString)
        *errorString = f.errorString();
    if (written)
        return false; // commit() already cancelled
    f.cancelWriting();
    return false;
}

bool saveWholeFile(const QString &path, QByteArrayView bytes, QString *errorString)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        if (errorString)
            *errorString = f.errorString();
        return false;
    }
    qint64 done = 0;
    while (done < bytes.size()) {
        // write may take only part of the bytes, so the loop goes on from where it stopped. A
        // result of 0 or -1 means nothing more can be written.
        const qint64 n = f.write(bytes.data() + done, bytes.size() - done);
        if (n <= 0) {
            if (errorString)
                *errorString = f.errorString();
            f.cancelWriting();
            return false;
        }
        done += n;
    }
    return commitSaveFile(f, errorString);
}

} // namespace trafi
