/*
 * Checks Settings_Page, the settings tab the form builds inside a plain QWidget page and binds to
 * a Settings_Class record kept in a temporary folder. Tests find controls by object name and drive
 * them with clicks, steps and selections. They check that the record field changes at once and
 * that the form's signals reach listeners. Settings_Show, the Default, Load and Save buttons, and
 * the form's Load and Save methods move values between record, file and controls. Layout tests
 * check that controls lie inside the page or the averaging group without overlapping, and the
 * caption test checks captions, hints and accessible names.
 */
#include "settings/Quorel_Settings.h"
#include "settings/Quorel_Settings_Form.h"

#include "Test_Print.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Base colour the reply-delay spin box takes once its value is changed; the tests expect it at 65
// but not at the default 60.
const QColor Light_Red(0xFF, 0xAF, 0xB0);

// Members are initialised in declaration order, so the temporary folder exists before the record
// is given its path, and the page exists before the form is built on it.
class Settings_Tab : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    Settings_Class settings{dir.path(), "QuorelGAS"};
    QWidget page;
    std::unique_ptr<Settings_Page> form;

    // Settings_Create runs before the form is built, so the controls start from the record's
    // defaults, such as "COM1" and a reply delay of 60. The 780 by 430 size is the rectangle the
    // layout tests require every control to fit in.
    void SetUp() override
    {
        page.setObjectName("TabSheet_Settings");
        page.resize(780, 430);
        settings.Settings_Create();
        form = std::make_unique<Settings_Page>(&page, settings);
    }
    // The form is destroyed first, while the page and the record it was given still exist.
    void TearDown() override { form.reset(); }

    // findChild searches all descendants, so controls inside the averaging group are found too.
    // EXPECT_NE is not fatal: on a miss the caller still receives nullptr and must check it before
    // use.
    template <typename T> T* Control(const char* name)
    {
        T* control = page.findChild<T*>(QLatin1String(name));
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    // Sends a left press and release straight to the label at local point (3, 3). A QLabel has no
    // click action of its own, so any toggle the tests see comes from the form.
    void Click_Label(QLabel* label)
    {
        const QPointF inside(3, 3);
        QMouseEvent press(QEvent::MouseButtonPress, inside, label->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, inside, label->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QApplication::sendEvent(label, &release);
    }
    // A left click at a point of a control, as the mouse gives it.
    void Click_At(QWidget* control, QPointF inside)
    {
        QMouseEvent press(QEvent::MouseButtonPress, inside, control->mapToGlobal(inside), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        // The release reports no buttons held, matching the state Qt gives after the left button
        // goes up.
        QMouseEvent release(QEvent::MouseButtonRelease, inside, control->mapToGlobal(inside), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(control, &press);
        QApplication::sendEvent(control, &release);
    }
    // Overwrites the record's file with raw text, so a following Load reads exactly these lines.
    void Write_File(const QByteArray& text) const
    {
        QFile file(settings.File_Path());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
};

// Every named control must be a direct child of the page and lie within its rectangle. The
// averaging controls are left out of this list because they belong to the group box.
TEST_F(Settings_Tab, EveryControlExistsByNameInsideThePage)
{
    const QStringList names{"Edit_Port_Name",        "Button_Setup_Port",      "CheckBox_Search_Port",
                            "Label_Search_Port",     "Edit_Reply_Delay",       "Edit_INI_Delay_Compensation",
                            "CheckBox_SaveLoadData", "Label_SaveLoadData",     "CheckBox_Transmit_Now",
                            "Label_Transmit_Now",    "CheckBox_Form_Style",    "Label_Form_Style",
                            "CheckBox_Show_Hint",    "Label_Show_Hint",        "CheckBox_checkPassword",
                            "Label_checkPassword",   "ComboBox_Language",      "CheckBox_English_Menu",
                            "Label_English_Menu",    "Button_Setup_Font",      "Button_INI_Default",
                            "Button_INI_Load",       "Button_INI_Save"};
    for (const QString& name : names) {
        QWidget* control = page.findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->parentWidget(), &page) << name.toStdString();
        EXPECT_TRUE(page.rect().contains(control->geometry())) << name.toStdString();
    }
    // The spin box is edit and up-down in one.
    for (QWidget* child : page.findChildren<QWidget*>())
        EXPECT_FALSE(child->objectName().startsWith("UpDown_")) << child->objectName().toStdString();

    // An "&" in a button caption marks its shortcut letter; the accessible name of the Save button
    // is given without it.
    EXPECT_EQ(Control<QPushButton>("Button_Setup_Port")->text(), "Setup Port");
    EXPECT_EQ(Control<QLabel>("Label_Search_Port")->text(), "Auto Search");
    EXPECT_EQ(Control<QLabel>("Label_SaveLoadData")->text(), "Save/Load now CFG and CLB information");
    EXPECT_EQ(Control<QLabel>("Label_Transmit_Now")->text(), "Transmit Now After Change");
    EXPECT_EQ(Control<QLabel>("Label_Form_Style")->text(), "Stay On Top");
    EXPECT_EQ(Control<QLabel>("Label_checkPassword")->text(), "Check password");
    EXPECT_EQ(Control<QPushButton>("Button_INI_Default")->text(), "&Default");
    EXPECT_EQ(Control<QPushButton>("Button_INI_Load")->text(), "&Load");
    EXPECT_EQ(Control<QPushButton>("Button_INI_Save")->text(), "&Save");
    EXPECT_EQ(Control<QPushButton>("Button_INI_Save")->accessibleName(), "Save");
    EXPECT_EQ(Control<QCheckBox>("CheckBox_Form_Style")->accessibleName(), "Stay On Top");
    EXPECT_GE(Control<QComboBox>("ComboBox_Language")->findText("English"), 0);

    // The port name is read-only and shows the default "COM1". The delay compensation spin box
    // exists but stays hidden.
    auto* port = Control<QLineEdit>("Edit_Port_Name");
    EXPECT_TRUE(port->isReadOnly());
    EXPECT_EQ(port->text(), "COM1");
    EXPECT_TRUE(Control<QSpinBox>("Edit_INI_Delay_Compensation")->isHidden());
}

// The pointer to member lets one loop read and compare any boolean field of the record.
struct Switch_Case
{
    const char* box;
    const char* label;
    bool Settings_Class::*field;
};

// Both the box and its label write the record at once, without Save. The box click flips the
// field, and the label click flips it back, along with the box.
TEST_F(Settings_Tab, CheckBoxesAndTheirLabelsWriteTheFieldAtOnce)
{
    const Switch_Case cases[] = {
        {"CheckBox_Search_Port", "Label_Search_Port", &Settings_Class::Search_Port},
        {"CheckBox_SaveLoadData", "Label_SaveLoadData", &Settings_Class::Save_Load_Data},
        {"CheckBox_Transmit_Now", "Label_Transmit_Now", &Settings_Class::Transmit_Now},
        {"CheckBox_Form_Style", "Label_Form_Style", &Settings_Class::Form_Style},
        {"CheckBox_Show_Hint", "Label_Show_Hint", &Settings_Class::Show_Hint},
        {"CheckBox_checkPassword", "Label_checkPassword", &Settings_Class::CheckPassword},
        {"CheckBox_English_Menu", "Label_English_Menu", &Settings_Class::English_Menu},
    };
    for (const Switch_Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = Control<QCheckBox>(c.box);
        auto* label = Control<QLabel>(c.label);
        ASSERT_TRUE(box && label);
        const bool before = settings.*c.field;
        EXPECT_EQ(box->isChecked(), before);

        box->click();
        EXPECT_EQ(settings.*c.field, !before);

        Click_Label(label);
        EXPECT_EQ(box->isChecked(), before);
        EXPECT_EQ(settings.*c.field, before);
    }
}

// From the defaults, a label click turns Stay On Top on, so one true is emitted, and a click on
// Show Hint turns it off, so one false is emitted. Each change must be reported exactly once.
TEST_F(Settings_Tab, SwitchHooksReachTheMainWindow)
{
    QList<bool> on_top;
    QList<bool> hints;
    QObject::connect(form.get(), &Settings_Page::Form_Style_Changed, [&](bool on) { on_top << on; });
    QObject::connect(form.get(), &Settings_Page::Show_Hint_Changed, [&](bool on) { hints << on; });
    Click_Label(Control<QLabel>("Label_Form_Style"));
    Control<QCheckBox>("CheckBox_Show_Hint")->click();
    EXPECT_EQ(on_top, QList<bool>{true});
    EXPECT_EQ(hints, QList<bool>{false});

    // The Setup Port button is checked only for emitting its signal once per click.
    int setup_calls = 0;
    QObject::connect(form.get(), &Settings_Page::Setup_Port_Clicked, [&]() { ++setup_calls; });
    Control<QPushButton>("Button_Setup_Port")->click();
    EXPECT_EQ(setup_calls, 1);
}

// The spin box ranges from 1 to 999 in steps of 5, starting at the default 60. One step up gives
// 65, which is written to the record and sent to listeners, and the base colour turns light red.
TEST_F(Settings_Tab, ReplyDelaySpinWritesAndColoursItself)
{
    auto* spin = Control<QSpinBox>("Edit_Reply_Delay");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 999);
    EXPECT_EQ(spin->singleStep(), 5);
    EXPECT_EQ(spin->value(), 60);
    EXPECT_NE(spin->palette().color(QPalette::Base), Light_Red);

    QList<int> told;
    QObject::connect(form.get(), &Settings_Page::Reply_Delay_Changed, [&](int value) { told << value; });
    spin->stepUp();
    EXPECT_EQ(settings.Reply_Delay, 65);
    EXPECT_EQ(told, QList<int>{65});
    EXPECT_EQ(spin->palette().color(QPalette::Base), Light_Red);

    // QSpinBox clamps an out-of-range value to its maximum, so the record receives 999, not 5000.
    spin->setValue(5000);
    EXPECT_EQ(settings.Reply_Delay, 999);

    spin->setValue(60);
    EXPECT_EQ(settings.Reply_Delay, 60);
    // Back at 60, the spin box takes the page's base colour again.
    EXPECT_EQ(spin->palette().color(QPalette::Base), page.palette().color(QPalette::Base));

    // The hidden compensation spin box still writes the record on every change.
    auto* compensation = Control<QSpinBox>("Edit_INI_Delay_Compensation");
    EXPECT_EQ(compensation->singleStep(), 5);
    compensation->setValue(250);
    EXPECT_EQ(settings.Delay_Compensation, 250);
}

// The combo holds the record's language "Polski" and also "English", although neither is in the
// list passed in. Choosing another entry writes the record and emits the new name once.
TEST_F(Settings_Tab, ChoosingALanguageWritesItAndTellsTheWindow)
{
    settings.Language = "Polski";
    form->Set_Language_List({"Deutsch", "Italiano"});
    auto* combo = Control<QComboBox>("ComboBox_Language");
    ASSERT_NE(combo, nullptr);
    EXPECT_EQ(combo->currentText(), "Polski");
    EXPECT_GE(combo->findText("English"), 0);
    EXPECT_GE(combo->findText("Deutsch"), 0);

    QStringList told;
    QObject::connect(form.get(), &Settings_Page::Language_Changed, [&](const QString& language) { told << language; });
    combo->setCurrentIndex(combo->findText("Italiano"));
    EXPECT_EQ(settings.Language, "Italiano");
    EXPECT_EQ(told, QStringList{"Italiano"});
}

// Load_Available is false while no settings file exists; clicking Save writes the file and enables
// Load.
TEST_F(Settings_Tab, LoadIsDisabledUntilTheFileIsWritten)
{
    auto* load = Control<QPushButton>("Button_INI_Load");
    EXPECT_FALSE(settings.Load_Available);
    EXPECT_FALSE(load->isEnabled());

    Control<QPushButton>("Button_INI_Save")->click();
    EXPECT_TRUE(QFile::exists(settings.File_Path()));
    EXPECT_TRUE(load->isEnabled());
}

// Settings_Show copies the record into the controls. Default then resets the control-backed
// values, delay 60 and Transmit Now off, but leaves the record's port name and language as they
// were.
TEST_F(Settings_Tab, DefaultLoadAndSaveButtonsShowTheRecord)
{
    settings.Port_Name = "ttyUSB3";
    settings.Language = "Deutsch";
    form->Settings_Show();
    EXPECT_EQ(Control<QLineEdit>("Edit_Port_Name")->text(), "ttyUSB3");
    EXPECT_EQ(Control<QComboBox>("ComboBox_Language")->currentText(), "Deutsch");

    auto* spin = Control<QSpinBox>("Edit_Reply_Delay");
    spin->setValue(200);
    Control<QCheckBox>("CheckBox_Transmit_Now")->click();
    Control<QPushButton>("Button_INI_Default")->click();
    EXPECT_EQ(spin->value(), 60);
    EXPECT_FALSE(Control<QCheckBox>("CheckBox_Transmit_Now")->isChecked());
    EXPECT_EQ(settings.Port_Name, "ttyUSB3");
    EXPECT_EQ(settings.Language, "Deutsch");

    // Load applies the values in the file to the record and the controls, and a loaded Stay On Top
    // also emits Form_Style_Changed.
    Write_File("Reply_Delay 120\r\nPort_Name ttyS0\r\nForm_Style True\r\n");
    QList<bool> on_top;
    QObject::connect(form.get(), &Settings_Page::Form_Style_Changed, [&](bool on) { on_top << on; });
    form->Load();
    EXPECT_EQ(spin->value(), 120);
    EXPECT_EQ(Control<QLineEdit>("Edit_Port_Name")->text(), "ttyS0");
    EXPECT_TRUE(Control<QCheckBox>("CheckBox_Form_Style")->isChecked());
    EXPECT_EQ(on_top, QList<bool>{true});  // a loaded "Stay On Top" applies at once

    // Save writes what the controls hold, 130 rather than the loaded 120. CFG_File_Name was in
    // neither the written text nor any control, yet it reads back as "QuorelGAS.cfg".
    spin->setValue(130);
    form->Save();
    Settings_Class back(dir.path(), "QuorelGAS");
    ASSERT_TRUE(back.Settings_Read());
    EXPECT_EQ(back.Reply_Delay, 130);
    EXPECT_EQ(back.CFG_File_Name, "QuorelGAS.cfg");
}

// The group must be a direct child of the page, lie inside it and be titled "Averaging".
TEST_F(Settings_Tab, AveragingGroupHoldsItsControlsAndOverlapsNothing)
{
    auto* group = Control<QGroupBox>("GroupBox_SET_Averaging");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->parentWidget(), &page);
    EXPECT_TRUE(page.rect().contains(group->geometry()));
    EXPECT_EQ(group->title(), "Averaging");

    const char* inside[] = {"CheckBox_GEN_Averaging", "Label_GEN_Averaging_Num", "Edit_GEN_Averaging",
                            "CheckBox_GEN_Press_Averange"};
    QList<QWidget*> members;
    for (const char* name : inside) {
        QWidget* control = Control<QWidget>(name);
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(control->parentWidget(), group) << name;
        // Below the title and within the frame.
        EXPECT_TRUE(group->contentsRect().contains(control->geometry())) << name;
        // Each control is compared with every one placed before it, so every pair inside the group
        // is checked once.
        for (QWidget* other : members)
            EXPECT_FALSE(control->geometry().intersects(other->geometry()))
                << name << " / " << other->objectName().toStdString();
        members << control;
    }
    // Hidden controls count too: they show in other languages or states.
    for (QWidget* other : page.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (other == group)
            continue;
        EXPECT_FALSE(group->geometry().intersects(other->geometry())) << other->objectName().toStdString();
    }
}

// start is the field's value after Settings_Create, which the box must show before any click.
struct Averaging_Switch_Case
{
    const char* box;
    bool Settings_Class::*field;
    bool start;
};

// Each box starts at its default, a click flips the record field, and a click on the caption flips
// both back.
TEST_F(Settings_Tab, AveragingSwitchesWriteTheFieldAtOnceAlsoByTheirCaption)
{
    const Averaging_Switch_Case cases[] = {
        {"CheckBox_GEN_Averaging", &Settings_Class::GEN_Averaging, true},
        {"CheckBox_GEN_Press_Averange", &Settings_Class::PRESS_Averaging, false},
    };
    for (const Averaging_Switch_Case& c : cases) {
        SCOPED_TRACE(c.box);
        auto* box = Control<QCheckBox>(c.box);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(settings.*c.field, c.start);
        EXPECT_EQ(box->isChecked(), c.start);

        box->click();
        EXPECT_EQ(settings.*c.field, !c.start);

        // Its caption is part of the box: a click on the middle of the text
        // toggles it back.
        QStyleOptionButton option;
        option.initFrom(box);
        // The caption area comes from the style rather than a fixed offset, so the point half a
        // text width in from its left edge lands on the text whatever the style or font.
        const QRect contents = box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        const int text_width = box->fontMetrics().horizontalAdvance(box->text());
        ASSERT_GT(text_width, 0);
        Click_At(box, QPointF(contents.x() + text_width / 2, contents.center().y()));
        EXPECT_EQ(box->isChecked(), c.start);
        EXPECT_EQ(settings.*c.field, c.start);
    }
}

// The depth spin box runs from 1 to 100 in steps of 1, starting at the default 20, and one step up
// writes 21.
TEST_F(Settings_Tab, AveragingDepthWritesWithinOneToHundred)
{
    auto* spin = Control<QSpinBox>("Edit_GEN_Averaging");
    ASSERT_NE(spin, nullptr);
    EXPECT_EQ(spin->minimum(), 1);
    EXPECT_EQ(spin->maximum(), 100);
    EXPECT_EQ(spin->singleStep(), 1);
    EXPECT_EQ(spin->value(), 20);

    spin->stepUp();
    EXPECT_EQ(settings.GEN_Averaging_Num, 21);
    // QSpinBox clamps typed values, so 0 becomes 1 and 101 becomes 100. For -5 the spin already
    // shows 1, so no change is emitted and the record keeps the 1 written just before.
    const std::pair<int, int> cases[] = {{45, 45}, {0, 1}, {-5, 1}, {100, 100}, {101, 100}, {1, 1}};
    for (const auto& [typed, stored] : cases) {
        spin->setValue(typed);
        EXPECT_EQ(settings.GEN_Averaging_Num, stored) << typed;
    }
}

// Settings_Show puts false, 7 and true from the record into the three controls, and Default then
// brings back on, 20 and off.
TEST_F(Settings_Tab, AveragingControlsShowTheRecordDefaultsAndTheFile)
{
    auto* gen = Control<QCheckBox>("CheckBox_GEN_Averaging");
    auto* spin = Control<QSpinBox>("Edit_GEN_Averaging");
    auto* press = Control<QCheckBox>("CheckBox_GEN_Press_Averange");
    ASSERT_TRUE(gen && spin && press);

    settings.GEN_Averaging = false;
    settings.GEN_Averaging_Num = 7;
    settings.PRESS_Averaging = true;
    form->Settings_Show();
    EXPECT_FALSE(gen->isChecked());
    EXPECT_EQ(spin->value(), 7);
    EXPECT_TRUE(press->isChecked());

    Control<QPushButton>("Button_INI_Default")->click();
    EXPECT_TRUE(gen->isChecked());
    EXPECT_EQ(spin->value(), 20);
    EXPECT_FALSE(press->isChecked());

    // The file's depth of 250 shows as 100, the spin box maximum, and the two switches follow the
    // file.
    Write_File("GEN_Averaging False\r\nGEN_Averaging_Num 250\r\nPRESS_Averaging True\r\n");
    form->Load();
    EXPECT_FALSE(gen->isChecked());
    EXPECT_EQ(spin->value(), 100);
    EXPECT_TRUE(press->isChecked());

    // What the controls hold goes out with "Save".
    spin->setValue(9);
    // Save writes the controls as they stand: 9 for the depth, and the two switches as loaded.
    form->Save();
    Settings_Class back(dir.path(), "QuorelGAS");
    ASSERT_TRUE(back.Settings_Read());
    EXPECT_FALSE(back.GEN_Averaging);
    EXPECT_EQ(back.GEN_Averaging_Num, 9);
    EXPECT_TRUE(back.PRESS_Averaging);
}

// Each checkbox's accessible name equals its caption. The depth spin box takes its accessible name
// from the label, which is also its buddy, and the group's accessible name equals its title. The
// tooltip breaks after "gas " with a newline.
TEST_F(Settings_Tab, AveragingCaptionsHintAndAccessibleNames)
{
    auto* gen = Control<QCheckBox>("CheckBox_GEN_Averaging");
    auto* press = Control<QCheckBox>("CheckBox_GEN_Press_Averange");
    auto* depth = Control<QLabel>("Label_GEN_Averaging_Num");
    auto* spin = Control<QSpinBox>("Edit_GEN_Averaging");
    auto* group = Control<QGroupBox>("GroupBox_SET_Averaging");
    ASSERT_TRUE(gen && press && depth && spin && group);

    EXPECT_EQ(gen->text(), "Petrol / Gas");
    EXPECT_EQ(gen->accessibleName(), gen->text());
    EXPECT_EQ(press->text(), "Pressure");
    EXPECT_EQ(press->accessibleName(), press->text());
    EXPECT_EQ(depth->text(), "Number");
    EXPECT_EQ(spin->accessibleName(), depth->text());
    EXPECT_EQ(depth->buddy(), spin);
    EXPECT_EQ(group->accessibleName(), group->title());
    EXPECT_EQ(gen->toolTip(), "Averaging petrol and gas \npulse length (On/Off)");
}

} // namespace
