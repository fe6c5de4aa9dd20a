/*
 * Tests the application core helpers. They cover putting a waiting launcher update in place,
 * naming and opening help documents and their failure texts, diagram picture candidates, and
 * converting pipe-style file filters. They also cover the single-instance handoff, where a newer
 * start asks the older one to close. The single-instance tests build their names from the process
 * id, and they use Process_Until where an answer only arrives through the event loop.
 */
#include "app/Quorel_Help_Files.h"
#include "app/Quorel_Launcher_Replace.h"
#include "app/Quorel_Single_Instance.h"
#include "language/Quorel_Language_State.h"

#include <QLocalServer>
#include <QTimer>
#include <memory>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "File_Test_Support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Runs the event loop in slices of up to 10 ms until done() holds or the limit expires. It asks
// done() once more at the end, so a condition met in the last slice still counts.
bool Process_Until(const std::function<bool()>& done, int limit_ms = 3000)
{
    QDeadlineTimer deadline(limit_ms);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

// ---------------------------------------------------------------- launcher

TEST(Replace_Launcher, Waiting_Update_Takes_The_Launchers_Name)
{
    QTemporaryDir dir;
    Write_File(dir.filePath("QLoader"), "old launcher");
    Write_File(dir.filePath("QLoader_tmp"), "new launcher");
    // QLoader_tmp replaces QLoader: the call returns true, QLoader then holds the new bytes and
    // the tmp file is gone.
    EXPECT_TRUE(Replace_Launcher(dir.path()));
    EXPECT_EQ(Read_All(dir.filePath("QLoader")), "new launcher");
    EXPECT_FALSE(QFile::exists(dir.filePath("QLoader_tmp")));
}

TEST(Replace_Launcher, Update_Without_An_Old_Launcher_Is_Put_In_Place)
{
    QTemporaryDir dir;
    Write_File(dir.filePath("QLoader_tmp"), "new launcher");
    // With no old QLoader, the update is still renamed into place and the call reports success.
    EXPECT_TRUE(Replace_Launcher(dir.path()));
    EXPECT_EQ(Read_All(dir.filePath("QLoader")), "new launcher");
}

TEST(Replace_Launcher, Without_Update_The_Launcher_Is_Untouched)
{
    QTemporaryDir dir;
    Write_File(dir.filePath("QLoader"), "old launcher");
    // Without QLoader_tmp there is nothing to do: the result is false and the existing launcher
    // keeps its content.
    EXPECT_FALSE(Replace_Launcher(dir.path()));
    EXPECT_EQ(Read_All(dir.filePath("QLoader")), "old launcher");
}

TEST(Replace_Launcher, Failed_Rename_Keeps_The_Old_Launcher)
{
    QTemporaryDir dir;
    // A folder in the launcher's place cannot be replaced by a file.
    ASSERT_TRUE(QDir(dir.path()).mkdir("QLoader"));
    Write_File(dir.filePath("QLoader/inside"), "kept");
    Write_File(dir.filePath("QLoader_tmp"), "new launcher");
    // The rename fails, the call returns false, and both the folder's content and the pending
    // update survive.
    EXPECT_FALSE(Replace_Launcher(dir.path()));
    EXPECT_EQ(Read_All(dir.filePath("QLoader/inside")), "kept");
    EXPECT_EQ(Read_All(dir.filePath("QLoader_tmp")), "new launcher");
}

TEST(Replace_Launcher, Read_Only_Folder_Keeps_Both_Files)
{
    // Root can write into a folder without write permission, so this test would not show a
    // failure.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions";
    QTemporaryDir dir;
    Write_File(dir.filePath("QLoader"), "old launcher");
    Write_File(dir.filePath("QLoader_tmp"), "new launcher");
    // Mode 0500 leaves read and search but no write, so no file in the folder can be renamed or
    // removed.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0500), 0);
    EXPECT_FALSE(Replace_Launcher(dir.path()));
    ::chmod(QFile::encodeName(dir.path()).constData(), 0700);
    // Write permission was given back right after the call, so these reads work and the temporary
    // folder can be removed.
    EXPECT_EQ(Read_All(dir.filePath("QLoader")), "old launcher");
    EXPECT_EQ(Read_All(dir.filePath("QLoader_tmp")), "new launcher");
}

// ---------------------------------------------------------------- help files

TEST(Help_Files, Help_Document_Names)
{
    struct Case
    {
        Tab_Id tab;
        const char* language;
        const char* expected;
    };
    // Every tab in both shipped languages: the names the build gives the
    // documents (docs/help/README.md), "-1" on the AutoCalibration tab only.
    const Case cases[] = {
        {Tab_Id::General, "English", "/p/Help/F1_Eng.pdf"},   {Tab_Id::General, "Deutsch", "/p/Help/F1_Deu.pdf"},
        {Tab_Id::Configuration, "English", "/p/Help/F2_Eng.pdf"},   {Tab_Id::Configuration, "Deutsch", "/p/Help/F2_Deu.pdf"},
        {Tab_Id::Calibration, "English", "/p/Help/F3_Eng.pdf"},   {Tab_Id::Calibration, "Deutsch", "/p/Help/F3_Deu.pdf"},
        {Tab_Id::Oscilloscope, "English", "/p/Help/F4_Eng.pdf"},   {Tab_Id::Oscilloscope, "Deutsch", "/p/Help/F4_Deu.pdf"},
        {Tab_Id::AutoCalibration, "English", "/p/Help/F5-1_Eng.pdf"}, {Tab_Id::AutoCalibration, "Deutsch", "/p/Help/F5-1_Deu.pdf"},
        {Tab_Id::Errors, "English", "/p/Help/F6_Eng.pdf"},   {Tab_Id::Errors, "Deutsch", "/p/Help/F6_Deu.pdf"},
        {Tab_Id::Settings, "English", "/p/Help/F7_Eng.pdf"},   {Tab_Id::Settings, "Deutsch", "/p/Help/F7_Deu.pdf"},
        {Tab_Id::About, "English", "/p/Help/F8_Eng.pdf"},   {Tab_Id::About, "Deutsch", "/p/Help/F8_Deu.pdf"},
        // Another language: the first three letters of its name, or all of a shorter one.
        {Tab_Id::About, "Ru", "/p/Help/F8_Ru.pdf"},
        {Tab_Id::Calibration, "Polski", "/p/Help/F3_Pol.pdf"},
    };
    // The expected path goes into the failure message, so a failing row names itself.
    for (const Case& c : cases)
        EXPECT_EQ(Help_Document_Path("/p/Help", c.tab, c.language), QString(c.expected)) << c.expected;
}

// Only a document that is there goes to the open action, and the open
// action's failure is told apart from a missing file.
TEST(Help_Files, Open_Reports_A_Missing_File_And_A_Failed_Open_Action)
{
    QTemporaryDir dir;
    const QString present = dir.filePath("F1_Eng.pdf");
    Write_File(present, "%PDF-1.4");
    // A folder with a document's name must count as missing, not as a document.
    ASSERT_TRUE(QDir(dir.path()).mkdir("F2_Eng.pdf"));   // a folder of that name is no document
    struct Case
    {
        const char* name;
        QString path;
        bool open_works;
        Help_Failure expected;
        int expected_opens;
    };
    // The open action is called once for a present file, whatever it returns, and never for a
    // missing path or a folder.
    const Case cases[] = {
        {"present, opened", present, true, Help_Failure::None, 1},
        {"present, nothing opens it", present, false, Help_Failure::Not_Opened, 1},
        {"missing", dir.filePath("F3_Eng.pdf"), true, Help_Failure::Missing, 0},
        {"a folder", dir.filePath("F2_Eng.pdf"), true, Help_Failure::Missing, 0},
    };
    for (const Case& c : cases) {
        QList<QUrl> opened;
        // The fake open action records every URL it is given and answers with the row's
        // open_works.
        const auto open = [&](const QUrl& url) {
            opened.append(url);
            return c.open_works;
        };
        EXPECT_EQ(Open_Help_Document(c.path, open), c.expected) << c.name;
        // ASSERT stops this test on a wrong count, so first() below only runs when the count
        // matched.
        ASSERT_EQ(opened.size(), c.expected_opens) << c.name;
        if (!opened.isEmpty()) {
            EXPECT_EQ(opened.first(), QUrl::fromLocalFile(c.path)) << c.name;
        }
    }
    // Without any open action, an existing document is reported as not opened.
    EXPECT_EQ(Open_Help_Document(present, nullptr), Help_Failure::Not_Opened);

    // The messages name the file and say why, in English by default.
    Reset_Language_State();
    EXPECT_EQ(Help_Failure_Text(Help_Failure::Missing, "/p/Help/F1_Eng.pdf"),
              "The help document /p/Help/F1_Eng.pdf does not exist.");
    EXPECT_EQ(Help_Failure_Text(Help_Failure::Not_Opened, "/p/Help/F1_Eng.pdf"),
              "No program could open the help document /p/Help/F1_Eng.pdf. Install a PDF viewer.");
    // Help_Failure::None has no message at all.
    EXPECT_TRUE(Help_Failure_Text(Help_Failure::None, "/p/Help/F1_Eng.pdf").isEmpty());
}

TEST(Help_Files, Diagram_Candidates_Language_Then_English)
{
    // The selected language's three-letter suffix comes first, with English as the fallback.
    EXPECT_EQ(Diagram_Candidates("/p/Language", "KYT-4", "Deutsch"),
              QStringList({"/p/Language/KYT-4_Deu.jpg", "/p/Language/KYT-4_Eng.jpg"}));
}

TEST(Help_Files, Pipe_Filter_Becomes_Qt_Filter)
{
    // Each description|pattern pair becomes "description (patterns)", and pairs are joined by
    // ";;". The description is kept as written, and *.* becomes *.
    EXPECT_EQ(Qt_File_Filter("Scheme (Diagram) files (*.ipg)|*.jpg|All files (*.*)|*.*"),
              QString("Scheme (Diagram) files (*.ipg) (*.jpg);;All files (*.*) (*)"));
    // Semicolons between patterns become blanks inside the one pair of parentheses.
    EXPECT_EQ(Qt_File_Filter("Pictures|*.jpg;*.bmp"), QString("Pictures (*.jpg *.bmp)"));
}

// ---------------------------------------------------------------- single instance

TEST(Single_Instance, Server_Name_Is_Per_User_And_Program_And_Safe)
{
    const QString a = Single_Instance::Make_Server_Name("QuorelGAS");
    const QString b = Single_Instance::Make_Server_Name("Ambrisol");
    // Different program names give different server names.
    EXPECT_NE(a, b);
    EXPECT_TRUE(a.startsWith("QuorelGAS-"));
    EXPECT_TRUE(a.endsWith("-QuorelGAS"));
    // Slashes, blanks and backslashes in the program name do not reach the server name.
    const QString odd = Single_Instance::Make_Server_Name("a/b c\\d");
    EXPECT_FALSE(odd.contains('/'));
    EXPECT_FALSE(odd.contains(' '));
    EXPECT_FALSE(odd.contains('\\'));
}

TEST(Single_Instance, Newer_Instance_Closes_The_Older_And_Takes_Over)
{
    // The process id keeps this name apart from other test runs at the same time.
    const QString name = "Instance_Test_" + QString::number(QCoreApplication::applicationPid());
    int first_closed = 0, second_closed = 0;

    Single_Instance first(name);
    QObject::connect(&first, &Single_Instance::Close_Requested, [&]() { ++first_closed; });
    // The first start finds no one to ask and returns false, yet it listens from then on.
    EXPECT_FALSE(first.Start()) << "nobody to ask yet";
    EXPECT_TRUE(first.Listening());

    Single_Instance second(name);
    QObject::connect(&second, &Single_Instance::Close_Requested, [&]() { ++second_closed; });
    // The second start reached the first: it returns true, it listens itself, and the first has
    // already been asked to close.
    EXPECT_TRUE(second.Start()) << "the first instance was asked";
    EXPECT_TRUE(second.Listening());
    EXPECT_EQ(second.Older_Answer(), Single_Instance::Older::Closing);
    EXPECT_EQ(first_closed, 1);
    EXPECT_EQ(second_closed, 0);

    // A third start now reaches the second, not the first.
    Single_Instance third(name);
    // The third start reaches whoever listens now, the second. Its close request arrives through
    // the event loop, hence Process_Until.
    EXPECT_TRUE(third.Start());
    EXPECT_TRUE(Process_Until([&]() { return second_closed == 1; }));
    // The first instance is not asked a second time.
    EXPECT_EQ(first_closed, 1);
}

TEST(Single_Instance, A_Busy_Older_Instance_Is_Waited_For)
{
    // A firmware transfer runs in the older program: the newer one hears so
    // and goes on only once the older one has ended.
    const QString name = "Busy_Test_" + QString::number(QCoreApplication::applicationPid());
    int first_closed = 0;
    // Held by a unique_ptr so the timer below can destroy it, which ends the older instance.
    auto first = std::make_unique<Single_Instance>(name);
    QObject::connect(first.get(), &Single_Instance::Close_Requested, [&]() { ++first_closed; });
    // Owning Busy with a function that returns true makes this instance answer as busy.
    ASSERT_TRUE(first->Busy.Own([]() { return true; }));
    first->Start();

    Single_Instance second(name);
    ASSERT_TRUE(second.Start());
    EXPECT_EQ(second.Older_Answer(), Single_Instance::Older::Busy);
    EXPECT_EQ(first_closed, 1) << "the older one is told, and closes once idle";

    bool ended = false;
    // After 100 ms the older instance ends. Wait_For_Older_End must keep the event loop turning
    // for this timer to fire at all.
    QTimer::singleShot(100, [&]() {
        ended = true;
        first.reset();
    });
    second.Wait_For_Older_End();
    // ended is only set by the timer, so this shows the wait lasted until the older one was gone.
    EXPECT_TRUE(ended);
}

TEST(Single_Instance, An_Older_Program_That_Does_Not_Answer_Counts_As_Closing)
{
    // A listener that takes the request but never answers, like an older
    // release of the program.
    const QString name = Single_Instance::Make_Server_Name("Mute_Test_" + QString::number(QCoreApplication::applicationPid()));
    // Clears a leftover socket of this name before listen.
    QLocalServer::removeServer(name);
    QLocalServer mute;
    ASSERT_TRUE(mute.listen(name));
    Single_Instance newer("Mute_Test_" + QString::number(QCoreApplication::applicationPid()));
    ASSERT_TRUE(newer.Start());
    // The listener accepts but never replies, so the wait ends with no answer, and that counts as
    // Closing.
    EXPECT_EQ(newer.Older_Answer(200), Single_Instance::Older::Closing);
}

TEST(Single_Instance, Other_Program_Names_Are_Left_Alone)
{
    const QString pid = QString::number(QCoreApplication::applicationPid());
    int closed = 0;
    Single_Instance first("Name_A_" + pid);
    QObject::connect(&first, &Single_Instance::Close_Requested, [&]() { ++closed; });
    first.Start();
    Single_Instance other("Name_B_" + pid);
    // A different name finds no listener, so this start reports no older instance.
    EXPECT_FALSE(other.Start());
    // Gives any stray connection time to arrive before checking that the first was never asked to
    // close.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_EQ(closed, 0);
}
