#include "core/Quorel_Atomic_Save.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

Atomic_Create_Result Atomic_Create(const QString& path, const QByteArray& bytes)
{
    Atomic_Create_Result result;
    const QFileInfo target(path);
    QTemporaryFile file(target.path() + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
    if (!file.open()) {
        result.Error = file.errorString();
        return result;
    }
    // Readable by the other stations, as a saved file is.
    if (file.write(bytes) != bytes.size() || !file.flush() || ::fchmod(file.handle(), 0644) != 0 ||
        ::fsync(file.handle()) != 0) {
        result.Error = file.errorString();
        return result;
    }
    const QByteArray from = QFile::encodeName(file.fileName());
    const QByteArray to = QFile::encodeName(path);
    auto failed = [&result](int error) {
        result.Exists = error == EEXIST;
        result.Error = QString::fromLocal8Bit(std::strerror(error));
        return result;
    };
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0) {
        file.setAutoRemove(false);
        result.Ok = true;
        return result;
    }
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return failed(errno);
    // File systems without that rename: a hard link is as exclusive.
    if (::link(from.constData(), to.constData()) == 0) {
        result.Ok = true;
        return result;
    }
    if (errno == EEXIST)
        return failed(errno);
    // Nor links (some shares): the name is taken first, then the whole file
    // replaces the empty one.
    const int reserved = ::open(to.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (reserved < 0)
        return failed(errno);
    ::close(reserved);
    if (::rename(from.constData(), to.constData()) != 0) {
        const int error = errno;
        ::unlink(to.constData());
        return failed(error);
    }
    file.setAutoRemove(false);
    result.Ok = true;
    return result;
}
