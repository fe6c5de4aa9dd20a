/*
 * Tests the About tab's branding boxes and the font settings dialog against the real main window.
 * Each test creates a program in a fresh folder under a chosen name and can first write that
 * program's ini file. The program name selects the branding: AMBRISOL uses built-in texts, while
 * other names read their own keys. The font tests click through the TForm_Font dialog and replace
 * its font and colour choosers with lambdas. They then check point sizes, palettes and styles on
 * named widgets, the values written to the ini file, and that a restart or a settings load brings
 * back what was saved.
 */
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "core/Quorel_Clock.h"
#include "language/Quorel_Language_State.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Brand.h"
#include "settings/Quorel_Font_Form.h"
#include "settings/Quorel_Ini.h"

#include "File_Test_Support.h"
#include "Replace_Owner.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The main window of a program of a given name in a fresh folder.
class Window_Of : public ::testing::Test
{
protected:
    // The ini file is written only when content is given. Any earlier window is reset before its
    // program because the window was built on *context. The dialogs are created so that Fonts()
    // can find TForm_Font.
    void Make(const QString& program_name, const QByteArray& ini = {})
    {
        if (!ini.isEmpty())
            Write_File(dir.filePath(program_name + ".ini"), ini);
        window.reset();
        context.reset();
        context = std::make_unique<Quorel_Program>(clock, std::make_unique<Virtual_Serial_Port>(clock), dir.path(),
                                                   program_name);
        window = std::make_unique<TForm_QuorelGAS>(*context);
        window->Create_Dialogs();
    }
    void TearDown() override
    {
        window.reset();
        context.reset();
        // Reset_Language_State keeps a chosen font from reaching the next test through shared
        // language state.
        Reset_Language_State();
    }
    // The search runs over the whole window, including children of tabs that are not shown.
    template <class T = QWidget> T* Find(const char* name) const { return window->findChild<T*>(QLatin1String(name)); }
    bool Shown(const char* name) const
    {
        QWidget* w = Find(name);
        // Visibility is measured relative to the About tab, so a box counts as shown even though
        // neither the window nor the tab is on screen.
        return w && w->isVisibleTo(Find("TabSheet_About"));
    }
    // Sizes are compared as whole points.
    int Size_Of(const char* name) const { return Find(name)->font().pointSize(); }
    TForm_Font* Fonts() const { return qobject_cast<TForm_Font*>(window->Dialogs()->Dialog("TForm_Font")); }
    // An ASSERT inside this helper returns only from Click, not from the test that called it.
    void Click(const char* name) const
    {
        auto* button = Fonts()->findChild<QAbstractButton*>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    QTemporaryDir dir;
    Virtual_Clock clock;
    std::unique_ptr<Quorel_Program> context;
    std::unique_ptr<TForm_QuorelGAS> window;
};

// ---------------------------------------------------------------- About boxes

TEST_F(Window_Of, About_Boxes_Hidden_Without_Branding_Keys)
{
    // With the default name and no ini file, neither branding box appears.
    Make("QuorelGAS");
    EXPECT_FALSE(Shown("GroupBox_About_Technic"));
    EXPECT_FALSE(Shown("GroupBox_About_QuorelAddress"));
}

TEST_F(Window_Of, About_Boxes_Of_The_Built_In_Brand)
{
    // For this name the built-in brand wins: the file tries to hide the support box and rename the
    // firm, yet both boxes show the built-in texts.
    Make("AMBRISOL", "Tech_Box_Show False\r\nFirm_Box_Name Other\r\n");
    ASSERT_TRUE(Shown("GroupBox_About_Technic"));
    ASSERT_TRUE(Shown("GroupBox_About_QuorelAddress"));
    EXPECT_EQ(Find<QGroupBox>("GroupBox_About_Technic")->title(), "Technical support");
    EXPECT_EQ(Find<QLabel>("Label_About_Technic")->text(), QString(Built_In_Brand::Tech_Text));
    EXPECT_EQ(Find<QGroupBox>("GroupBox_About_QuorelAddress")->title(), QString(Built_In_Brand::Firm_Name));
    EXPECT_EQ(Find<QLabel>("Label_About_Text")->text(), QString(Built_In_Brand::Firm_Text));
    EXPECT_FALSE(Shown("Label_About_Site")) << "no web address to show";
    EXPECT_FALSE(Shown("Label_About_Phone"));
}

TEST_F(Window_Of, A_Copied_Program_Shows_Its_Own_Branding)
{
    // A program under any other name takes its branding from the keys in its own ini file.
    Make("Werkstatt", "Tech_Box_Show True\r\nTech_Text_Data Call the workshop\r\nTech_Mail_Data help@ws.example\r\n"
                      "Firm_Box_Show True\r\nFirm_Box_Name Werkstatt Ltd\r\nFirm_Phone_Data 0123 456\r\n"
                      "Firm_Site_Data ws.example\r\nFirm_Site_Align Right\r\n");
    ASSERT_TRUE(Shown("GroupBox_About_Technic"));
    // The support text and mail address are joined with " : ", and the same string becomes the
    // accessible name.
    EXPECT_EQ(Find<QLabel>("Label_About_Technic")->text(), "Call the workshop : help@ws.example");
    EXPECT_EQ(Find<QLabel>("Label_About_Technic")->accessibleName(), "Call the workshop : help@ws.example");
    ASSERT_TRUE(Shown("GroupBox_About_QuorelAddress"));
    EXPECT_EQ(Find<QGroupBox>("GroupBox_About_QuorelAddress")->title(), "Werkstatt Ltd");
    // With a phone number and site shown, the firm's free text is hidden.
    EXPECT_FALSE(Shown("Label_About_Text"));
    ASSERT_TRUE(Shown("Label_About_Phone"));
    ASSERT_TRUE(Shown("Label_About_Site"));
    const int box_height = Find("GroupBox_About_QuorelAddress")->height();
    // Phone and site form a 32-pixel pair centred in the box, the site 16 pixels below the phone;
    // for a box 80 high they sit at y 24 and 40.
    EXPECT_EQ(Find("Label_About_Phone")->y(), (box_height - 32) / 2);
    EXPECT_EQ(Find("Label_About_Site")->y(), (box_height - 32) / 2 + 16);
    // Firm_Site_Align Right gives right alignment, still centred vertically.
    EXPECT_EQ(Find<QLabel>("Label_About_Site")->alignment(), Qt::AlignRight | Qt::AlignVCenter);
}

// ---------------------------------------------------------------- fonts

TEST_F(Window_Of, Size_Steps_Reach_Captions_Values_And_The_Control_Bar)
{
    Make("QuorelGAS");
    const int caption = Size_Of("Label_GEN_RPM");
    const int clb_caption = Size_Of("Label_CLB_RPM");
    const int value = Size_Of("Panel_GEN_RPM");
    const int bar_off = Size_Of("Button_Gas_Fors1");
    // While Tools_Bar is off the control bar keeps its fixed 14 points, whatever the text size.
    EXPECT_EQ(bar_off, 14) << "the control bar's fixed size while Tools_Bar is off";

    window->Button_Setup_FontClick();
    ASSERT_TRUE(Fonts()->isVisible());
    // Three text steps raise both captions by three points but leave value panels and the control
    // bar unchanged; the dialog shows the step count "3".
    for (int i = 0; i < 3; ++i)
        Click("Button_FONT_Text_Size_P");
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption + 3);
    EXPECT_EQ(Size_Of("Label_CLB_RPM"), clb_caption + 3);
    EXPECT_EQ(Size_Of("Panel_GEN_RPM"), value);
    EXPECT_EQ(Size_Of("Button_Gas_Fors1"), 14);
    EXPECT_EQ(Fonts()->findChild<QLabel*>("Label_FONT_Text_Size_Data")->text(), "3");

    // The control bar switch on and off: the captions stay at designed + 3.
    auto* tools = Fonts()->findChild<QCheckBox*>("CheckBox_FONT_Tools_Bar");
    // Switching Tools_Bar on and off must not add the text step a second time, so captions stay at
    // designed + 3.
    tools->click();
    EXPECT_TRUE(context->App_Settings.Font.Tools_Bar);
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption + 3);
    // With the control bar on, the status panel's size is no longer fixed.
    EXPECT_GT(Size_Of("Panel_PortStatus"), 3);
    tools->click();
    EXPECT_EQ(Size_Of("Button_Gas_Fors1"), 14);
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption + 3);

    // The values shrink no further than one point.
    for (int i = 0; i < value + 5; ++i)
        Click("Button_FONT_Data_Size_M");
    // Five more steps than the value size would reach zero or below, but the shown size stops at 1
    // point.
    EXPECT_EQ(Size_Of("Panel_GEN_RPM"), 1);
    EXPECT_EQ(Size_Of("Panel_CLB_RPM"), 1);
    // The stored step is not clamped: it keeps all value + 5 steps down, while only the shown size
    // stops at 1.
    EXPECT_EQ(context->App_Settings.Font.Graph_Data_Size, -(value + 5));

    // The margin stays within 0 .. 20.
    for (int i = 0; i < 30; ++i)
        Click("Button_FONT_ICO_OffSet_P");
    // Thirty steps up stop at the upper limit of 20.
    EXPECT_EQ(context->App_Settings.ICO_Disp_OffSet, 20);
}

TEST_F(Window_Of, The_Chosen_Font_Reaches_Every_Window_And_Survives_A_Restart)
{
    Make("QuorelGAS");
    window->Button_Setup_FontClick();
    // The chooser stub first checks that it is offered the default common font, bold at 10 points,
    // and then returns an italic 11-point serif.
    Replace_Owner(Fonts()->Choose_Font, [](QWidget*, const QFont& current) -> std::optional<QFont> {
        EXPECT_EQ(current.pointSize(), 10);
        EXPECT_TRUE(current.bold());
        QFont chosen(QStringLiteral("DejaVu Serif"));
        chosen.setPointSize(11);
        chosen.setItalic(true);
        return chosen;
    });
    // The colour chooser is offered black and answers navy, 0 0 128.
    Replace_Owner(Fonts()->Choose_Colour, [](QWidget*, const QColor& current) -> std::optional<QColor> {
        EXPECT_EQ(current, QColor(Qt::black));
        return QColor(0, 0, 128);
    });
    // One text step before the font is chosen; the later check shows it survives the restart.
    Click("Button_FONT_Text_Size_P");
    Click("Button_FONT_Setting");
    EXPECT_EQ(Language().Font_Name, "DejaVu Serif");
    EXPECT_EQ(Find("Panel_QuorelGAS")->font().family(), "DejaVu Serif");
    // The chosen size and style themselves: 11 points, italic, not bold.
    EXPECT_DOUBLE_EQ(Find("Panel_QuorelGAS")->font().pointSizeF(), 11);
    EXPECT_TRUE(Find("Panel_QuorelGAS")->font().italic());
    EXPECT_FALSE(Find("Label_Port_Name")->font().bold());
    EXPECT_EQ(Find("Label_Port_Name")->palette().color(QPalette::WindowText), QColor(0, 0, 128)) << "the chosen colour";
    // Label_Port_Name has no style of its own, so it takes the chosen italic and loses the default
    // bold.
    EXPECT_TRUE(Find("Label_Port_Name")->font().italic()) << "an unstyled control takes the common style";
    // Null entries in the dialog list are skipped; every dialog that exists takes the chosen
    // family.
    for (QDialog* dialog : window->Dialogs()->All()) {
        if (dialog) {
            EXPECT_EQ(dialog->font().family(), "DejaVu Serif") << qPrintable(dialog->objectName());
        }
    }
    // The caption size including the one text step, compared after the restart.
    const int caption = Size_Of("Label_GEN_RPM");

    // The font button wrote the file; the exit writes it again.
    window.reset();
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(dir.filePath("QuorelGAS.ini")));
    // The family is stored under English_N, and the navy colour under the name clNavy.
    EXPECT_EQ(ini.Ini_Read_Text("English_N"), QString("DejaVu Serif"));
    EXPECT_EQ(ini.Ini_Read_Int("Font_Size"), 11);
    EXPECT_EQ(ini.Ini_Read_Int("Graph_Text_Size"), 1);
    EXPECT_EQ(ini.Ini_Read_Text("Font_Color"), QString("clNavy"));
    // The style value is trimmed before the comparison, so surrounding spaces do not matter.
    EXPECT_EQ(ini.Ini_Read_Text("Font_Style").value_or(QString()).trimmed(), QString("fsItalic"));

    // Shared language state is cleared so the restarted program must take the font from the file.
    Reset_Language_State();
    Make("QuorelGAS");
    EXPECT_EQ(Language().Font_Name, "DejaVu Serif");
    EXPECT_EQ(Find("Panel_QuorelGAS")->font().family(), "DejaVu Serif");
    EXPECT_TRUE(Find("Panel_QuorelGAS")->font().italic());
    // After the restart the caption has the same size, so the saved text step is applied again.
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption);
}

TEST_F(Window_Of, Default_Puts_Everything_Back)
{
    // Text step 4, 14-point common font, an empty style, margin 9 and the control bar on.
    Make("QuorelGAS", "Graph_Text_Size 4\r\nFont_Size 14\r\nFont_Style \r\nICO_Disp_OffSet 9\r\nTools_Bar True\r\n");
    const int caption = Size_Of("Label_GEN_RPM");
    // The file's common font as it says: 14 points, no style.
    EXPECT_DOUBLE_EQ(Find("Panel_QuorelGAS")->font().pointSizeF(), 14);
    // The empty Font_Style leaves the common font without bold.
    EXPECT_FALSE(Find("Label_Port_Name")->font().bold());
    window->Button_Setup_FontClick();
    // Default returns the font record to a default-constructed Font_Settings and the margin to 4.
    Click("Button_FONT_Default");
    EXPECT_EQ(context->App_Settings.Font, Font_Settings());
    EXPECT_EQ(context->App_Settings.ICO_Disp_OffSet, 4);
    // Undoing the file's four text steps takes the caption 4 points below its size at start.
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption - 4);
    EXPECT_EQ(Size_Of("Button_Gas_Fors1"), 14);
    // The default common font is bold 10 points, on every control that has none of its own.
    EXPECT_DOUBLE_EQ(Find("Panel_QuorelGAS")->font().pointSizeF(), 10);
    for (const char* name : {"Label_Port_Name", "Button_INI_Load", "CheckBox_CFG_Level_Invert"}) {
        EXPECT_TRUE(Find(name)->font().bold()) << name;
        EXPECT_DOUBLE_EQ(Find(name)->font().pointSizeF(), 10) << name;
    }
    Ini_File ini;
    ASSERT_TRUE(ini.Ini_Load(dir.filePath("QuorelGAS.ini")));
    // Default also rewrites the file: text step 0 and control bar off.
    EXPECT_EQ(ini.Ini_Read_Int("Graph_Text_Size"), 0);
    EXPECT_EQ(ini.Ini_Read_Bool("Tools_Bar"), false);
}

TEST_F(Window_Of, Settings_Load_Brings_The_Files_Font_Back)
{
    Make("QuorelGAS", "Port_Name COM1\r\n");   // "Load" needs a file
    const int caption = Size_Of("Label_GEN_RPM");
    window->Button_Setup_FontClick();
    Click("Button_FONT_Text_Size_P");
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption + 1);
    // The file is edited behind the running program, setting a different family and text step 2.
    ASSERT_TRUE(Ini_Set_One(dir.filePath("QuorelGAS.ini"), "English_N", "DejaVu Serif", ""));
    ASSERT_TRUE(Ini_Set_One(dir.filePath("QuorelGAS.ini"), "Graph_Text_Size", "2", ""));
    // Loading twice leaves the captions at designed + 2.
    for (int i = 0; i < 2; ++i)
        Find<QPushButton>("Button_INI_Load")->click();
    EXPECT_EQ(Size_Of("Label_GEN_RPM"), caption + 2);
    EXPECT_EQ(Find("Panel_QuorelGAS")->font().family(), "DejaVu Serif");
}

} // namespace

namespace {

// The common text colour and the control bar's colours are for enabled
// controls: a disabled one still reads as disabled.
TEST_F(Window_Of, Disabled_Controls_Stay_Grey_Under_The_Text_Colours)
{
    // A red common text colour, written in the same value-then-{} form as the program's files.
    Make("QuorelGAS", "Font_Color clRed {}\r\n");
    for (const char* name : {"Panel_QuorelGAS", "Button_Gas_Fors1", "Button_Step_by_Step"}) {
        QWidget* widget = Find(name);
        ASSERT_NE(widget, nullptr) << name;
        const QPalette palette = widget->palette();
        for (const auto role : {QPalette::WindowText, QPalette::ButtonText})
            EXPECT_NE(palette.color(QPalette::Disabled, role), palette.color(QPalette::Active, role)) << name;
    }
    // The active text colour is the red from the file.
    EXPECT_EQ(Find("Panel_QuorelGAS")->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
}

} // namespace
