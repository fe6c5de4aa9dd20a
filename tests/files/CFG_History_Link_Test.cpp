/*
 * Integration tests that run history copies and the file-difference report over the simulated ECU
 * and the link. History_Rig sets the simulated car number and points the configuration folder into
 * the rig's temporary directory. It also replaces the file clock with its own `now` field, so each
 * test picks the time stamp of a save. Save_Through_Sequencer queues a save and pumps the virtual
 * clock until the link has no pending request, so the file is read only after the sequenced save
 * has run. Report_Rig wires the difference trigger to link, configuration and live-sample events
 * and counts its Due signals.
 */
#include "link/Connect_Rig.h"

#include "File_Test_Support.h"
#include "Replace_Owner.h"

#include "files/Quorel_CFG_Actions.h"
#include "files/Quorel_CFG_Diff_Report.h"
#include "files/Quorel_CFG_History.h"
#include "monitor/Quorel_Live_Decode.h"

#include <QDir>
#include <QDirIterator>

namespace {

// Start value of the rig's clock, so a save made without moving `now` gets the copy name
// 2009.03/17_14.05.
const QDateTime First_Save(QDate(2009, 3, 17), QTime(14, 5));

// The program over the simulated ECU, whose car number names the client file.
struct History_Rig : Connect_Rig
{
    // Returned by the replaced CFG_Files.Now, so tests move the time of the next history copy by
    // assigning here before a save.
    QDateTime now = First_Save;

    // The default car number is what the connected program names its client file after: "AB123"
    // gives AB123.cfg.
    explicit History_Rig(const QString& car_num = "AB123")
    {
        // The store is copied out, edited and set back whole, so the simulated ECU sees one
        // consistent change.
        Sim_Ecu_Store store = ecu->Store();
        store.Car_Num = Sim_Ecu_Store::Make_Car_Num(car_num);
        store.Parameters['_'] = 0x8014;   // PG_Time 0, PG_Delay 20
        ecu->Set_Store(store);
        // The path is set before the folder exists; the mkpath below makes it so that saves have
        // somewhere to land.
        context->App_Settings.CFG_File_Path = Folder();
        QDir().mkpath(Folder());
        // The lambda captures this, so the rig must outlive every save made through CFG_Files.
        Replace_Owner(context->CFG_Files.Now, [this]() { return now; });
    }
    QString Folder() const { return dir.path() + "/Config"; }
    // Collects every file under History at any depth, as paths relative to the configuration
    // folder (mid drops the folder and its slash), sorted so the result does not depend on listing
    // order.
    QStringList Copies() const
    {
        QStringList found;
        for (QDirIterator it(Folder() + "/History", QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            found << it.next().mid(Folder().size() + 1);
        found.sort();
        return found;
    }
    // Save_Requested must only queue Request::Save_File; the save itself runs when the clock is
    // advanced, for up to 2000 ms, until the pending request reads 0.
    void Save_Through_Sequencer()
    {
        context->CFG_Files.Save_Requested();
        ASSERT_EQ(context->Link.Pending_Request(), Request::Save_File);
        ASSERT_TRUE(clock.Advance_Until([this]() { return context->Link.Pending_Request() == 0; }, 2000));
    }
};

TEST(CFG_History_Link, Each_Save_Leaves_A_Dated_Copy_Equal_To_What_Was_Saved_Then)
{
    History_Rig rig;
    ASSERT_TRUE(rig.Connect());
    // Lets the connection run 3 s, after which the client file name must follow the ECU's car
    // number.
    rig.clock.Advance(3000);
    ASSERT_EQ(rig.context->App_Settings.CFG_File_Name, "AB123.cfg");
    rig.Save_Through_Sequencer();
    const QByteArray first = Read_All(rig.Folder() + "/AB123.cfg");
    // March 17 14:05 plus 20 days and one hour is April 6 15:05, so the second copy lands in the
    // 2009.04 month folder as 06_15.05.cfg.
    rig.now = First_Save.addDays(20).addSecs(3600);
    // A changed owner makes the second file's bytes differ, so the two copies can be told apart.
    rig.context->Config_Data.User_Name = "Changed owner";
    rig.Save_Through_Sequencer();
    const QByteArray second = Read_All(rig.Folder() + "/AB123.cfg");
    ASSERT_NE(first, second);
    EXPECT_EQ(rig.Copies(), (QStringList{"History/AB123/2009.03/17_14.05.cfg", "History/AB123/2009.04/06_15.05.cfg"}));
    EXPECT_EQ(Read_All(rig.Folder() + "/History/AB123/2009.03/17_14.05.cfg"), first);
    EXPECT_EQ(Read_All(rig.Folder() + "/History/AB123/2009.04/06_15.05.cfg"), second);
}

// Save is called directly, without connecting; the history copy is made only after the file itself
// was written.
TEST(CFG_History_Link, A_Failed_Save_Leaves_No_Copy_And_The_Old_File)
{
    History_Rig rig;
    rig.context->App_Settings.CFG_File_Name = "CAR4.cfg";
    // A folder in place of the file: the save cannot replace it.
    QDir().mkpath(rig.Folder() + "/CAR4.cfg");
    EXPECT_FALSE(rig.context->CFG_Files.Save().Ok);
    // Not even the History folder is made when the save fails.
    EXPECT_FALSE(QFileInfo::exists(rig.Folder() + "/History"));
    EXPECT_TRUE(QFileInfo(rig.Folder() + "/CAR4.cfg").isDir());
}

// A plain file named History blocks the copy, but the save still succeeds and its bytes are on
// disk.
TEST(CFG_History_Link, A_History_Folder_That_Cannot_Be_Made_Is_Reported_And_The_File_Stays_Saved)
{
    History_Rig rig;
    rig.context->App_Settings.CFG_File_Name = "CAR5.cfg";
    Write_File(rig.Folder() + "/History", "a file where the folder goes");
    const CFG_Save_Result result = rig.context->CFG_Files.Save();
    EXPECT_TRUE(result.Ok);
    EXPECT_EQ(Read_All(rig.Folder() + "/CAR5.cfg"), result.Bytes);
    const QString shown = rig.Shown_Message();
    // The shown message is the history folder's path, then ": " and the reason.
    EXPECT_TRUE(shown.startsWith(rig.Folder() + "/History: ")) << shown.toStdString();
}

// Write_Temp's copy goes to the Temp car folder, named from Temp.cfg like any client file, and
// holds the same bytes.
TEST(CFG_History_Link, Temp_Cfg_Gets_Its_Copy_Under_Temp)
{
    History_Rig rig;
    ASSERT_TRUE(rig.context->CFG_Files.Write_Temp().Ok);
    EXPECT_EQ(rig.Copies(), QStringList{"History/Temp/2009.03/17_14.05.cfg"});
    EXPECT_EQ(Read_All(rig.Folder() + "/History/Temp/2009.03/17_14.05.cfg"), Read_All(rig.Folder() + "/Temp.cfg"));
}

// The report's trigger wired as the program wires it.
struct Report_Rig : History_Rig
{
    // Fires Due from the connection, configuration-read and live-sample events it is connected to
    // below.
    CFG_Diff_Trigger trigger;
    // Counts Due signals so a test can tell the report fell due once per connection.
    int due = 0;
    Report_Rig()
    {
        Link_Events* events = &context->Link.Events;
        QObject::connect(events, &Link_Events::Connected, &trigger, &CFG_Diff_Trigger::Connected);
        QObject::connect(events, &Link_Events::Disconnected, &trigger, &CFG_Diff_Trigger::Disconnected);
        QObject::connect(&context->Config_News, &Config_Events::Configuration_Read, &trigger,
                         &CFG_Diff_Trigger::Configuration_Read);
        QObject::connect(&context->Monitor.Live, &Live_Decoder::Live_Sample_Decoded, &trigger,
                         &CFG_Diff_Trigger::Live_Sample);
        QObject::connect(&trigger, &CFG_Diff_Trigger::Due, [this]() { ++due; });
    }
    // Compares AB123.cfg with the record, calibration and grid values held in memory; grid cells
    // are passed as the key/value pairs the file would hold.
    std::vector<CFG_Difference> Differences() const
    {
        std::vector<CFG_Grid_Cell> grids;
        for (auto& [key, value] : context->Grids.File_Keys())
            grids.push_back({key, value});
        return ECU_File_Differences(Folder() + "/AB123.cfg", context->Config_Data, context->Calibration, grids);
    }
};

TEST(CFG_History_Link, After_Connecting_The_Report_Lists_What_The_File_Holds_Otherwise)
{
    Report_Rig rig;
    ASSERT_TRUE(rig.Connect());
    // Waits up to 10 s of virtual time for the first Due.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.due > 0; }, 10000));
    // A file written from what the ECU holds agrees.
    rig.context->CFG_Files.Save();
    EXPECT_TRUE(rig.Differences().empty());
    // A parameter changed by hand is listed; another owner is no difference.
    QByteArray text = Read_All(rig.Folder() + "/AB123.cfg");
    // The search texts follow the saved layout, key padded to 29 columns, then value and a blank;
    // a layout change would leave the text unreplaced and the size check below would fail.
    text.replace("PG_Delay                     20 ", "PG_Delay                     9 ");
    // Inserts an owner where the saved value was empty; owner texts are not counted as
    // differences.
    text.replace("User_Name                    ", "User_Name                    Someone else");
    Write_File(rig.Folder() + "/AB123.cfg", text);
    const std::vector<CFG_Difference> found = rig.Differences();
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].Key, "PG_Delay");
    EXPECT_EQ(found[0].First, "20");
    EXPECT_EQ(found[0].Second, "9");
    // Once per connection.
    rig.clock.Advance(3000);
    EXPECT_EQ(rig.due, 1);
}

} // namespace
