#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QStringList>

#include <memory>

// What tells that a file changed: a save renames a new file into place, so
// its inode changes too, even where times are coarse.
struct Client_File_Stamp
{
    quint64 Inode = 0;
    qint64 Size = -1;
    qint64 Modified_Ns = 0;
    qint64 Changed_Ns = 0;
    bool operator==(const Client_File_Stamp&) const = default;
};

// Every file-system call the client archive makes goes through here: the
// archive's own thread scans with it, and a test or a benchmark puts a
// counting or a slowed one in its place. Calls may come from any thread.
class Client_File_System
{
public:
    virtual ~Client_File_System() = default;
    // The names in folder that end in ".cfg", in the order the system lists
    // them. False when the folder cannot be read.
    virtual bool List_Names(const QString& folder, QStringList& names) = 0;
    // A regular file's stamp; false when it is missing or no regular file.
    virtual bool Stat(const QString& path, Client_File_Stamp& stamp) = 0;
    // The file opened for reading, or null.
    virtual std::unique_ptr<QIODevice> Open_Read(const QString& path) = 0;
    // Writes a whole file atomically.
    virtual bool Save_Whole(const QString& path, const QByteArray& bytes) = 0;
    // Whether changes in folder, by this station or another, are reported by
    // watching it (local disks); network shares and user-space file systems
    // are rescanned instead.
    virtual bool Watchable(const QString& folder) = 0;
};

// The system's own.
std::shared_ptr<Client_File_System> Local_Client_File_System();
