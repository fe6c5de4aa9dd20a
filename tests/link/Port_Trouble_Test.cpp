// Serial ports that are busy or that the search must not touch.

#include "Connect_Rig.h"
#include "File_Test_Support.h"

#include "link/Quorel_Connect.h"
#include "link/Quorel_Port_Holder.h"
#include "link/Quorel_Port_Permission.h"
#include "link/Quorel_Serial.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A process list laid out like /proc: <pid>/comm and <pid>/fd/<n> links.
// A process without "fd" stands for one whose open files this user may not
// read (another user's service).
struct Proc_Fixture
{
    // QTemporaryDir removes the tree when the fixture goes, so Path() is valid only while it
    // lives.
    QTemporaryDir root;

    // Writes comm with a trailing newline, as /proc has it, and one numbered fd link per open
    // file, in order. With readable false the fd folder is left out altogether. An ASSERT failing
    // here returns from this helper only.
    void Process(int pid, const QString& name, const QStringList& open_files, bool readable = true)
    {
        const QString folder = root.filePath(QString::number(pid));
        ASSERT_TRUE(QDir().mkpath(folder));
        Write_File(folder + "/comm", name.toLocal8Bit() + "\n");
        if (!readable)
            return;
        ASSERT_TRUE(QDir().mkpath(folder + "/fd"));
        for (int i = 0; i < open_files.size(); ++i)
            ASSERT_TRUE(QFile::link(open_files[i], folder + "/fd/" + QString::number(i)));
    }
    QString Path() const { return root.path(); }
};

} // namespace

TEST(Port_Trouble, Search_Order_Puts_USB_First_And_Skips_Modems_And_Consoles)
{
    struct Case
    {
        const char* name;
        QList<Serial_Port_Description> ports;
        QStringList expected;
    };
    // USB adapters, flagged as USB or named ttyUSB or ttyACM, come first, then the rest, each
    // group keeping its input order. rfcomm ports and the consoles tty, ttyN and console are
    // dropped, while ttyS10, ttyAMA0 and tty1a, which only begin like a console, stay.
    const Case cases[] = {
        {"USB adapters first, each group in the system's order",
         {{"ttyS0", false}, {"ttyUSB1", true}, {"ttyS1", false}, {"ttyUSB0", true}},
         {"ttyUSB1", "ttyUSB0", "ttyS0", "ttyS1"}},
        {"ttyUSB and ttyACM count as USB by name as well",
         {{"ttyS0", false}, {"ttyACM0", false}, {"ttyUSB2", false}},
         {"ttyACM0", "ttyUSB2", "ttyS0"}},
        {"a USB vendor makes any name a USB adapter", {{"ttyS4", false}, {"ttyXR0", true}}, {"ttyXR0", "ttyS4"}},
        {"Bluetooth modems are never probed", {{"rfcomm0", false}, {"ttyUSB0", true}, {"rfcomm12", true}},
         {"ttyUSB0"}},
        {"virtual consoles are never probed",
         {{"tty0", false}, {"tty7", false}, {"console", false}, {"tty", false}, {"ttyS0", false}},
         {"ttyS0"}},
        {"names that only start like a console stay", {{"ttyS10", false}, {"ttyAMA0", false}, {"tty1a", false}},
         {"ttyS10", "ttyAMA0", "tty1a"}},
        {"nothing present", {}, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Search_Port_Order(c.ports), c.expected) << c.name;
}

TEST(Port_Trouble, Never_Searched_Judges_Paths_By_Their_Name)
{
    // The directory does not matter, since /dev/rfcomm0 and a bare rfcomm are both never searched;
    // ttyrfcomm0 is kept, so rfcomm must begin the name. /dev/pts/3 is not taken for a console.
    const std::pair<const char*, bool> cases[] = {
        {"/dev/rfcomm0", true}, {"/dev/tty3", true},     {"/dev/console", true}, {"rfcomm", true},
        {"/dev/ttyUSB0", false}, {"/dev/pts/3", false}, {"ttyS0", false},        {"ttyrfcomm0", false},
    };
    for (const auto& [name, never] : cases)
        EXPECT_EQ(Never_Searched(name), never) << name;
}

TEST(Port_Trouble, Holders_Are_Found_Among_The_Open_Files)
{
    Proc_Fixture proc;
    // The devices, and a link to one as /dev/serial/by-id gives it.
    QTemporaryDir dev;
    const QString device = dev.filePath("ttyUSB0");
    Write_File(device, "");
    // A link named like a /dev/serial/by-id entry points at the device, so holders must be matched
    // through the link's target, not the name given.
    const QString by_id = dev.filePath("usb-FTDI_FT232R-if00-port0");
    ASSERT_TRUE(QFile::link(device, by_id));

    proc.Process(1, "systemd", {"/dev/null"});
    proc.Process(150, "brltty", {}, false);
    proc.Process(200, "ModemManager", {}, false);
    proc.Process(300, "minicom", {"/dev/null", device});
    proc.Process(400, "picocom", {dev.filePath("ttyUSB1")});
    proc.Process(450, "screen", {dev.filePath("ttyUSB1")});
    proc.Process(500, "brltty", {dev.filePath("ttyUSB2")});
    // uptime and self are non-numeric entries like those in the real /proc, and they must yield no
    // holder.
    Write_File(proc.root.filePath("uptime"), "1.0");
    QDir().mkpath(proc.root.filePath("self"));

    struct Case
    {
        const char* name;
        QString device;
        int own_pid;
        QStringList expected;   // "program pid kind confirmed"
    };
    // When no readable process holds the device, only one unreadable service that takes adapters
    // is reported, unconfirmed: brltty at 150, not the modem service at 200. Passing 300 as
    // own_pid excludes minicom, so that device falls back the same way. Two holders come back as
    // 400 then 450.
    const Case cases[] = {
        {"a program of this user holds it", device, 1, {"minicom 300 other seen"}},
        {"named through a link", by_id, 1, {"minicom 300 other seen"}},
        {"two programs hold it", dev.filePath("ttyUSB1"), 1, {"picocom 400 other seen", "screen 450 other seen"}},
        {"brltty seen holding it", dev.filePath("ttyUSB2"), 1, {"brltty 500 brltty seen"}},
        {"none seen: the first service that takes adapters", dev.filePath("ttyUSB3"), 1,
         {"brltty 150 brltty unseen"}},
        {"this program itself is no holder", device, 300, {"brltty 150 brltty unseen"}},
    };
    // Flattens a holder to one string so whole lists compare at once; any kind but the two
    // services prints as other.
    const auto describe = [](const Port_Holder& h) {
        const char* kind = h.Holder_Kind == Port_Holder::Kind::ModemManager ? "modem"
                           : h.Holder_Kind == Port_Holder::Kind::Brltty     ? "brltty"
                                                                             : "other";
        return QStringLiteral("%1 %2 %3 %4").arg(h.Program).arg(h.Pid).arg(kind).arg(h.Confirmed ? "seen" : "unseen");
    };
    for (const Case& c : cases) {
        QStringList found;
        for (const Port_Holder& holder : Find_Port_Holders(c.device, proc.Path(), c.own_pid))
            found.append(describe(holder));
        EXPECT_EQ(found, c.expected) << c.name;
    }
}

TEST(Port_Trouble, No_Holder_Without_One)
{
    Proc_Fixture proc;
    proc.Process(1, "systemd", {"/dev/null"});
    proc.Process(77, "cupsd", {}, false);   // unreadable, but takes no adapters
    EXPECT_TRUE(Find_Port_Holders("/dev/ttyUSB0", proc.Path(), 1234).isEmpty());
    // An empty device name and a missing proc root each give an empty list rather than a failure.
    EXPECT_TRUE(Find_Port_Holders(QString(), proc.Path(), 1234).isEmpty());
    EXPECT_TRUE(Find_Port_Holders("/dev/ttyUSB0", proc.root.filePath("absent"), 1234).isEmpty());
}

TEST(Port_Trouble, Busy_Message_Says_Who_And_What_To_Do)
{
    const Port_Holder modem{200, "ModemManager", Port_Holder::Kind::ModemManager, false};
    const Port_Holder braille{150, "brltty", Port_Holder::Kind::Brltty, true};
    const Port_Holder minicom{300, "minicom", Port_Holder::Kind::Other, true};
    const Port_Holder screen{310, "screen", Port_Holder::Kind::Other, true};
    struct Case
    {
        QList<Port_Holder> holders;
        QStringList says;
        QStringList not_says;
    };
    // Each service kind adds its own advice, and the Other holders are named with their pids in
    // one comma-joined held-open clause. A modem service and a program together give both parts;
    // with no holders the text falls back to a general request to close the program.
    const Case cases[] = {
        {{modem}, {"ModemManager", "udev rule", "sudo systemctl stop ModemManager"}, {"brltty", "held open by"}},
        {{braille}, {"brltty", "sudo apt remove brltty", "udev rule"}, {"systemctl", "held open by"}},
        {{minicom}, {"held open by minicom (300)", "Close that program"}, {"ModemManager", "brltty"}},
        {{minicom, screen}, {"held open by minicom (300), screen (310)"}, {"ModemManager"}},
        {{modem, minicom}, {"sudo systemctl stop ModemManager", "held open by minicom (300)"}, {"brltty"}},
        {{}, {"Close the program that uses it"}, {"held open by", "ModemManager"}},
    };
    for (const Case& c : cases) {
        const QString text = Port_Busy_Message("ttyUSB0", c.holders);
        // Every message starts with the same sentence naming the port, whatever the holders.
        EXPECT_TRUE(text.startsWith("The serial port ttyUSB0 is present, but another program holds it.\n"))
            << text.toStdString();
        for (const QString& part : c.says)
            EXPECT_TRUE(text.contains(part)) << text.toStdString() << " lacks " << part.toStdString();
        for (const QString& part : c.not_says)
            EXPECT_FALSE(text.contains(part)) << text.toStdString() << " has " << part.toStdString();
    }
    EXPECT_EQ(Port_Busy_Caption("ttyUSB0"), "ttyUSB0 (busy)");
}

TEST(Port_Trouble, Busy_Port_Names_Its_Holder_Once_And_Opens_When_Freed)
{
    Proc_Fixture proc;
    proc.Process(1, "systemd", {"/dev/null"});
    // cutecom holds /dev/ plus Line_Name, the rig's port device, so the holder search must name
    // it.
    proc.Process(4242, "cutecom", {"/dev/" + Line_Name});
    Connect_Rig rig;
    // Proc_Root points the supervisor at the fake process tree instead of the system's.
    rig.context->Supervisor.Proc_Root = proc.Path();
    rig.port->Set_Open_Busy(true);
    rig.Open();
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.caption, Line_Name + " (busy)");
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.background, Panel_Colours::Red);
    EXPECT_FALSE(rig.context->Link.Link_Open);
    // A busy open shows a plain text message naming the holder with its pid and without permission
    // wording, and the caption gets the busy suffix on red.
    const QString text = rig.Shown_Message();
    EXPECT_EQ(rig.context->Link.Messages.Kind(), Message_Window::Kind_Text);
    EXPECT_TRUE(text.contains(Line_Name)) << text.toStdString();
    EXPECT_TRUE(text.contains("cutecom (4242)")) << text.toStdString();
    EXPECT_FALSE(text.contains("permission")) << text.toStdString();
    rig.context->Link.Messages.Close();

    // The send timer keeps trying; the message is not repeated.
    rig.clock.Advance(3000);
    EXPECT_FALSE(rig.context->Link.Messages.Shown());
    EXPECT_FALSE(rig.context->Link.Messages.Pending());
    // The port is recorded once in Busy_Ports_Told, and that keeps the repeated failed opens from
    // showing the message again; denied ports are tracked separately and stay empty.
    EXPECT_EQ(rig.context->Supervisor.Busy_Ports_Told(), QStringList{Line_Name});
    EXPECT_TRUE(rig.context->Supervisor.Denied_Ports_Told().isEmpty());

    // The other program closes it: the port opens by itself and the ECU connects.
    rig.port->Set_Open_Busy(false);
    // Once opens succeed, the send timer's next try opens the port with no user step, and the
    // caption loses the busy suffix.
    EXPECT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 5000));
    EXPECT_EQ(rig.context->Link.Panel_PortStatus.caption, Line_Name);
}
