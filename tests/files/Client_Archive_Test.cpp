#include "files/Quorel_Client_Archive.h"
#include "files/Quorel_Client_List.h"
#include "files/Quorel_Client_Search.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <map>

namespace {

QByteArray Line(const char* key, const char* value) { return QByteArray(key).leftJustified(29, ' ') + value + " {}\r\n"; }

struct Archive_Folder
{
    QTemporaryDir dir;
    void Add(const QString& name, const QByteArray& text) { Write_File(dir.path() + "/" + name, text); }
    QString Path() const { return dir.path(); }
};

std::map<QString, const Client_Entry*> By_Name(const std::vector<const Client_Entry*>& entries)
{
    std::map<QString, const Client_Entry*> named;
    for (const Client_Entry* entry : entries)
        named[entry->File_Name] = entry;
    return named;
}

TEST(Client_Archive, Lists_What_It_Can_Of_Bad_Files_And_Only_Client_Files)
{
    Archive_Folder folder;
    folder.Add("GOOD.cfg", Line("Work_Gas", "12") + Line("Car_Model", "Sedan 2.0") + "USER_NAME=Ann\r\n" +
                               Line("Car_Comments", "one\x1d\x1atwo"));
    folder.Add("EMPTY.cfg", "");
    folder.Add("GARBAGE.cfg", QByteArray("\x00\xff\x01{[[\r\n=\r\n\x7f", 12));
    folder.Add("NOCAR.cfg", Line("RPM_Filter", "15"));
    folder.Add("UNREAD.cfg", Line("Car_Model", "Hidden"));
    // Values with a path in them are texts, never names of files.
    folder.Add("PATH.cfg", Line("Car_Model", "../../etc/passwd"));
    folder.Add("notes.txt", Line("Car_Model", "Not a client"));
    QDir(folder.Path()).mkdir("DIR.cfg");
    ASSERT_EQ(::chmod(QFile::encodeName(folder.Path() + "/UNREAD.cfg").constData(), 0), 0);
    const bool can_deny = ::geteuid() != 0;

    Client_Archive archive;
    const auto named = By_Name(archive.List(folder.Path()));
    std::vector<QString> names;
    for (auto& [name, entry] : named)
        names.push_back(name);
    EXPECT_EQ(names, (std::vector<QString>{"EMPTY.cfg", "GARBAGE.cfg", "GOOD.cfg", "NOCAR.cfg", "PATH.cfg",
                                           "UNREAD.cfg"}));
    const Client_Entry& good = *named.at("GOOD.cfg");
    EXPECT_EQ(good.Car_Num, "GOOD");
    EXPECT_EQ(good.Value[Client_Car_Model], "Sedan 2.0");
    EXPECT_EQ(good.Value[Client_User_Name], "Ann");
    EXPECT_EQ(good.Value[Client_Car_Comments], "one\x1d\x1atwo");
    EXPECT_EQ(good.Raw[Client_Car_Model], "Sedan 2.0 {}");
    EXPECT_FALSE(good.Raw[Client_Car_Engine].has_value());
    for (const char* name : {"EMPTY.cfg", "GARBAGE.cfg", "NOCAR.cfg"}) {
        EXPECT_TRUE(named.at(name)->Readable) << name;
        EXPECT_TRUE(std::all_of(named.at(name)->Value.begin(), named.at(name)->Value.end(),
                                [](const QString& v) { return v.isEmpty(); }))
            << name;
    }
    EXPECT_EQ(named.at("PATH.cfg")->Value[Client_Car_Model], "../../etc/passwd");
    if (can_deny) {
        EXPECT_FALSE(named.at("UNREAD.cfg")->Readable);
    }

    Client_List list;
    list.Rebuild(archive, folder.Path());
    EXPECT_EQ(list.rowCount(), can_deny ? 5 : 6);
    EXPECT_EQ(Client_List().rowCount(), 0);
    ::chmod(QFile::encodeName(folder.Path() + "/UNREAD.cfg").constData(), 0644);
}

TEST(Client_Archive, Takes_The_First_Of_Duplicate_Keys_And_Stops_After_The_Last_Key)
{
    Archive_Folder folder;
    QByteArray text;
    for (const char* key : {"Car_Model", "Car_Engine", "Car_Jet", "Date_Mounting", "User_Name", "User_Phone",
                            "User_Address", "Car_Comments", "Date_Save"})
        text += Line(key, key);
    text += Line("Car_Model", "second");
    // A long tail after the keys is never read: a line cut in the middle of
    // a character block would otherwise show.
    text += QByteArray(200000, 'x');
    folder.Add("A.cfg", text);
    Client_Entry entry;
    ASSERT_TRUE(Read_Client_Keys(folder.Path() + "/A.cfg", entry));
    EXPECT_EQ(entry.Value[Client_Car_Model], "Car_Model");
    EXPECT_EQ(entry.Value[Client_Date_Save], "Date_Save");
    EXPECT_FALSE(Read_Client_Keys(folder.Path() + "/missing.cfg", entry));
    EXPECT_FALSE(entry.Readable);
}

TEST(Client_Archive, Reads_A_File_Again_Only_When_It_Changed)
{
    Archive_Folder folder;
    folder.Add("A.cfg", Line("Car_Model", "Old"));
    folder.Add("B.cfg", Line("Car_Model", "Same"));
    Client_Archive archive;
    archive.List(folder.Path());
    EXPECT_EQ(archive.Files_Read(), 2);
    archive.List(folder.Path());
    EXPECT_EQ(archive.Files_Read(), 0);
    folder.Add("A.cfg", Line("Car_Model", "Newer text"));
    const auto named = By_Name(archive.List(folder.Path()));
    EXPECT_EQ(archive.Files_Read(), 1);
    EXPECT_EQ(named.at("A.cfg")->Value[Client_Car_Model], "Newer text");
    QFile::remove(folder.Path() + "/B.cfg");
    EXPECT_EQ(archive.List(folder.Path()).size(), 1u);
    EXPECT_TRUE(archive.List(folder.Path() + "/none").empty());
}

TEST(Client_List, Sorts_Ascending_By_Any_Column_Without_Case_Of_Ascii_Letters)
{
    Archive_Folder folder;
    folder.Add("c1.cfg", Line("Car_Model", "bmw") + Line("Date_Save", "01.12.2009"));
    folder.Add("B2.cfg", Line("Car_Model", "Audi") + Line("Date_Save", "17.03.2009"));
    folder.Add("a3.cfg", Line("Car_Model", "Citroen") + Line("Date_Save", "02.01.2010") +
                             Line("Car_Comments", "line 1\x1d\x1aline 2"));
    Client_Archive archive;
    Client_List list;
    list.Rebuild(archive, folder.Path());
    auto column = [&list](int c) {
        QStringList cells;
        for (int r = 0; r < list.rowCount(); ++r)
            cells << list.Cell(r, c);
        return cells.join(",");
    };
    list.Sort_By(0);
    EXPECT_EQ(column(0), "a3,B2,c1");
    list.Sort_By(1);
    EXPECT_EQ(column(1), "Audi,bmw,Citroen");
    // Twice the same header: the same order again, never descending.
    list.Sort_By(1);
    EXPECT_EQ(column(1), "Audi,bmw,Citroen");
    // Dates sort as texts (day first), not as dates.
    list.Sort_By(3);
    EXPECT_EQ(column(3), "01.12.2009,02.01.2010,17.03.2009");
    const int row = int(column(0).split(",").indexOf("a3"));
    EXPECT_EQ(list.Comment_Shown(row), "line 1\nline 2");
    EXPECT_EQ(list.data(list.index(row, 1)).toString(), "Citroen");
}

// The search over a folder whose listing order the test does not choose:
// the expected results are stated as sets where the order is the system's.
struct Search_Folder : Archive_Folder
{
    Client_Archive archive;
    Client_Search search{archive};
    Client_Search::Result Type(const QString& text) { return search.Text_Changed(Path(), text); }
};

TEST(Client_Search, Match_Test_Of_One_File)
{
    // The same file as the archive reads it (upper case kept) and as bare texts.
    Archive_Folder folder;
    folder.Add("AB123.cfg", Line("Car_Model", "Sedan 2.0").replace(" {}", " {remark}") +
                                Line("User_Address", "Main street 1") + Line("Car_Comments", "comment") +
                                Line("Car_Jet", "Stra\xdf" "e 5"));
    Client_Entry read;
    ASSERT_TRUE(Read_Client_Keys(folder.Path() + "/AB123.cfg", read));
    read.Car_Num = "AB123";
    Client_Entry bare;
    bare.Readable = true;
    bare.Car_Num = "AB123";
    bare.Raw = read.Raw;
    struct Case
    {
        QString Text;
        bool Match;
    };
    const Case cases[] = {
        {"sed", true},   {"SED", true},     {"edan", false}, {"main", true},   {"Main street 1", true},
        {"sed ", false}, {"AB123", true},   {"ab123", false}, {"AB12", false}, {"comment", false},
        {"Sedan 2.0 {r", true},             {"x", false},    {QString::fromUtf8("stra\xc3\x9f"), true},
        {"STRASS", false},
    };
    for (const Client_Entry* entry : {&read, &bare})
        for (const Case& c : cases)
            EXPECT_EQ(Client_Search::Matches(*entry, c.Text), c.Match) << c.Text.toStdString();
    bare.Raw[Client_User_Name] = QString("ab1234");
    EXPECT_TRUE(Client_Search::Matches(bare, "ab123"));
    bare.Readable = false;
    EXPECT_FALSE(Client_Search::Matches(bare, "AB123"));
}

TEST(Client_Search, Again_Walks_Every_Match_Once_Then_Wraps_Around)
{
    Search_Folder f;
    f.Add("M1.cfg", Line("Car_Model", "Mazda"));
    f.Add("M2.cfg", Line("User_Name", "mark"));
    f.Add("M3.cfg", Line("Car_Engine", "ma 1.6"));
    f.Add("X1.cfg", Line("Car_Model", "Opel"));
    f.Add("X2.cfg", "");
    f.search.Start("OLD.cfg");
    Client_Search::Result first = f.Type("ma");
    ASSERT_EQ(first.What, Client_Search::Outcome::Found);
    QStringList seen = {first.File_Name};
    for (int i = 0; i < 2; ++i) {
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
    f.search.Start("A.cfg");
    EXPECT_EQ(f.Type("abc").What, Client_Search::Outcome::Unchanged);   // no client files
    EXPECT_EQ(f.Type("").What, Client_Search::Outcome::Cleared);
    f.Add("A.cfg", Line("Car_Model", "Lada"));
    EXPECT_EQ(f.Type("vw").What, Client_Search::Outcome::Cleared);
    EXPECT_EQ(f.search.Again(f.Path()).What, Client_Search::Outcome::Cleared);
    EXPECT_EQ(f.Type("la").File_Name, "A.cfg");
    // The only match, found again by Again.
    EXPECT_EQ(f.search.Again(f.Path()).File_Name, "A.cfg");
    // A file changed between two keystrokes is read again.
    f.Add("A.cfg", Line("Car_Model", "Volga"));
    EXPECT_EQ(f.Type("la").What, Client_Search::Outcome::Cleared);
    EXPECT_EQ(f.Type("VOL").File_Name, "A.cfg");
}

TEST(Client_Search, Marks_The_Labels_Whose_Text_Begins_With_The_Search)
{
    const std::array<QString, 7> fields = {"Sedan", "1.6", "17.03.2009", "", "Sergey", "555", "Main street"};
    EXPECT_EQ(Client_Search_Marks("SE12", fields, "se"),
              (std::array<bool, 8>{false, true, false, false, false, true, false, false}));
    EXPECT_EQ(Client_Search_Marks("SE12", fields, "se12"),
              (std::array<bool, 8>{true, false, false, false, false, false, false, false}));
}

} // namespace
