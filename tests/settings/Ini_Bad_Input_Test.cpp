#include "settings/Quorel_Ini.h"

#include "File_Test_Support.h"

#include <QBuffer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A key-value text of at least `bytes` bytes: many short entries, the kind
// that makes every lookup slow.
QByteArray Many_Entries(qint64 bytes)
{
    const QByteArray entry = "K 1\r\n";
    return "Port_Name COM9 {p}\r\n" + entry.repeated(bytes / entry.size() + 1);
}

TEST(Ini_Bad_Input, AFileBeyondTheLimitIsNotReadAndSaysWhy)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        bool read;
    };
    const Case cases[] = {
        {"just at the limit", Many_Entries(Ini_File::Max_File_Bytes).left(Ini_File::Max_File_Bytes), true},
        {"one byte more", Many_Entries(Ini_File::Max_File_Bytes + 1).left(Ini_File::Max_File_Bytes + 1), false},
        {"one line of 10 MB", "Port_Name " + QByteArray(10 << 20, 'x'), false},
        {"100 MB", Many_Entries(100 << 20), false},
    };
    for (const Case& c : cases) {
        QByteArray text = c.text;
        QBuffer buffer(&text);
        buffer.open(QIODevice::ReadOnly);
        Ini_File ini;
        ini.Parse("A 1\r\n");
        EXPECT_EQ(ini.Ini_Load(buffer), c.read) << c.what;
        EXPECT_EQ(ini.Error().isEmpty(), c.read) << c.what;
        if (c.read) {
            EXPECT_EQ(ini.Ini_Read_Text("Port_Name"), QString("COM9")) << c.what;
        } else {
            EXPECT_TRUE(ini.Entries().isEmpty()) << c.what;
            EXPECT_TRUE(ini.Error().contains("too large")) << ini.Error().toStdString();
            // Not read: its size tells.
            EXPECT_EQ(buffer.pos(), 0) << c.what;
        }
    }
}

TEST(Ini_Bad_Input, ALongLineWithoutLineEndIsOneEntry)
{
    const QByteArray value(Ini_File::Max_File_Bytes - 100, 'v');
    QByteArray text = "Title_Text " + value + " {remark";
    QBuffer buffer(&text);
    buffer.open(QIODevice::ReadOnly);
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(buffer));
    ASSERT_EQ(ini.Entries().size(), 1);
    EXPECT_EQ(ini.Entries()[0].value.size(), value.size());
    EXPECT_EQ(ini.Entries()[0].remark, "remark");
}

TEST(Ini_Bad_Input, AFileTooLargeToReadIsNeverRewritten)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("QuorelGAS.ini");
    const QByteArray big = Many_Entries(Ini_File::Max_File_Bytes + 10);
    Write_File(path, big);
    Ini_File ini;
    EXPECT_FALSE(ini.Ini_Load(path));
    EXPECT_FALSE(ini.Error().isEmpty());
    EXPECT_FALSE(ini.Ini_Open_For_Write(path));
    EXPECT_FALSE(Ini_Set_One(path, "Language", "Deutsch", ""));
    EXPECT_EQ(Read_All(path), big);
}

TEST(Ini_Bad_Input, AMissingFileIsNoError)
{
    QTemporaryDir dir;
    Ini_File ini;
    EXPECT_FALSE(ini.Ini_Load(dir.filePath("none.ini")));
    EXPECT_TRUE(ini.Error().isEmpty());
    EXPECT_TRUE(ini.Ini_Open_For_Write(dir.filePath("none.ini")));
    EXPECT_TRUE(ini.Error().isEmpty());
}

// Found by fuzz_ini: an entry without a key was written as blanks and its
// value, so the next reading took the value's first word for a key, and a
// hand-made line "=Reply_Delay 5" became a setting after the program saved.
TEST(Ini_Bad_Input, ALineWithoutAKeyStaysWithoutOneThroughASave)
{
    const char* lines[] = {"=Reply_Delay 5", "= Port_Name COM3 {r}", "=", "  =Language Deutsch {"};
    for (const char* line : lines) {
        Ini_File ini;
        ini.Parse(QByteArray("A 1\r\n") + line + "\r\nB 2\r\n");
        ASSERT_EQ(ini.Entries().size(), 3) << line;
        ASSERT_TRUE(ini.Entries()[1].key.isEmpty()) << line;
        Ini_File again;
        again.Parse(ini.Serialise());
        ASSERT_EQ(again.Entries().size(), 3) << line;
        EXPECT_TRUE(again.Entries()[1].key.isEmpty()) << line;
        EXPECT_EQ(again.Entries()[1].value, ini.Entries()[1].value.trimmed()) << line;
        for (const char* key : {"Reply_Delay", "Port_Name", "Language"})
            EXPECT_EQ(again.Ini_Find(key), nullptr) << line << " " << key;
    }
}

// Found by fuzz_ini's check that a saved file reads back with the same
// keys: "µ" and "ÿ" were upper-cased to capitals outside the 8-bit code
// page and written as "?", so a key the program does not know changed on
// every save.
TEST(Ini_Bad_Input, KeysWithEightBitLettersSurviveASave)
{
    struct Case
    {
        QByteArray line;
        QByteArray key;   // as stored and written
    };
    const Case cases[] = {
        {"A\xB5s 1", "A\xB5S"},          // micro sign: no 8-bit capital
        {"k\xFF 2", "K\xFF"},            // y with diaeresis: no 8-bit capital
        {"Stra\xDF" "e 3", "STRA\xDF" "E"},   // sharp s stays one letter
        {"gr\xF6\xDF" "e 4", "GR\xD6\xDF" "E"},
    };
    for (const Case& c : cases) {
        Ini_File ini;
        ini.Parse(c.line + "\r\n");
        ASSERT_EQ(ini.Entries().size(), 1);
        EXPECT_EQ(ini.Entries()[0].key, QString::fromLatin1(c.key)) << c.line.toStdString();
        EXPECT_TRUE(ini.Serialise().startsWith(c.key + ' ')) << c.line.toStdString();
        Ini_File again;
        again.Parse(ini.Serialise());
        ASSERT_EQ(again.Entries().size(), 1);
        EXPECT_EQ(again.Entries()[0].key, ini.Entries()[0].key) << c.line.toStdString();
        // Found in any letter case.
        EXPECT_NE(again.Ini_Find(QString::fromLatin1(c.line.left(c.line.indexOf(' ')))), nullptr);
    }
}

} // namespace
