/*
 * Finds which processes have a serial device open, by reading a proc-style tree. Numeric process
 * folders other than the caller's are visited in ascending order. The symlinks under each fd
 * folder are compared with the device's cleaned path and with its resolved path. Processes found
 * holding the device are returned. When there are none, the result is the first ModemManager or
 * brltty whose fd folder could not be read, or nothing.
 */
#include "link/Quorel_Port_Holder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

QString Process_Name(const QString& process_folder)
{
    // The name is at most 256 bytes, with the trailing newline trimmed. An unreadable comm gives
    // an empty name, which counts as Other.
    QFile comm(process_folder + QStringLiteral("/comm"));
    if (!comm.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLocal8Bit(comm.read(256)).trimmed();
}

} // namespace

Port_Holder::Kind Holder_Kind_Of(const QString& program)
{
    // The match is exact and case-sensitive.
    if (program == QLatin1String("ModemManager"))
        return Port_Holder::Kind::ModemManager;
    if (program == QLatin1String("brltty"))
        return Port_Holder::Kind::Brltty;
    return Port_Holder::Kind::Other;
}

QList<Port_Holder> Find_Port_Holders(const QString& device_path, const QString& proc_root, int own_pid)
{
    if (device_path.isEmpty())
        return {};
    // A by-id link and the device it resolves to both match. canonicalFilePath is empty for a path
    // that does not exist, and then only the cleaned path is compared.
    QStringList targets{QDir::cleanPath(device_path)};
    const QString canonical = QFileInfo(device_path).canonicalFilePath();
    if (!canonical.isEmpty() && !targets.contains(canonical))
        targets.append(canonical);

    QList<int> pids;
    const QStringList entries = QDir(proc_root).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool number = false;
        const int pid = entry.toInt(&number);
        // Non-numeric entries such as "self" and the caller's own process are skipped.
        if (number && pid > 0 && pid != own_pid)
            pids.append(pid);
    }
    std::sort(pids.begin(), pids.end());

    QList<Port_Holder> holders;
    QList<Port_Holder> suspect;
    for (const int pid : pids) {
        const QString process_folder = proc_root + QLatin1Char('/') + QString::number(pid);
        const QDir fd_folder(process_folder + QStringLiteral("/fd"));
        // Another user's process: its open files cannot be listed.
        const bool readable = fd_folder.exists() && QFileInfo(fd_folder.path()).isReadable()
                              && QFileInfo(fd_folder.path()).isExecutable();
        bool holds = false;
        if (readable) {
            const QStringList fds = fd_folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
            for (const QString& fd : fds) {
                const QString target = QFile::symLinkTarget(fd_folder.filePath(fd));
                if (!target.isEmpty() && targets.contains(QDir::cleanPath(target))) {
                    holds = true;
                    break;
                }
            }
        }
        // A readable process that holds nothing is skipped. Once one suspect is kept, unreadable
        // processes are skipped too, so at most one suspect is collected. Confirmed holders are
        // still gathered.
        if (!holds && (readable || !suspect.isEmpty()))
            continue;
        Port_Holder holder;
        holder.Pid = pid;
        holder.Program = Process_Name(process_folder);
        holder.Holder_Kind = Holder_Kind_Of(holder.Program);
        holder.Confirmed = holds;
        // An unreadable process of kind Other is dropped.
        if (holds)
            holders.append(holder);
        else if (holder.Holder_Kind != Port_Holder::Kind::Other)
            suspect.append(holder);
    }
    return holders.isEmpty() ? suspect : holders;
}
