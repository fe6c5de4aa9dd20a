// Journeys across tabs: what one tab changes, every other tab shows; keys
// and buttons find what they act on.

#include "Journey_Rig.h"

#include "calibration/Quorel_Calibration_Editor.h"
#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_Config_Codec.h"
#include "monitor/Quorel_Value_Box_Widget.h"

#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>

namespace {

// Option rows of the Configuration tab.
constexpr int Gas_Injectors_Row = 4;
constexpr int Pressure_Sensor_Row = 8;
constexpr int Lambda_Sensor_Row = 9;

int Rows_Shown(const Journey_Rig& rig, const char* panel)
{
    QWidget* frame = rig.Find(panel);
    return frame ? int(frame->findChildren<Value_Box_Widget*>().size()) : -1;
}

// The injector number typed on the Configuration tab: the General tab shows
// that many rows at once, the ECU gets it ("Transmit_Now"), the live data of
// every injector is read and the gas buttons follow.
TEST(Display_Journeys, An_Injector_Number_Typed_On_The_Configuration_Tab_Reaches_The_General_Tab)
{
    Journey_Rig rig("Transmit_Now True\r\n", Firmware("6.19"));   // up to six injectors
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_EQ(Rows_Shown(rig, "Panel_GEN_Petrol_Injectors"), 4);
    rig.Tab(Tab_Id::Configuration);
    rig.Option(Gas_Injectors_Row);
    ASSERT_NO_FATAL_FAILURE(rig.Into("UpDown_CFG_Inject_Num"));
    rig.Type("6");
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.context->Config_Data.Inject_Num, 6);
    rig.Tab(Tab_Id::General);
    EXPECT_EQ(Rows_Shown(rig, "Panel_GEN_Petrol_Injectors"), 6);
    EXPECT_EQ(Rows_Shown(rig, "Panel_GEN_Gas_Injectors"), 6);
    ASSERT_TRUE(rig.Idle());
    EXPECT_EQ(rig.ECU_Parameter('e') & 0xFF, 6) << "the ECU runs six injectors";
    rig.Run(5000);
    EXPECT_GT(rig.context->Live_Data.Petrol_Time[5], 0) << "the sixth injector is decoded";
    EXPECT_EQ(rig.Find<QPushButton>("Button_Gas_Fors6")->isEnabled(),
              rig.Find<QPushButton>("Button_Gas_Fors3")->isEnabled())
        << "buttons 3 .. 6 follow the same rule";
    EXPECT_FALSE(rig.Find<QPushButton>("Button_Gas_Fors7")->isEnabled());
}

// The pressure sensor's offset switched (absolute or relative): the General
// tab's pressure is computed with the new coefficients at the next sample.
TEST(Display_Journeys, A_Changed_Pressure_Sensor_Offset_Changes_The_Live_Pressure_At_Once)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Run(2000);
    auto* general = rig.Find<QLabel>("Panel_GEN_PressInject");
    ASSERT_NE(general, nullptr);
    const QString before = general->text();
    const int c2_before = rig.context->Config_Data.MAP_Sensor_C2;
    rig.Tab(Tab_Id::Configuration);
    rig.Option(Pressure_Sensor_Row);
    const bool absolute = rig.context->Config_Data.MAP_Sensor_C2_Absolute;
    rig.Click(absolute ? "RadioButton_CFG_Press_Relative" : "RadioButton_CFG_Press_Absolute");
    const int c1 = rig.context->Config_Data.MAP_Sensor_C1;
    const int c2 = rig.context->Config_Data.MAP_Sensor_C2;
    ASSERT_NE(c2, c2_before);
    rig.Run(600);
    EXPECT_NEAR(rig.context->Live_Data.PressInject, Pressure_From_Volt(rig.context->Live_Data.Press_Volt, c1, c2), 10)
        << "decoded with the offset just chosen (it moves the pressure by a whole bar)";
    rig.Tab(Tab_Id::General);
    rig.Run(600);
    EXPECT_NE(general->text(), before);
    EXPECT_EQ(general->text(), QLocale().toString(rig.context->Live_Data.PressInject / 100.0, 'f', 2));
}

// The lambda sensor switched on: the General tab shows lambda from the next
// sample on.
TEST(Display_Journeys, A_Lambda_Sensor_Switched_On_Is_Shown_On_The_General_Tab)
{
    Journey_Rig rig;
    Sim_Ecu_Store store = rig.ecu->Store();
    store.Parameters['A'] &= ~0x0100;   // the ECU's lambda sensor off
    rig.ecu->Set_Store(store);
    ASSERT_TRUE(rig.Connected_And_Polling());
    ASSERT_FALSE(rig.context->Config_Data.Lambda_ON);
    auto* lambda = rig.Find<QLabel>("Panel_GEN_Lambda");
    ASSERT_NE(lambda, nullptr);
    rig.Run(1000);
    const QString off = lambda->text();
    rig.Tab(Tab_Id::Configuration);
    rig.Option(Lambda_Sensor_Row);
    rig.Click("CheckBox_CFG_Lambda_ON");
    ASSERT_TRUE(rig.context->Config_Data.Lambda_ON);
    rig.Tab(Tab_Id::General);
    rig.Run(1000);
    EXPECT_NE(lambda->text(), off);
    EXPECT_EQ(lambda->text(), QLocale().toString(rig.context->Live_Data.Lambda / 100.0, 'f', 2));
}

// Typing into a number box on any tab: the box keeps its digits; the
// calibration graph's point keys act only while its tab is shown.
TEST(Display_Journeys, Digits_Typed_Into_A_Box_Stay_In_The_Box)
{
    Journey_Rig rig({}, Firmware("6.19"));
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);
    rig.Option(Gas_Injectors_Row);
    ASSERT_NO_FATAL_FAILURE(rig.Into("UpDown_CFG_Inject_Num"));
    rig.Type("6");
    EXPECT_EQ(rig.Shown_Tab(), Tab_Id::Configuration);
    auto* box = rig.Find<QSpinBox>("UpDown_CFG_Inject_Num");
    EXPECT_EQ(QApplication::focusWidget(), box);
    EXPECT_EQ(box->text(), "6");
    EXPECT_EQ(rig.context->CLB_Editor.Selected(), -1) << "no calibration point was selected";
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.context->Config_Data.Inject_Num, 6);
    // Without a box in focus the digits are the Calibration tab's again.
    rig.Tab(Tab_Id::Calibration);
    rig.window->setFocus();
    rig.Key(Qt::Key_6, "6");
    EXPECT_EQ(rig.context->CLB_Editor.Selected(), 6);
    rig.Tab(Tab_Id::General);
    rig.Key(Qt::Key_3, "3");
    EXPECT_EQ(rig.context->CLB_Editor.Selected(), 6) << "not while another tab is shown";
}

// The engine runs through a reconnection: the wizard's first page sees it
// and lets the installer go on.
TEST(Display_Journeys, The_Wizard_Goes_On_After_A_Reconnection_With_The_Engine_Running)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Run(2000);
    rig.Click("Button_Step_by_Step");
    auto* next = rig.Find<QPushButton>("Button_SBS_Next");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isVisible());
    ASSERT_TRUE(next->isEnabled());
    rig.Silence(true);
    ASSERT_TRUE(rig.Run_Until([&] { return !rig.context->Link.ECU_Connected; }));
    EXPECT_FALSE(next->isEnabled());
    rig.Silence(false);
    ASSERT_TRUE(rig.Connected_And_Polling(30000));
    ASSERT_TRUE(rig.Run_Until([&] { return next->isEnabled(); }, 3000)) << "engine on: Next";
}

// I and the About tab's "I" diagram open the connected model's picture.
TEST(Display_Journeys, The_Diagram_Of_The_Connected_Model_Opens_By_Key_And_Button)
{
    Journey_Rig rig;
    ASSERT_TRUE(QDir(rig.dir.path()).mkpath("Language"));
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    const QString path = rig.dir.filePath("Language/KYT-4_Eng.jpg");
    ASSERT_TRUE(picture.save(path, "JPG"));
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.window->setFocus();
    rig.Key(Qt::Key_I, "i");
    rig.Tab(Tab_Id::About);
    rig.Click("Button_About_Diagram");
    EXPECT_EQ(rig.opened, QStringList({path, path}));
    EXPECT_EQ(rig.file_dialogs, 0);
}

// The About tab's program and work groups follow the identified ECU.
TEST(Display_Journeys, The_About_Groups_Follow_The_Identification)
{
    Journey_Rig rig;
    rig.Tab(Tab_Id::About);
    auto* program = rig.Find<QGroupBox>("GroupBox_About_Program");
    auto* work = rig.Find<QGroupBox>("GroupBox_About_Work");
    ASSERT_TRUE(program && work);
    EXPECT_FALSE(program->isVisible()) << "no model identified";
    EXPECT_FALSE(work->isVisible());
    ASSERT_TRUE(rig.Connected_And_Polling());
    EXPECT_TRUE(program->isVisible());
    EXPECT_TRUE(work->isVisible());
    // The counters run in minutes and are shown as hours.
    EXPECT_TRUE(rig.Find<QLabel>("Label_About_Work_Gas")->text().endsWith(QLocale().toString(1520 / 60.0, 'f', 2)));
    EXPECT_TRUE(rig.Find<QLabel>("Label_About_Work_Petrol")->text().endsWith(QLocale().toString(310 / 60.0, 'f', 2)));
}

// The RPM diagnostics' threshold box: text that is no number changes
// nothing and writes nothing; a number goes to the ECU, whose confirmation
// turns the Configuration tab's threshold box light green.
TEST(Display_Journeys, The_Threshold_Box_Writes_Only_Numbers_And_Shows_The_Confirmation)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);
    rig.Option(0);
    rig.Click("Button_CFG_RPM_set");
    auto* box = rig.Find<QSpinBox>("UpDown_RPM_Sensitiv");
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    const int threshold = rig.context->Config_Data.RPM_Sensitiv;
    EXPECT_EQ(box->text(), QLocale().toString(threshold / 100.0, 'f', 2));
    for (const char* typed : {"", "abc", "1,5", "1.5.0"}) {
        SCOPED_TRACE(typed);
        const size_t from = rig.port->Writes().size();
        ASSERT_NO_FATAL_FAILURE(rig.Into("UpDown_RPM_Sensitiv"));
        rig.Key(Qt::Key_Delete);
        rig.Type(QString::fromLatin1(typed));
        rig.Key(Qt::Key_Return);
        rig.window->setFocus();
        rig.Run(3000);
        EXPECT_EQ(rig.context->Config_Data.RPM_Sensitiv, threshold);
        EXPECT_EQ(rig.Count('F', from), 0) << "nothing written";
        EXPECT_EQ(box->value(), threshold);
    }
    auto* green = rig.Find<QLineEdit>("Edit_CFG_RPM_Sensitiv");
    ASSERT_NE(green, nullptr);
    EXPECT_NE(green->palette().color(QPalette::Base), QColor(149, 255, 149));
    ASSERT_NO_FATAL_FAILURE(rig.Into("UpDown_RPM_Sensitiv"));
    rig.Key(Qt::Key_Delete);
    rig.Type(QLocale().toString(3.5, 'f', 1));
    rig.Key(Qt::Key_Return);
    EXPECT_EQ(rig.context->Config_Data.RPM_Sensitiv, 350);
    ASSERT_TRUE(rig.Run_Until([&] { return green->palette().color(QPalette::Base) == QColor(149, 255, 149); }, 10000))
        << "the ECU's confirmation marks the threshold";
    EXPECT_EQ(rig.ECU_Parameter('F') & 0x3FF, Encode_Volts25(350).Code & 0x3FF);
}

} // namespace
