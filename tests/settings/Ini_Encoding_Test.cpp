// The key-value files are written in UTF-8; files of the Windows tools, in
// an 8-bit code page, are still read.

#include "settings/Quorel_Ini.h"

#include "Test_Print.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

QByteArray Read_Bytes(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return file.readAll();
}

void Write_Bytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(Ini_Encoding, TextsInAnyLanguageAreWrittenInUtf8AndReadBack)
{
    struct Case
    {
        const char* key;
        QString value;
        QString remark;
    };
    const Case cases[] = {
        {"User_Name", QString::fromUtf8("Paweł Żółć-Gęś"), QString::fromUtf8("właściciel")},
        {"Car_Model", QString::fromUtf8("Škoda Octavia, řidič Čech"), QString()},
        {"User_Address", QString::fromUtf8("Москва, ул. Льва Толстого 16"), QString::fromUtf8("Адрес владельца")},
        {"Car_Comments", QString::fromUtf8("Ölfilter € 12 — ΑΒΓ"), QString()},
    };
    QTemporaryDir dir;
    const QString path = dir.filePath("AB123.cfg");
    Ini_File ini;
    for (const Case& c : cases)
        ini.Ini_Set(QLatin1String(c.key), c.value, c.remark);
    ASSERT_TRUE(ini.Ini_Save(path));

    const QByteArray bytes = Read_Bytes(path);
    EXPECT_FALSE(bytes.startsWith("\xEF\xBB\xBF")) << "no byte-order mark: other tools take the first key as it is";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const QByteArray line = QByteArray(c.key).leftJustified(29, ' ') + c.value.toUtf8() + " {" + c.remark.toUtf8()
                                + "}\r\n";
        EXPECT_TRUE(bytes.contains(line));
    }
    // A file that is UTF-8 is read as UTF-8, whatever code page an 8-bit
    // file would be read in.
    for (const int charset : {Ini_File::Western_Charset, 238, 204, Ini_File::Own_Language_Charset}) {
        SCOPED_TRACE(charset);
        Ini_File back;
        ASSERT_TRUE(back.Ini_Load(path, charset));
        for (const Case& c : cases) {
            EXPECT_EQ(back.Ini_Read_Text(QLatin1String(c.key)), c.value);
            ASSERT_NE(back.Ini_Find(QLatin1String(c.key)), nullptr);
            EXPECT_EQ(back.Ini_Find(QLatin1String(c.key))->remark, c.remark);
        }
    }
}

TEST(Ini_Encoding, AnAsciiFileIsTheSameInBothEncodings)
{
    // Keys as a file read and written again holds them: upper-cased.
    const QByteArray ascii = "PORT_NAME                    COM1 {Port}\r\n"
                             "REPLY_DELAY                  60 {}\r\n";
    Ini_File ini;
    ini.Parse(ascii, 204);
    EXPECT_EQ(ini.Serialise(), ascii);
}

// Files the Windows tools wrote, in the code page the reader names: the
// selected language's.
TEST(Ini_Encoding, AnEightBitFileIsReadInTheGivenCodePage)
{
    struct Case
    {
        const char* what;
        int charset;
        QByteArray value;   // as the Windows tool wrote it
        QString text;
    };
    const Case cases[] = {
        {"windows-1250", 238, "Pawe\xB3 \xAF\xF3\xB3\xE6, \x8Akoda \xE8\xE9", QString::fromUtf8("Paweł Żółć, Škoda čé")},
        {"windows-1251", 204, "\xC8\xE2\xE0\xED \xCF\xE5\xF2\xF0\xEE\xE2, \xB8\xEB\xEA\xE0", QString::fromUtf8("Иван Петров, ёлка")},
        // No code page of its own: windows-1252, where 0x80 is the euro sign.
        {"windows-1252", Ini_File::Western_Charset, "M\xFCller \x80 9", QString::fromUtf8("Müller € 9")},
        {"a character set without a code page", 1, "M\xFCller \x80 9", QString::fromUtf8("Müller € 9")},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = dir.filePath("old.cfg");
        Write_Bytes(path, "Program_Name KYT-4\r\nUser_Name " + c.value + " {" + c.value + "}\r\nWork_Gas 17\r\n");
        Ini_File ini;
        ASSERT_TRUE(ini.Ini_Load(path, c.charset));
        EXPECT_EQ(ini.Ini_Read_Text("User_Name"), c.text);
        EXPECT_EQ(ini.Ini_Find("User_Name")->remark, c.text);
        EXPECT_EQ(ini.Ini_Read_Int("Work_Gas"), 17);

        // Updated in place, the whole file is UTF-8 from then on.
        ASSERT_TRUE(Ini_Set_One(path, "Work_Gas", "18", "", c.charset));
        const QByteArray bytes = Read_Bytes(path);
        EXPECT_TRUE(bytes.contains(c.text.toUtf8() + " {" + c.text.toUtf8() + "}\r\n"));
        Ini_File again;
        ASSERT_TRUE(again.Ini_Load(path, Ini_File::Western_Charset));
        EXPECT_EQ(again.Ini_Read_Text("User_Name"), c.text);
        EXPECT_EQ(again.Ini_Read_Int("Work_Gas"), 18);
    }
}

// The settings file is read before any language is chosen; it names its own
// language and that language's character set.
TEST(Ini_Encoding, TheSettingsFileIsReadInTheCodePageOfTheLanguageItNames)
{
    struct Case
    {
        const char* what;
        QByteArray file;
        QString title;
    };
    const QByteArray title_1251 = "Title_Text \xC3\xE0\xE7 \xD1\xE5\xF0\xE2\xE8\xF1 {\xC7\xE0\xE3\xEE\xEB\xEE\xE2\xEE\xEA}\r\n";
    const Case cases[] = {
        {"Russian with its character set", "Language Russian\r\n" + title_1251 + "Russian_C 204\r\n",
         QString::fromUtf8("Газ Сервис")},
        {"a language named in its own letters", "Language \xD0\xF3\xF1\xF1\xEA\xE8\xE9\r\n\xD0\xF3\xF1\xF1\xEA\xE8\xE9_C 204\r\n" + title_1251,
         QString::fromUtf8("Газ Сервис")},
        {"Polish", "Language Polski\r\nPolski_C 238\r\nTitle_Text Gaz \xA3\xF3\x9F\r\n", QString::fromUtf8("Gaz Łóź")},
        {"no character set for the language", "Language Russian\r\n" + title_1251, QString::fromUtf8("Ãàç Ñåðâèñ")},
        {"no language", title_1251 + "Russian_C 204\r\n", QString::fromUtf8("Ãàç Ñåðâèñ")},
        {"the character set of another language", "Language Polski\r\nRussian_C 204\r\n" + title_1251,
         QString::fromUtf8("Ãàç Ñåðâèñ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Ini_File ini;
        ini.Parse(c.file, Ini_File::Own_Language_Charset);
        EXPECT_EQ(ini.Ini_Read_Text("Title_Text"), c.title);
    }
}

TEST(Ini_Encoding, AByteOrderMarkIsSkipped)
{
    Ini_File ini;
    ini.Parse("\xEF\xBB\xBFPort_Name COM3\r\n\xEF\xBB\xBFUser_Name Jan\r\n", 204);
    ASSERT_EQ(ini.Entries().size(), 2);
    EXPECT_EQ(ini.Entries()[0].key, "PORT_NAME");
    EXPECT_EQ(ini.Entries()[1].key, "USER_NAME") << "a mark at a line's start is no letter of the key";
    EXPECT_FALSE(ini.Serialise().contains("\xEF\xBB\xBF"));
}

// A key as long as the column or longer is cut, never inside a letter.
TEST(Ini_Encoding, ALongKeyIsNotCutInsideALetter)
{
    Ini_File ini;
    const QString key = QString(28, 'K') + QString::fromUtf8("𝄞X");   // a letter of two 16-bit units at the cut
    ini.Ini_Set(key, "1", "");
    const QByteArray text = ini.Serialise();
    EXPECT_EQ(text, QByteArray(28, 'K') + " 1 {}\r\n");
}

} // namespace
