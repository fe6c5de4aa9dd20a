/*
 * Checks that the settings page's captions, accessible names and hints follow the chosen language
 * and the English-menu and show-hint switches. Each test starts from a cleared language state, a
 * temporary program folder holding one German language file with a few keys, a settings record
 * created from that folder, and a form built on a bare page. Controls are found by object name.
 * Language changes go through the form's own language combo box and check boxes, so the form's own
 * reactions drive each change the tests observe.
 */
#include "language/Quorel_Language_State.h"
#include "settings/Quorel_Settings.h"
#include "settings/Quorel_Settings_Form.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

class Settings_Texts : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<Settings_Class> settings;
    // Parent of every control the form builds; Control searches its children by object name.
    QWidget page;
    // Held by pointer so TearDown can destroy the form before the language state is reset.
    std::unique_ptr<Settings_Page> form;

    void SetUp() override
    {
        // Clears any language state left by an earlier test, so each test starts from English with
        // no listed files.
        Reset_Language_State();
        ASSERT_TRUE(QDir(dir.path()).mkdir("Language"));
        QFile file(dir.filePath("Language/Deutsch.lng"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Only some controls get a translation. Label_Transmit_Now has no key, so its caption
        // stays English in both languages. Letters beyond ASCII are written here as single bytes,
        // while the tests compare against UTF-8 literals, so the loaded text has to end up as the
        // same letters.
        file.write("Deutsch\r\n"
                   "Label_Port_Name Anschluss\r\n"
                   "GroupBox_Reply_Delay Antwortverz\xF6gerung\r\n"
                   "CheckBox_Form_Style Immer oben\r\n"
                   "Label_English_Menu Englisches Men\xFC\r\n"
                   "Load Laden\r\n"
                   "Button_Setup_Port_Hint Anschluss einstellen\r\n"
                   "GroupBox_SET_Averaging Mittelung\r\n"
                   "Petrol Benzin\r\n"
                   "Number Anzahl\r\n"
                   "CheckBox_GEN_Press_Averange Druck vom Steuerger\xE4t gemittelt\r\n");
        file.close();
        // The program folder is set before List_Languages runs, so the listing looks in the folder
        // holding the file written above.
        Set_Program_Folder(dir.path());
        List_Languages();
        settings = std::make_unique<Settings_Class>(dir.path(), "QuorelGAS");
        // No settings file exists yet, so Create leaves the record on its defaults, with English
        // as the language.
        settings->Settings_Create();
        form = std::make_unique<Settings_Page>(&page, *settings);
        // Fills the language combo box with the listed languages, which include the "Deutsch" and
        // "English" entries that Choose picks by text.
        form->Set_Language_List(Language().Languages);
    }
    void TearDown() override
    {
        // Destroys the form while the language state it was built with still exists; the page and
        // the record go with the fixture afterwards.
        form.reset();
        Reset_Language_State();
    }
    void List_Languages() { Language().List_Languages(); }

    template <typename T = QWidget> T* Control(const char* name)
    {
        // findChild looks through all descendants of the page. A missing name is reported as a
        // failure, and nullptr is returned.
        T* control = page.findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Choose(const char* language)
    {
        auto* combo = Control<QComboBox>("ComboBox_Language");
        // findText returns -1 for a language that is not listed, and that index clears the
        // selection instead of switching. A found index makes the form switch the language and
        // update the record's Language.
        combo->setCurrentIndex(combo->findText(language));
    }
};

// A caption on screen and the accessible name of its control.
struct Caption_Case
{
    // Object name of the caption label.
    const char* label;
    // Object name of the control whose accessible name must equal the caption.
    const char* control;
    QString english;
    QString german;
};

} // namespace

TEST_F(Settings_Texts, CaptionsAndAccessibleNamesFollowTheLanguage)
{
    // Reply delay shows how a caption is built: the file key GroupBox_Reply_Delay gives
    // "Antwortverzögerung", and ", ms" is added in both languages. Label_Form_Style shows the text
    // of the CheckBox_Form_Style key.
    const Caption_Case cases[] = {
        {"Label_Port_Name", "Edit_Port_Name", "Port name", "Anschluss"},
        {"Label_Reply_Delay", "Edit_Reply_Delay", "Reply delay, ms", QString::fromUtf8("Antwortverzögerung, ms")},
        {"Label_Form_Style", "CheckBox_Form_Style", "Stay On Top", "Immer oben"},
        {"Label_English_Menu", "CheckBox_English_Menu", "English menu", QString::fromUtf8("Englisches Menü")},
        {"Label_Transmit_Now", "CheckBox_Transmit_Now", "Transmit Now After Change", "Transmit Now After Change"},
    };
    const auto check = [&](bool german) {
        for (const Caption_Case& c : cases) {
            SCOPED_TRACE(c.label);
            const QString& expected = german ? c.german : c.english;
            EXPECT_EQ(Control<QLabel>(c.label)->text(), expected);
            // The default QWidget type is enough here, since every widget has an accessible name.
            EXPECT_EQ(Control(c.control)->accessibleName(), expected);
        }
    };
    check(false);
    EXPECT_EQ(Control<QPushButton>("Button_INI_Load")->text(), "&Load");
    // The English-menu switch stays hidden while English itself is the chosen language.
    EXPECT_TRUE(Control("CheckBox_English_Menu")->isHidden());

    Choose("Deutsch");
    EXPECT_EQ(settings->Language, "Deutsch");
    check(true);
    // The ampersand marks the keyboard accelerator in the caption; the accessible name drops it.
    EXPECT_EQ(Control<QPushButton>("Button_INI_Load")->text(), "&Laden");
    EXPECT_EQ(Control<QPushButton>("Button_INI_Load")->accessibleName(), "Laden");
    EXPECT_FALSE(Control("CheckBox_English_Menu")->isHidden());
    EXPECT_FALSE(Control("Label_English_Menu")->isHidden());

    Choose("English");
    check(false);
    // Switching back hides the switch again and restores every English caption.
    EXPECT_TRUE(Control("CheckBox_English_Menu")->isHidden());
}

TEST_F(Settings_Texts, EnglishMenuTurnsTheHintsEnglishAndKeepsTheCaptions)
{
    Choose("Deutsch");
    auto* button = Control<QPushButton>("Button_Setup_Port");
    EXPECT_EQ(button->toolTip(), "Anschluss einstellen");

    // Turning the English menu on sets the flag in both the record and the language state. The
    // hint goes back to English, while captions such as Label_Form_Style stay German.
    Control<QCheckBox>("CheckBox_English_Menu")->click();
    EXPECT_TRUE(settings->English_Menu);
    EXPECT_TRUE(Language().English_Menu);
    EXPECT_EQ(button->toolTip(), "Serial port settings");
    EXPECT_EQ(Control<QLabel>("Label_Form_Style")->text(), "Immer oben");

    Control<QCheckBox>("CheckBox_English_Menu")->click();
    // A second click turns the flag off, and the German hint returns.
    EXPECT_EQ(button->toolTip(), "Anschluss einstellen");
}

TEST_F(Settings_Texts, ShowHintOffClearsTheTabsHints)
{
    // Controls that carry a hint by default, across labels, buttons, a combo box and a spin box.
    const char* hinted[] = {"Button_Setup_Port", "CheckBox_Search_Port", "Label_Search_Port", "ComboBox_Language",
                            "Button_INI_Save", "Edit_Reply_Delay"};
    for (const char* name : hinted)
        EXPECT_FALSE(Control(name)->toolTip().isEmpty()) << name;
    // Show_Hint starts on; this click turns it off, and the tab clears each of these hints.
    Control<QCheckBox>("CheckBox_Show_Hint")->click();
    EXPECT_FALSE(Language().Show_Hint);
    for (const char* name : hinted)
        EXPECT_TRUE(Control(name)->toolTip().isEmpty()) << name;
    Control<QCheckBox>("CheckBox_Show_Hint")->click();
    // Turning hints on again restores them, here in English because no other language was chosen.
    EXPECT_EQ(Control("Button_INI_Save")->toolTip(), "Save");
}

TEST_F(Settings_Texts, AveragingCaptionsFollowTheLanguage)
{
    auto* group = Control<QGroupBox>("GroupBox_SET_Averaging");
    auto* gen = Control<QCheckBox>("CheckBox_GEN_Averaging");
    auto* depth = Control<QLabel>("Label_GEN_Averaging_Num");
    auto* spin = Control<QSpinBox>("Edit_GEN_Averaging");
    auto* press = Control<QCheckBox>("CheckBox_GEN_Press_Averange");
    // Stops the test before check would use a control that was not found.
    ASSERT_TRUE(group && gen && depth && spin && press);

    // Each text is checked twice: once as the visible caption and once as the accessible name. The
    // spin box takes its name from the "Number" label.
    const auto check = [&](const QString& title, const QString& petrol_gas, const QString& number,
                           const QString& pressure) {
        EXPECT_EQ(group->title(), title);
        EXPECT_EQ(group->accessibleName(), title);
        EXPECT_EQ(gen->text(), petrol_gas);
        EXPECT_EQ(gen->accessibleName(), petrol_gas);
        EXPECT_EQ(depth->text(), number);
        EXPECT_EQ(spin->accessibleName(), number);
        EXPECT_EQ(press->text(), pressure);
        EXPECT_EQ(press->accessibleName(), pressure);
    };
    check("Averaging", "Petrol / Gas", "Number", "Pressure");
    Choose("Deutsch");
    // The general terms the file lacks ("Gas") stay English; a caption key of
    // the control itself wins over the general term.
    check("Mittelung", "Benzin / Gas", "Anzahl", QString::fromUtf8("Druck vom Steuergerät gemittelt"));
    Choose("English");
    // Returning to English gives back every caption and name from the start.
    check("Averaging", "Petrol / Gas", "Number", "Pressure");
}
