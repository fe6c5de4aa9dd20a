/*
 * Tests the loader's free functions without a window: choosing the program from two arguments,
 * checking that a name is a plain file in the folder, reading the program's ini settings, placing
 * the splash window, reading launcher texts straight from a language file, the countdown, and the
 * OpenGL probe. Launcher_Folder gives each test a fresh temporary folder with a Language
 * subfolder, and File writes paths relative to it. Settings and texts are read anew on each call,
 * and the ini stays unchanged.
 */
#include "launcher/Quorel_Launcher.h"
#include "launcher/Quorel_OpenGL_Test.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QFile>
#include <QRect>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class Launcher_Folder : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(Language_Folder()));
    }
    QString Folder() const { return dir_.path(); }
    QString Language_Folder() const { return dir_.path() + "/Language"; }
    void File(const QString& relative, const QByteArray& text) { Write_File(dir_.path() + "/" + relative, text); }

    QTemporaryDir dir_;
};

TEST_F(Launcher_Folder, Selection_By_Argument_And_Presence)
{
    // Only QuorelGAS and Garage exist, so velmoran is known by name but absent.
    File("QuorelGAS", "#!/bin/sh\n");
    File("Garage", "#!/bin/sh\n");
    struct Case
    {
        const char* argument_1;
        const char* argument_2;
        const char* program;
        int index;
        bool known;
        QColor colour;
    };
    const QColor olive(0x80, 0x80, 0x00), red(0xFF, 0, 0), yellow(0xFF, 0xFF, 0);
    // A present first argument is taken, in its listed spelling when known: QuorelGAS gets index 1
    // and olive. Otherwise the index comes from argument 2: Nodrafin gives 2, VELMORAN gives 3
    // with yellow, and nothing gives 0. coloured_messages is on only for index 3.
    for (const Case& c : {
             Case{"quorelgas", "", "QuorelGAS", 1, true, olive},
             Case{"QUORELGAS", "Velmoran", "QuorelGAS", 1, true, olive},
             // Known by name but absent: taken as written, look from argument 2.
             Case{"velmoran", "", "velmoran", 0, false, red},
             Case{"velmoran", "VELMORAN", "velmoran", 3, false, yellow},
             Case{"Garage", "Nodrafin", "Garage", 2, false, red},
             Case{"Garage", "", "Garage", 0, false, red},
             Case{"", "", "", 0, false, red},
         }) {
        const Launcher_Selection s = Select_Program(Folder(), c.argument_1, c.argument_2);
        EXPECT_EQ(s.program, QString(c.program)) << c.argument_1;
        EXPECT_EQ(s.index, c.index) << c.argument_1;
        EXPECT_EQ(s.known, c.known) << c.argument_1;
        EXPECT_EQ(s.slogan_colour, c.colour) << c.argument_1;
        EXPECT_EQ(s.coloured_messages, c.index == 3) << c.argument_1;
    }
}

TEST_F(Launcher_Folder, A_Folder_Or_A_Path_Is_No_Program)
{
    // A directory named QuorelGAS, a file in a subfolder, a path leading out of the folder and an
    // empty name are all rejected.
    ASSERT_TRUE(QDir().mkpath(Folder() + "/QuorelGAS"));
    File("Language/Tool", "x");
    EXPECT_FALSE(Program_Present(Folder(), "QuorelGAS"));
    EXPECT_FALSE(Program_Present(Folder(), "Language/Tool"));
    EXPECT_FALSE(Program_Present(Folder(), "../" + QDir(Folder()).dirName()));
    EXPECT_FALSE(Program_Present(Folder(), ""));
}

TEST_F(Launcher_Folder, Settings_Are_Read_Only_And_Keep_Defaults)
{
    // Without an ini every field keeps its default, and Position_Valid starts out true.
    const Launcher_Settings none = Read_Launcher_Settings(Folder(), "QuorelGAS");
    EXPECT_EQ(none.Language, "English");
    EXPECT_FALSE(none.Auto_Position);
    EXPECT_FALSE(none.Full_Screen);
    EXPECT_TRUE(none.Position_Valid);
    EXPECT_EQ(none.Font_Name, "Tahoma");
    EXPECT_EQ(none.Font_Charset, 1);
    EXPECT_FALSE(none.Has_Slogan_Colour);

    // Keys match without regard to case and TRUE counts as true. An = sign and a trailing
    // {comment} are dropped around the value. The font keys are the language name with _N and _C,
    // and 16711680 is 0xFF0000, which is blue in this order.
    const QByteArray text = "language Deutsch\r\nAuto_Position TRUE\r\nFull_Screen false\r\nPosition_Top 100\r\n"
                            "Position_Left = 50 {left}\r\nDeutsch_N Arial\r\nDeutsch_C 204\r\n"
                            "Slogan_Color 16711680\r\n";
    File("QuorelGAS.ini", text);
    const Launcher_Settings s = Read_Launcher_Settings(Folder(), "QuorelGAS");
    EXPECT_EQ(s.Language, "Deutsch");
    EXPECT_TRUE(s.Auto_Position);
    EXPECT_FALSE(s.Full_Screen);
    EXPECT_EQ(s.Position_Top, 100);
    EXPECT_EQ(s.Position_Left, 50);
    EXPECT_EQ(s.Font_Name, "Arial");
    EXPECT_EQ(s.Font_Charset, 204);
    ASSERT_TRUE(s.Has_Slogan_Colour);
    EXPECT_EQ(s.Slogan_Colour, QColor(0, 0, 0xFF)) << "blue * 65536 + green * 256 + red";
    // Reading leaves the file byte for byte unchanged.
    EXPECT_EQ(Read_All(Folder() + "/QuorelGAS.ini"), text);

    // yes is not a boolean, so Auto_Position stays false, and the letter O in 1O0 makes the number
    // invalid.
    File("QuorelGAS.ini", "Auto_Position yes\r\nPosition_Top 1O0\r\n");
    const Launcher_Settings bad = Read_Launcher_Settings(Folder(), "QuorelGAS");
    EXPECT_FALSE(bad.Auto_Position);
    EXPECT_FALSE(bad.Position_Valid);
}

// The settings file as the program writes it (UTF-8) and as the Windows
// tools wrote it (the language's code page): the language found either way.
TEST_F(Launcher_Folder, A_Language_Named_In_Cyrillic_Is_Found_In_Either_Settings_File)
{
    // The ini names the language once in UTF-8 and once in code-page bytes. Both spellings must
    // map to the same Unicode name, find the _C and _N keys, and decode the file's text under
    // charset 204.
    const QString language = QString::fromUtf8("Русский");
    const QByteArray cp1251 = "\xD0\xF3\xF1\xF1\xEA\xE8\xE9";
    File("Language/" + language + ".lng", cp1251 + "\r\nPreStart_Load \xC7\xE0\xE3\xF0\xF3\xE7\xEA\xE0\r\n");
    for (const QByteArray& name : {language.toUtf8(), cp1251}) {
        File("QuorelGAS.ini", "Language " + name + "\r\n" + name + "_C 204\r\n" + name + "_N Arial\r\n");
        const Launcher_Settings s = Read_Launcher_Settings(Folder(), "QuorelGAS");
        EXPECT_EQ(s.Language, language);
        EXPECT_EQ(s.Font_Charset, 204);
        EXPECT_EQ(s.Font_Name, "Arial");
        EXPECT_EQ(Launcher_Text(Language_Folder(), s.Language, s.Font_Charset, "PreStart_Load"),
                  QString::fromUtf8("Загрузка"));
    }
}

TEST(Launcher_Placement, Centred_Or_Over_The_Main_Window)
{
    const QRect screen(0, 0, 1024, 768);
    const QSize window(467, 275);   // 465 x 273 and a one-pixel border
    struct Case
    {
        bool auto_position;
        bool full_screen;
        bool valid;
        QPoint expected;
    };
    // Centred is (278, 246). Over the stored place it is 50 + 321 / 2 = 210 across and 100 + 30 +
    // 245 / 2 = 252 down.
    const QPoint centred((1024 - 467) / 2, (768 - 275) / 2);
    const QPoint over(50 + (788 - 467) / 2, 100 + 30 + (520 - 275) / 2);
    // Auto_Position alone puts the splash over the stored place, while full screen or an invalid
    // place centres it on the screen.
    for (const Case& c : {Case{false, false, true, centred}, Case{true, true, true, centred},
                          Case{true, false, true, over}, Case{true, false, false, centred}}) {
        Launcher_Settings s;
        s.Auto_Position = c.auto_position;
        s.Full_Screen = c.full_screen;
        s.Position_Valid = c.valid;
        s.Position_Top = 100;
        s.Position_Left = 50;
        EXPECT_EQ(Splash_Position(s, window, screen), c.expected)
            << c.auto_position << c.full_screen << c.valid;
    }
    // Negative stored places: the division truncates toward zero.
    Launcher_Settings s;
    s.Auto_Position = true;
    s.Position_Top = -40;
    s.Position_Left = -7;
    // 788 - 789 and 520 - 521 are both -1, and -1 / 2 is 0 in C++, so the splash sits at the
    // stored place, 30 lower.
    EXPECT_EQ(Splash_Position(s, QSize(789, 521), screen), QPoint(-7 + 0, -40 + 30 + 0));
}

TEST_F(Launcher_Folder, Texts_From_A_Language_File_With_Space_Only)
{
    // English needs no file, PreStart_Program_0 has no English text, and a missing Deutsch.lng
    // gives English.
    EXPECT_EQ(Launcher_Text(Language_Folder(), "English", 1, "PreStart_Program_1"), "Unique setting opportunity");
    EXPECT_EQ(Launcher_Text(Language_Folder(), "English", 1, "PreStart_Program_0"), "");
    EXPECT_EQ(Launcher_Text(Language_Folder(), "Deutsch", 1, "Dim_Sec_Long"), "seconds") << "no file: English";

    // Here only a space separates key and text. Leading blanks and the key's case do not matter,
    // and a key followed only by spaces holds an empty text rather than falling back.
    File("Language/Deutsch.lng", "PreStart_Load title line\r\n"
                                 "{ comment\r\n"
                                 "  prestart_loaded Das Programm startet in\r\n"
                                 "Dim_Sec_Long\tSekunden\r\n"
                                 "PreStart_Program_2\r\n"
                                 "PreStart_Program_3  \r\n"
                                 "PreStart_Program_0 Nur hier\r\n");
    struct Case { const char* key; const char* text; };
    for (const Case& c : {Case{"PreStart_Loaded", "Das Programm startet in"},
                          Case{"PreStart_Load", "Loading program"},   // the title line is no entry
                          Case{"Dim_Sec_Long", "seconds"},            // a tab is no separator
                          Case{"PreStart_Program_2", "Setting by one touch"},
                          Case{"PreStart_Program_3", ""},   // the file holds the key: its empty text
                          Case{"PreStart_Program_0", "Nur hier"}})
        EXPECT_EQ(Launcher_Text(Language_Folder(), "Deutsch", 1, c.key), QString(c.text)) << c.key;
    // Read afresh for every lookup.
    File("Language/Deutsch.lng", "title\r\nPreStart_Loaded Neu\r\n");
    EXPECT_EQ(Launcher_Text(Language_Folder(), "Deutsch", 1, "PreStart_Loaded"), "Neu");
}

TEST(Launcher_Countdown_Test, Two_Then_One_Then_Zero_Then_Close)
{
    // Start shows 2 seconds. Each Tick returns the seconds to show, and the first empty result
    // ends the count, here on tick 17. The ASSERT keeps the loop finite if Tick never stops.
    Launcher_Countdown countdown;
    countdown.Start();
    EXPECT_EQ(countdown.Seconds_Left(), 2);
    QList<int> shown;
    int ticks = 0;
    while (true) {
        ++ticks;
        const std::optional<int> seconds = countdown.Tick();
        if (!seconds)
            break;
        shown.append(*seconds);
        ASSERT_LT(ticks, 100);
    }
    EXPECT_EQ(ticks, 17);
    EXPECT_EQ(shown, QList<int>({2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0}));
    EXPECT_FALSE(countdown.Running());
}

TEST(Launcher_OpenGL, Without_A_Window_System_It_Fails_Cleanly)
{
    // The core tests run without a GUI application: no surface can exist.
    EXPECT_FALSE(OpenGL_Available(nullptr));
}

} // namespace
