#pragma once

#include "link/Quorel_Port_Holder.h"

#include <QList>
#include <QString>

// A serial device that exists but does not open: this user may not open
// it, or another program holds it.

// The name of the group that owns the device file; empty when it cannot be
// read.
QString Device_Group(const QString& device_path);

// The caption of Panel_PortStatus for such a port.
QString Port_Denied_Caption(const QString& port_name);
QString Port_Busy_Caption(const QString& port_name);

// The message that names the fix: membership of the device's group (group
// may be empty when unknown), then logging in again.
QString Port_Denied_Message(const QString& port_name, const QString& device_path, const QString& group);

// The message for a busy port: which programs hold it (none when none was
// found) and what to do about each.
QString Port_Busy_Message(const QString& port_name, const QList<Port_Holder>& holders);
