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

// Found by fuzz_ini's check that a saved file reads back with the same
// keys: "µ" and "ÿ" were upper-cased to capitals outside the 8-bit code
// page and written as "?", so a key the program does not know changed on
// every save. Files are written in UTF-8 now: a key read from a file of the
// Windows tools, in whatever code page, is written as the same key.
TEST(Ini_Bad_Input, KeysWithEightBitLettersSurviveASave)
{
    struct Case
    {
        int charset;
        QByteArray line;
        QString key;   // as stored, and written in UTF-8
    };
    const Case cases[] = {
        {Ini_File::Western_Charset, "A\xB5s 1", QString::fromUtf8("AµS")},   // micro sign: its capital is Greek
        {Ini_File::Western_Charset, "k\xFF 2", QString::fromUtf8("KŸ")},
        {Ini_File::Western_Charset, "Stra\xDF" "e 3", QString::fromUtf8("STRAßE")},   // sharp s stays one letter
        {Ini_File::Western_Charset, "gr\xF6\xDF" "e 4", QString::fromUtf8("GRÖßE")},
        {238, "\xBF\xF3\xB3w_Notatka 5", QString::fromUtf8("ŻÓŁW_NOTATKA")},            // windows-1250
        {204, "\xEF\xF0\xE8\xEC\xE5\xF7\xE0\xED\xE8\xE5 6", QString::fromUtf8("ПРИМЕЧАНИЕ")},   // windows-1251
        {162, "k\xFDl\xFD\xE7 7", QString::fromUtf8("KıLıÇ")},   // windows-1254: the dotless i is no I
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        Ini_File ini;
        ini.Parse(c.line + "\r\n", c.charset);
        ASSERT_EQ(ini.Entries().size(), 1);
        EXPECT_EQ(ini.Entries()[0].key, c.key);
        EXPECT_TRUE(ini.Serialise().startsWith(c.key.toUtf8() + ' '));
        // Read again, whatever code page the reader would take for an 8-bit file.
        Ini_File again;
        again.Parse(ini.Serialise(), 204);
        ASSERT_EQ(again.Entries().size(), 1);
        EXPECT_EQ(again.Entries()[0].key, ini.Entries()[0].key);
        EXPECT_EQ(again.Entries()[0].value, ini.Entries()[0].value);
        // Found in any letter case, as the file spelled it too.
        const QString as_in_file = Ini_Decode(c.line.left(c.line.indexOf(' ')), c.charset);
        EXPECT_NE(again.Ini_Find(as_in_file), nullptr);
        EXPECT_NE(again.Ini_Find(as_in_file.toLower()), nullptr);
    }
}

} // namespace
