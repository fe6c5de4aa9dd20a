#include "core/Quorel_Atomic_Save.h"

#include <QSaveFile>

Atomic_Save_Result Atomic_Save(const QString& path, const QByteArray& bytes)
{
    Atomic_Save_Result result;
    QSaveFile file(path);
    // Unbuffered: a write that stops short shows here, not lost in the
    // flush of the commit, which would then rename a cut file into place.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        result.Error = file.errorString();
        return result;
    }
    qint64 written = 0;
    while (written < bytes.size()) {
        // After a short write the next one either goes on or fails with the
        // system's reason (a full disk, a size limit).
        const qint64 count = file.write(bytes.constData() + written, bytes.size() - written);
        if (count <= 0) {
            result.Error = file.errorString();
            file.cancelWriting();
            return result;
        }
        written += count;
    }
    if (!file.commit()) {
        result.Error = file.errorString();
        return result;
    }
    result.Ok = true;
    return result;
}
