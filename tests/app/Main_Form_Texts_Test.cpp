/*
 * Checks how the main window applies language texts. Each test builds a program folder in a
 * temporary directory, with a Language subfolder of .lng files and a QuorelGAS.ini. It then
 * creates a Quorel_Program over a virtual clock and serial port, and the main window over that
 * program. Language files and settings must be written before Make(), so the window reads them
 * while it is being built. Tests choose a language through the ComboBox_Language combo box or
 * toggle checkboxes. They then compare tab captions, accessible names, labels, tool tips, dialog
 * titles and the layout against the expected texts.
 */
#include "core/Quorel_Clock.h"
#include "app/Quorel_Program.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "language/Quorel_Language_State.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Ini.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QTabBar>
#include <QSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// German in windows-1252: "\xDC" is a capital U with umlaut.
const QByteArray Deutsch_Lng = "Deutsch\r\n"
                               "{ Tabs }\r\n"
                               "TabSheet_General    Allgemein\r\n"
                               "TabSheet_About \xDC" "ber\r\n"
                               "CheckBox_Show_Hint Hinweise zeigen\r\n"
                               "Save Speichern\r\n"
                               "Button_Gas_Fors1_Hint Gasinjektor Nummer 1 einschalten oder ausschalten\r\n"
                               "Search_Port_Hint Automatische Suche des Anschlusses der Steuerung\r\n"
                               "Button_About_Help Hilfe\r\n"
                               "Version Fassung\r\n"
                               "Form_DTB Kundendatenbank\r\n";

// Russian in code page 1251, read with font charset 204.
const QByteArray Russian_Lng = "Russian\r\n"
                               "TabSheet_General \xCE\xE1\xF9\xE8\xE5\r\n"
                               "TabSheet_About \xCE \xEF\xF0\xEE\xE3\xF0\xE0\xEC\xEC\xE5\r\n"
                               "CheckBox_Show_Hint \xCF\xEE\xE4\xF1\xEA\xE0\xE7\xEA\xE8\r\n";

// Holds one program folder and one window per test. The members are declared so that the window is
// destroyed before the context it refers to, and the context before the clock and port.
class Apply_Texts_Test : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Reset_Language_State takes no object, so whatever it clears outlives a single fixture.
        // Calling it at both ends keeps one test's language from reaching the next.
        Reset_Language_State();
        // Replacing the pointer deletes the previous temporary folder, so a loop that calls
        // TearDown and SetUp starts each case empty.
        dir = std::make_unique<QTemporaryDir>();   // a fresh program folder
        // The program lists its languages from this subfolder.
        ASSERT_TRUE(QDir(dir->path()).mkdir("Language"));
    }
    void TearDown() override
    {
        // The window was built from *context, so it is released first.
        window.reset();
        context.reset();
        Reset_Language_State();
    }

    void Write_Language(const QString& file_name, const QByteArray& bytes)
    {
        // QFile closes when it goes out of scope, so the bytes are on disk before Make reads them.
        QFile file(dir->filePath("Language/" + file_name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void Preset(const QString& key, const QString& value)
    {
        // Writes one key into QuorelGAS.ini in the program folder. It only has an effect when
        // called before Make.
        ASSERT_TRUE(Ini_Set_One(dir->filePath("QuorelGAS.ini"), key, value, ""));
    }
    void Make()
    {
        // The port shares the fixture clock, and ownership of the port moves into the program.
        auto port = std::make_unique<Virtual_Serial_Port>(clock);
        port->Set_Device_Name("vtty0");
        context = std::make_unique<Quorel_Program>(clock, std::move(port), dir->path(), "QuorelGAS");
        window = std::make_unique<TForm_QuorelGAS>(*context);
    }

    template <class T = QWidget> T* Find(const QString& name) const
    {
        // findChild searches all descendants by object name. A miss is recorded with the name but
        // does not stop the test.
        T* found = window->findChild<T*>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControl_QuorelGAS"); }
    void Choose(const QString& language)
    {
        auto* combo = Find<QComboBox>("ComboBox_Language");
        // findText returns -1 for an absent entry. The assertion ends this helper before
        // setCurrentIndex(-1) could clear the selection.
        ASSERT_GE(combo->findText(language), 0) << language.toStdString();
        // The window reacts to the change of index; the tests rely on this to switch languages.
        combo->setCurrentIndex(combo->findText(language));
    }
    QString Label(const char* name) const { return Find<QLabel>(name)->text(); }

    // Every tab caption and its accessible name.
    void Expect_Tabs(const QStringList& captions) const
    {
        // Comparing the count first keeps captions[i] inside the list.
        ASSERT_EQ(Pages()->count(), captions.size());
        for (int i = 0; i < captions.size(); ++i) {
            EXPECT_EQ(Pages()->tabText(i), captions[i]);
            EXPECT_EQ(Pages()->widget(i)->accessibleName(), captions[i]);
        }
    }

    std::unique_ptr<QTemporaryDir> dir;
    Virtual_Clock clock;
    std::unique_ptr<Quorel_Program> context;
    std::unique_ptr<TForm_QuorelGAS> window;
};

// The English captions of all eight tabs, each prefixed with its function key F1 to F8.
const QStringList English_Tabs = {"F1 General", "F2 Config",  "F3 Calibration", "F4 Oscilloscope",
                                  "F5 Autocalibr.", "F6 Errors", "F7 Settings", "F8 About"};

} // namespace

TEST_F(Apply_Texts_Test, English_Tabs_Carry_Their_Function_Keys)
{
    Make();
    Expect_Tabs(English_Tabs);
    // The tab widget's own accessible name follows the caption of the current tab.
    EXPECT_EQ(Pages()->accessibleName(), Pages()->tabText(Pages()->currentIndex()));
    EXPECT_EQ(Label("Label_Show_Hint"), "Show hints");
    EXPECT_EQ(Label("Label_About_F1"), "\"F1\" key - General");
    // A caption whose key the English table lacks keeps its English text.
    EXPECT_EQ(Find<QPushButton>("Button_Step_by_Step")->text(), "Step by step");
    EXPECT_EQ(Find<QGroupBox>("GroupBox_About_HotKey")->title(), "Hot keys");
    // The English menu option stays hidden while English is the chosen language.
    EXPECT_TRUE(Find<QCheckBox>("CheckBox_English_Menu")->isHidden());
}

// One language file, its optional charset preset and the captions expected after choosing it.
struct Language_Case
{
    const char* file;
    QByteArray bytes;
    const char* charset;   // font charset key value, none for the default
    QString general;
    QString about;
    QString show_hint;
};

TEST_F(Apply_Texts_Test, Selecting_A_Language_Changes_Tabs_And_Settings_Captions)
{
    const Language_Case cases[] = {
        {"Deutsch", Deutsch_Lng, nullptr, "F1 Allgemein", QString::fromUtf8("F8 Über"), "Hinweise zeigen"},
        {"Russian", Russian_Lng, "204", QString::fromUtf8("F1 Общие"), QString::fromUtf8("F8 О программе"),
         QString::fromUtf8("Подсказки")},
    };
    for (const Language_Case& c : cases) {
        SCOPED_TRACE(c.file);
        // Each case gets a fresh folder, language state and window. On the first pass TearDown has
        // nothing to release but the language state.
        TearDown();
        SetUp();
        Write_Language(QString::fromLatin1(c.file) + ".lng", c.bytes);
        if (c.charset)
            Preset(QString::fromLatin1(c.file) + "_C", c.charset);
        Make();
        // Choosing is what applies a file; until then the tabs stay English.
        Expect_Tabs(English_Tabs);

        Choose(c.file);
        EXPECT_EQ(Pages()->tabText(0), c.general);
        EXPECT_EQ(Pages()->widget(Tab_Index(Tab_Id::General))->accessibleName(), c.general);
        // Index 7 is the F8 About tab.
        EXPECT_EQ(Pages()->tabText(7), c.about);
        EXPECT_EQ(Pages()->tabText(1), "F2 Config");   // not in the file: English
        EXPECT_EQ(Label("Label_Show_Hint"), c.show_hint);
        EXPECT_EQ(Find<QCheckBox>("CheckBox_Show_Hint")->accessibleName(), c.show_hint);
        // This label has no key in either file, so it stays English.
        EXPECT_EQ(Label("Label_Transmit_Now"), "Transmit Now After Change");
        // The English menu option becomes visible once a language other than English is chosen.
        EXPECT_FALSE(Find<QCheckBox>("CheckBox_English_Menu")->isHidden());

        // Switching back to English restores every caption the file replaced.
        Choose("English");
        Expect_Tabs(English_Tabs);
        EXPECT_EQ(Label("Label_Show_Hint"), "Show hints");
    }
}

TEST_F(Apply_Texts_Test, Configuration_Captions_Fit_After_A_Change_Of_Language)
{
    // The shipped German captions are mostly longer than the English ones
    // the tab was laid out with.
    QFile shipped(QStringLiteral(QUOREL_SOURCE_DIR "/data/Deutsch.lng"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    Write_Language("Deutsch.lng", shipped.readAll());
    Make();
    Choose("Deutsch");
    // Without this check an unapplied file would leave the English captions, and the width checks
    // below would pass trivially.
    ASSERT_EQ(Label("Label_CFG_RPM_Sensitiv"), "Empfindlichkeit");

    int captions = 0;
    for (const QGroupBox* box : Find<QWidget>("Panel_CFG_Options")->findChildren<QGroupBox*>()) {
        EXPECT_GE(box->width(), box->fontMetrics().horizontalAdvance(box->title())) << box->objectName().toStdString();
        for (const QLabel* label : box->findChildren<QLabel*>(Qt::FindDirectChildrenOnly)) {
            // Labels that wrap their text, labels with no text and labels outside the Label_CFG_
            // family are not measured.
            if (!label->objectName().startsWith("Label_CFG_") || label->text().isEmpty() || label->wordWrap())
                continue;
            ++captions;
            EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()))
                << label->objectName().toStdString() << ": " << label->text().toStdString();
        }
    }
    // More than 50 measured captions shows that the loop really reached the configuration labels.
    EXPECT_GT(captions, 50);
}

// The German channel captions of the oscilloscope and the tab captions are
// longer than the English ones: every control of the channel row stays
// inside the tab, none overlaps the next, each caption is drawn at no less
// than seven tenths of its size, and all eight tabs show in one row.
TEST_F(Apply_Texts_Test, Channel_Row_And_Tabs_Fit_In_Both_Languages)
{
    QFile shipped(QStringLiteral(QUOREL_SOURCE_DIR "/data/Deutsch.lng"));
    ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
    Write_Language("Deutsch.lng", shipped.readAll());
    Make();
    // The window is shown so that layouts run and the geometries are real.
    window->showNormal();
    Pages()->setCurrentIndex(Tab_Index(Tab_Id::Oscilloscope));
    for (const char* language : {"English", "Deutsch"}) {
        SCOPED_TRACE(language);
        Choose(language);
        // Lets the relayout caused by the language change finish before anything is measured.
        QApplication::processEvents();
        auto* row = Find<QWidget>("Panel_OSC_Channels");
        ASSERT_NE(row, nullptr);
        QWidget* page = Find<QWidget>("TabSheet_Oscilloscope");
        // Starting at -1 lets the first checkbox sit at x = 0.
        int right = -1;
        for (const char* channel : {"RPM", "Gas", "Petrol", "TempAUX1", "PressInject", "Power", "Lambda"}) {
            SCOPED_TRACE(channel);
            auto* box = Find<QWidget>((QByteArray("CheckBox_OSC_") + channel).constData());
            auto* label = Find<QLabel>((QByteArray("Label_OSC_") + channel).constData());
            auto* value = Find<QWidget>((QByteArray("Edit_OSC_") + channel).constData());
            ASSERT_TRUE(box && label && value);
            // Each channel reads checkbox, label, value from left to right. For example, a box at
            // x = 10 with width 20 allows the label to start at x = 28 or later. The next box must
            // start after the previous value's right edge.
            EXPECT_GT(box->x(), right);
            EXPECT_GE(label->x(), box->x() + box->width() - 2);
            EXPECT_GT(value->x(), label->x() + label->width() - 1);
            right = value->x() + value->width();
            // The value's origin is mapped to page coordinates so it can be compared with
            // page->rect().
            const QRect on_page(value->mapTo(page, QPoint(0, 0)), value->size());
            EXPECT_TRUE(page->rect().contains(on_page)) << value->objectName().toStdString();
            // Fitted_Font picks a font for the text in the label's content rect, narrowed by 1 px
            // on each side. For a 10 pt label font, the fitted size must be at least 7 pt.
            const QFont shown = Fitted_Font(label->font(), label->text(), label->contentsRect().adjusted(1, 0, -1, 0));
            EXPECT_GE(shown.pointSizeF(), label->font().pointSizeF() * 0.7) << label->text().toStdString();
        }
        // Every scale spin box of the row must lie inside the page and must not overlap any other.
        for (QSpinBox* scale : row->findChildren<QSpinBox*>()) {
            const QRect on_page(scale->mapTo(page, QPoint(0, 0)), scale->size());
            EXPECT_TRUE(page->rect().contains(on_page)) << scale->objectName().toStdString();
            for (QSpinBox* other : row->findChildren<QSpinBox*>()) {
                if (other != scale) {
                    EXPECT_FALSE(scale->geometry().intersects(other->geometry()))
                        << scale->objectName().toStdString() << " " << other->objectName().toStdString();
                }
            }
        }
        // A size hint no wider than the tab widget means all tabs fit in one row.
        EXPECT_LE(Pages()->tabBar()->sizeHint().width(), Pages()->width()) << "all tabs in one row";
    }
}

TEST_F(Apply_Texts_Test, Language_Of_The_Settings_File_Is_Applied_At_Creation)
{
    Write_Language("Deutsch.lng", Deutsch_Lng);
    // Set before Make, so the German texts are applied while the window is built.
    Preset("Language", "Deutsch");
    Make();
    EXPECT_EQ(Pages()->tabText(0), "F1 Allgemein");
    // The & marks the mnemonic letter. The accessible name holds the caption without it.
    EXPECT_EQ(Find<QPushButton>("Button_INI_Save")->text(), "&Speichern");
    EXPECT_EQ(Find<QPushButton>("Button_INI_Save")->accessibleName(), "Speichern");
    EXPECT_EQ(Find<QPushButton>("Button_About_Help")->text(), "Hilfe");
    EXPECT_EQ(Find<QPushButton>("Button_About_Help")->accessibleName(), "Hilfe");
    // Only the tab name inside the About line is translated; the key prefix stays English.
    EXPECT_EQ(Label("Label_About_F1"), "\"F1\" key - Allgemein");
    EXPECT_EQ(Label("Label_About_Ver"), "Fassung 1.19");
}

TEST_F(Apply_Texts_Test, English_Menu_Keeps_The_Frame_English)
{
    Write_Language("Deutsch.lng", Deutsch_Lng);
    Make();
    Choose("Deutsch");
    auto* gas1 = Find<QPushButton>("Button_Gas_Fors1");
    // The file holds the hint on one line; the window shows it broken into two lines.
    EXPECT_EQ(gas1->toolTip(), "Gasinjektor Nummer 1 einschalten \noder ausschalten");

    Find<QCheckBox>("CheckBox_English_Menu")->click();
    // The checkbox writes straight through to App_Settings.
    EXPECT_TRUE(context->App_Settings.English_Menu);
    Expect_Tabs(English_Tabs);
    EXPECT_EQ(gas1->toolTip(), "Gas injector 1 (On/Off)");
    // With the English menu on, the frame (tabs, tool tips and window title) goes back to English.
    EXPECT_TRUE(window->windowTitle().contains("Version 1.19"));
    // Captions inside the tabs stay in the selected language.
    EXPECT_EQ(Label("Label_Show_Hint"), "Hinweise zeigen");
    EXPECT_EQ(Find<QPushButton>("Button_About_Help")->text(), "Hilfe");

    Find<QCheckBox>("CheckBox_English_Menu")->click();
    EXPECT_EQ(Pages()->tabText(0), "F1 Allgemein");
    EXPECT_EQ(gas1->toolTip(), "Gasinjektor Nummer 1 einschalten \noder ausschalten");
    EXPECT_TRUE(window->windowTitle().contains("Fassung 1.19"));

    // Choosing a language switches the English menu off.
    Find<QCheckBox>("CheckBox_English_Menu")->click();
    Choose("English");
    Choose("Deutsch");
    EXPECT_FALSE(context->App_Settings.English_Menu);
    EXPECT_FALSE(Find<QCheckBox>("CheckBox_English_Menu")->isChecked());
    EXPECT_EQ(Pages()->tabText(0), "F1 Allgemein");
}

TEST_F(Apply_Texts_Test, Missing_Language_File_Falls_Back_To_English)
{
    // Listed by its name up to the first dot, but "Xx.lng" does not exist.
    Write_Language("Xx.v2.lng", Deutsch_Lng);
    Write_Language("Deutsch.lng", Deutsch_Lng);
    // No Klingon file exists, so the window starts in English.
    Preset("Language", "Klingon");
    Make();
    Expect_Tabs(English_Tabs);

    Choose("Xx");
    Expect_Tabs(English_Tabs);
    EXPECT_EQ(Label("Label_Show_Hint"), "Show hints");

    // A file removed after the list was built.
    ASSERT_TRUE(QFile::remove(dir->filePath("Language/Deutsch.lng")));
    Choose("Deutsch");
    Expect_Tabs(English_Tabs);
    EXPECT_EQ(Label("Label_Show_Hint"), "Show hints");
    EXPECT_EQ(Find<QPushButton>("Button_Gas_Fors1")->toolTip(), "Gas injector 1 (On/Off)");
}

TEST_F(Apply_Texts_Test, Show_Hint_Off_Clears_Every_Tool_Hint)
{
    Write_Language("Deutsch.lng", Deutsch_Lng);
    Make();
    // Controls that carry a tool tip while hints are on.
    const QStringList hinted = {"Button_Gas_Fors1", "Button_WorkMode", "Button_About_Diagram",
                                "CheckBox_Search_Port", "Button_Setup_Port", "ComboBox_Language"};
    for (const QString& name : hinted)
        EXPECT_FALSE(Find(name)->toolTip().isEmpty()) << name.toStdString();
    EXPECT_EQ(Find("Button_About_Diagram")->toolTip(), "\"I\" - Diagram");
    // The English hints are broken into two lines as well.
    EXPECT_EQ(Find("CheckBox_Search_Port")->toolTip(), "Automatic search com \nport connection");

    // Turning hints off clears the tool tips and stores the choice in App_Settings.
    Find<QCheckBox>("CheckBox_Show_Hint")->click();
    EXPECT_FALSE(context->App_Settings.Show_Hint);
    for (const QString& name : hinted)
        EXPECT_TRUE(Find(name)->toolTip().isEmpty()) << name.toStdString();
    // Still none after the language changes.
    Choose("Deutsch");
    for (const QString& name : hinted)
        EXPECT_TRUE(Find(name)->toolTip().isEmpty()) << name.toStdString();

    Find<QCheckBox>("CheckBox_Show_Hint")->click();
    // Turning hints back on restores them in the language currently chosen.
    EXPECT_EQ(Find("CheckBox_Search_Port")->toolTip(), "Automatische Suche des Anschlusses \nder Steuerung");
}

TEST_F(Apply_Texts_Test, Show_Hint_Off_In_The_Settings_File_Starts_Without_Hints)
{
    // The settings file stores the flag as the text "False".
    Preset("Show_Hint", "False");
    Make();
    EXPECT_TRUE(Find("Button_Gas_Fors1")->toolTip().isEmpty());
    EXPECT_TRUE(Find("Button_Setup_Port")->toolTip().isEmpty());
    EXPECT_FALSE(Find<QCheckBox>("CheckBox_Show_Hint")->isChecked());
}

TEST_F(Apply_Texts_Test, Dialog_Titles_Follow_The_Language_And_The_English_Menu)
{
    Write_Language("Deutsch.lng", Deutsch_Lng);
    Make();
    // The dialogs exist only after Create_Dialogs, so Dialog() can find "TForm_DTB" only from here
    // on.
    window->Create_Dialogs();
    QDialog* clients = window->Dialogs()->Dialog("TForm_DTB");
    EXPECT_EQ(clients->windowTitle(), "Clients database");
    Choose("Deutsch");
    // The title comes from the Form_DTB key of the language file.
    EXPECT_EQ(clients->windowTitle(), "Kundendatenbank");
    EXPECT_EQ(clients->accessibleName(), "Kundendatenbank");
    Find<QCheckBox>("CheckBox_English_Menu")->click();
    // The English menu also sets dialog titles back to English.
    EXPECT_EQ(clients->windowTitle(), "Clients database");
}
