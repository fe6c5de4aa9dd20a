// The Oscilloscope tab in the whole window, on a virtual line with the
// simulated ECU and the virtual clock: its controls, Start/Stop by key and
// button, the value fields the indicator windows read, recording with the
// indicator in the bottom row, files loaded into the slots, the plot.

#include "app/Window_Rig.h"

#include "File_Test_Support.h"
#include "scope/Osc_Test_Bytes.h"
#include "Replace_Owner.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "language/Quorel_Text.h"
#include "monitor/Quorel_Indicators.h"
#include "scope/Quorel_Osc_Plot_Widget.h"
#include "scope/Quorel_Oscilloscope.h"
#include "scope/Quorel_Oscilloscope_Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// Window rig that shows the whole main window and replaces the oscilloscope's two dialogs with
// lambdas, so no test here waits on a modal window.
struct Osc_Tab_Rig : Window_Rig
{
    // Path the replaced file dialog returns; while it is empty the dialog reports a cancel
    // (nullopt), so tests set it before pressing Record or From File.
    QString chosen;

    explicit Osc_Tab_Rig(const QByteArray& extra_ini = {}) : Window_Rig(extra_ini)
    {
        // The replacement ignores the proposed folder, name and flag; it only passes back chosen,
        // or nullopt when chosen is empty.
        Replace_Owner(context->Scope.Dialogs.Choose_OSC_File,
                      [this](const QString&, const QString&, bool) -> std::optional<QString> {
                          if (chosen.isEmpty())
                              return std::nullopt;
                          return chosen;
                      });
        // Every question is answered Yes, so a recording onto an existing file never stops at the
        // question in these tests.
        Replace_Owner(context->Scope.Dialogs.Ask_Yes_No_Cancel,
                      [](const QString&) { return Osc_Dialogs::Answer::Yes; });
    }

    Oscilloscope_Page* Page() const { return window->Page<Oscilloscope_Page>(); }
    Oscilloscope& Scope() { return context->Scope; }
    QPushButton* Start() const { return Find<QPushButton>("Button_OSC_StartStop"); }

    // Switches the tab widget to the oscilloscope sheet and settles, so widgets that appear only
    // when their tab is shown are visible before the test checks them.
    void Show_Oscilloscope()
    {
        Pages()->setCurrentWidget(Find("TabSheet_Oscilloscope"));
        Settle();
    }

    // Connects to the simulated ECU, then moves the virtual clock in steps for up to 30000 ms
    // until the Start button turns enabled; false if either step fails.
    bool Ready()
    {
        return Connect() && clock.Advance_Until([this]() { return Start()->isEnabled(); }, 30000);
    }

    // Sends a key press and its release as a pair with the same key and text, so handlers that
    // react to either event see a complete keystroke.
    void Press(int key, const QString& text = QString())
    {
        // Keys go where a real keystroke would go: the focused widget, or the window when nothing
        // has focus; tests call setFocus on the window first so the page's shortcuts get the key.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : window.get();
        QKeyEvent down(QEvent::KeyPress, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
    }

    // Presses and releases the left button at the widget's centre; for a 100 x 20 widget the point
    // is (50, 10), also mapped to global coordinates for the event.
    static void Click_At(QWidget* widget)
    {
        const QPoint pos(widget->width() / 2, widget->height() / 2);
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(pos), widget->mapToGlobal(QPointF(pos)), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(pos), widget->mapToGlobal(QPointF(pos)),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(widget, &release);
    }

    // Writes the bytes into the rig's temporary directory under the given name and returns the
    // full path, ready to be assigned to chosen.
    QString Put(const char* name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(QLatin1String(name));
        Write_File(path, bytes);
        return path;
    }
};

// Each named control exists, and each button's accessible name is its caption without the '&' that
// marks a mnemonic.
TEST(Oscilloscope_Tab, ControlsHaveTheirNamesCaptionsAndAccessibleNames)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_NE(rig.Page(), nullptr);
    const struct
    {
        const char* name;
        QString caption;
    } buttons[] = {
        {"Button_OSC_StartStop", Text("Start")},           {"Button_OSC_Record", Text("Button_OSC_Record")},
        {"Button_OSC_FromFile", Text("Button_OSC_FromFile")}, {"Button_OSC_Test_Drive", Text("Button_OSC_Test_Drive")},
        {"Button_OSC_Clear", "Clear All"},
    };
    for (const auto& b : buttons) {
        auto* button = rig.Find<QPushButton>(b.name);
        ASSERT_NE(button, nullptr) << b.name;
        EXPECT_EQ(button->text(), b.caption) << b.name;
        EXPECT_EQ(button->accessibleName(), QString(b.caption).remove('&')) << b.name;
    }
    for (const char* name : {"Image_OSC", "TrackBar_OSC_Step_Grid", "TrackBar_OSC_Degree_Volt", "TrackBar_OSC_1",
                             "TrackBar_OSC_2", "UpDown_OSC_FromFile_1", "UpDown_OSC_FromFile_2",
                             "Edit_OSC_FileName_1", "Edit_OSC_FileName_2", "Edit_OSC_One_Pixel",
                             "CheckBox_OSC_View_Grid", "CheckBox_OSC_File_Both", "Label_OSC_File_Both",
                             "UpDown_OSC_Scale_mls", "UpDown_OSC_Scale_RPM", "UpDown_OSC_Scale_Degree",
                             "UpDown_OSC_Scale_Bar", "UpDown_OSC_Scale_Volt", "Label_OSC_Record"})
        EXPECT_NE(rig.Find(name), nullptr) << name;
    // Every control the user can reach names itself by caption or value.
    const QWidget* page = rig.Page();
    // Each button, slider, spin box and the plot widget must carry a non-empty accessible name;
    // any other child widget is skipped.
    for (QWidget* w : page->findChildren<QWidget*>()) {
        const bool control = qobject_cast<QAbstractButton*>(w) || qobject_cast<QSlider*>(w)
                             || qobject_cast<QAbstractSpinBox*>(w) || w->objectName() == "Image_OSC";
        if (control && !w->accessibleName().isEmpty())
            continue;
        if (control)
            ADD_FAILURE() << "no accessible name: " << w->objectName().toStdString();
    }
    // Only the value and name fields whose object names start with Edit_OSC are held to this rule:
    // their accessible name mirrors their current text.
    for (auto* edit : page->findChildren<QLineEdit*>()) {
        if (edit->objectName().startsWith("Edit_OSC")) {
            EXPECT_EQ(edit->accessibleName(), edit->text()) << edit->objectName().toStdString();
        }
    }
    // The time base: S / 1000 seconds beside "Sec".
    auto* step = rig.Find<QSlider>("TrackBar_OSC_Step_Grid");
    // Index 0 is unused because the slider starts at 1; position 3 must show "0.5", or "0,5" under
    // a locale whose decimal point is a comma.
    const char* seconds[8] = {"", "0.1", "0.2", "0.5", "1", "2", "5", "10"};
    for (int position = 1; position <= 7; ++position) {
        step->setValue(position);
        EXPECT_EQ(rig.Find<QLineEdit>("Edit_OSC_One_Pixel")->text(), QString(seconds[position]).replace('.', QLocale().decimalPoint()))
            << position;
        // The capacity C follows the step: a position whose step is 10000 gives C = 1000.
        EXPECT_EQ(rig.Scope().Time().C, Osc_Time_Base::Step_Of(position) / 10);
    }
    // Only these two buttons count as ECU controls, the ones that need a live link.
    EXPECT_EQ(rig.Page()->ECU_Controls(), QStringList({"Button_OSC_StartStop", "Button_OSC_Test_Drive"}));
}

// Start is off without a link, so the S key changes nothing; once connected, S toggles running,
// and a lost link turns Start off again and raises the change signal.
TEST(Oscilloscope_Tab, StartFollowsTheLinkAndKeySTogglesIt)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    int changed = 0;
    QObject::connect(rig.Page(), &Oscilloscope_Page::Value_Texts_Changed, [&]() { ++changed; });
    EXPECT_FALSE(rig.Page()->Start_Enabled());
    rig.Press(Qt::Key_S, "s");
    // The S key before the link is up must not start the oscilloscope.
    EXPECT_FALSE(rig.Scope().Running());
    ASSERT_TRUE(rig.Ready());
    EXPECT_TRUE(rig.Page()->Start_Enabled());
    EXPECT_GE(changed, 1);
    // Focus goes to the window so the S key reaches the page's shortcut and not a control that
    // might consume it.
    rig.window->setFocus();
    rig.Press(Qt::Key_S, "s");
    EXPECT_TRUE(rig.Scope().Running());
    EXPECT_EQ(rig.Start()->text(), Text("Stop"));
    EXPECT_TRUE(rig.Start()->isChecked());
    // While running, Record is disabled, so a recording can only be armed before Start.
    EXPECT_FALSE(rig.Find<QPushButton>("Button_OSC_Record")->isEnabled());
    rig.Press(Qt::Key_S, "s");
    EXPECT_FALSE(rig.Scope().Running());
    EXPECT_EQ(rig.Start()->text(), Text("Start"));
    // The link goes: Start goes off and says so.
    changed = 0;
    // Silencing the simulated ECU makes the link drop after its timeout; the clock is moved for up
    // to 30 s until Start is off.
    rig.Silence(true);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.Page()->Start_Enabled(); }, 30000));
    EXPECT_GE(changed, 1);
}

// With the engine on its drive cycle for 3 s, each value field matches the page's Value_Texts, and
// those match Channel_Text for the current live sample.
TEST(Oscilloscope_Tab, ValueFieldsShowTheLiveValuesAndTellTheirChange)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    rig.ecu->Set_Drive_Cycle(true);
    int changed = 0;
    QObject::connect(rig.Page(), &Oscilloscope_Page::Value_Texts_Changed, [&]() { ++changed; });
    rig.clock.Advance(3000);
    rig.Settle();
    // Three seconds of live data must change the texts at least twice, so the fields follow the
    // data and are not set once.
    EXPECT_GE(changed, 2);
    const Osc_Sample now = Osc_Sample::From_Live(rig.context->Live_Data);
    const char* fields[7] = {"Edit_OSC_RPM",         "Edit_OSC_Gas",   "Edit_OSC_Petrol", "Edit_OSC_TempAUX1",
                             "Edit_OSC_PressInject", "Edit_OSC_Power", "Edit_OSC_Lambda"};
    const auto texts = rig.Page()->Value_Texts();
    for (int c = 0; c < 7; ++c) {
        EXPECT_EQ(rig.Find<QLineEdit>(fields[c])->text(), texts[size_t(c)]) << fields[c];
        // The AUX1 text is compared only while bit 0 of Errors is clear; with that bit set the
        // field may show something other than the plain channel value.
        if (c != int(Osc_Channel::AUX1) || !(rig.context->Live_Data.Errors & 1)) {
            EXPECT_EQ(texts[size_t(c)], Channel_Text(c, now)) << fields[c];
        }
    }
    EXPECT_FALSE(texts[0].isEmpty());
}

// The recording indicator in the bottom row appears with the recording, stays on other tabs, shows
// the elapsed time, and disappears when the recording ends.
TEST(Oscilloscope_Tab, RecordingShowsItsIndicatorOnEveryTab)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    auto* indicator = rig.Find<QLabel>("Panel_OSC_Recording");
    ASSERT_NE(indicator, nullptr);
    EXPECT_FALSE(indicator->isVisible());
    rig.chosen = rig.dir.filePath("tab.osc");
    // Record is pressed before Start: it asks for the file and arms; Start then begins writing.
    rig.Find<QPushButton>("Button_OSC_Record")->click();
    EXPECT_TRUE(rig.Find<QPushButton>("Button_OSC_Record")->isChecked());
    rig.Start()->click();
    const qint64 started = rig.clock.Now_Ms();
    rig.Settle();
    EXPECT_TRUE(indicator->isVisible());
    auto* mark = rig.Find<QLabel>("Label_OSC_Record");
    EXPECT_TRUE(mark->isVisible());
    const auto mark_colour = [mark]() { return mark->palette().color(QPalette::WindowText); };
    // The "rec" mark is red while nothing has been written yet.
    EXPECT_EQ(mark_colour(), QColor(255, 0, 0));
    // "rec" turns green for 2 s once a block of 100 samples is on disk.
    for (int i = 0; i < 600 && rig.Scope().Recorder().Samples_Written() < 100; ++i)
        rig.clock.Advance(100);
    // Up to 600 steps of 100 ms, 60 s of virtual time, are allowed for the first block of 100
    // samples to reach the disk.
    ASSERT_GE(rig.Scope().Recorder().Samples_Written(), 100);
    EXPECT_EQ(mark_colour(), QColor(0, 255, 0));
    rig.clock.Advance(2100);
    // After 2.1 s more, fewer than 200 samples are written, so the red seen next belongs to the
    // end of the first green period and not to a later block.
    EXPECT_LT(rig.Scope().Recorder().Samples_Written(), 200);
    EXPECT_EQ(mark_colour(), QColor(255, 0, 0));
    EXPECT_TRUE(mark->isVisible());
    // About 65 s more pushes the elapsed time past one minute before the tab is switched away from
    // the oscilloscope.
    rig.clock.Advance(65000);
    rig.Pages()->setCurrentIndex(Tab_Index(Tab_Id::General));
    rig.Settle();
    EXPECT_TRUE(indicator->isVisible());
    const qint64 seconds = (rig.clock.Now_Ms() - started) / 1000;
    ASSERT_GE(seconds, 60);
    // The time reads hours:minutes:seconds; 67 s elapsed gives "0:01:07", the seconds padded to
    // two digits. The format assumes the total is between 60 and 119 s.
    const QString elapsed = QStringLiteral("0:01:%1").arg(seconds - 60, 2, 10, QLatin1Char('0'));
    EXPECT_TRUE(indicator->text().contains(elapsed)) << indicator->text().toStdString();
    EXPECT_EQ(indicator->accessibleName(), indicator->text());
    // Stopping and pressing Record again disarms the recording, which must hide both the indicator
    // and the mark.
    rig.Show_Oscilloscope();
    rig.Start()->click();
    rig.Find<QPushButton>("Button_OSC_Record")->click();
    rig.Settle();
    EXPECT_FALSE(indicator->isVisible());
    EXPECT_FALSE(rig.Find<QLabel>("Label_OSC_Record")->isVisible());
    // More than 100 samples of 16 bytes each, and never a partial sample at the end.
    EXPECT_GT(QFileInfo(rig.chosen).size(), 16 * 100);
    EXPECT_EQ(QFileInfo(rig.chosen).size() % 16, 0);
}

// F10 while recording hides the window, and before that every sample decoded during the recording
// is in the file.
TEST(Oscilloscope_Tab, F10DuringARecordingKeepsEverySample)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    int decodes = 0;
    bool recording = false;
    // Decodes are counted only once the recording flag is set, just before Start, so the count
    // matches the samples the recording should hold.
    QObject::connect(&rig.context->Monitor.Live, &Live_Decoder::Live_Sample_Decoded, [&]() { decodes += recording; });
    rig.chosen = rig.dir.filePath("f10.osc");
    rig.Find<QPushButton>("Button_OSC_Record")->click();
    recording = true;
    rig.Start()->click();
    ASSERT_TRUE(rig.Scope().Recording());
    rig.clock.Advance(2500);   // half a second after the last write
    // Between writes some decodes are still buffered, so the file holds fewer than 16 bytes per
    // decode.
    ASSERT_LT(QFileInfo(rig.chosen).size(), 16 * decodes);
    rig.window->setFocus();
    rig.Press(Qt::Key_F10);
    EXPECT_FALSE(rig.window->isVisible());
    EXPECT_GT(decodes, 10);
    // After F10 the buffer is on disk: exactly one 16-byte sample per counted decode.
    EXPECT_EQ(QFileInfo(rig.chosen).size(), 16 * decodes);
}

// The Test Drive button calls the page's Open_Test_Drive entry point exactly once per click; the
// real entry point is replaced by a counter.
TEST(Oscilloscope_Tab, TestDriveButtonRunsItsEntryPoint)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    int opened = 0;
    Replace_Owner(rig.Page()->Open_Test_Drive, [&]() { ++opened; });
    auto* button = rig.Find<QPushButton>("Button_OSC_Test_Drive");
    ASSERT_TRUE(button->isEnabled());
    button->click();
    EXPECT_EQ(opened, 1);
}

// With the dialogs created, the button shows the drive dialog under its translated title.
TEST(Oscilloscope_Tab, TestDriveButtonOpensTheDialog)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    rig.window->Create_Dialogs();
    auto* dialog = rig.window->Dialogs()->Dialog("TForm_QG_Drive");
    ASSERT_NE(dialog, nullptr);
    ASSERT_FALSE(dialog->isVisible());
    rig.Find<QPushButton>("Button_OSC_Test_Drive")->click();
    rig.Settle();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->windowTitle(), Text("Form_Drive"));
}

// Indicator window 1 follows the loaded recording's sample at the slider, while window 9 keeps
// showing its live value; clearing the slots brings window 1 back to live data.
TEST(Oscilloscope_Tab, IndicatorWindowsShowTheRecordedSampleAtTheSlider)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    Indicator_Set& indicators = rig.context->Indicators;
    indicators.Open_Indicator(1);
    indicators.Open_Indicator(9);
    rig.Settle();
    // The value of window 9 before any file is loaded, to check later that loading a file does not
    // change it.
    const QString live_factor = indicators.Value_Text(9);
    EXPECT_EQ(indicators.Value_Text(1), QString::number(rig.context->Live_Data.RPM));

    // RPM of sample i is 1000 + i, so the slider position can be read back from window 1.
    rig.chosen = rig.Put("run.osc", Counting_Recording(300, 1000));
    rig.Find<QPushButton>("Button_OSC_FromFile")->click();
    // A loaded file turns Start off.
    ASSERT_FALSE(rig.Page()->Start_Enabled());
    EXPECT_EQ(indicators.Value_Text(1), "1000");
    rig.Find<QSlider>("TrackBar_OSC_1")->setValue(299);
    // Slider at the last sample, 299, shows RPM 1000 + 299 = 1299.
    EXPECT_EQ(indicators.Value_Text(1), "1299");
    EXPECT_EQ(indicators.Value_Text(9), live_factor) << "the factor window stays live";
    // Back to live values once the slots are cleared and Start is enabled.
    rig.Find<QPushButton>("Button_OSC_Clear")->click();
    rig.Settle();
    ASSERT_TRUE(rig.Page()->Start_Enabled());
    EXPECT_EQ(indicators.Value_Text(1), QString::number(rig.context->Live_Data.RPM));
}

// Loading files fills slot 1 then slot 2, their names and sliders; clicks on a name field choose
// the active slot and clicks on a caption toggle that slot's channel box.
TEST(Oscilloscope_Tab, FilesFillTheSlotsAndTheirSliders)
{
    Osc_Tab_Rig rig;
    rig.Show_Oscilloscope();
    rig.chosen = rig.Put("first run.osc", Counting_Recording(300, 1000));
    rig.Find<QPushButton>("Button_OSC_FromFile")->click();
    auto* slider = rig.Find<QSlider>("TrackBar_OSC_1");
    // The name field shows the file's base name without ".osc", the space kept.
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_OSC_FileName_1")->text(), "first run");
    EXPECT_TRUE(slider->isEnabled());
    // 300 samples give slider positions 0 to 299.
    EXPECT_EQ(slider->maximum(), 299);
    EXPECT_FALSE(rig.Find<QSlider>("TrackBar_OSC_2")->isEnabled());
    // With only one slot filled, slider 2 and the Both box stay disabled.
    EXPECT_FALSE(rig.Find<QCheckBox>("CheckBox_OSC_File_Both")->isEnabled());
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_OSC_RPM")->text(), "1000");
    slider->setValue(299);
    EXPECT_EQ(rig.Scope().Slot(1).Position, 299);
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_OSC_RPM")->text(), "1299");
    // The slider's accessible name is its position as text.
    EXPECT_EQ(slider->accessibleName(), "299");
    // The second slot through a click on its name field; the active one is green.
    auto* name_2 = rig.Find<QLineEdit>("Edit_OSC_FileName_2");
    rig.Click_At(name_2);
    EXPECT_EQ(rig.Scope().Active_Slot(), 2);
    EXPECT_EQ(name_2->palette().color(QPalette::Base), QColor(0, 255, 0));
    EXPECT_NE(rig.Find<QLineEdit>("Edit_OSC_FileName_1")->palette().color(QPalette::Base), QColor(0, 255, 0));
    // Slot 2 is active, so this load goes there; with both slots filled, Both is enabled.
    rig.chosen = rig.Put("second.osc", Counting_Recording(40, 1000));
    rig.Find<QPushButton>("Button_OSC_FromFile")->click();
    EXPECT_EQ(rig.Find<QLineEdit>("Edit_OSC_FileName_2")->text(), "second");
    EXPECT_TRUE(rig.Find<QCheckBox>("CheckBox_OSC_File_Both")->isEnabled());
    // A click on a channel's caption toggles its box, for the active slot.
    auto* rpm = rig.Find<QCheckBox>("CheckBox_OSC_RPM");
    const bool was = rpm->isChecked();
    rig.Click_At(rig.Find("Label_OSC_RPM"));
    EXPECT_NE(rpm->isChecked(), was);
    // The toggle lands in the active slot's View flags; index 0 is the RPM channel.
    EXPECT_EQ(rig.Scope().Slot(2).View[0], rpm->isChecked());
    rig.Click_At(rig.Find("Edit_OSC_FileName_1"));
    EXPECT_EQ(rig.Scope().Active_Slot(), 1);
    // Choosing slot 1 again loads its own flag into the RPM box.
    EXPECT_EQ(rpm->isChecked(), rig.Scope().Slot(1).View[0]);
    rig.Find<QPushButton>("Button_OSC_Clear")->click();
    // Clear All disables the slider again and empties the name.
    EXPECT_FALSE(slider->isEnabled());
    EXPECT_TRUE(rig.Find<QLineEdit>("Edit_OSC_FileName_1")->text().isEmpty());
}

// Out-of-range settings are clamped to the limits of their controls, and a full scale of zero no
// longer reaches the mapping as zero.
TEST(Oscilloscope_Tab, ScalesFromTheSettingsFileAreClampedToTheControls)
{
    // Keys and values separated by a space, one per CRLF line, added to the rig's settings file
    // before the window is built.
    Osc_Tab_Rig rig("OSC_Max_RPM 0\r\nOSC_Max_mls 0\r\nOSC_Max_Volt 99999\r\nOSC_Step_Grid 12\r\n"
                    "OSC_Degree_Volt_Pos 40\r\nOSC_View_RPM True\r\nOSC_View_Gas False\r\n");
    rig.Show_Oscilloscope();
    // RPM scale 0 becomes 500, mls scale 0 becomes 1, volt scale 99999 becomes 1500, and time step
    // 12 becomes 7, the slider's top.
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_OSC_Scale_RPM")->value(), 500);
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_OSC_Scale_mls")->value(), 1);
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_OSC_Scale_Volt")->value(), 1500);
    EXPECT_EQ(rig.Find<QSlider>("TrackBar_OSC_Step_Grid")->value(), 7);
    // At position 7 the capacity is 1000 points, a tenth of that position's step.
    EXPECT_EQ(rig.Scope().Time().C, 1000);
    // Both slots start with the channel flags of the settings file.
    for (int slot : {1, 2}) {
        EXPECT_TRUE(rig.Scope().Slot(slot).View[0]) << slot;
        EXPECT_FALSE(rig.Scope().Slot(slot).View[1]) << slot;
    }
    // A stored Degree_Volt position of 40 ends up as slider position 2, with the scale's P value
    // two below the geometry's D.
    const int D = rig.Scope().Geometry().D;
    EXPECT_EQ(rig.Scope().Scales().P, D - 2);
    EXPECT_EQ(rig.Find<QSlider>("TrackBar_OSC_Degree_Volt")->value(), 2);
    // A value maps without dividing by zero.
    const Osc_Mapping map(rig.Scope().Geometry(), rig.Scope().Scales());
    // The clamped RPM full scale of 500 maps to row 0.
    EXPECT_EQ(map.Y(int(Osc_Channel::RPM), 500), 0);
}

// At time step 1 the plot repaints only the strip of each new point, draws the RPM trace at its
// mapped pixels, scrolls past the capacity, and a full redraw agrees with the scrolled picture.
TEST(Oscilloscope_Tab, ThePlotDrawsNewPointsAndScrollsAtTheCapacity)
{
    Osc_Tab_Rig rig("OSC_Step_Grid 1\r\nOSC_View_RPM True\r\n");
    rig.Show_Oscilloscope();
    ASSERT_TRUE(rig.Ready());
    rig.ecu->Set_Drive_Cycle(true);
    auto* plot = rig.Find<Osc_Plot_Widget>("Image_OSC");
    ASSERT_NE(plot, nullptr);
    // The plot widget has a fixed size of 747 x 303 pixels.
    EXPECT_EQ(plot->size(), QSize(747, 303));
    rig.Start()->click();
    const Osc_Trace& trace = rig.Scope().Trace(0);
    // Up to 10 s of virtual time for five RPM points.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return trace.Count() == 5; }, 10000));
    // A point that does not scroll repaints its own strip only.
    const QRect strip = plot->Last_Update();
    // One step of the time base (62.2 px at S = 100) and the pen's width.
    EXPECT_LE(strip.width(), int(rig.Scope().Time().s) + 16);
    EXPECT_GE(strip.width(), int(rig.Scope().Time().s));
    // The RPM trace is where the mapping puts its last point.
    const QImage& traces = plot->Trace_Picture();
    // Pixel where the last point should be drawn, its x relative to the trace's first point.
    const QPoint last(plot->Point_X(trace.Last(), trace.First()), plot->Point_Y(trace.Y(0, trace.Last())));
    bool found = false;
    // The 5 x 5 search around the point allows for rounding and the pen's width; any
    // non-transparent pixel counts.
    for (int dx = -2; dx <= 2 && !found; ++dx)
        for (int dy = -2; dy <= 2 && !found; ++dy)
            found = traces.valid(last + QPoint(dx, dy))
                    && traces.pixelColor(last + QPoint(dx, dy)).alpha() > 0;
    EXPECT_TRUE(found) << last.x() << "," << last.y();
    // Past the capacity the trace scrolls and keeps C + 1 points.
    const int C = rig.Scope().Time().C;
    // First reaching 3 means the trace has dropped points from its start, that is, it scrolled.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return trace.First() >= 3; }, 60000));
    EXPECT_EQ(trace.Last(), C);
    // A full redraw puts the scrolled picture at the same pixels.
    const QImage scrolled = plot->Trace_Picture().copy();
    plot->Redraw_Plot();
    int differing = 0;
    for (int y = 0; y < scrolled.height(); ++y)
        for (int x = 0; x < scrolled.width(); ++x)
            differing += (scrolled.pixel(x, y) != plot->Trace_Picture().pixel(x, y));
    // Under 0.5 % of pixels may differ, leaving room for rounding between scrolling and a full
    // redraw.
    EXPECT_LT(differing, scrolled.width() * scrolled.height() / 200);
}

}   // namespace
