// Journeys of presentation: the settings' Load and Default, the hints and
// the help cursor, the fonts, the About tab, and the controls operated
// through the accessibility tree as an assistive tool does.

#include "Journey_Rig.h"

#include "Language_Fixture.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "scope/Quorel_Oscilloscope.h"
#include "settings/Quorel_Ini.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

// A program folder with the German language file.
void Add_German(Journey_Rig& rig)
{
    ASSERT_TRUE(QDir(rig.dir.path()).mkpath("Language"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(QUOREL_SOURCE_DIR "/data/Deutsch.lng"),
                            rig.dir.filePath("Language/Deutsch.lng")));
}

struct Presentation : ::testing::Test
{
    ~Presentation() override { Reset_Language_State(); }
};

// L on the Settings tab reads the file again: another language, the hint
// length, the title text and the branding take effect at once.
TEST_F(Presentation, Load_Applies_The_Language_And_Branding_The_File_Holds)
{
    Journey_Rig rig;
    Add_German(rig);
    rig.Tab(Tab_Id::Settings);
    ASSERT_TRUE(rig.Find<QTabWidget>("PageControl_QuorelGAS")->tabText(0).contains("General"));
    const QString ini = rig.dir.filePath("QuorelGAS.ini");
    ASSERT_TRUE(Ini_Set_One(ini, "Language", "Deutsch", ""));
    ASSERT_TRUE(Ini_Set_One(ini, "Hint_Length", "5", ""));
    ASSERT_TRUE(Ini_Set_One(ini, "Title_Text", "Werkstatt Nord", ""));
    rig.window->setFocus();
    rig.Key(Qt::Key_L, "l");
    EXPECT_EQ(Language().Language_Name, "Deutsch");
    EXPECT_TRUE(rig.Find<QTabWidget>("PageControl_QuorelGAS")->tabText(0).contains("Allgemein"));
    EXPECT_EQ(rig.Find<QComboBox>("ComboBox_Language")->currentText(), "Deutsch");
    EXPECT_EQ(rig.context->App_Settings.Hint_Length, 5) << "1 .. 9 are lengths too";
    EXPECT_EQ(Language().Hint_Length, 5);
    EXPECT_TRUE(rig.window->windowTitle().startsWith("Werkstatt Nord"));
}

// D then S: the defaults, written with the window's real place and the tab
// shown, not 0/0 and the first tab.
TEST_F(Presentation, Save_After_Default_Writes_The_Windows_Place_And_Tab)
{
    Journey_Rig rig;
    rig.window->move(140, 90);
    rig.Settle();
    rig.Tab(Tab_Id::Settings);
    rig.window->setFocus();
    rig.Key(Qt::Key_D, "d");
    rig.Key(Qt::Key_S, "s");
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(rig.dir.filePath("QuorelGAS.ini")));
    EXPECT_EQ(ini.Ini_Read_Int("Page_Number"), Tab_Index(Tab_Id::Settings));
    EXPECT_EQ(ini.Ini_Read_Int("Position_Left"), rig.window->pos().x());
    EXPECT_EQ(ini.Ini_Read_Int("Position_Top"), rig.window->pos().y());
}

// With "English_Menu" the frame turns English; the Configuration tab's
// hints stay in the selected language. Hints on, the labels that explain a
// value show the help cursor; off, neither.
TEST_F(Presentation, The_Configuration_Hints_Keep_The_Language_And_Labels_Show_The_Help_Cursor)
{
    Journey_Rig rig("Language Deutsch\r\nEnglish_Menu True\r\n");
    Add_German(rig);
    rig.Tab(Tab_Id::Settings);
    rig.window->setFocus();
    rig.Key(Qt::Key_L, "l");
    ASSERT_EQ(Language().Language_Name, "Deutsch");
    ASSERT_TRUE(Language().English_Menu);
    rig.Tab(Tab_Id::Configuration);
    rig.Option(1);
    auto* rpm = rig.Find("UpDown_CFG_PG_RPM");
    ASSERT_NE(rpm, nullptr);
    EXPECT_EQ(rpm->toolTip(), Wrap_Hint(Text("PG_RPM_Hint")));
    EXPECT_NE(rpm->toolTip(), Wrap_Hint(Menu_Text("PG_RPM_Hint"))) << "not the English hint";
    EXPECT_EQ(rig.Find("Button_WorkMode")->toolTip(), Wrap_Hint(Menu_Text("Button_WorkMode_Hint")));

    QWidget* label = rig.Find("Label_CFG_PG_RPM");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->cursor().shape(), Qt::WhatsThisCursor);
    EXPECT_EQ(rig.Find("Label_Port_Name")->cursor().shape(), Qt::WhatsThisCursor);
    rig.Tab(Tab_Id::Settings);
    rig.Click("CheckBox_Show_Hint");
    EXPECT_FALSE(Language().Show_Hint);
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(rpm->toolTip().isEmpty());
}

// The value displays carry their designed sizes; a value is drawn as large
// as its panel takes, never cut.
TEST_F(Presentation, The_Value_Displays_Have_Their_Designed_Sizes)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    const struct
    {
        const char* name;
        int size;
    } designed[] = {{"Panel_GEN_RPM", 70},   {"Panel_GEN_Power", 30}, {"Panel_GEN_Lambda", 20},
                    {"Panel_CLB_Factor", 35}, {"Panel_CLB_RPM", 50},  {"Panel_ACB_Pet_Pet", 55},
                    {"Panel_ACB_RPM", 40},   {"Panel_ACB_Lambda", 30}, {"Panel_GEN_Pump_Status", 24}};
    for (const auto& d : designed) {
        auto* panel = rig.Find<QLabel>(d.name);
        ASSERT_NE(panel, nullptr) << d.name;
        EXPECT_EQ(panel->font().pointSize(), d.size) << d.name;
        const QRect area = panel->contentsRect().adjusted(1, 0, -1, 0);
        const QFont shown = Fitted_Font(panel->font(), panel->text(), area);
        EXPECT_LE(QFontMetrics(shown).horizontalAdvance(panel->text()), area.width()) << d.name;
        EXPECT_LE(shown.pointSizeF(), panel->font().pointSizeF()) << d.name;
    }
}

// The About tab as designed: the firm box 85 high, the diagram button's
// caption.
TEST_F(Presentation, The_About_Tab_Has_Its_Designed_Boxes)
{
    Journey_Rig rig;
    rig.Tab(Tab_Id::About);
    EXPECT_EQ(rig.Find("GroupBox_About_QuorelAddress")->height(), 85);
    EXPECT_EQ(rig.Find<QPushButton>("Button_About_Diagram")->text(), "\"I\" diagram");
}

// Through the accessibility tree a two-state button does what a click does:
// the oscilloscope starts and stops, a configuration flag changes.
TEST_F(Presentation, Two_State_Buttons_Act_Through_Their_Accessible_Actions)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Oscilloscope);
    auto* start = rig.Find<QPushButton>("Button_OSC_StartStop");
    ASSERT_NE(start, nullptr);
    QAccessibleInterface* button = QAccessible::queryAccessibleInterface(start);
    ASSERT_NE(button, nullptr);
    ASSERT_NE(button->actionInterface(), nullptr);
    EXPECT_TRUE(button->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
    button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    rig.Settle();
    EXPECT_TRUE(start->isChecked());
    EXPECT_TRUE(rig.context->Scope.Running()) << "the toggle started the oscilloscope";
    EXPECT_TRUE(button->state().checked);
    button->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    rig.Settle();
    EXPECT_FALSE(rig.context->Scope.Running());

    rig.Tab(Tab_Id::Configuration);
    rig.Option(9);
    auto* lambda = rig.Find<QCheckBox>("CheckBox_CFG_Lambda_ON");
    ASSERT_NE(lambda, nullptr);
    const bool before = rig.context->Config_Data.Lambda_ON;
    QAccessible::queryAccessibleInterface(lambda)->actionInterface()->doAction(
        QAccessibleActionInterface::toggleAction());
    rig.Settle();
    EXPECT_EQ(rig.context->Config_Data.Lambda_ON, !before);
}

// The RPM threshold and filter show their shortest form after a full show.
TEST_F(Presentation, The_Threshold_And_Filter_Show_Their_Shortest_Form)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Tab(Tab_Id::Configuration);
    rig.Option(0);
    const int threshold = rig.context->Config_Data.RPM_Sensitiv;
    const int filter = rig.context->Config_Data.RPM_Filter;
    auto shortest = [](double v) { return QLocale().toString(v, 'f', QLocale::FloatingPointShortest); };
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_CFG_RPM_Sensitiv")->text(), shortest(threshold / 100.0));
    EXPECT_EQ(rig.Find<QSpinBox>("UpDown_CFG_RPM_Filter")->text(), shortest(filter / 10.0));
}

} // namespace
