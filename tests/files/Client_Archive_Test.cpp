/*
 * Tests of the client archive, client list, client search and prefix index behind the client file
 * browser. Client_Archive scans a configuration folder on another thread through a replaceable
 * file system and reads a few client keys of each .cfg file into shared Client_Entry records. It
 * keeps an index file in the folder to show the last run's entries before any scan, and sends
 * Entries_Changed with the entries added, replaced and removed. Client_List builds rows from the
 * archive and follows those changes in place. Client_Search matches typed text through the
 * archive's First_Match prefix lookup, which must agree with a walk entry by entry.
 * Counting_File_System counts calls, records those made on the main thread and can hold the
 * listing back.
 */
#include "files/Quorel_Client_Archive.h"
#include "files/Quorel_Client_List.h"
#include "files/Quorel_Client_Prefix_Index.h"
#include "files/Quorel_Client_Search.h"

#include "config/Quorel_Configuration.h"
#include "core/Quorel_Atomic_Save.h"
#include "core/Quorel_Clock.h"

#include "Counting_File_System.h"
#include "File_Test_Support.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <map>

namespace {

// Key padded to 29 columns, then value, an empty remark and CR LF: Line("Work_Gas", "12") is
// "Work_Gas", 21 blanks, "12 {}" and CR LF.
QByteArray Line(const char* key, const char* value) { return QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n"; }

// Events handled (the scanning thread's batches come as events) until
// done() holds; the virtual clock moves on meanwhile when asked to.
// The virtual clock stops at clock_limit_ms.
bool Pump_Until(const std::function<bool()>& done, Virtual_Clock* clock = nullptr, int limit_ms = 10000,
                qint64 clock_limit_ms = std::numeric_limits<qint64>::max())
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        if (waited.elapsed() > limit_ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (clock && clock->Now_Ms() < clock_limit_ms)
            clock->Advance(5);
        else
            QThread::msleep(1);
    }
    return true;
}

// A configuration folder and the archive kept of it.
struct Archive_Folder
{
    QTemporaryDir dir;
    Virtual_Clock clock;
    std::shared_ptr<Counting_File_System> files = std::make_shared<Counting_File_System>();
    std::unique_ptr<Client_Archive> archive;
    // Every Entries_Changed of the current archive, in order; New_Run does not clear it.
    std::vector<Client_Archive_Change> changes;

    Archive_Folder() { New_Run(); }
    // The program started again: nothing kept in memory.
    void New_Run()
    {
        archive.reset();
        files = std::make_shared<Counting_File_System>();
        archive = std::make_unique<Client_Archive>(clock);
        archive->Set_File_System(files);
        QObject::connect(archive.get(), &Client_Archive::Entries_Changed,
                         [this](const Client_Archive_Change& change) { changes.push_back(change); });
    }
    // Written in place, unlike Save, which renames a whole file into place.
    void Add(const QString& name, const QByteArray& text) { Write_File(dir.path() + "/" + name, text); }
    // Saved as a station saves: whole, renamed into place.
    void Save(const QString& name, const QByteArray& text) { ASSERT_TRUE(Atomic_Save(Path() + "/" + name, text).Ok); }
    QString Path() const { return dir.path(); }
    // A scan of the folder, waited for.
    bool Scan()
    {
        archive->Refresh(Path());
        return Wait();
    }
    // Up to 10 s of real time for the archive to stop scanning.
    bool Wait() { return Pump_Until([this]() { return !archive->Scanning(); }); }
    std::map<QString, Client_Entry_Ptr> By_Name() const
    {
        std::map<QString, Client_Entry_Ptr> named;
        for (const Client_Entry_Ptr& entry : archive->Entries())
            named[entry->File_Name] = entry;
        return named;
    }
    QString Value(const QString& name, int key) const
    {
        const Client_Entry_Ptr entry = archive->Find(name);
        return entry ? entry->Value(key) : QStringLiteral("<none>");
    }
};

TEST(Client_Archive, Lists_What_It_Can_Of_Bad_Files_And_Only_Client_Files)
{
    Archive_Folder folder;
    // The "=" form with an upper-case key is read like a padded line.
    folder.Add("GOOD.cfg", Line("Work_Gas", "12") + Line("Car_Model", "Sedan 2.0") + "USER_NAME=Ann\r\n" +
                               Line("Car_Comments", "one\x1d\x1atwo"));
    folder.Add("EMPTY.cfg", "");
    folder.Add("GARBAGE.cfg", QByteArray("\x00\xff\x01{[[\r\n=\r\n\x7f", 12));
    folder.Add("NOCAR.cfg", Line("RPM_Filter", "15"));
    folder.Add("UNREAD.cfg", Line("Car_Model", "Hidden"));
    // Values with a path in them are texts, never names of files.
    folder.Add("PATH.cfg", Line("Car_Model", "../../etc/passwd"));
    folder.Add("notes.txt", Line("Car_Model", "Not a client"));
    // A folder named like a client file, which must not be listed.
    QDir(folder.Path()).mkdir("DIR.cfg");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path() + "/UNREAD.cfg").constData(), 0), 0);
    // Root reads files of mode 0, so the unreadable case is checked only for other users.
    const bool can_deny = ::geteuid() != 0;

    ASSERT_TRUE(folder.Scan());
    const auto named = folder.By_Name();
    std::vector<QString> names;
    for (auto& [name, entry] : named)
        names.push_back(name);
    // Every regular .cfg file is listed, even empty, garbled or unreadable ones; notes.txt and the
    // folder are not.
    EXPECT_EQ(names, (std::vector<QString>{"EMPTY.cfg", "GARBAGE.cfg", "GOOD.cfg", "NOCAR.cfg", "PATH.cfg",
                                           "UNREAD.cfg"}));
    const Client_Entry& good = *named.at("GOOD.cfg");
    // The car number is the file name without ".cfg".
    EXPECT_EQ(good.Car_Num(), QStringLiteral("GOOD"));
    EXPECT_EQ(good.Value(Client_Car_Model), "Sedan 2.0");
    EXPECT_EQ(good.Value(Client_User_Name), "Ann");
    EXPECT_EQ(good.Value(Client_Car_Comments), "one\x1d\x1atwo");
    // Raw keeps the remark that Value drops; a key absent from the file has no raw text.
    EXPECT_EQ(good.Raw(Client_Car_Model), "Sedan 2.0 {}");
    EXPECT_FALSE(good.Raw(Client_Car_Engine).has_value());
    for (const char* name : {"EMPTY.cfg", "GARBAGE.cfg", "NOCAR.cfg"}) {
        EXPECT_TRUE(named.at(name)->Readable) << name;
        for (int k = 0; k < Client_Key_Count; ++k)
            EXPECT_TRUE(named.at(name)->Value(k).isEmpty()) << name << " " << k;
    }
    EXPECT_EQ(named.at("PATH.cfg")->Value(Client_Car_Model), "../../etc/passwd");
    if (can_deny) {
        EXPECT_FALSE(named.at("UNREAD.cfg")->Readable);
    }

    Client_List list;
    list.Rebuild(*folder.archive);
    // The list leaves unreadable entries out: 5 rows when reading could be denied, 6 as root.
    EXPECT_EQ(list.rowCount(), can_deny ? 5 : 6);
    EXPECT_EQ(Client_List().rowCount(), 0);
    ::chmod(QFile::encodeName(folder.Path() + "/UNREAD.cfg").constData(), 0644);
}

TEST(Client_Archive, Takes_The_First_Of_Duplicate_Keys_And_Stops_After_The_Last_Key)
{
    QTemporaryDir dir;
    QByteArray text;
    for (const char* key : {"Car_Model", "Car_Engine", "Car_Jet", "Date_Mounting", "User_Name", "User_Phone",
                            "User_Address", "Car_Comments", "Date_Save"})
        text += Line(key, key);
    // A second Car_Model after all nine keys, which must not replace the first.
    text += Line("Car_Model", "second");
    // A long tail after the keys is never read: a line cut in the middle of
    // a character block would otherwise show.
    text += QByteArray(200000, 'x');
    Write_File(dir.path() + "/A.cfg", text);
    Client_Entry entry;
    ASSERT_TRUE(Read_Client_Keys(dir.path() + "/A.cfg", entry));
    EXPECT_EQ(entry.Value(Client_Car_Model), "Car_Model");
    EXPECT_EQ(entry.Value(Client_Date_Save), "Date_Save");
    // A missing file gives false and marks the entry unreadable.
    EXPECT_FALSE(Read_Client_Keys(dir.path() + "/missing.cfg", entry));
    EXPECT_FALSE(entry.Readable);
}

TEST(Client_Archive, A_Rescan_Reads_Only_New_And_Changed_Files_And_Drops_Gone_Ones)
{
    Archive_Folder folder;
    folder.Add("A.cfg", Line("Car_Model", "Old"));
    folder.Add("B.cfg", Line("Car_Model", "Same"));
    folder.Add("C.cfg", Line("Car_Model", "Goes"));
    ASSERT_TRUE(folder.Scan());
    // The first scan reads all three files.
    EXPECT_EQ(folder.archive->Last_Scan().Files_Read, 3);
    const Client_Entry_Ptr same = folder.archive->Find("B.cfg");

    // Stamps written within the last seconds are not trusted: a file saved
    // twice within its time stamp's resolution would otherwise be missed.
    // Old files are read once only.
    for (const char* name : {"A.cfg", "B.cfg", "C.cfg"}) {
        const QByteArray path = QFile::encodeName(folder.Path() + "/" + name);
        // Setting an old stamp makes the next scan read the files once more; after that they are
        // trusted.
        struct timespec times[2] = {{1600000000, 0}, {1600000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.constData(), times, 0), 0);
    }
    ASSERT_TRUE(folder.Scan());
    const int opens_before = folder.files->opens;
    ASSERT_TRUE(folder.Scan());
    EXPECT_EQ(folder.archive->Last_Scan().Files_Read, 0);
    // The second scan after stamping opens no file at all.
    EXPECT_EQ(folder.files->opens - opens_before, 0);

    folder.changes.clear();
    folder.Save("A.cfg", Line("Car_Model", "Newer text"));
    QFile::remove(folder.Path() + "/C.cfg");
    folder.Save("D.cfg", Line("User_Name", "New client"));
    ASSERT_TRUE(folder.Scan());
    // Only A.cfg, saved again, and the new D.cfg are read; C.cfg is dropped without a read.
    EXPECT_EQ(folder.archive->Last_Scan().Files_Read, 2);
    EXPECT_EQ(folder.Value("A.cfg", Client_Car_Model), "Newer text");
    EXPECT_EQ(folder.Value("D.cfg", Client_User_Name), "New client");
    EXPECT_EQ(folder.archive->Find("C.cfg"), nullptr);
    // The same shared pointer, not an equal copy, so holders of B.cfg's entry see no change.
    EXPECT_EQ(folder.archive->Find("B.cfg"), same) << "an unchanged file keeps its entry";
    EXPECT_EQ(folder.archive->Entries().size(), 3u);
    // What an open list follows: one replaced, one added, one removed.
    size_t added = 0, replaced = 0, removed = 0;
    for (const Client_Archive_Change& change : folder.changes) {
        added += change.Added.size();
        replaced += change.Replaced.size();
        removed += change.Removed.size();
    }
    EXPECT_EQ(added, 1u);
    EXPECT_EQ(replaced, 1u);
    EXPECT_EQ(removed, 1u);

    // A folder that is gone leaves nothing kept.
    ASSERT_TRUE(QDir(folder.Path()).removeRecursively());
    ASSERT_TRUE(folder.Scan());
    EXPECT_TRUE(folder.archive->Entries().empty());
}

TEST(Client_Archive, Every_File_System_Call_Is_Made_Off_The_Window_Thread)
{
    Archive_Folder folder;
    for (int i = 0; i < 50; ++i)
        folder.Add(QStringLiteral("C%1.cfg").arg(i), Line("User_Name", "x"));
    ASSERT_TRUE(folder.Scan());
    folder.Save("C7.cfg", Line("User_Name", "changed"));
    ASSERT_TRUE(folder.Scan());
    // More than two calls per file over the two scans, and not one on the main thread.
    EXPECT_GT(folder.files->Calls(), 100);
    EXPECT_EQ(folder.files->in_main_thread, 0);
    // A save made here is taken from its bytes, without a call.
    const int calls = folder.files->Calls();
    // The bytes just saved give the entry directly, so no file system call is made.
    folder.archive->File_Written(folder.Path() + "/C9.cfg", Line("User_Name", "saved here"));
    EXPECT_EQ(folder.Value("C9.cfg", Client_User_Name), "saved here");
    EXPECT_EQ(folder.files->Calls(), calls);
}

TEST(Client_Archive, The_Kept_Index_Shows_The_Last_Runs_Clients_Before_Any_File_Is_Read)
{
    Archive_Folder folder;
    folder.Add("A.cfg", Line("Car_Model", "Audi"));
    folder.Add("B.cfg", Line("Car_Model", "Bmw"));
    folder.Add("C.cfg", Line("Car_Model", "Citroen"));
    ASSERT_TRUE(folder.Scan());
    ASSERT_TRUE(QFileInfo::exists(folder.Path() + "/" + Client_Archive::Index_Name));

    // While the program is closed another station changes, removes and adds files.
    folder.Save("A.cfg", Line("Car_Model", "Alfa"));
    QFile::remove(folder.Path() + "/B.cfg");
    folder.Save("E.cfg", Line("Car_Model", "Fiat"));

    folder.New_Run();
    // Holds the folder listing back, so only the index can give entries until the gate opens.
    folder.files->Close_Gate();
    folder.archive->Refresh(folder.Path());
    // Shown from the index while the folder's listing is held.
    ASSERT_TRUE(Pump_Until([&]() { return folder.archive->Entries().size() == 3; }));
    EXPECT_TRUE(folder.archive->Scanning());
    // The index still holds the value from before the closed run's change.
    EXPECT_EQ(folder.Value("A.cfg", Client_Car_Model), "Audi");
    EXPECT_EQ(folder.files->stats, 0);
    // No stat yet and a single open, which is the index.
    EXPECT_EQ(folder.files->opens, 1) << "the index alone";
    folder.files->Open_Gate();
    ASSERT_TRUE(folder.Wait());
    // Checked against the files: never trusted over them.
    EXPECT_EQ(folder.Value("A.cfg", Client_Car_Model), "Alfa");
    EXPECT_EQ(folder.archive->Find("B.cfg"), nullptr);
    EXPECT_EQ(folder.Value("C.cfg", Client_Car_Model), "Citroen");
    EXPECT_EQ(folder.Value("E.cfg", Client_Car_Model), "Fiat");
}

TEST(Client_Archive, A_Damaged_Index_Is_Passed_Over_And_Written_Again)
{
    std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>> kept;
    auto entry = std::make_shared<Client_Entry>();
    entry->File_Name = "A.cfg";
    entry->Readable = true;
    std::array<Client_Entry::Key_Texts, Client_Key_Count> texts;
    texts[Client_User_Name] = {QString("Ann {}"), QString("Ann")};
    entry->Set_Texts(texts);
    // The four stamp numbers are only checked to come back equal.
    kept.emplace_back(entry, Client_File_Stamp{7, 100, 5, 6});
    const QByteArray good = Client_Index_Bytes(kept);
    {
        QBuffer buffer;
        buffer.setData(good);
        buffer.open(QIODevice::ReadOnly);
        std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>> read;
        ASSERT_TRUE(Client_Index_Read(buffer, read));
        ASSERT_EQ(read.size(), 1u);
        EXPECT_EQ(read[0].first->Value(Client_User_Name), "Ann");
        EXPECT_TRUE(read[0].second == (Client_File_Stamp{7, 100, 5, 6}));
    }
    QByteArray huge_count = good;
    // The test's label calls this case more entries than bytes.
    huge_count[8] = char(0x7f);
    QByteArray bad_name = good;
    // Replaces the entry's name with one starting with "/".
    bad_name.replace(QByteArray("\0A\0.\0c\0f\0g", 10), QByteArray("\0/\0.\0c\0f\0g", 10));
    const struct
    {
        const char* What;
        QByteArray Bytes;
    } damaged[] = {
        {"cut in the middle", good.left(good.size() / 2)},
        {"cut before its end mark", good.chopped(2)},
        {"another format", "QuorelGAS index" + good},
        {"more entries than bytes", huge_count},
        {"a name with a folder in it", bad_name},
        {"empty", QByteArray()},
    };
    // Each damaged form must fail and leave nothing read, not a partial list.
    for (const auto& c : damaged) {
        QBuffer buffer;
        buffer.setData(c.Bytes);
        buffer.open(QIODevice::ReadOnly);
        std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>> read;
        EXPECT_FALSE(Client_Index_Read(buffer, read)) << c.What;
        EXPECT_TRUE(read.empty()) << c.What;
    }

    // In a folder: the scan lists the files as they are and writes a whole index.
    Archive_Folder folder;
    folder.Add("B.cfg", Line("Car_Model", "Bmw"));
    // Half an index beside one real file: the scan passes over it and lists the file.
    folder.Add(Client_Archive::Index_Name, good.left(good.size() / 2));
    ASSERT_TRUE(folder.Scan());
    ASSERT_EQ(folder.archive->Entries().size(), 1u);
    EXPECT_EQ(folder.Value("B.cfg", Client_Car_Model), "Bmw");
    QFile index(folder.Path() + "/" + Client_Archive::Index_Name);
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    std::vector<std::pair<Client_Entry_Ptr, Client_File_Stamp>> read;
    // The index written after the scan reads back whole and holds B.cfg only.
    ASSERT_TRUE(Client_Index_Read(index, read));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].first->File_Name, "B.cfg");
}

TEST(Client_Archive, A_Watched_Folder_Is_Rescanned_When_It_Changes_Others_A_While_After_Each_Scan)
{
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "not watched");
        Archive_Folder folder;
        // Whether the file system offers change notices; Watching must follow it after the first
        // scan.
        folder.files->watchable = watched;
        folder.Add("A.cfg", Line("Car_Model", "Audi"));
        ASSERT_TRUE(folder.Scan());
        EXPECT_EQ(folder.archive->Watching(), watched);
        const int lists = folder.files->lists;
        // Another station saves a new client.
        folder.Save("N.cfg", Line("Car_Model", "New"));
        if (watched) {
            // Found well before any rescan would fall due.
            ASSERT_TRUE(Pump_Until([&]() { return folder.archive->Find("N.cfg") != nullptr; }, &folder.clock, 10000,
                                   Client_Archive::Settle_Ms + 100));
        } else {
            // Nothing tells of it until the rescan falls due.
            Pump_Until([]() { return false; }, nullptr, 300);
            EXPECT_EQ(folder.files->lists, lists);
            EXPECT_EQ(folder.archive->Find("N.cfg"), nullptr);
            // Once Rescan_Ms has passed, the rescan lists the folder and finds the new file.
            folder.clock.Advance(Client_Archive::Rescan_Ms);
            ASSERT_TRUE(Pump_Until([&]() { return folder.archive->Find("N.cfg") != nullptr; }));
        }
        ASSERT_TRUE(folder.Wait());
        EXPECT_EQ(folder.Value("N.cfg", Client_Car_Model), "New");
    }
}

TEST(Client_List, Sorts_Ascending_By_Any_Column_Without_Case_Of_Ascii_Letters)
{
    Archive_Folder folder;
    folder.Add("c1.cfg", Line("Car_Model", "bmw") + Line("Date_Save", "01.12.2009"));
    folder.Add("B2.cfg", Line("Car_Model", "Audi") + Line("Date_Save", "17.03.2009"));
    folder.Add("a3.cfg", Line("Car_Model", "Citroen") + Line("Date_Save", "02.01.2010") +
                             Line("Car_Comments", "line 1\x1d\x1aline 2"));
    // Texts alike in their first dozen letters, apart after them.
    folder.Add("L1.cfg", Line("User_Name", "Long owner name Zed"));
    folder.Add("L2.cfg", Line("User_Name", "long OWNER name abe"));
    folder.Add("L3.cfg", Line("User_Name", "Long owner nam"));
    ASSERT_TRUE(folder.Scan());
    Client_List list;
    list.Rebuild(*folder.archive);
    auto column = [&list](int c) {
        QStringList cells;
        for (int r = 0; r < list.rowCount(); ++r)
            cells << list.Cell(r, c);
        return cells.join(",");
    };
    list.Sort_By(5);
    // Column 5 is the owner: empty cells first, then ascending with ASCII case ignored.
    EXPECT_EQ(column(5), ",,,Long owner nam,long OWNER name abe,Long owner name Zed");
    list.Sort_By(0);
    // Column 0 is the car number without ".cfg".
    EXPECT_EQ(column(0), "a3,B2,c1,L1,L2,L3");
    list.Sort_By(1);
    EXPECT_EQ(column(1), ",,,Audi,bmw,Citroen");
    // Twice the same header: the same order again, never descending.
    list.Sort_By(1);
    EXPECT_EQ(column(1), ",,,Audi,bmw,Citroen");
    // Dates sort as texts (day first), not as dates.
    list.Sort_By(3);
    // Day-first dates as text: 01.12.2009, then 02.01.2010, then 17.03.2009.
    EXPECT_EQ(column(3), ",,,01.12.2009,02.01.2010,17.03.2009");
    const int row = int(column(0).split(",").indexOf("a3"));
    // The comment's pair of control characters is shown as one line break.
    EXPECT_EQ(list.Comment_Shown(row), "line 1\nline 2");
    EXPECT_EQ(list.data(list.index(row, 1)).toString(), "Citroen");
}

TEST(Client_List, Follows_The_Archive_In_Place)
{
    Archive_Folder folder;
    folder.Add("A.cfg", Line("Car_Model", "Audi"));
    folder.Add("B.cfg", Line("Car_Model", "Bmw"));
    folder.Add("C.cfg", Line("Car_Model", "Citroen"));
    ASSERT_TRUE(folder.Scan());
    Client_List list;
    list.Rebuild(*folder.archive);
    QObject::connect(folder.archive.get(), &Client_Archive::Entries_Changed,
                     [&list](const Client_Archive_Change& change) { list.Follow(change); });
    // Sorted before the changes, so the rows below show where Follow puts changed and new entries.
    list.Sort_By(1);
    int resets = 0;
    QObject::connect(&list, &QAbstractItemModel::modelReset, [&resets]() { ++resets; });
    folder.Save("B.cfg", Line("Car_Model", "Bentley"));
    QFile::remove(folder.Path() + "/A.cfg");
    folder.Save("D.cfg", Line("Car_Model", "Dacia"));
    folder.Add("U.cfg", Line("Car_Model", "Unreadable"));
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path() + "/U.cfg").constData(), 0), 0);
    ASSERT_TRUE(folder.Scan());
    QStringList models;
    for (int r = 0; r < list.rowCount(); ++r)
        models << list.Cell(r, 1);
    // Changed in place, the new one at the end, the gone one and an
    // unreadable one not listed; no reset (the selection stays).
    QStringList expected = {"Bentley", "Citroen", "Dacia"};
    if (::geteuid() == 0)
        expected << "Unreadable";
    // B's row changed in place, A's removed, D appended after the sorted rows, and U listed only
    // where it can be read.
    EXPECT_EQ(models, expected);
    // No reset, so the view keeps its selection.
    EXPECT_EQ(resets, 0);
    ::chmod(QFile::encodeName(folder.Path() + "/U.cfg").constData(), 0644);
}

// The search over a folder whose listing order the test does not choose:
// the expected results are stated as sets where the order is the system's.
struct Search_Folder : Archive_Folder
{
    // Built on the base's archive, which exists by then because the base is constructed first.
    Client_Search search{*archive};
    Client_Search::Result Type(const QString& text) { return search.Text_Changed(Path(), text); }
};

TEST(Client_Search, Match_Test_Of_One_File)
{
    QTemporaryDir dir;
    Write_File(dir.path() + "/AB123.cfg", Line("Car_Model", "Sedan 2.0").replace(" {}", " {remark}") +
                                              Line("User_Address", "Main street 1") + Line("Car_Comments", "comment") +
                                              Line("Car_Jet", "Stra\xdf" "e 5"));
    Client_Entry read;
    ASSERT_TRUE(Read_Client_Keys(dir.path() + "/AB123.cfg", read));
    read.File_Name = "AB123.cfg";
    struct Case
    {
        QString Text;
        bool Match;
    };
    // Letters compare without case at the start of a key's text; blanks count; comments are not
    // searched; the car number must be given whole and in its own case. The raw text with its
    // remark is searched too.
    const Case cases[] = {
        {"sed", true},   {"SED", true},     {"edan", false}, {"main", true},   {"Main street 1", true},
        {"sed ", false}, {"AB123", true},   {"ab123", false}, {"AB12", false}, {"comment", false},
        {"Sedan 2.0 {r", true},             {"x", false},    {QString::fromUtf8("stra\xc3\x9f"), true},
        {"STRASS", false}, {" sed", false}, {"Sedan 2.0 {remark} ", false}, {"s", true},
        {"MAIN STREET 12", false},
    };
    Client_Search_Row row;
    Client_Search_Row_More more;
    read.Search_Row(row, more);
    for (const Case& c : cases) {
        EXPECT_EQ(Client_Search::Matches(read, c.Text), c.Match) << c.Text.toStdString();
        // The brief rows never rule out a match.
        const Client_Search_Text search(c.Text);
        if (c.Match) {
            // A real match must get through the brief rows as well.
            EXPECT_TRUE(Client_May_Match(row, more, search)) << c.Text.toStdString();
        }
    }
    // A key whose upper case is longer ("Straße") is always compared in full.
    EXPECT_TRUE(Client_May_Match(row, more, Client_Search_Text("x")));
    // Without such a key the rows rule out most texts that match nothing: a
    // different first or fifth letter, a text longer than any key.
    Write_File(dir.path() + "/AB123.cfg", Line("Car_Model", "Sedan 2.0").replace(" {}", " {remark}") +
                                              Line("User_Address", "Main street 1"));
    Client_Entry plain;
    ASSERT_TRUE(Read_Client_Keys(dir.path() + "/AB123.cfg", plain));
    plain.File_Name = "AB123.cfg";
    plain.Search_Row(row, more);
    for (const char* text : {"sed", "Main street 1", "AB123", "Sedan 2.0 {r"})
        EXPECT_TRUE(Client_May_Match(row, more, Client_Search_Text(text))) << text;
    // Without such a key the rows rule these texts out: another first or fifth letter, a wrong car
    // number, or a text longer than any key.
    for (const char* none : {"x", "sedx", "Sedan 3", "Main sx", "AB124", "Sedan 2.0 {remark} and more"})
        EXPECT_FALSE(Client_May_Match(row, more, Client_Search_Text(none))) << none;
    Client_Entry other;
    other.File_Name = "AB123.cfg";
    other.Readable = true;
    std::array<Client_Entry::Key_Texts, Client_Key_Count> texts;
    texts[Client_User_Name] = {QString("ab1234"), QString("ab1234")};
    other.Set_Texts(texts);
    // An owner text starting with the search matches even when the entry's car number does not.
    EXPECT_TRUE(Client_Search::Matches(other, "ab123"));
    // A search text whose upper case is longer is cut to its own length.
    texts[Client_User_Name] = {QString("Strasse"), QString("Strasse")};
    other.Set_Texts(texts);
    EXPECT_FALSE(Client_Search::Matches(other, QString::fromUtf8("stra\xc3\x9f")));
    EXPECT_TRUE(Client_Search::Matches(other, "strass"));
    // An unreadable entry matches nothing, not even by its car number.
    other.Readable = false;
    EXPECT_FALSE(Client_Search::Matches(other, "AB123"));
}

TEST(Client_Search, Again_Walks_Every_Match_Once_Then_Wraps_Around)
{
    Search_Folder f;
    f.Add("M1.cfg", Line("Car_Model", "Mazda"));
    f.Add("M2.cfg", Line("User_Name", "mark"));
    f.Add("M3.cfg", Line("Car_Engine", "ma 1.6"));
    f.Add("X1.cfg", Line("Car_Model", "Opel"));
    f.Add("X2.cfg", "");
    // Start takes the file that was shown; Stop gives it back.
    f.search.Start("OLD.cfg", f.Path());
    ASSERT_TRUE(f.Wait());
    Client_Search::Result first = f.Type("ma");
    ASSERT_EQ(first.What, Client_Search::Outcome::Found);
    QStringList seen = {first.File_Name};
    for (int i = 0; i < 2; ++i) {
        // Again moves to the next match each time; the order of the three depends on the listing.
        const Client_Search::Result next = f.search.Again(f.Path());
        ASSERT_EQ(next.What, Client_Search::Outcome::Found);
        seen << next.File_Name;
    }
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (QStringList{"M1.cfg", "M2.cfg", "M3.cfg"}));
    // After the last match the walk starts again and finds the first one.
    EXPECT_EQ(f.search.Again(f.Path()).File_Name, first.File_Name);
    EXPECT_EQ(f.search.Stop(), "OLD.cfg");
}

TEST(Client_Search, No_Match_Clears_No_Files_Changes_Nothing)
{
    Search_Folder f;
    f.search.Start("A.cfg", f.Path());
    ASSERT_TRUE(f.Wait());
    // With no client files the search changes nothing; empty text clears.
    EXPECT_EQ(f.Type("abc").What, Client_Search::Outcome::Unchanged);   // no client files
    EXPECT_EQ(f.Type("").What, Client_Search::Outcome::Cleared);
    f.Save("A.cfg", Line("Car_Model", "Lada"));
    ASSERT_TRUE(f.Scan());
    // A text with no match clears the result, and so does Again.
    EXPECT_EQ(f.Type("vw").What, Client_Search::Outcome::Cleared);
    EXPECT_EQ(f.search.Again(f.Path()).What, Client_Search::Outcome::Cleared);
    EXPECT_EQ(f.Type("la").File_Name, "A.cfg");
    // The only match, found again by Again.
    EXPECT_EQ(f.search.Again(f.Path()).File_Name, "A.cfg");
    // A file changed and rescanned between two keystrokes.
    f.Save("A.cfg", Line("Car_Model", "Volga"));
    ASSERT_TRUE(f.Scan());
    // The entry rescanned between keystrokes is searched with its new text.
    EXPECT_EQ(f.Type("la").What, Client_Search::Outcome::Cleared);
    EXPECT_EQ(f.Type("VOL").File_Name, "A.cfg");
}

TEST(Client_Search, Keystrokes_And_Again_Make_No_File_System_Call)
{
    Search_Folder f;
    // Numbered C000 to C299, so car numbers sort and "C150" is a whole number.
    for (int i = 0; i < 300; ++i)
        f.Add(QStringLiteral("C%1.cfg").arg(i, 3, 10, QChar('0')),
              Line("User_Name", QByteArray("Owner ") + QByteArray::number(i)) + Line("Car_Model", "Model"));
    f.search.Start("C000.cfg", f.Path());
    ASSERT_TRUE(f.Wait());
    const int calls = f.files->Calls();
    QStringList found;
    for (const char* text : {"o", "ow", "owner 29", "owner 299", "nobody", "C150"}) {
        const Client_Search::Result result = f.Type(text);
        found << (result.What == Client_Search::Outcome::Found ? result.File_Name : QString("-"));
    }
    for (int i = 0; i < 3; ++i)
        found << f.search.Again(f.Path()).File_Name;
    // No file system call across the six texts and three Agains: all comes from the entries in
    // memory.
    EXPECT_EQ(f.files->Calls(), calls);
    // "owner 299" has one match, "nobody" none ("-"), and "C150" finds its car number.
    EXPECT_EQ(found.mid(3, 3), (QStringList{"C299.cfg", "-", "C150.cfg"}));
    // "owner 29" matches C029 and C290 .. C299, whichever the folder lists first.
    EXPECT_TRUE(found.at(2) == "C029.cfg" || found.at(2).startsWith("C29")) << found.at(2).toStdString();
}

TEST(Client_Search, Takes_The_Kept_Car_And_Owner_Texts)
{
    Client_Entry entry;
    entry.File_Name = "AB123.cfg";
    entry.Readable = true;
    std::array<Client_Entry::Key_Texts, Client_Key_Count> texts;
    texts[Client_Car_Model] = {QString("Sedan {x}"), QString("Sedan")};
    texts[Client_Car_Jet] = {QString("Jet 2"), QString("Jet 2")};
    texts[Client_Car_Comments] = {QString("a\x1d\x1a" "b"), QString("a\x1d\x1a" "b")};
    entry.Set_Texts(texts);
    Configuration_Class config;
    config.User_Name = "Someone else";
    config.PG_Delay = 33;
    // Car and owner texts are taken from the entry without their remarks; an owner absent from the
    // entry clears the record's owner. Other fields such as PG_Delay stay.
    Take_Client_Texts(entry, config);
    EXPECT_EQ(config.Car_Model, "Sedan");
    EXPECT_EQ(config.Car_Jet, "Jet 2");
    EXPECT_EQ(config.Car_Comments, "a\x1d\x1a" "b");
    EXPECT_EQ(config.User_Name, "");
    EXPECT_EQ(config.PG_Delay, 33);
}

TEST(Client_Search, Marks_The_Labels_Whose_Text_Begins_With_The_Search)
{
    const std::array<QString, 7> fields = {"Sedan", "1.6", "17.03.2009", "", "Sergey", "555", "Main street"};
    // Flag 0 is the car number, flags 1 to 7 follow the fields in order. "se" marks Sedan and
    // Sergey; "se12" marks the car number only.
    EXPECT_EQ(Client_Search_Marks("SE12", fields, "se"),
              (std::array<bool, 8>{false, true, false, false, false, true, false, false}));
    EXPECT_EQ(Client_Search_Marks("SE12", fields, "se12"),
              (std::array<bool, 8>{true, false, false, false, false, false, false, false}));
}

} // namespace

namespace {

// The first match at or after from, entry by entry (what the lookup must give).
qsizetype Walked_Match(const Client_Archive& archive, size_t from, const QString& text)
{
    const std::vector<Client_Entry_Ptr>& entries = archive.Entries();
    for (size_t i = from; i < entries.size(); ++i)
        if (Client_Search::Matches(*entries[i], text))
            return qsizetype(i);
    return -1;
}

}   // namespace

TEST(Client_Search, The_Prefix_Lookup_Finds_What_A_Walk_Finds_Through_Every_Change)
{
    Archive_Folder f;
    // Texts sharing long beginnings, case, letters whose upper case is
    // longer, blanks, car numbers that look like texts, unreadable files.
    const QByteArray names[] = {"Owner 1", "owner 12", "Owner 123456789", "OWNER 2", "Stra\xdf" "e", "strasse",
                                "Main street", "Main  street", "m", "Ab12", "x y", "\xc4pfel", "\xe4pfel"};
    // Names are picked by n and variant, so each round gives other texts; every third file also
    // gets a phone number.
    auto file = [&](int n, int variant) {
        QByteArray text = Line("User_Name", names[(n + variant) % std::size(names)]);
        text += Line("Car_Model", names[(n * 7 + variant) % std::size(names)]);
        if (n % 3 == 0)
            text += Line("User_Phone", QByteArray::number(n * 1000 + variant));
        return text;
    };
    // Every fifth file is named "Owner n", so some car numbers look like owner texts.
    for (int n = 0; n < 120; ++n)
        f.Add(QStringLiteral("%1.cfg").arg(n % 5 == 0 ? QStringLiteral("Owner %1").arg(n) : QString::number(n)),
              file(n, 0));
    f.Add("empty.cfg", "");
    const QStringList texts = {"o",    "ow",      "OWNER 1",  "owner 12345", "owner 123456789", "owner 1234567890",
                               "stra", "strasse", QString::fromUtf8("stra\xc3\x9f"), "main street", "main  s",
                               "m",    "ab12",    "Ab12",     "x y",     "x",    "Owner 5",  "Owner 10",
                               QString::fromUtf8("\xc3\xa4pf"), QString::fromUtf8("\xc3\x84P"), "12", "5000",
                               "nobody", " o", "o "};
    auto check = [&](const char* when) {
        const Client_Archive& archive = *f.archive;
        for (const QString& text : texts) {
            const Client_Search_Text search(text);
            // From the start, the second entry, the middle, the last entry and one past the end,
            // where the only answer is -1.
            for (size_t from : {size_t(0), size_t(1), archive.Entries().size() / 2, archive.Entries().size() - 1,
                                archive.Entries().size()})
                ASSERT_EQ(archive.First_Match(from, search), Walked_Match(archive, from, text))
                    << when << ": \"" << text.toStdString() << "\" from " << from;
        }
    };
    f.archive->Set_Prefix_Slack(16);
    ASSERT_TRUE(f.Scan());
    check("first scan");
    // Files changed, removed and added, many times: the prefixes left
    // behind by changed rows are dropped now and then.
    for (int round = 1; round <= 6; ++round) {
        for (int n = round; n < 120; n += 4)
            f.Save(QString::number(n * 11 % 120 + (n * 11 % 120 % 5 == 0 ? 1 : 0)) + ".cfg", file(n, round));
        QFile::remove(f.Path() + QStringLiteral("/%1.cfg").arg(round * 7));
        f.Save(QStringLiteral("new%1.cfg").arg(round), file(round, 3));
        ASSERT_TRUE(f.Scan());
        check(qPrintable(QStringLiteral("round %1").arg(round)));
    }
    // The program started again: the entries come from the kept index first.
    f.New_Run();
    // The new archive takes its entries from the index before the scan checks them, and the lookup
    // must agree then too.
    f.archive->Refresh(f.Path());
    ASSERT_TRUE(f.Wait());
    check("next run");
}

TEST(Client_Prefix_Index, Finds_Every_Id_Whose_Text_Begins_With_The_Prefix_Across_Merges)
{
    // Texts of one to ten units over a small alphabet, so that prefixes
    // are shared a lot; enough of them to merge the tail many times.
    auto text_of = [](quint32 n) {
        QString text;
        // One to ten units from a five-letter alphabet, so prefixes are shared a lot.
        for (quint32 k = n * 2654435761u, length = 1 + n % 10; length > 0; --length, k /= 3)
            text += QChar(u"aAb\u00e4\u0416"[k % 5]);
        return text;
    };
    // Packs the first 8 UTF-16 units, four per word, 16 bits each: unit 5 goes to word 1 at shift
    // 16.
    auto pack = [](const QString& text) {
        std::array<quint64, 2> packed{};
        for (qsizetype i = 0; i < std::min<qsizetype>(text.size(), 8); ++i)
            packed[size_t(i / 4)] |= quint64(text.at(i).unicode()) << (16 * (i % 4));
        return packed;
    };
    Client_Prefix_Index index;
    std::vector<QString> texts;
    for (quint32 n = 0; n < 20000; ++n) {
        texts.push_back(text_of(n));
        index.Add(n, pack(texts.back()));
        // The lookup is checked after ids 0, 4999, 9998, 14997, 19996 and the last.
        if (n % 4999 != 0 && n != 19999)
            continue;
        for (const QString& prefix : {QString("a"), QString("aA"), QString("ab\u00e4"), QString("AAAA"),
                                     QString("aAb\u00e4\u0416aA"), QString("aAb\u00e4\u0416aAbX"), QString("z")}) {
            std::vector<quint32> found;
            ASSERT_TRUE(index.Find(pack(prefix), prefix.size(), texts.size(), found));
            std::sort(found.begin(), found.end());
            std::vector<quint32> wanted;
            for (quint32 id = 0; id < texts.size(); ++id)
                if (texts[id].left(8).startsWith(prefix.left(8)))
                    wanted.push_back(id);
            EXPECT_EQ(found, wanted) << prefix.toStdString() << " after " << n + 1;
        }
    }
    // Past the limit the lookup says so.
    std::vector<quint32> found;
    // "a" matches far more than 10 ids, so a limit of 10 makes Find give false.
    EXPECT_FALSE(index.Find(pack("a"), 1, 10, found));
    // Size counts every id added.
    EXPECT_EQ(index.Size(), texts.size());
}
