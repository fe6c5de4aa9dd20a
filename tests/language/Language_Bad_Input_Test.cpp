#include "language/Quorel_Language_File.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"

#include "Language_Fixture.h"

#include <gtest/gtest.h>

// A language file far beyond any real one (every key of the program with
// its hint is some ten kilobytes) is not read: English, as for a missing
// file, instead of a table whose every lookup crawls.
TEST_F(Language_Fixture, A_Huge_File_Falls_Back_To_English)
{
    struct Case
    {
        const char* what;
        QByteArray tail;
    };
    const Case cases[] = {
        {"many lines", QByteArray("X 1\r\n").repeated(4 << 20)},
        {"one line of 10 MB", "Y " + QByteArray(10 << 20, 'y')},
    };
    for (const Case& c : cases) {
        Write(QStringLiteral("Deutsch.lng"), "Deutsch\r\nError_Yes Ja\r\n" + c.tail);
        Use(QStringLiteral("Deutsch"));
        EXPECT_EQ(Text(QStringLiteral("Error_Yes")), QStringLiteral("Yes")) << c.what;
        EXPECT_EQ(Language().Table_Loads(), 0) << c.what;
    }
    // A file of ordinary size is read again.
    Write(QStringLiteral("Deutsch.lng"), "Deutsch\r\nError_Yes Ja\r\n" + QByteArray("X 1\r\n").repeated(1000));
    EXPECT_EQ(Text(QStringLiteral("Error_Yes")), QStringLiteral("Ja"));
}

TEST(Language_File_Bad_Input, Garbage_And_Truncated_Text_Still_Gives_A_Table)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        int charset;
        qsizetype entries;
    };
    const Case cases[] = {
        {"no line end at all", "Title only", 1, 0},
        {"a cut double-byte letter at the end", "T\r\nError_Yes \x82", 128, 1},
        {"bytes no code page knows", "T\nA \x81\x8D\x8F\x90\x9D\n", 1, 1},
        {"NUL bytes and control characters", QByteArray("T\n\0A\tx\n\x01\x02 y\n", 12), 204, 2},
        {"only line ends", QByteArray("\r\n").repeated(1000), 1, 0},
    };
    for (const Case& c : cases) {
        const Language_Table table = Parse_Language_File(c.bytes, c.charset);
        EXPECT_EQ(table.Keys.size(), c.entries) << c.what;
        EXPECT_EQ(table.Values.size(), table.Keys.size()) << c.what;
    }
}
