/*
 * Tests the launcher's update step, which replaces program files with waiting copies.
 * Update_Target_Folder picks a subfolder from a file extension. Parse_Update_Line turns one list
 * line into a target and its waiting "_tmp" file. Apply_Updates reads "QuorelGAS.upd" in the
 * program folder, renames each waiting file over its target and returns one Update_Result per
 * line. The fixture builds the program folder one level inside a temporary folder, so files placed
 * beside it show whether any line reached outside.
 */
#include "launcher/Quorel_Launcher_Updates.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Outcome = Update_Result::Outcome;

// SetUp runs before each test and gives every test a fresh "prog" folder with the Language,
// Config, Help and HEX subfolders already made.
class Updates_Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(outside_.isValid());
        // Keeping "prog" below the temporary folder means "../victim" lands in a folder the test
        // owns and can inspect.
        root_ = outside_.path() + "/prog";
        // The empty string makes mkpath create the program folder itself before its subfolders.
        for (const char* folder : {"", "/Language", "/Config", "/Help", "/HEX"})
            ASSERT_TRUE(QDir().mkpath(root_ + folder));
    }
    QString Path(const QString& relative) const { return root_ + "/" + relative; }
    void File(const QString& relative, const QByteArray& text) { Write_File(Path(relative), text); }
    // The list name matches the program name "QuorelGAS" that every test here passes to
    // Apply_Updates.
    void List(const QByteArray& text) { File("QuorelGAS.upd", text); }

    QTemporaryDir outside_;
    QString root_;
};

// Matching is exact and case-sensitive, so ".PDF" and ".Lng" give the empty folder, meaning the
// program folder itself. Note that ".jpg" goes to Language together with ".lng".
TEST(Update_Rules, Target_Folder_By_Extension_Exact_Lower_Case)
{
    struct Case { const char* extension; const char* folder; };
    for (const Case& c : {Case{".jpg", "Language"}, Case{".lng", "Language"}, Case{".cfg", "Config"},
                          Case{".pdf", "Help"}, Case{".hex", "HEX"}, Case{".PDF", ""}, Case{".Lng", ""},
                          Case{".txt", ""}, Case{".exe", ""}, Case{"", ""}})
        EXPECT_EQ(Update_Target_Folder(c.extension), QString(c.folder)) << c.extension;
}

// The waiting name puts "_tmp" before the last extension ("fw.v2.hex" gives "fw.v2_tmp.hex"), and
// a trailing ".exe" is dropped. Blanks and "\r" around the name are trimmed. A slash, a backslash
// or ".." anywhere in the line makes it invalid, even inside a name as in "a..b.lng".
TEST(Update_Rules, Lines_Parse_Into_Target_And_Replacement)
{
    struct Case { const char* line; bool valid; const char* folder; const char* target; const char* waiting; };
    for (const Case& c : {
             Case{"Deutsch.lng", true, "Language", "Deutsch.lng", "Deutsch_tmp.lng"},
             Case{"  F1_Eng.pdf \r", true, "Help", "F1_Eng.pdf", "F1_Eng_tmp.pdf"},
             Case{"F1_Eng.PDF", true, "", "F1_Eng.PDF", "F1_Eng_tmp.PDF"},
             Case{"QuorelGAS", true, "", "QuorelGAS", "QuorelGAS_tmp"},
             Case{"QuorelGAS.exe", true, "", "QuorelGAS", "QuorelGAS_tmp"},
             Case{"fw.v2.hex", true, "HEX", "fw.v2.hex", "fw.v2_tmp.hex"},
             Case{"../QuorelGAS", false, "", "", ""},
             Case{"..", false, "", "", ""},
             Case{"Language/Deutsch.lng", false, "", "", ""},
             Case{"/etc/passwd", false, "", "", ""},
             Case{"..\\x.lng", false, "", "", ""},
             Case{"a..b.lng", false, "", "", ""},
             Case{".profile", true, "", ".profile", ".profile_tmp"},   // a dot file has no extension
             Case{"   ", false, "", "", ""},
         }) {
        const Update_Entry entry = Parse_Update_Line(c.line);
        EXPECT_EQ(entry.valid, c.valid) << c.line;
        if (!c.valid)
            continue;
        EXPECT_EQ(entry.folder, QString(c.folder)) << c.line;
        EXPECT_EQ(entry.target, QString(c.target)) << c.line;
        // The waiting list may hold several names; only its first one is checked here.
        ASSERT_FALSE(entry.waiting.isEmpty());
        EXPECT_EQ(entry.waiting.first(), QString(c.waiting)) << c.line;
    }
}

TEST_F(Updates_Test, Every_Extension_Reaches_Its_Folder)
{
    // CRLF line ends, with one line for each extension, plus a ".txt" file that stays in the
    // program folder.
    List("QuorelGAS\r\nDeutsch.lng\r\nQuorelGAS_load.jpg\r\nTemp.cfg\r\nF1_Eng.pdf\r\nfw.hex\r\nnotes.txt\r\n");
    struct Case { const char* path; const char* waiting; };
    const Case cases[] = {{"QuorelGAS", "QuorelGAS_tmp"},           {"Language/Deutsch.lng", "Language/Deutsch_tmp.lng"},
                          {"Language/QuorelGAS_load.jpg", "Language/QuorelGAS_load_tmp.jpg"},
                          {"Config/Temp.cfg", "Config/Temp_tmp.cfg"}, {"Help/F1_Eng.pdf", "Help/F1_Eng_tmp.pdf"},
                          {"HEX/fw.hex", "HEX/fw_tmp.hex"},         {"notes.txt", "notes_tmp.txt"}};
    for (const Case& c : cases) {
        File(c.path, "old");
        // Each new file's text names its own path, so two replacements swapped with each other
        // would fail the comparison.
        File(c.waiting, QByteArray("new ") + c.path);
    }
    const QList<Update_Result> results = Apply_Updates(root_, "QuorelGAS");
    ASSERT_EQ(results.size(), 7);
    for (const Update_Result& r : results)
        EXPECT_EQ(r.outcome, Outcome::Replaced) << qPrintable(r.line);
    for (const Case& c : cases) {
        EXPECT_EQ(Read_All(Path(c.path)), QByteArray("new ") + c.path);
        EXPECT_FALSE(QFile::exists(Path(c.waiting))) << c.waiting;
    }
    EXPECT_TRUE(QFile::exists(Path("QuorelGAS.upd"))) << "the list stays in place";
}

// The copy placed in Help is a decoy: a capital extension sends the update to the program folder,
// and Help stays untouched.
TEST_F(Updates_Test, Capital_Extension_Targets_The_Program_Folder)
{
    List("F1_Eng.PDF\n");
    File("F1_Eng_tmp.PDF", "new");
    File("Help/F1_Eng_tmp.PDF", "help copy");
    Apply_Updates(root_, "QuorelGAS");
    EXPECT_EQ(Read_All(Path("F1_Eng.PDF")), "new");
    EXPECT_EQ(Read_All(Path("Help/F1_Eng_tmp.PDF")), "help copy");
}

TEST_F(Updates_Test, The_Executable_Stays_Executable)
{
    List("QuorelGAS\n");
    File("QuorelGAS", "#!/bin/sh\n");
    // The old program is executable; the check afterwards requires the owner execute bit on the
    // replaced file as well.
    QFile::setPermissions(Path("QuorelGAS"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    File("QuorelGAS_tmp", "#!/bin/sh\nexit 0\n");
    Apply_Updates(root_, "QuorelGAS");
    EXPECT_EQ(Read_All(Path("QuorelGAS")), "#!/bin/sh\nexit 0\n");
    EXPECT_TRUE(QFile::permissions(Path("QuorelGAS")) & QFile::ExeOwner);
}

TEST_F(Updates_Test, A_Failed_Rename_Keeps_Old_And_New_File)
{
    List("QuorelGAS\nDeutsch.lng\n");
    File("QuorelGAS", "old program");
    File("QuorelGAS_tmp", "new program");
    File("Language/Deutsch.lng", "old texts");
    File("Language/Deutsch_tmp.lng", "new texts");
    // The rename callback refuses every move, so both lines report Failed and both the old and the
    // waiting files keep their text.
    const auto failing = [](const QString&, const QString&) { return false; };
    const QList<Update_Result> results = Apply_Updates(root_, "QuorelGAS", failing);
    ASSERT_EQ(results.size(), 2);
    EXPECT_EQ(results[0].outcome, Outcome::Failed);
    EXPECT_EQ(results[1].outcome, Outcome::Failed);
    EXPECT_EQ(Read_All(Path("QuorelGAS")), "old program");
    EXPECT_EQ(Read_All(Path("QuorelGAS_tmp")), "new program");
    EXPECT_EQ(Read_All(Path("Language/Deutsch.lng")), "old texts");
}

TEST_F(Updates_Test, Hostile_Lines_Change_Nothing_Outside)
{
    // Files beside the program folder that the lines aim at.
    const QString beside = outside_.path();
    Write_File(beside + "/victim", "victim");
    Write_File(beside + "/victim_tmp", "attack");
    Write_File(beside + "/victim.lng", "victim lng");
    Write_File(beside + "/victim_tmp.lng", "attack lng");
    // Seven lines: a parent path, an absolute path, a backslash parent, a climb through Language,
    // a parent path with an extension, a bare folder name and an empty line. Every one of them,
    // the empty line included, must report Ignored.
    List("../victim\n" + beside.toUtf8() + "/victim\n..\\victim\nLanguage/../../victim\n../victim.lng\n"
         "Language\n\n");
    // If the "Language" line were accepted, this file would replace the Language folder; the isDir
    // check below catches that.
    File("Language_tmp", "not a folder");
    const QList<Update_Result> results = Apply_Updates(root_, "QuorelGAS");
    ASSERT_EQ(results.size(), 7);
    for (const Update_Result& r : results)
        EXPECT_EQ(r.outcome, Outcome::Ignored) << qPrintable(r.line);
    EXPECT_EQ(Read_All(beside + "/victim"), "victim");
    EXPECT_EQ(Read_All(beside + "/victim_tmp"), "attack");
    EXPECT_EQ(Read_All(beside + "/victim.lng"), "victim lng");
    EXPECT_TRUE(QFileInfo(Path("Language")).isDir());
}

TEST_F(Updates_Test, A_Folder_Linked_Outside_Is_Not_Entered)
{
    // The Language folder is a link to a folder outside the program folder.
    ASSERT_TRUE(QDir(Path("Language")).removeRecursively());
    ASSERT_TRUE(QDir().mkpath(outside_.path() + "/elsewhere"));
    // Language becomes a link to "elsewhere", so a rename that followed the link would overwrite a
    // file outside the program folder.
    ASSERT_TRUE(QFile::link(outside_.path() + "/elsewhere", Path("Language")));
    Write_File(outside_.path() + "/elsewhere/Deutsch.lng", "victim");
    Write_File(outside_.path() + "/elsewhere/Deutsch_tmp.lng", "attack");
    List("Deutsch.lng\n");
    const QList<Update_Result> results = Apply_Updates(root_, "QuorelGAS");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, Outcome::Ignored);
    EXPECT_EQ(Read_All(outside_.path() + "/elsewhere/Deutsch.lng"), "victim");
}

TEST_F(Updates_Test, A_Replacement_That_Is_A_Link_Is_Not_Taken)
{
    Write_File(outside_.path() + "/secret", "secret");
    // A replacement that is a link counts as absent (No_Replacement), not as an Ignored line.
    ASSERT_TRUE(QFile::link(outside_.path() + "/secret", Path("notes_tmp.txt")));
    File("notes.txt", "old");
    List("notes.txt\n");
    const QList<Update_Result> results = Apply_Updates(root_, "QuorelGAS");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, Outcome::No_Replacement);
    EXPECT_EQ(Read_All(Path("notes.txt")), "old");
}

TEST_F(Updates_Test, Missing_List_Or_Replacement_Or_Bad_Program_Name_Does_Nothing)
{
    // Without a list file, no results come back at all.
    EXPECT_TRUE(Apply_Updates(root_, "QuorelGAS").isEmpty());
    List("QuorelGAS\n");
    File("QuorelGAS", "old");
    const QList<Update_Result> results = Apply_Updates(root_, "QuorelGAS");
    ASSERT_EQ(results.size(), 1);
    EXPECT_EQ(results[0].outcome, Outcome::No_Replacement);
    EXPECT_EQ(Read_All(Path("QuorelGAS")), "old");

    Write_File(outside_.path() + "/Other.upd", "x\n");
    Write_File(outside_.path() + "/prog/x_tmp", "new");
    // A program name that climbs out yields no results, although "Other.upd" and a matching
    // "x_tmp" both exist.
    EXPECT_TRUE(Apply_Updates(root_, "../Other").isEmpty());
}

} // namespace
