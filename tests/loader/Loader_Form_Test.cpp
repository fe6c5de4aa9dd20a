// The loader window in the program: opened from the About tab's button
// through the ECU's petrol mode, the main window disabled meanwhile, the
// buttons following the transfer, the refusal box, and the way back.

#include "app/Window_Rig.h"
#include "File_Test_Support.h"
#include "Replace_Owner.h"
#include "loader/Quorel_Firmware_Image.h"
#include "loader/Quorel_Loader_Form.h"

#include "app/Quorel_Dialog_Shells_Form.h"

#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {

// Builds the main window with its dialogs and replaces the loader form's file chooser and message
// box. Tests set next_file to pick a file, where an empty string acts as a cancelled dialog, and
// read messages back from boxes.
struct Loader_Window_Rig : Window_Rig
{
    QStringList boxes;
    QString next_file;

    Loader_Window_Rig()
    {
        // The dialogs must exist before Form() can find the loader form by its object name and
        // before its hooks are replaced.
        window->Create_Dialogs();
        Replace_Owner(Form()->Choose_File, [this](QWidget*, const QString& folder) {
            // The chooser must open in the "HEX" folder; Put writes files there for this reason.
            EXPECT_TRUE(folder.endsWith("/HEX"));
            return next_file;
        });
        Replace_Owner(Form()->Inform, [this](QWidget*, const QString& text) { boxes << text; });
        Settle();
    }
    TForm_Boot_Loader* Form() const
    {
        return qobject_cast<TForm_Boot_Loader*>(window->Dialogs()->Dialog("TForm_Loader"));
    }
    QString Put(const QByteArray& image, const QString& name)
    {
        QDir(dir.path()).mkpath("HEX");
        Write_File(dir.path() + "/HEX/" + name, image);
        return dir.path() + "/HEX/" + name;
    }
    // Each step processes pending events and checks the condition, then advances the simulated
    // clock 10 ms. A condition that turns true only on the last step is still caught by the final
    // check.
    bool Run_Until(const std::function<bool()>& done, qint64 limit_ms)
    {
        for (qint64 t = 0; t < limit_ms; t += 10) {
            QApplication::processEvents();
            if (done())
                return true;
            clock.Advance(10);
        }
        return done();
    }
};

}   // namespace

TEST(Loader_Form, Opens_Through_Petrol_Mode_And_Uploads)
{
    Loader_Window_Rig rig;
    ASSERT_NE(rig.Form(), nullptr);
    EXPECT_EQ(rig.Form()->objectName(), "TForm_Loader");
    // If the ECU was not identified within ten simulated seconds, the rig connects it directly.
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Link.ECU_Connected; }, 10000) || rig.Connect());
    rig.Find<QPushButton>("Button_HEX_Loader")->click();
    // The list of request 16: petrol mode, eight polls, then the window.
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.Form()->isVisible(); }, 10000));
    // The ECU is in work mode 1, which the file's opening comment calls petrol mode, before the
    // form shows.
    EXPECT_EQ(rig.ecu->Work_Mode(), 1);
    EXPECT_FALSE(rig.Form()->Main_Window_Enabled());
    EXPECT_FALSE(rig.Pages()->isEnabled());
    EXPECT_FALSE(rig.Find<QPushButton>("Button_HEX_Loader")->isEnabled());
    // Only the loader form stays usable while open; the main window, its pages and the button that
    // opened the form are all disabled.
    EXPECT_TRUE(rig.Form()->isEnabled());
    EXPECT_TRUE(rig.Form()->Button_Loader_Exit->isEnabled());
    EXPECT_EQ(rig.Form()->windowTitle(), "Loader");
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Loader.Loader_Connected(); }, 3000));
    // The simulated boot loader reports version 0.05, and the panel shows it once the loader has
    // answered.
    EXPECT_EQ(rig.Form()->Panel_Connect_Loader->text(), "Connection, version : 0.05");
    EXPECT_TRUE(rig.Form()->Button_Loader_Browse->isEnabled());
    // Load stays off until a file has been accepted.
    EXPECT_FALSE(rig.Form()->Button_Loader_Load->isEnabled());

    const QByteArray image = Firmware::Make_Image(0x56, "4.21", 10);
    rig.next_file = rig.Put(image, "QGstream_.hex");
    rig.Form()->Button_Loader_Browse->click();
    // No message box appears for an accepted file. Its path, version and name fill the fields and
    // Load becomes usable.
    EXPECT_TRUE(rig.boxes.isEmpty());
    EXPECT_EQ(rig.Form()->Edit_Loader_File->text(), rig.next_file);
    EXPECT_EQ(rig.Form()->Edit_Loader_File_Ver->text(), "4.21");
    EXPECT_EQ(rig.Form()->Edit_Loader_File_Name->text(), "QGstreamLG4");
    EXPECT_TRUE(rig.Form()->GroupBox_Loader->isVisible());
    ASSERT_TRUE(rig.Form()->Button_Loader_Load->isEnabled());
    rig.Form()->Button_Loader_Load->click();
    // During the transfer the progress bar shows, and Browse and Load stay off, so neither the
    // file nor the transfer can be changed.
    EXPECT_TRUE(rig.Form()->Gauge_Loader_Transmit->isVisible());
    EXPECT_FALSE(rig.Form()->Button_Loader_Browse->isEnabled());
    EXPECT_FALSE(rig.Form()->Button_Loader_Load->isEnabled());
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Loader.Gauge_Complete(); }, 60000));
    // The bar counts bytes, so at the end it equals the file size.
    EXPECT_EQ(rig.Form()->Gauge_Loader_Transmit->value(), image.size());
    EXPECT_EQ(rig.ecu->Boot_Loader().Image(), image);

    // Exit: the window closes at the next answer, the main window is back
    // and the ECU is identified again.
    rig.Form()->Button_Loader_Exit->click();
    ASSERT_TRUE(rig.Run_Until([&]() { return !rig.Form()->isVisible(); }, 2000));
    EXPECT_TRUE(rig.Form()->Main_Window_Enabled());
    EXPECT_TRUE(rig.Pages()->isEnabled());
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Link.ECU_Connected; }, 10000));
    // After the ECU is identified again, the link has left loader mode.
    EXPECT_FALSE(rig.context->Link.Loader_Mode);
}

TEST(Loader_Form, Refused_File_Shows_The_Box_And_Keeps_Load_Off)
{
    Loader_Window_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.context->Loader.Open();
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Loader.Loader_Connected(); }, 10000));
    rig.next_file = rig.Put(Firmware::Make_Image(0x56, "6.21", 3), "other_.hex");
    rig.Form()->Button_Loader_Browse->click();
    ASSERT_EQ(rig.boxes.size(), 1);
    // The refusal box names the chosen path and the range valid for this ECU.
    EXPECT_EQ(rig.boxes[0], "The firmware file is not compatible with this ECU: " + rig.next_file
                                + "\nValid firmware versions from 4.10 to 4.99");
    // A refused file leaves the file field empty and Load off.
    EXPECT_TRUE(rig.Form()->Edit_Loader_File->text().isEmpty());
    EXPECT_FALSE(rig.Form()->Button_Loader_Load->isEnabled());
    // Cancelled dialog: nothing changes.
    rig.next_file.clear();
    // With no file picked, Browse shows no box and changes nothing.
    rig.Form()->Button_Loader_Browse->click();
    EXPECT_EQ(rig.boxes.size(), 1);
}

TEST(Loader_Form, Lost_Port_Closes_The_Window)
{
    Loader_Window_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.context->Loader.Open();
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Loader.Loader_Connected(); }, 10000));
    EXPECT_FALSE(rig.Pages()->isEnabled());
    Sim_Faults faults = rig.ecu->Faults();
    faults.Port_Vanished = true;
    rig.ecu->Set_Faults(faults);
    // A lost port closes the form with no click, gives the main window back and leaves loader
    // mode.
    ASSERT_TRUE(rig.Run_Until([&]() { return !rig.Form()->isVisible(); }, 3000));
    EXPECT_TRUE(rig.Pages()->isEnabled());
    EXPECT_FALSE(rig.context->Link.Loader_Mode);
}

TEST(Loader_Form, Close_Request_Waits_For_The_Transfer)
{
    Loader_Window_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.context->Loader.Open();
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.context->Loader.Loader_Connected(); }, 10000));
    rig.next_file = rig.Put(Firmware::Make_Image(0x56, "4.21", 20), "QGstream_.hex");
    rig.Form()->Button_Loader_Browse->click();
    rig.Form()->Button_Loader_Load->click();
    // The wait for three records makes the close request arrive in the middle of the transfer.
    ASSERT_TRUE(rig.Run_Until([&]() { return rig.ecu->Boot_Loader().Tally().Records >= 3; }, 10000));
    int closed = 0;
    // The callback is held back while the transfer runs and is called once it has finished.
    rig.context->Loader.When_Idle([&]() { ++closed; });
    EXPECT_EQ(closed, 0);
    ASSERT_TRUE(rig.Run_Until([&]() { return closed == 1; }, 60000));
    EXPECT_TRUE(rig.context->Loader.Gauge_Complete());
    // Once the loader is idle, When_Idle calls back at once.
    rig.context->Loader.When_Idle([&]() { ++closed; });
    EXPECT_EQ(closed, 2);
}

TEST(Loader_Form, Main_Window_Gives_Up_Staying_On_Top_While_Open)
{
    // Runs once with the main window set to stay on top and once without.
    for (const bool form_style : {true, false}) {
        Loader_Window_Rig rig;
        rig.context->App_Settings.Form_Style = form_style;
        rig.window->Apply_Form_Style(form_style);
        const auto on_top = [&]() { return bool(rig.window->windowFlags() & Qt::WindowStaysOnTopHint); };
        ASSERT_EQ(on_top(), form_style);
        rig.window->Actions.HEX_Loader.Run();
        ASSERT_TRUE(rig.Run_Until([&]() { return rig.Form()->isVisible(); }, 1000));
        // While the form is open the main window never stays on top, so it cannot cover the form.
        EXPECT_FALSE(on_top()) << form_style;
        rig.Form()->Button_Loader_Exit->click();
        ASSERT_TRUE(rig.Run_Until([&]() { return !rig.Form()->isVisible(); }, 1000));
        // Closing the form puts back the main window's setting, whichever it was.
        EXPECT_EQ(on_top(), form_style);
    }
}
