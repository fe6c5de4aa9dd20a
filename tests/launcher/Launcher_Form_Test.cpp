/*
 * Drives the loader window end to end in a temporary program folder with a Language subfolder.
 * Make builds a TForm_Loader on a virtual clock and replaces its Start_Program and OpenGL_Test
 * hooks, so starts are only recorded in starts_ and OpenGL support is whatever opengl_ holds.
 * FormActivate does the work: it applies the program's update list, starts the chosen program once
 * and runs the countdown, or, without OpenGL, shows a panel of alternatives and waits for a
 * button. Tests read labels by object name and advance the clock in 100 ms steps.
 */
#include "launcher/Quorel_Launcher_Form.h"

#include "File_Test_Support.h"
#include "Replace_Owner.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The fixture holds the temporary folder, the virtual clock given to every window it makes, and
// the list of programs started.
class Loader_Window : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        ASSERT_TRUE(QDir().mkpath(dir_.path() + "/Language"));
    }
    // Paths are relative to the program folder, for example Language/Deutsch.lng.
    void File(const QString& relative, const QByteArray& text) { Write_File(dir_.path() + "/" + relative, text); }

    std::unique_ptr<TForm_Loader> Make(const QString& argument_1, const QString& argument_2 = {})
    {
        auto window = std::make_unique<TForm_Loader>(clock_, dir_.path(), argument_1, argument_2);
        // The replacement checks that every start runs in the program folder and reports success
        // without running anything.
        Replace_Owner(window->Start_Program, [this](const QString& executable, const QString& folder) {
            starts_.append(executable);
            EXPECT_EQ(folder, dir_.path());
            return true;
        });
        Replace_Owner(window->OpenGL_Test, [this]() { return opengl_; });
        return window;
    }
    template <class T> static T* Find(QWidget* window, const char* name)
    {
        // Returns null when no child of that type carries the name.
        return window->findChild<T*>(QLatin1String(name));
    }

    QTemporaryDir dir_;
    Virtual_Clock clock_;
    QStringList starts_;
    // The OpenGL hook reads this each time it runs, so false sends the window to the alternatives
    // panel.
    bool opengl_ = true;
};

TEST_F(Loader_Window, Starts_Once_Counts_Down_And_Closes)
{
    File("QuorelGAS", "program");
    // The .upd file lists Deutsch.lng, so Deutsch_tmp.lng is expected to replace it before the
    // program starts.
    File("QuorelGAS.upd", "Deutsch.lng\n");
    File("Language/Deutsch.lng", "old");
    File("Language/Deutsch_tmp.lng", "new");
    // The argument matches QuorelGAS without regard to case.
    auto window = Make("quorelgas");
    window->show();
    EXPECT_EQ(Find<QLabel>(window.get(), "Label_PreStart")->text(), "Unique setting opportunity");
    EXPECT_EQ(Find<QLabel>(window.get(), "Label_PreStart")->palette().color(QPalette::WindowText),
              QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(Find<QLabel>(window.get(), "Label_Loader_Msg")->text(), "Loading program");
    window->FormActivate();
    window->FormActivate();   // activations after the start change nothing
    EXPECT_EQ(starts_, QStringList{dir_.path() + "/QuorelGAS"});
    EXPECT_EQ(Read_All(dir_.path() + "/Language/Deutsch.lng"), "new") << "updates come before the start";

    QLabel* countdown = Find<QLabel>(window.get(), "Label_Loader_Close");
    EXPECT_EQ(countdown->text(), "The program will be loaded after 2 seconds");
    QStringList shown;
    // Sixteen ticks of 100 ms read the second-to-last word of the countdown: three twos, ten ones
    // and three zeros. The window hides only on the seventeenth tick.
    for (int tick = 0; tick < 16; ++tick) {
        clock_.Advance(100);
        shown.append(countdown->text().section(' ', -2, -2));
    }
    EXPECT_EQ(shown.join(""), "2221111111111000");
    EXPECT_TRUE(window->isVisible());
    clock_.Advance(100);
    EXPECT_FALSE(window->isVisible()) << "closed on the 17th tick";
    EXPECT_EQ(starts_.size(), 1);
}

TEST_F(Loader_Window, Without_A_Program_It_Closes_At_Once)
{
    // An empty name, an absent program and a path leading out of the folder all count as no
    // program, so the window closes on activation.
    for (const char* argument : {"", "Nothing", "../QuorelGAS"}) {
        auto window = Make(argument, "Nodrafin");
        window->show();
        window->FormActivate();
        EXPECT_FALSE(window->isVisible()) << argument;
    }
    EXPECT_TRUE(starts_.isEmpty());
}

TEST_F(Loader_Window, Unknown_Program_Takes_Its_Own_Slogan_Colour)
{
    File("Garage", "program");
    // 65280 is 0x00FF00, green in the blue-green-red order. The slogan comes from the Deutsch file
    // that the ini names, under PreStart_Program_2.
    File("Garage.ini", "Slogan_Color 65280\r\nLanguage Deutsch\r\n");
    File("Language/Deutsch.lng", "title\r\nPreStart_Program_2 Mit einem Klick\r\n");
    auto window = Make("Garage", "Nodrafin");
    QLabel* slogan = Find<QLabel>(window.get(), "Label_PreStart");
    EXPECT_EQ(slogan->text(), "Mit einem Klick");
    EXPECT_EQ(slogan->palette().color(QPalette::WindowText), QColor(0, 0xFF, 0));
    window->FormActivate();
    EXPECT_EQ(starts_, QStringList{dir_.path() + "/Garage"});
}

TEST_F(Loader_Window, Without_OpenGL_The_Alternatives_Wait_For_A_Choice)
{
    File("Velmoran", "program");
    File("QuorelGAS", "program");
    // The update list belongs to Velmoran, yet it is applied when QuorelGAS is chosen, so
    // QuorelGAS_tmp replaces QuorelGAS.
    File("Velmoran.upd", "QuorelGAS\n");
    File("QuorelGAS_tmp", "new program");
    opengl_ = false;
    auto window = Make("Velmoran");
    window->show();
    window->FormActivate();
    QWidget* panel = Find<QWidget>(window.get(), "Panel_No_OpenGL");
    EXPECT_TRUE(panel->isVisible());
    EXPECT_FALSE(Find<QLabel>(window.get(), "Label_PreStart")->isVisible());
    EXPECT_TRUE(Find<QLabel>(window.get(), "Label_NoOpenGL")->text().startsWith("Your computer does not support"));
    EXPECT_TRUE(starts_.isEmpty());
    window->FormActivate();
    EXPECT_TRUE(starts_.isEmpty()) << "nothing starts before a choice";

    // Choosing QuorelGAS hides the panel, starts it once, and switches the slogan to that
    // program's text in white.
    Find<QPushButton>(window.get(), "Button_QuorelGAS")->click();
    EXPECT_EQ(starts_, QStringList{dir_.path() + "/QuorelGAS"});
    EXPECT_EQ(Read_All(dir_.path() + "/QuorelGAS"), "new program") << "the update list of Velmoran";
    EXPECT_FALSE(panel->isVisible());
    QLabel* slogan = Find<QLabel>(window.get(), "Label_PreStart");
    EXPECT_TRUE(slogan->isVisible());
    EXPECT_EQ(slogan->text(), "Aesthetics and perfection settings");
    EXPECT_EQ(slogan->palette().color(QPalette::WindowText), QColor(Qt::white));
}

TEST_F(Loader_Window, Close_In_The_Alternatives_Starts_Nothing)
{
    File("Velmoran", "program");
    opengl_ = false;
    // The upper-case name still finds Velmoran, and Close shuts the window without starting
    // anything.
    auto window = Make("VELMORAN");
    window->show();
    window->FormActivate();
    Find<QPushButton>(window.get(), "Button_Close")->click();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(starts_.isEmpty());
}

TEST_F(Loader_Window, Missing_Picture_And_Settings_Give_Defaults)
{
    File("QuorelGAS", "program");
    // Position_Top x cannot be parsed, so the stored position is marked invalid. The unreadable
    // picture still leaves Image_Logo with a non-null pixmap, and the window keeps its client
    // size.
    File("QuorelGAS.ini", "Auto_Position True\r\nFull_Screen False\r\nPosition_Top x\r\n");
    File("Language/QuorelGAS_load.jpg", "not a picture");
    auto window = Make("QuorelGAS");
    EXPECT_EQ(window->size(), QSize(TForm_Loader::Client_Width, TForm_Loader::Client_Height));
    EXPECT_FALSE(Find<QLabel>(window.get(), "Image_Logo")->pixmap().isNull());
    EXPECT_FALSE(window->Settings().Position_Valid);
}

} // namespace
