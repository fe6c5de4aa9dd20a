#pragma once

#include <QList>
#include <QString>

// Which program holds a serial device that refused to open as busy.

struct Port_Holder
{
    enum class Kind { ModemManager, Brltty, Other };

    int Pid = 0;
    QString Program;   // the process's name
    Kind Holder_Kind = Kind::Other;
    // Found among the process's open files. False for a running
    // ModemManager or brltty whose open files this user may not read: they
    // take USB-serial adapters, so they are named when nothing else is found.
    bool Confirmed = false;
};

Port_Holder::Kind Holder_Kind_Of(const QString& program);

// Looks through proc_root/<pid>/fd of every process but own_pid for a link
// to device_path (or to the device it names through links, such as
// /dev/serial/by-id/...); the process's name comes from proc_root/<pid>/comm.
// Gives every process seen holding it, by process number; when none is
// seen, the first running ModemManager or brltty whose files could not be
// read; else nothing.
QList<Port_Holder> Find_Port_Holders(const QString& device_path, const QString& proc_root, int own_pid);
