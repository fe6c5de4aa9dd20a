/*
 * Carries out the client archive's file-system calls on this machine through POSIX directory and
 * stat calls, QFile, Atomic_Save and QStorageInfo. One instance is made on the first call of
 * Local_Client_File_System and shared by every caller after that.
 */
#include "files/Quorel_Client_File_System.h"

#include "core/Quorel_Atomic_Save.h"

#include <QFile>
#include <QStorageInfo>

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace {

// File systems whose changes inotify reports, made on this machine or
// (for none of them) elsewhere; everything else is rescanned.
constexpr const char* Watched_Types[] = {"ext2", "ext3", "ext4", "xfs", "btrfs", "tmpfs", "f2fs", "jfs",
                                         "reiserfs", "zfs", "vfat", "exfat", "ntfs3", "overlay"};

class Local_File_System : public Client_File_System
{
public:
    bool List_Names(const QString& folder, QStringList& names) override
    {
        names.clear();
        if (folder.isEmpty())
            return false;
        DIR* dir = ::opendir(QFile::encodeName(folder).constData());
        if (!dir)
            return false;
        while (const dirent* item = ::readdir(dir)) {
            const size_t length = std::strlen(item->d_name);
            // The suffix test is case-sensitive and needs at least one character before it, so
            // "A.CFG" and ".cfg" are not listed; names come in readdir order.
            if (length > 4 && std::memcmp(item->d_name + length - 4, ".cfg", 4) == 0)
                names.push_back(QFile::decodeName(QByteArray(item->d_name, qsizetype(length))));
        }
        ::closedir(dir);
        return true;
    }

    bool Stat(const QString& path, Client_File_Stamp& stamp) override
    {
        struct stat info;
        // stat follows symbolic links, and anything but a regular file, such as a folder named
        // "x.cfg", is reported as missing.
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode))
            return false;
        stamp.Inode = quint64(info.st_ino);
        stamp.Size = info.st_size;
        // Seconds and nanoseconds are joined into one count: 2 s and 5 ns give 2000000005.
        stamp.Modified_Ns = qint64(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
        stamp.Changed_Ns = qint64(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
        return true;
    }

    std::unique_ptr<QIODevice> Open_Read(const QString& path) override
    {
        auto file = std::make_unique<QFile>(path);
        // Null when the file cannot be opened; the caller owns the returned device.
        if (!file->open(QIODevice::ReadOnly))
            return nullptr;
        return file;
    }

    bool Save_Whole(const QString& path, const QByteArray& bytes) override { return Atomic_Save(path, bytes).Ok; }

    bool Watchable(const QString& folder) override
    {
        // The type name must match exactly; an unknown or empty type gives false, so the folder is
        // rescanned.
        const QByteArray type = QStorageInfo(folder).fileSystemType();
        for (const char* watched : Watched_Types)
            if (type == watched)
                return true;
        return false;
    }
};

}   // namespace

std::shared_ptr<Client_File_System> Local_Client_File_System()
{
    // A function-local static is created once, even when callers are on several threads, and every
    // call returns the same instance.
    static const std::shared_ptr<Client_File_System> local = std::make_shared<Local_File_System>();
    return local;
}
