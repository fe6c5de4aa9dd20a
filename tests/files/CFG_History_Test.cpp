/*
 * Unit tests of history copy paths and writes, and of Atomic_Create. History_Copy_Path builds
 * Folder/History/<car>/<year.month>/<day_hour.minute>.cfg from a client file name and a time.
 * History_Copy writes the bytes there and reports Ok, Path and Error. A History_Copies_Made record
 * passed across calls marks the copies one station made. A later save in the same minute replaces
 * that station's own copy, while another's copy is kept and a numbered one (.2, .3, ...) is added
 * beside it. Atomic_Create makes a file only when none exists at the path, and reports Exists when
 * one does.
 */
#include "files/Quorel_CFG_History.h"

#include "core/Quorel_Atomic_Save.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// The 42 seconds never show in a name: copies are named to the minute, so 10 s later is the same
// copy and 60 s later is 14.06.
const QDateTime March_17_14_05(QDate(2009, 3, 17), QTime(14, 5, 42));

TEST(CFG_History, Copy_Path_Is_Car_Month_Day_And_Minute)
{
    struct Case
    {
        const char* Name;
        QDateTime Now;
        const char* Expected;
    };
    // Month, day, hour and minute are zero-padded to two digits: 1 December 09:07 gives
    // 2024.12/01_09.07.
    const Case cases[] = {
        {"AB123.cfg", March_17_14_05, "/c/History/AB123/2009.03/17_14.05.cfg"},
        // The car folder is the text before the last point.
        {"AB.12.3.cfg", March_17_14_05, "/c/History/AB.12.3/2009.03/17_14.05.cfg"},
        {"Temp.cfg", QDateTime(QDate(2024, 12, 1), QTime(9, 7)), "/c/History/Temp/2024.12/01_09.07.cfg"},
        // Hours on a 24-hour clock.
        {"X.cfg", QDateTime(QDate(2010, 1, 5), QTime(23, 59, 59)), "/c/History/X/2010.01/05_23.59.cfg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(History_Copy_Path("/c", c.Name, c.Now), QLatin1String(c.Expected)) << c.Name;
}

TEST(CFG_History, Copy_Holds_The_Saved_Bytes_And_A_Second_Save_In_The_Minute_Replaces_It)
{
    QTemporaryDir dir;
    History_Copies_Made made;
    // `made` is shared by the three calls below, so they count as one station's saves.
    History_Result first = History_Copy(dir.path(), "AB123.cfg", "first\r\n", March_17_14_05, &made);
    ASSERT_TRUE(first.Ok) << first.Error.toStdString();
    EXPECT_EQ(first.Path, dir.path() + "/History/AB123/2009.03/17_14.05.cfg");
    EXPECT_EQ(Read_All(first.Path), "first\r\n");
    // Same minute, same station: the copy's path stays and its bytes are replaced.
    History_Result second = History_Copy(dir.path(), "AB123.cfg", "second\r\n", March_17_14_05.addSecs(10), &made);
    ASSERT_TRUE(second.Ok);
    EXPECT_EQ(second.Path, first.Path);
    EXPECT_EQ(Read_All(first.Path), "second\r\n");
    // The next minute is a copy of its own.
    History_Result third = History_Copy(dir.path(), "AB123.cfg", "third\r\n", March_17_14_05.addSecs(60), &made);
    EXPECT_EQ(QFileInfo(third.Path).fileName(), "17_14.06.cfg");
    // Exactly two copies: the same-minute save replaced its file rather than adding one.
    EXPECT_EQ(QDir(dir.path() + "/History/AB123/2009.03").entryList(QDir::Files).size(), 2);
}

TEST(CFG_History, Another_Stations_Copy_Of_The_Same_Minute_Is_Kept)
{
    QTemporaryDir dir;
    const QString month = dir.path() + "/History/AB123/2009.03";
    // Three records stand for three stations saving the same client in the same minute.
    History_Copies_Made office, laptop, third_station;
    ASSERT_TRUE(History_Copy(dir.path(), "AB123.cfg", "office\r\n", March_17_14_05, &office).Ok);
    // The plain name already holds the office's copy, which laptop did not make, so laptop gets
    // the next free number, .2.
    const History_Result second = History_Copy(dir.path(), "AB123.cfg", "laptop\r\n", March_17_14_05, &laptop);
    ASSERT_TRUE(second.Ok);
    EXPECT_EQ(second.Path, month + "/17_14.05.2.cfg");
    EXPECT_EQ(Read_All(month + "/17_14.05.cfg"), "office\r\n");
    EXPECT_EQ(Read_All(second.Path), "laptop\r\n");
    // Each station's later save of the minute replaces its own copy only.
    ASSERT_TRUE(History_Copy(dir.path(), "AB123.cfg", "laptop 2\r\n", March_17_14_05, &laptop).Ok);
    ASSERT_TRUE(History_Copy(dir.path(), "AB123.cfg", "office 2\r\n", March_17_14_05, &office).Ok);
    EXPECT_EQ(Read_All(month + "/17_14.05.cfg"), "office 2\r\n");
    EXPECT_EQ(Read_All(month + "/17_14.05.2.cfg"), "laptop 2\r\n");
    // A third station, or a run that knows no copies of its own.
    EXPECT_EQ(History_Copy(dir.path(), "AB123.cfg", "third\r\n", March_17_14_05, &third_station).Path,
              month + "/17_14.05.3.cfg");
    // Without a record the call owns no copy, so it can replace none and takes .4.
    EXPECT_EQ(History_Copy(dir.path(), "AB123.cfg", "unowned\r\n", March_17_14_05).Path, month + "/17_14.05.4.cfg");
    // The same bytes as a copy there: nothing new.
    EXPECT_EQ(History_Copy(dir.path(), "AB123.cfg", "office 2\r\n", March_17_14_05).Path, month + "/17_14.05.cfg");
    // Hidden files are counted too, so a leftover temporary dot file would also fail the count of
    // 4.
    EXPECT_EQ(QDir(month).entryList(QDir::Files | QDir::Hidden).size(), 4);
}

TEST(CFG_History, Atomic_Create_Never_Replaces_A_File)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/17_14.05.cfg";
    const Atomic_Create_Result made = Atomic_Create(path, "one");
    ASSERT_TRUE(made.Ok) << made.Error.toStdString();
    const Atomic_Create_Result again = Atomic_Create(path, "two");
    EXPECT_FALSE(again.Ok);
    EXPECT_TRUE(again.Exists);
    EXPECT_EQ(Read_All(path), "one");
    // The created file must be readable by others.
    EXPECT_EQ(QFileInfo(path).permissions() & QFileDevice::ReadOther, QFileDevice::ReadOther);
    // No temporary file stays behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
    // A missing parent folder is a failure that is not Exists, and it carries an error text.
    const Atomic_Create_Result nowhere = Atomic_Create(dir.path() + "/none/x.cfg", "x");
    EXPECT_FALSE(nowhere.Ok);
    EXPECT_FALSE(nowhere.Exists);
    EXPECT_FALSE(nowhere.Error.isEmpty());
}

TEST(CFG_History, A_Folder_That_Cannot_Be_Made_Ends_With_The_Systems_Text)
{
    QTemporaryDir dir;
    // "History" is a file: the tree cannot go below it.
    Write_File(dir.path() + "/History", "not a folder");
    const History_Result blocked = History_Copy(dir.path(), "AB123.cfg", "x", March_17_14_05);
    EXPECT_FALSE(blocked.Ok);
    EXPECT_TRUE(blocked.Error.contains("History")) << blocked.Error.toStdString();
    // Text after the first ": " must be present: the system's reason follows the folder name.
    EXPECT_FALSE(blocked.Error.section(": ", 1).isEmpty());

    // A read-only configuration folder: no history root can be made.
    QTemporaryDir ro;
    // Read and execute only, so nothing can be created inside.
    ASSERT_EQ(::chmod(QFile::encodeName(ro.path()).constData(), 0555), 0);
    // Root is not held back by mode bits, so the check runs only for other users.
    if (::geteuid() != 0) {
        const History_Result denied = History_Copy(ro.path(), "AB123.cfg", "x", March_17_14_05);
        EXPECT_FALSE(denied.Ok);
        // "ermission" matches both capitalised and lower-case forms of the system's text.
        EXPECT_TRUE(denied.Error.contains("ermission")) << denied.Error.toStdString();
    }
    ::chmod(QFile::encodeName(ro.path()).constData(), 0755);
}

TEST(CFG_History, A_Car_Folder_Name_Never_Leaves_The_History_Tree)
{
    QTemporaryDir dir;
    // The text before the last point of "..cfg" is ".", which is turned into "_" so the copy stays
    // inside History.
    const History_Result copy = History_Copy(dir.path(), "..cfg", "x", March_17_14_05);
    ASSERT_TRUE(copy.Ok);
    EXPECT_TRUE(copy.Path.startsWith(dir.path() + "/History/_/")) << copy.Path.toStdString();
}

} // namespace
