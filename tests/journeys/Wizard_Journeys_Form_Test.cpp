#include "journeys/Journey_Rig.h"

#include "config/Quorel_Config_Codec.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSpinBox>

namespace {

// The record as the simulated ECU holds one parameter code.
Configuration_Class On_ECU(const Journey_Rig& rig, char code)
{
    Configuration_Class held = rig.context->Config_Data;
    const quint16 value = rig.ECU_Parameter(code);
    Decode_Code(quint8(code), quint8(value >> 8), quint8(value & 0xFF), held, nullptr);
    return held;
}

// Connected with the engine running, the Configuration tab's RPM group
// shown, and the wizard opened by its button on the car page.
void Open_Wizard(Journey_Rig& rig)
{
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Run(2000);
    rig.Tab(Tab_Id::Configuration);
    rig.Option(0);
    rig.Click("Button_Step_by_Step");
    auto* next = rig.Find<QPushButton>("Button_SBS_Next");
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->isVisible() && next->isEnabled()) << "the engine runs: the wizard opens on the car page";
}

void Next_Page(Journey_Rig& rig, int pages)
{
    for (int i = 0; i < pages; ++i)
        rig.Click("Button_SBS_Next");
}

// The wizard edits the record through the configuration editor: the
// Configuration tab shows each change at once, the editor's rules (the
// threshold's growing step, the injector number's maximum, the divider sent
// at once) hold in the wizard, and the final page writes what was chosen to
// the ECU.
TEST(Wizard_Journeys, A_Change_In_The_Wizard_Shows_On_The_Configuration_Tab_And_Reaches_The_ECU)
{
    Journey_Rig rig;
    ASSERT_NO_FATAL_FAILURE(Open_Wizard(rig));
    const Configuration_Class& config = rig.context->Config_Data;
    Next_Page(rig, 3);

    // Page 5: a new divider goes to the ECU at once.
    auto* divider = rig.Find<QComboBox>("ComboBox_SBS_RPM_Divider");
    auto* tab_divider = rig.Find<QComboBox>("ComboBox_CFG_RPM_Divider");
    ASSERT_TRUE(divider && tab_divider);
    ASSERT_TRUE(divider->isVisible());
    ASSERT_EQ(divider->count(), 6);
    const int other = divider->findText(config.RPM_Divider) == 0 ? 1 : 0;
    const QString chosen = divider->itemText(other);
    ASSERT_NE(chosen, config.RPM_Divider);
    divider->setCurrentIndex(other);
    Q_EMIT divider->activated(other);
    EXPECT_EQ(config.RPM_Divider, chosen);
    EXPECT_EQ(tab_divider->currentText(), chosen) << "the Configuration tab shows the wizard's divider";
    EXPECT_TRUE(rig.Run_Until([&] { return On_ECU(rig, '^').RPM_Divider == chosen; }))
        << "the divider reaches the ECU while the wizard is open";

    // The threshold steps by 10 below 3 V and by 50 from there on.
    auto* threshold = rig.Find<QSpinBox>("UpDown_SBS_RPM_Sensitiv");
    auto* tab_threshold = rig.Find<QSpinBox>("UpDown_CFG_RPM_Sensitiv");
    ASSERT_TRUE(threshold && tab_threshold);
    ASSERT_TRUE(threshold->isEnabled());
    for (int i = 0; i < 40 && config.RPM_Sensitiv < 300; ++i)
        threshold->stepBy(1);
    const int from = config.RPM_Sensitiv;
    ASSERT_GE(from, 300);
    threshold->stepBy(1);
    EXPECT_EQ(config.RPM_Sensitiv, from + 50);
    EXPECT_EQ(tab_threshold->value(), from + 50) << "the Configuration tab shows the stepped threshold";
    EXPECT_EQ(threshold->text(), tab_threshold->text());

    // Page 7: the injector number stops at its maximum, as on the tab.
    Next_Page(rig, 2);
    auto* number = rig.Find<QSpinBox>("UpDown_SBS_Inject_Num");
    auto* tab_number = rig.Find<QSpinBox>("UpDown_CFG_Inject_Num");
    ASSERT_TRUE(number && tab_number);
    ASSERT_TRUE(number->isVisible());
    for (int i = 0; i < 10; ++i)
        number->stepBy(1);
    EXPECT_EQ(config.Inject_Num, tab_number->maximum());
    EXPECT_EQ(number->maximum(), tab_number->maximum());
    number->stepBy(-1);
    const int injectors = config.Inject_Num;
    EXPECT_LT(injectors, tab_number->maximum());
    EXPECT_EQ(tab_number->value(), injectors);
    EXPECT_EQ(number->text(), QString::number(injectors));

    // Page 8 writes the whole configuration.
    Next_Page(rig, 1);
    EXPECT_TRUE(rig.Run_Until([&] {
        return On_ECU(rig, 'e').Inject_Num == injectors
               && (rig.ECU_Parameter('F') & 0x3FF) == (Encode_Volts25(from + 50).Code & 0x3FF);
    })) << "the wizard's injector number and threshold reach the ECU";
}

// The editor's enabling rule holds in the wizard: with virtual RPM the
// threshold cannot be set there either.
TEST(Wizard_Journeys, The_Threshold_Follows_The_Virtual_RPM_Rule_In_The_Wizard)
{
    Journey_Rig rig;
    ASSERT_TRUE(rig.Connected_And_Polling());
    rig.Run(2000);
    rig.Tab(Tab_Id::Configuration);
    rig.Option(0);
    for (const bool virtual_rpm : {true, false}) {
        SCOPED_TRACE(virtual_rpm);
        auto* box = rig.Find<QCheckBox>("CheckBox_CFG_RPM_Virtual_ON");
        ASSERT_NE(box, nullptr);
        if (box->isChecked() != virtual_rpm)
            rig.Click("CheckBox_CFG_RPM_Virtual_ON");
        ASSERT_EQ(rig.context->Config_Data.RPM_Virtual_ON, virtual_rpm);
        ASSERT_TRUE(rig.Idle());
        rig.Run(1500);   // the changed flag's write is done: no control is locked
        rig.Click("Button_Step_by_Step");
        Next_Page(rig, 3);
        auto* threshold = rig.Find<QSpinBox>("UpDown_SBS_RPM_Sensitiv");
        ASSERT_NE(threshold, nullptr);
        ASSERT_TRUE(threshold->isVisible());
        EXPECT_EQ(threshold->isEnabled(), !virtual_rpm);
        rig.Click("Button_SBS_Cancel");
        ASSERT_TRUE(rig.window->centralWidget()->isEnabled());
    }
}

} // namespace
