/*
 * Tests the password helpers that need no ECU: decoding and building the fixed-size password
 * block, the character budget the owner boxes share, the filter for characters the ECU cannot
 * store, and the aligned owner display. It also tests Remembered_Passwords, checked by reading the
 * file back through Ini_File. There each entry is keyed by the upper-cased password, with the
 * store time as value and the owner text as remark.
 */
#include "config/Quorel_Password.h"
#include "settings/Quorel_Ini.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Builds a raw block: the password padded with 0xFF to 8 bytes, then the owner bytes, then 0xFF up
// to Password_Block_Size. The password must be at most 8 bytes and the whole no longer than the
// block.
QByteArray Block(const QByteArray& password, const QByteArray& owner)
{
    QByteArray block = password;
    block.append(QByteArray(8 - password.size(), char(0xFF)));
    block.append(owner);
    block.append(QByteArray(Password_Block_Size - block.size(), char(0xFF)));
    return block;
}

} // namespace

TEST(Password_Block, Decodes_Password_Date_And_Owner_Parts)
{
    struct Case
    {
        const char* what;
        QByteArray data;
        QString password, date, name, phone;
        QStringList comment;
    };
    const QByteArray all_ff(Password_Block_Size, char(0xFF));
    // Fields left empty must come back empty. When the password part is empty the owner bytes are
    // not decoded at all, and a name holding a slash comes back as only the part after it.
    const Case cases[] = {
        {"no password: owner bytes are not read", Block("", "01.02.2024/Ann"), "", "", "", "", {}},
        {"all 0xFF", all_ff, "", "", "", "", {}},
        {"every part", Block("abc", "01.02.2024/Ann//555 12///ring first"), "abc", "01.02.2024", "Ann", "555 12",
         {"ring first"}},
        {"phone only", Block("12345678", "01.02.2024//0800"), "12345678", "01.02.2024", "", "0800", {}},
        {"a name with a slash is read back split", Block("pw", "01.02.2024/A/B"), "pw", "01.02.2024", "B", "", {}},
        {"0xFF inside the password is dropped", QByteArray("a\xFF" "b") + Block("", "").mid(3), "ab", "", "", "", {}},
        {"two comment parts", Block("pw", "01.02.2024///one///two"), "pw", "01.02.2024", "", "", {"one", "two"}},
    };
    for (const Case& c : cases) {
        const Password_Block_Content content = Decode_Password_Block(c.data);
        EXPECT_EQ(content.Password, c.password) << c.what;
        EXPECT_EQ(content.Date, c.date) << c.what;
        EXPECT_EQ(content.Name, c.name) << c.what;
        EXPECT_EQ(content.Phone, c.phone) << c.what;
        // Comment is a list, split wherever the owner text holds ///.
        EXPECT_EQ(content.Comment, c.comment) << c.what;
    }
}

TEST(Password_Block, Payload_Pads_With_FF_And_Cuts_At_64_And_Reads_Back)
{
    // The comment is trimmed, and its line break becomes CR LF in the owner text.
    const QString owner = Compose_Owner_Text("01.02.2024", "Ann", "555", "  call\nfirst  ");
    EXPECT_EQ(owner, "01.02.2024/Ann//555///call\r\nfirst");
    const QByteArray payload = Password_Block_Payload("secret", owner);
    ASSERT_EQ(payload.size(), Password_Block_Size);
    // The password area is 8 bytes, filled up with 0xFF.
    EXPECT_EQ(payload.left(8), QByteArray("secret\xFF\xFF"));
    EXPECT_EQ(quint8(payload.back()), 0xFF);
    const Password_Block_Content back = Decode_Password_Block(payload);
    EXPECT_EQ(back.Password, "secret");
    EXPECT_EQ(back.Name, "Ann");
    // Decoding turns CR LF back into a bare line feed.
    EXPECT_EQ(back.Comment, QStringList{"call\nfirst"});

    // An owner text longer than the block is cut, so the payload stays exactly
    // Password_Block_Size.
    const QByteArray long_one = Password_Block_Payload("p", "01.02.2024/" + QString(80, 'x'));
    EXPECT_EQ(long_one.size(), Password_Block_Size);
    // An empty password and owner give a block made only of 0xFF.
    EXPECT_EQ(Password_Block_Payload("", "").count(char(0xFF)), Password_Block_Size);
}

TEST(Password_Owner, Free_Count_And_Box_Limits)
{
    // Name 20 and phone 12: 46 - 21 - 14 leaves 11; an empty comment box then takes 8.
    const QString name(20, 'n'), phone(12, '5');
    // The expected values fit a name that costs its length plus 1, a phone its length plus 2 and
    // the trimmed comment its length plus 3, with empty boxes costing nothing.
    EXPECT_EQ(Owner_Free(name, phone, ""), 11);
    EXPECT_EQ(Owner_Box_Limit(0, 11, 3), 8);
    EXPECT_EQ(Owner_Box_Limit(20, 11, 1), 31);
    EXPECT_EQ(Owner_Free("", "", ""), 46);
    // 45 + 1 uses all 46 characters.
    EXPECT_EQ(Owner_Free(QString(45, 'n'), "", ""), 0);
    // 41 + 12 would exceed the budget by 7, and the result is clamped to 0.
    EXPECT_EQ(Owner_Free(QString(40, 'n'), QString(10, 'p'), ""), 0) << "never below 0";
    EXPECT_EQ(Owner_Box_Limit(0, 2, 3), 0) << "read-only";
    // Trimmed to one character, the comment costs 1 + 3 = 4.
    EXPECT_EQ(Owner_Free("", "", "   x  "), 42) << "the comment counts trimmed";
}

TEST(Password_Owner, Refuses_Characters_The_ECU_Cannot_Carry)
{
    struct Case
    {
        QChar c;
        bool ok;
    };
    const Case cases[] = {{'a', true}, {QChar(0xE9), true}, {QChar(0xFE), true}, {QChar(0x00), false},
                          {QChar(0xFF), false}, {QChar(0x20AC), false}, {QChar(0x0416), false}};
    for (const Case& c : cases)
        EXPECT_EQ(Password_Char_Acceptable(c.c), c.ok) << int(c.c.unicode());
    // Refused characters are removed and the rest are kept in order.
    EXPECT_EQ(Password_Acceptable_Part(QString("a") + QChar(0x20AC) + QChar(0xFF) + "b"), "ab");
}

TEST(Password_Owner, Display_Aligns_Captions_In_A_Column)
{
    const Owner_Captions captions{"By setting", "Phone", "Setting date", "Comments"};
    const QStringList lines = Owner_Display_Lines(captions, "Ann", "555", "01.02.2024", "hi");
    // L = 12, V = 10: the captions end at 12 + 3 + (42 - 22) / 2 = 25.
    ASSERT_EQ(lines.size(), 4);
    // 12 leading spaces plus the 10-letter caption end at column 22, as 10 + 12 and 14 + 8 do
    // below, so every " : " lines up; each line is padded to 45.
    EXPECT_EQ(lines[0], (QString(12, ' ') + "By setting : Ann").leftJustified(45));
    EXPECT_EQ(lines[2], (QString(10, ' ') + "Setting date : 01.02.2024").leftJustified(45));
    EXPECT_EQ(lines[3], (QString(14, ' ') + "Comments : hi").leftJustified(45));
    for (const QString& line : lines)
        EXPECT_EQ(line.size(), 45);

    const QStringList multi = Owner_Display_Lines(captions, "", "", "01.02.2024", "first\nsecond");
    ASSERT_EQ(multi.size(), 3);
    EXPECT_EQ(multi[1], (QString(14, ' ') + "Comments : first").leftJustified(45));
    // The second comment line follows on a line of its own with no caption and is at least 45
    // wide.
    EXPECT_EQ(multi[2].trimmed(), "second");
    EXPECT_GE(multi[2].size(), 45);

    const QStringList simple = Owner_Display_Lines(captions, QString(40, 'n'), "", "", "");
    // A 40-character name alone gives a single line with no alignment spaces and no padding.
    EXPECT_EQ(simple, QStringList{"By setting : " + QString(40, 'n')});
    // Empty captions mean nothing is shown, even when there is a name.
    EXPECT_TRUE(Owner_Display_Lines({}, "Ann", "", "", "").isEmpty()) << "no captions, nothing shown";
}

TEST(Remembered_Passwords, Stores_With_Date_And_Owner_Finds_Ignoring_Case)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Passwords.txt");
    const Remembered_Passwords file(path);
    // Holds on a file that does not exist yet simply finds nothing.
    EXPECT_FALSE(file.Holds("abc")) << "a missing file remembers nothing";
    const QDateTime at(QDate(2024, 2, 1), QTime(9, 5, 7));
    ASSERT_TRUE(file.Store("abc", "01.02.2024/Ann///line\r\nnext", at));
    ASSERT_TRUE(file.Store("Other1", "02.02.2024", at));
    // ABC upper-cases to the same key as abc, so that entry is overwritten in place: two entries
    // remain, and the first carries the third store's owner.
    ASSERT_TRUE(file.Store("ABC", "03.02.2024", at)) << "replaces the entry";
    EXPECT_TRUE(file.Holds("abc"));
    EXPECT_TRUE(file.Holds("aBc"));
    EXPECT_TRUE(file.Holds("other1"));
    EXPECT_FALSE(file.Holds("ab"));

    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(path));
    ASSERT_EQ(ini.Entries().size(), 2);
    // The value is the store time as yyyy.MM.dd hh:mm:ss, and the remark is the owner text.
    EXPECT_EQ(ini.Entries()[0].value, "2024.02.01 09:05:07");
    EXPECT_EQ(ini.Entries()[0].remark, "03.02.2024");
    // Keys are stored upper-cased.
    EXPECT_EQ(ini.Entries()[1].key, "OTHER1");
}

TEST(Remembered_Passwords, File_Is_Readable_By_Its_Owner_Only)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Passwords.txt");
    ASSERT_TRUE(Remembered_Passwords(path).Store("abc", "", QDateTime::currentDateTime()));
    // Owner and user are the same on this system; group and others get nothing.
    const auto owner_only = QFileDevice::ReadUser | QFileDevice::WriteUser;
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0FFF, owner_only);

    // A file left readable by others is tightened at the next store.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                | QFileDevice::ReadOther));
    ASSERT_TRUE(Remembered_Passwords(path).Store("def", "", QDateTime::currentDateTime()));
    EXPECT_EQ(QFileInfo(path).permissions() & 0x0FFF, owner_only);
    // Tightening the permissions keeps the entries already stored.
    EXPECT_TRUE(Remembered_Passwords(path).Holds("abc"));
}

TEST(Remembered_Passwords, Keys_The_Format_Cannot_Hold_Are_Never_Stored_Nor_Found)
{
    QTemporaryDir dir;
    const Remembered_Passwords file(dir.filePath("Passwords.txt"));
    // A space, an '=' or a leading '{' or '[' is refused as a key.
    for (const QString& password : {QString("ab cd"), QString("a=b"), QString("{ab"), QString("[ab")}) {
        EXPECT_FALSE(Remembered_Passwords::Key_Storable(password)) << password.toStdString();
        EXPECT_FALSE(file.Store(password, "", QDateTime::currentDateTime())) << password.toStdString();
    }
    // Stored, "ab cd" would have read back as the key "AB" and opened an ECU
    // whose password is "ab".
    EXPECT_FALSE(file.Holds("ab"));
    // A '{' after the first character is allowed.
    EXPECT_TRUE(Remembered_Passwords::Key_Storable("a{b"));
}

// "Passwords.txt" of the Windows tools holds its owner texts in the code
// page of the language; the next store writes the whole file in UTF-8.
TEST(Remembered_Passwords, An_Old_File_Is_Read_In_The_Languages_Code_Page_And_Written_In_Utf8)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Passwords.txt");
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        // Raw bytes in the old layout, not valid UTF-8: the key, padding spaces, the timestamp and
        // the owner in braces.
        old.write("abc                          2024.02.01 09:05:07 {01.02.2024/Pawe\xB3 \xAF\xF3\xB3\xE6}\r\n");
    }
    const Remembered_Passwords file(path, 238);   // windows-1250
    EXPECT_TRUE(file.Holds("ABC"));
    // Storing rewrites the whole file, so the old entry's owner is converted too.
    ASSERT_TRUE(file.Store("def", QString::fromUtf8("02.02.2024/Jürgen"), QDateTime(QDate(2024, 2, 2), QTime(8, 0))));
    // A password whose capital lies outside Latin-1 is kept too.
    ASSERT_TRUE(Remembered_Passwords::Key_Storable(QString::fromUtf8("kµ1")));
    ASSERT_TRUE(file.Store(QString::fromUtf8("kµ1"), "", QDateTime(QDate(2024, 2, 3), QTime(8, 0))));
    EXPECT_TRUE(file.Holds(QString::fromUtf8("Kµ1")));

    QFile written(path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray bytes = written.readAll();
    // The old owner is now written in UTF-8, and the new one appears as given.
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("{01.02.2024/Paweł Żółć}\r\n").toUtf8()));
    EXPECT_TRUE(bytes.contains(QString::fromUtf8("{02.02.2024/Jürgen}\r\n").toUtf8()));
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(path));
    ASSERT_EQ(ini.Entries().size(), 3);
    EXPECT_EQ(ini.Entries()[0].remark, QString::fromUtf8("01.02.2024/Paweł Żółć"));
    EXPECT_EQ(ini.Entries()[1].remark, QString::fromUtf8("02.02.2024/Jürgen"));
}

TEST(Remembered_Passwords, An_Unreadable_File_Is_Left_As_It_Was)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("Passwords.txt");
    ASSERT_TRUE(Remembered_Passwords(path).Store("abc", "", QDateTime::currentDateTime()));
    // Write-only permission means the file cannot be read back, so Store must fail rather than
    // overwrite it.
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::WriteOwner));
    // A process that can still open the file for reading cannot test this.
    if (QFile(path).open(QIODevice::ReadOnly))
        GTEST_SKIP() << "running with rights that read any file";
    QString error;
    EXPECT_FALSE(Remembered_Passwords(path).Store("def", "", QDateTime::currentDateTime(), &error));
    // On failure the error text is filled in.
    EXPECT_FALSE(error.isEmpty());
    ASSERT_TRUE(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // With the permissions restored, Holds can read the file: the old entry survives and the
    // refused one is absent.
    EXPECT_TRUE(Remembered_Passwords(path).Holds("abc"));
    EXPECT_FALSE(Remembered_Passwords(path).Holds("def"));
}
