/*
 * Drives Password_Control against a simulated ECU through Connect_Rig, whose clock is advanced
 * explicitly so timeouts and the delayed dialog close can be checked to the millisecond. Each test
 * builds a fresh Password_Rig, connects, then calls the control's methods as the dialog would. It
 * checks the control's state, its signals counted by Signal_Count, the commands written to the
 * port, the password block the ECU stores and the remembered-passwords file. A write's result is
 * only reported once Writing() turns false, so tests wait on that rather than on fixed delays.
 */
#include "link/Connect_Rig.h"
#include "Signal_Count.h"

#include "config/Quorel_Password_Control.h"
#include "language/Quorel_Text.h"
#include "sim/Quorel_Sim_Profiles.h"

#include <QFileInfo>

#include <algorithm>

namespace {

using Panel = Password_Control::Panel;

// The default ECU for the rig holds a password and an owner text in the slash-separated form that
// the block decoder splits into date, name, phone and comment.
Sim_Ecu_Config Locked_Ecu(const QString& password = "Secret1")
{
    Sim_Ecu_Config config;
    config.Password = password;
    config.Password_Owner = "01.02.2024/Garage Ann//555 0101///ask first";
    return config;
}

// The program on the simulated ECU with the password's view of it.
struct Password_Rig : Connect_Rig
{
    // Defaults to a locked ECU. Any extra_ini lines are handed to Connect_Rig as additional
    // settings text, as the CheckPassword test does.
    explicit Password_Rig(const Sim_Ecu_Config& config = Locked_Ecu(), const QByteArray& extra_ini = {})
        : Connect_Rig(config, extra_ini)
    {
    }
    Password_Control& Password() { return context->Password; }
    QString Passwords_File() const { return dir.path() + "/Passwords.txt"; }
    QString Ecu_Password() const
    {
        // Reads what the simulated ECU actually stores, apart from what the control believes, so
        // tests can compare the two.
        return Decode_Password_Block(ecu->Store().Password_Block).Password;
    }
    // Runs the simulated clock until the control's write has finished; false means it was still
    // writing after limit_ms.
    bool Wait_For_Result(qint64 limit_ms = 5000)
    {
        return clock.Advance_Until([this]() { return !context->Password.Writing(); }, limit_ms);
    }
};

} // namespace

TEST(Password_Control, Unknown_Password_Locks_Until_The_Right_One_Is_Checked)
{
    Password_Rig rig;
    Signal_Count shown(&rig.Password(), &Password_Control::Show_Dialog);
    Signal_Count applied(&rig.Password(), &Password_Control::Access_Applied);
    ASSERT_TRUE(rig.Connect());
    Password_Control& password = rig.Password();
    EXPECT_FALSE(password.Configuration_Access);
    EXPECT_EQ(shown.count, 1);
    // Access_Applied must have fired at least once on connect, and its last value is false while
    // locked.
    ASSERT_FALSE((applied.count == 0));
    EXPECT_FALSE(applied.last.toBool());
    EXPECT_EQ(password.Visible_Panel(), Panel::Check);
    EXPECT_EQ(password.Box.Name, "Garage Ann");
    EXPECT_EQ(password.Box.Phone, "555 0101");
    EXPECT_EQ(password.Box.Comment, "ask first");
    EXPECT_EQ(password.Box.Date, "01.02.2024");
    EXPECT_TRUE(password.Caption_Suffix().endsWith("By setting - Garage Ann"));
    EXPECT_TRUE(password.Owner_Display().join('\n').contains("555 0101"));

    // Wrong, then the right password in another case: both refused, no limit.
    for (const QString& wrong : {QString("secret"), QString("SECRET1"), QString("Secret")}) {
        password.Box.Input = wrong;
        EXPECT_FALSE(password.Check()) << wrong.toStdString();
        EXPECT_FALSE(password.Configuration_Access);
        EXPECT_EQ(password.Prompt_Colour(), 0xFF0000u);
        EXPECT_TRUE(password.Prompt().startsWith(Text("Label_PSW_Incorrect")));
        // A refused attempt clears the input box so the next try starts empty.
        EXPECT_TRUE(password.Box.Input.isEmpty());
    }
    // Refused attempts leave no trace: the remembered-passwords file is not even created.
    EXPECT_FALSE(QFileInfo::exists(rig.Passwords_File()));

    password.Box.Input = "Secret1";
    EXPECT_TRUE(password.Check());
    EXPECT_TRUE(password.Configuration_Access);
    EXPECT_TRUE(applied.last.toBool());
    EXPECT_EQ(password.Result(), Text("Label_PSW_Ok"));
    // On success the checked input is copied into Pass1.
    EXPECT_EQ(password.Box.Pass1, "Secret1");
    // Remembered, readable by its owner only; the dialog closes 2 s later.
    EXPECT_TRUE(Remembered_Passwords(rig.Passwords_File()).Holds("Secret1"));
    // Masking with 0x0FFF drops Qt's Owner flags and keeps the user, group and other flags, so
    // only user read and write may remain.
    EXPECT_EQ(QFileInfo(rig.Passwords_File()).permissions() & 0x0FFF, QFileDevice::ReadUser | QFileDevice::WriteUser);
    // Counting starts only after the successful check, so the later count isolates the timed
    // close.
    Signal_Count closed(&password, &Password_Control::Close_Dialog);
    // 1990 ms is just short of the 2 s delay, and the next 20 ms take it just past.
    rig.clock.Advance(1990);
    EXPECT_EQ(closed.count, 0);
    rig.clock.Advance(20);
    EXPECT_EQ(closed.count, 1);
}

TEST(Password_Control, Remembered_Password_Opens_At_Once_Ignoring_Letter_Case)
{
    struct Case
    {
        const char* remembered;
        bool opens;
    };
    // Each case needs a fresh rig because the stored entry must be in place before Connect looks
    // for it. A case variant opens the ECU; a shorter prefix does not.
    for (const Case c : {Case{"Secret1", true}, Case{"sECRET1", true}, Case{"Secret", false}}) {
        Password_Rig rig;
        ASSERT_TRUE(Remembered_Passwords(rig.Passwords_File()).Store(c.remembered, "", QDateTime::currentDateTime()));
        Signal_Count shown(&rig.Password(), &Password_Control::Show_Dialog);
        ASSERT_TRUE(rig.Connect());
        EXPECT_EQ(rig.Password().Configuration_Access, c.opens) << c.remembered;
        // The dialog only appears when the remembered password failed to open the ECU.
        EXPECT_EQ(shown.count, c.opens ? 0 : 1) << c.remembered;
    }
}

TEST(Password_Control, Without_A_Password_The_Tabs_Stay_Open_And_Check_Password_Offers_Setting)
{
    for (const bool check : {false, true}) {
        // An empty Sim_Ecu_Config carries no password. The CheckPassword line only decides whether
        // the dialog is offered, never whether access is granted.
        Password_Rig rig(Sim_Ecu_Config{}, check ? "CheckPassword True\r\n" : "CheckPassword False\r\n");
        Signal_Count shown(&rig.Password(), &Password_Control::Show_Dialog);
        ASSERT_TRUE(rig.Connect());
        EXPECT_TRUE(rig.Password().Configuration_Access);
        EXPECT_EQ(shown.count, check ? 1 : 0);
        EXPECT_EQ(rig.Password().Visible_Panel(), Panel::Warning);
        EXPECT_TRUE(rig.Password().Owner_Display().isEmpty());
    }
}

TEST(Password_Control, New_Password_Is_Reported_Only_After_The_ECU_Acknowledged_It)
{
    Password_Rig rig(Sim_Ecu_Config{});
    ASSERT_TRUE(rig.Connect());
    Password_Control& password = rig.Password();
    password.Setting();
    EXPECT_EQ(password.Visible_Panel(), Panel::Set);
    // Establish stays disabled while the password boxes are empty or differ.
    EXPECT_FALSE(password.Establish_Enabled());
    password.Box_Changed(Password_Control::Box_Id::Pass1, "new1");
    // The counter shows the typed length, four for this input.
    EXPECT_TRUE(password.Counter().endsWith(" : 4"));
    password.Box_Changed(Password_Control::Box_Id::Pass2, "new2");
    EXPECT_FALSE(password.Establish_Enabled()) << "the two boxes differ";
    password.Box_Changed(Password_Control::Box_Id::Pass2, "new1");
    ASSERT_TRUE(password.Establish_Enabled());
    password.Box_Changed(Password_Control::Box_Id::Name, "Ann");
    password.Box.Save = false;   // remembered anyway

    // Commands written before Establish are skipped when the sequence is examined below.
    const size_t from = rig.port->Writes().size();
    password.Establish();
    EXPECT_TRUE(password.Writing());
    EXPECT_EQ(password.Result(), Text("Label_PSW_Wait"));
    // Ecu_Password keeps its old empty value until the ECU acknowledges the write.
    EXPECT_TRUE(password.Ecu_Password.isEmpty());
    // The block is on its way but not yet acknowledged: nothing reported.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.Last_Command() == 0x38; }, 5000));
    EXPECT_NE(password.Result(), Text("Label_PSW_Set"));
    ASSERT_TRUE(rig.Wait_For_Result());
    EXPECT_EQ(password.Result(), Text("Label_PSW_Set"));
    EXPECT_EQ(password.Ecu_Password, "new1");
    EXPECT_EQ(rig.Ecu_Password(), "new1");
    EXPECT_EQ(Decode_Password_Block(rig.ecu->Store().Password_Block).Name, "Ann");
    // A successful set also switches CheckPassword on in the app settings.
    EXPECT_TRUE(rig.context->App_Settings.CheckPassword);
    EXPECT_TRUE(Remembered_Passwords(rig.Passwords_File()).Holds("new1"));
    EXPECT_FALSE(rig.context->Monitor.Messages.Contains(Text("Error_Transmission")))
        << "the transmission note goes with the acknowledgement";
    const std::vector<int> sent = rig.Commands(from);
    const auto at = std::find(sent.begin(), sent.end(), 0x38);
    ASSERT_NE(at, sent.end());
    // The password write 0x38 must come immediately after 0x23 among the commands sent since
    // Establish.
    EXPECT_EQ(*(at - 1), 0x23) << "announced first";
}

TEST(Password_Control, A_Write_That_Breaks_Off_Says_So_And_Leaves_Access_As_It_Was)
{
    // Locked, then a factory reset whose block the ECU never acknowledges.
    Password_Rig rig;
    ASSERT_TRUE(rig.Connect());
    Password_Control& password = rig.Password();
    ASSERT_FALSE(password.Configuration_Access);
    // Faults are copied, changed and set back, so the other fault flags keep their values.
    Sim_Faults faults = rig.ecu->Faults();
    faults.Password_Write_Unanswered = true;
    rig.ecu->Set_Faults(faults);
    password.Factory_Reset();
    ASSERT_TRUE(password.Writing());
    // 8000 ms leaves room for the unanswered write to give up.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !password.Writing(); }, 8000));
    EXPECT_EQ(password.Result(), Text("Label_PSW_Fail"));
    EXPECT_EQ(password.Result_Colour(), 0xFF0000u);
    // A failed reset leaves access and both views of the password as they were before the attempt.
    EXPECT_FALSE(password.Configuration_Access);
    EXPECT_EQ(password.Ecu_Password, "Secret1");
    EXPECT_EQ(rig.Ecu_Password(), "Secret1");
}

// Another module's request posted before the password's write is picked up
// waits behind it: the password is written and reported, the other request
// runs afterwards.
TEST(Password_Control, A_Request_Posted_Meanwhile_Waits_Behind_The_Password_Write)
{
    Password_Rig rig(Sim_Ecu_Config{});
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    Password_Control& password = rig.Password();
    password.Setting();
    password.Box_Changed(Password_Control::Box_Id::Pass1, "new1");
    password.Box_Changed(Password_Control::Box_Id::Pass2, "new1");
    password.Establish();
    // Counting starts after Establish, so only the commands from here on are examined.
    const size_t from = rig.port->Writes().size();
    // Queued means the link accepted the map read to run later rather than at once.
    EXPECT_EQ(rig.context->Link.Post_Request(Request::Read_Map), Post_Outcome::Queued);
    // Send_Limit_Ms plus a margin bounds how long the password write may take.
    rig.clock.Advance(Password_Control::Send_Limit_Ms + 100);
    EXPECT_FALSE(password.Writing());
    EXPECT_EQ(password.Result(), Text("Label_PSW_Set"));
    EXPECT_EQ(rig.Ecu_Password(), "new1");
    const std::vector<int> commands = rig.Commands(from);
    const auto write = std::find(commands.begin(), commands.end(), 0x38);
    ASSERT_NE(write, commands.end());
    // The map read 0x36 is searched only from the password write onward, so finding it proves it
    // came after.
    EXPECT_NE(std::find(write, commands.end(), 0x36), commands.end()) << "the map read after the password";
}

TEST(Password_Control, Factory_Reset_Without_The_Password_Leaves_Defaults_And_No_Password)
{
    // Starts from a stored ECU profile and adds a password to it.
    Sim_Ecu_Config config = *Sim_Profiles::Profile("4.19");
    config.Password = "Secret1";
    Password_Rig rig(config);
    ASSERT_TRUE(rig.Connect());
    Password_Control& password = rig.Password();
    // Holds a value different from the defaults, to show that Factory_Reset overwrites it before
    // anything is sent.
    rig.context->Config_Data.PG_PrimingTime = 100;
    password.Factory_Reset();
    EXPECT_NE(rig.context->Config_Data.PG_PrimingTime, 100) << "defaults set before they are sent";
    // Ten seconds, because the reset sends more than the password block.
    ASSERT_TRUE(rig.Wait_For_Result(10000));
    EXPECT_EQ(password.Result(), Text("Label_PSW_Def"));
    EXPECT_TRUE(password.Configuration_Access);
    EXPECT_TRUE(password.Ecu_Password.isEmpty());
    EXPECT_TRUE(rig.Ecu_Password().isEmpty());
    EXPECT_TRUE(password.Box.Name.isEmpty());
    // Long writes under 0x3B and 0x3C reached the ECU along with the cleared password.
    EXPECT_FALSE(rig.ecu->Long_Write_Payload(0x3B).isEmpty());
    EXPECT_FALSE(rig.ecu->Long_Write_Payload(0x3C).isEmpty());
}

TEST(Password_Control, Delete_Clears_The_Password_Once_Acknowledged)
{
    Password_Rig rig;
    // The remembered password opens the ECU on connect, so Delete runs with access already
    // granted.
    ASSERT_TRUE(Remembered_Passwords(rig.Passwords_File()).Store("Secret1", "", QDateTime::currentDateTime()));
    ASSERT_TRUE(rig.Connect());
    Password_Control& password = rig.Password();
    ASSERT_TRUE(password.Configuration_Access);
    // With access granted, activating the dialog shows the Set panel.
    password.Dialog_Activated();
    EXPECT_EQ(password.Visible_Panel(), Panel::Set);
    password.Delete();
    EXPECT_EQ(password.Box.Name, "Garage Ann") << "nothing changes before the acknowledgement";
    ASSERT_TRUE(rig.Wait_For_Result());
    EXPECT_EQ(password.Result(), Text("Label_PSW_Clr"));
    EXPECT_TRUE(rig.Ecu_Password().isEmpty());
    EXPECT_TRUE(password.Box.Name.isEmpty());
    EXPECT_TRUE(password.Caption_Suffix().isEmpty());
}

TEST(Password_Control, Owner_Boxes_Share_46_Characters)
{
    // Box limits need no connection, so this rig is never connected.
    Password_Rig rig(Sim_Ecu_Config{});
    Password_Control& password = rig.Password();
    password.Setting();
    password.Box_Entered(Password_Control::Box_Id::Name);
    password.Box_Changed(Password_Control::Box_Id::Name, QString(20, 'n'));
    password.Box_Changed(Password_Control::Box_Id::Phone, QString(12, '5'));
    // A 20-character name and a 12-character phone leave 11 of the shared 46 characters, and the
    // counter shows that figure.
    EXPECT_EQ(password.Free(), 11);
    EXPECT_TRUE(password.Counter().endsWith(" : 11"));
    // With 11 free, the empty comment box may take 8 while the 20-character name box may grow to
    // 31.
    EXPECT_EQ(password.Box_Limit(Password_Control::Box_Id::Comment), 8);
    EXPECT_EQ(password.Box_Limit(Password_Control::Box_Id::Name), 31);
}
