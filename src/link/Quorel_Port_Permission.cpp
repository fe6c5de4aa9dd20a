/*
 * Builds the texts shown for a serial device that exists but will not open. Device_Group reads the
 * owning group through stat and getgrgid. The caption and message functions assemble translated
 * texts from Text() with the port, the path, the group or the holders. The messages consist of one
 * line per fact, joined by newlines.
 */
#include "link/Quorel_Port_Permission.h"

#include "language/Quorel_Text.h"

#include <grp.h>
#include <sys/stat.h>

QString Device_Group(const QString& device_path)
{
    struct stat info {};
    // stat follows symlinks, so a by-id path gives the group of the real device. An empty path or
    // a failed stat gives an empty name.
    if (device_path.isEmpty() || ::stat(device_path.toLocal8Bit().constData(), &info) != 0)
        return QString();
    // getgrgid gives null for a group id that has no entry; that case also gives an empty name.
    const struct group* owner = ::getgrgid(info.st_gid);
    if (!owner || !owner->gr_name)
        return QString();
    return QString::fromLocal8Bit(owner->gr_name);
}

QString Port_Denied_Caption(const QString& port_name)
{
    // The caption is the port name followed by the translated reason in parentheses, such as
    // "ttyUSB0 (…)".
    return port_name + QStringLiteral(" (") + Text(QStringLiteral("Port_No_Permission")) + QLatin1Char(')');
}

QString Port_Busy_Caption(const QString& port_name)
{
    return port_name + QStringLiteral(" (") + Text(QStringLiteral("Port_Busy")) + QLatin1Char(')');
}

QString Port_Denied_Message(const QString& port_name, const QString& device_path, const QString& group)
{
    // The second line either names the group to join or, without a group, gives a hint built on
    // the device path.
    QString text = Text(QStringLiteral("Error_Port_Denied")).arg(port_name, device_path) + QLatin1Char('\n');
    if (group.isEmpty())
        text += Text(QStringLiteral("Error_Port_Denied_No_Group")).arg(device_path);
    else
        text += Text(QStringLiteral("Error_Port_Denied_Group")).arg(group);
    return text;
}

QString Port_Busy_Message(const QString& port_name, const QList<Port_Holder>& holders)
{
    QString text = Text(QStringLiteral("Error_Port_Busy")).arg(port_name);
    // An empty holder list gives the general message plus the unknown-holder line.
    if (holders.isEmpty())
        return text + QLatin1Char('\n') + Text(QStringLiteral("Error_Port_Held_Unknown"));
    // ModemManager and brltty each add one line, however many of their processes were found. Other
    // holders are listed as "name (pid)", joined by commas in list order.
    bool modem_manager = false;
    bool brltty = false;
    QStringList others;
    for (const Port_Holder& holder : holders) {
        switch (holder.Holder_Kind) {
        case Port_Holder::Kind::ModemManager:
            modem_manager = true;
            break;
        case Port_Holder::Kind::Brltty:
            brltty = true;
            break;
        case Port_Holder::Kind::Other:
            others.append(QStringLiteral("%1 (%2)").arg(holder.Program, QString::number(holder.Pid)));
            break;
        }
    }
    if (modem_manager)
        text += QLatin1Char('\n') + Text(QStringLiteral("Error_Port_ModemManager"));
    if (brltty)
        text += QLatin1Char('\n') + Text(QStringLiteral("Error_Port_Brltty"));
    if (!others.isEmpty())
        text += QLatin1Char('\n') + Text(QStringLiteral("Error_Port_Held_By")).arg(others.join(QStringLiteral(", ")));
    return text;
}
