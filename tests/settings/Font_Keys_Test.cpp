/*
 * Checks that each language's font is kept under two keys named after the language, _N for the
 * font name and _C for the character set. The keys are read into and written from the Language
 * state. Read_Font_Keys picks its keys by Language_Name, so the name must be set before each call.
 */
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Font_Keys.h"
#include "settings/Quorel_Ini.h"

#include "Language_Fixture.h"

#include <gtest/gtest.h>

TEST_F(Language_Fixture, Font_Keys_Per_Language)
{
    Ini_File ini;
    ini.Parse("Deutsch_N                     Arial { }\r\nRussian_C                     204 { }\r\n");
    Language().Language_Name = QStringLiteral("Russian");
    Read_Font_Keys(Language(), ini);
    // Russian has no _N key and its font name comes out as Tahoma; Deutsch has no _C key and gets
    // character set 1.
    EXPECT_EQ(Language().Font_Name, QStringLiteral("Tahoma"));
    EXPECT_EQ(Language().Font_Charset, 204);
    Language().Language_Name = QStringLiteral("Deutsch");
    Read_Font_Keys(Language(), ini);
    EXPECT_EQ(Language().Font_Name, QStringLiteral("Arial"));
    EXPECT_EQ(Language().Font_Charset, 1);

    // Writing uses the values now in the state, so the changed 238 comes out under Deutsch_C.
    Language().Font_Charset = 238;
    Ini_File out;
    Write_Font_Keys(Language(), out);
    EXPECT_EQ(out.Ini_Read_Text(QStringLiteral("Deutsch_N")), QStringLiteral("Arial"));
    EXPECT_EQ(out.Ini_Read_Int(QStringLiteral("Deutsch_C")), 238);
}

TEST_F(Language_Fixture, Font_Remarks_Follow_The_Language_Unless_English_Menu)
{
    Write(QStringLiteral("Deutsch.lng"), "T\nLanguage_FontName_Rem Schriftart\n");
    Use(QStringLiteral("Deutsch"));
    Ini_File out;
    Write_Font_Keys(Language(), out);
    EXPECT_EQ(out.Ini_Find(QStringLiteral("Deutsch_N"))->remark, QStringLiteral("Schriftart"));
    // Writing again into the same Ini_File replaces the remark: with the English menu it is left
    // blank instead of the language's text.
    Language().English_Menu = true;
    Write_Font_Keys(Language(), out);
    EXPECT_TRUE(out.Ini_Find(QStringLiteral("Deutsch_N"))->remark.trimmed().isEmpty());
}

