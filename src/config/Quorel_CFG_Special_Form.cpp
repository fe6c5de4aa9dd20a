// TabSheet_Configuration: the Configuration tab, the controls it makes by hand.
#include "config/Quorel_CFG_Form_Parts.h"

#include "config/Quorel_CFG_Rows.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Pairs.h"
#include "config/Quorel_Version.h"
#include "language/Quorel_Apply_Texts.h"
#include "link/Quorel_Link_Services.h"
#include "widgets/Quorel_Led_Widget.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <algorithm>
#include <cmath>

using namespace CFG_Form_Parts;

namespace {

using C = Configuration_Class;

// Returns a text drawing of the injector pulse for the chosen polarity: for positive a raised
// pulse between two low levels, for negative the inverse shape.
QString Polarity_Picture(bool positive)
{
    return positive ? QStringLiteral("__|\u203E\u203E|__") : QStringLiteral("\u203E\u203E|__|\u203E\u203E");
}

} // namespace

// Each entry pairs a control's object name with a builder that receives the control's row data and
// the widget made for it, and returns the widget to place. Builders that use that widget keep it
// and add behaviour; the others ignore it and make their own.
std::vector<Configuration_Page::Special> Configuration_Page::Special_Controls()
{
    std::vector<Special> specials;
    Add_RPM_Source_Specials(specials);
    Add_Petrol_Gas_Specials(specials);
    Add_Temporary_Switching_Specials(specials);
    Add_Gas_Injector_Specials(specials);
    Add_Petrol_Injection_Specials(specials);
    Add_Gas_Pump_Specials(specials);
    Add_Level_Sensor_Specials(specials);
    Add_Level_Lamp_Specials(specials);
    Add_Pressure_Sensor_Specials(specials);
    return specials;
}

// The member pointer is resolved on each click, so the slot that runs is whatever Commands holds
// at that moment, not when the button was made. The button is returned so a builder can return
// this call directly.
QPushButton* Configuration_Page::Hand_Over(QPushButton* button, Owner_Slot<void()> Configuration_Commands::*action)
{
    connect(button, &QPushButton::clicked, this, [this, action]() { (Commands.*action).Run(); });
    return button;
}

void Configuration_Page::Add_RPM_Source_Specials(std::vector<Special>& specials)
{
    // The threshold box takes the ECU's confirmation mark.
    specials.push_back({"UpDown_CFG_RPM_Sensitiv", [this](const CFG_Control&, QWidget* made) {
        // Keeps the standard spin box unchanged and only remembers it.
        threshold_ = static_cast<CFG_Spin_Box*>(made);
        return made;
    }});
    specials.push_back({"Button_CFG_RPM_set", [this](const CFG_Control& c, QWidget*) {
        rpm_set_ = Button(c.Name, "Set", 50);
        // Checkable, so the Set button stays pressed between clicks; each click still runs
        // RPM_Diagnostics.
        rpm_set_->setCheckable(true);
        return Hand_Over(rpm_set_, &Configuration_Commands::RPM_Diagnostics);
    }});
    specials.push_back({"Button_CFG_RPM_Scaler", [this](const CFG_Control& c, QWidget*) {
        return Hand_Over(Button(c.Name, "Scaler", 60), &Configuration_Commands::RPM_Scaler);
    }});
}

void Configuration_Page::Add_Petrol_Gas_Specials(std::vector<Special>& specials)
{
    specials.push_back({"Button_CFG_PG_PrimingTime", [this](const CFG_Control& c, QWidget*) {
        return Hand_Over(Button(c.Name, "Setting", 30), &Configuration_Commands::Priming_Table);
    }});
    specials.push_back({"Edit_CFG_PG_GAS_Accident_Cnt", [this](const CFG_Control& c, QWidget*) {
        // Read-only line edit rather than a spin box: the count is only shown, and the Clear
        // button beside it is its one way to change.
        accident_count_ = new QLineEdit(page_);
        accident_count_->setObjectName(QLatin1String(c.Name));
        accident_count_->setReadOnly(true);
        accident_count_->resize(50, Row_Height);
        return accident_count_;
    }});
    specials.push_back({"Button_CFG_PG_GAS_Accident_Clr", [this](const CFG_Control& c, QWidget*) {
        QPushButton* clear = Button(c.Name, "Clear");
        connect(clear, &QPushButton::clicked, this, [this]() {
            // While the ECU is not connected the click does nothing, and the shown count stays as
            // it was.
            if (!link_.ECU_Connected)
                return;
            // The box shows 0 before the editor sends the clear.
            accident_count_->setText(QStringLiteral("0"));
            editor_.Accident_Clear();
            Update_Accessible();
        });
        return clear;
    }});
}

// Temporary switching: the member follows the version.
void Configuration_Page::Add_Temporary_Switching_Specials(std::vector<Special>& specials)
{
    specials.push_back({"UpDown_CFG_GPG_2Fuel_Temp", [this](const CFG_Control& c, QWidget*) {
        // Built with no fixed member because the edited field depends on the firmware version;
        // both the edit and the refresh look it up again through Two_Fuel_Temperature_Field each
        // time, so they always use the same member for the current version.
        two_fuel_temperature_ = Int_Spin(c.Name, nullptr);
        connect(two_fuel_temperature_, &QSpinBox::valueChanged, this, [this](int value) {
            editor_.Edit_Int(Two_Fuel_Temperature_Field(config_.Version_Number), value);
            After_Edit(two_fuel_temperature_);
        });
        Bind(two_fuel_temperature_, 'n', [this](bool) {
            two_fuel_temperature_->setValue(
                config_.*Two_Fuel_Temperature_Field(config_.Version_Number));
        });
        return two_fuel_temperature_;
    }});
}

void Configuration_Page::Add_Gas_Injector_Specials(std::vector<Special>& specials)
{
    specials.push_back({"UpDown_CFG_Inject_Num", [this](const CFG_Control&, QWidget* made) {
        inject_num_ = static_cast<CFG_Spin_Box*>(made);
        // Arrow steps go through editor_.Step_Value for Inject_Num instead of the box's plain
        // single step, so each step lands on a value the editor chooses.
        inject_num_->Step_By(
            [this](int value, int steps) { return editor_.Step_Value(&Configuration_Class::Inject_Num, value, steps); });
        return made;
    }});
    specials.push_back({"UpDown_CFG_Inject_Duty", [this](const CFG_Control& c, QWidget*) {
        inject_duty_ = Int_Spin(c.Name, nullptr);
        // Shows a duty percentage, 0 to 100, that is not stored as such. The refresh derives it
        // from Inject_Duty and Inject_Period, and an edit goes back through
        // Edit_Inject_Duty_Percent.
        inject_duty_->setRange(0, 100);
        connect(inject_duty_, &QSpinBox::valueChanged, this, [this](int percent) {
            editor_.Edit_Inject_Duty_Percent(percent);
            After_Edit(inject_duty_);
        });
        Bind(inject_duty_, 'T', [this](bool) {
            inject_duty_->setValue(
                Inject_Duty_Percent(config_.Inject_Duty, config_.Inject_Period));
        });
        return inject_duty_;
    }});
    specials.push_back({"UpDown_CFG_Inject_Period", [this](const CFG_Control&, QWidget* made) {
        // Typing a frequency sets the period; Up raises the frequency.
        inject_period_ = static_cast<CFG_Spin_Box*>(made);
        // The stored value is a period, but the text is a frequency in kilohertz. Parsing gives
        // period = 16000 / kHz, rounded and clamped to 1..32000: "8" gives 2000, "3" gives 5333,
        // and "0.25" gives 64000, which clamps to 32000. Zero or a negative number gives the
        // longest period, 32000. Text that is not a number is rejected.
        inject_period_->Show_As([](int value, bool) { return Frequency_Text(value); },
                                [](const QString& text) -> std::optional<int> {
                                    const std::optional<double> kilohertz = Parse_Decimal(text);
                                    if (!kilohertz)
                                        return std::nullopt;
                                    if (*kilohertz <= 0.0)
                                        return 32000;
                                    return int(std::clamp(std::llround(16000.0 / *kilohertz), 1LL, 32000LL));
                                });
        // Subtracting the steps makes Up shorten the period and so raise the shown frequency. For
        // example, 2000 with one Up step becomes 1999, and the result stays within 1..32000.
        inject_period_->Step_By([](int value, int steps) { return std::clamp(value - steps, 1, 32000); });
        return made;
    }});
    specials.push_back({"UpDown_CFG_Inject_Delay", [this](const CFG_Control& c, QWidget*) {
        // The range 200..32000 and the step of 100 apply to the box's own value. Edits go through
        // Edit_Inject_Delay_Shown, which turns the shown value back into the stored fields.
        inject_delay_ = Int_Spin(c.Name, nullptr, c.Divisor, c.Decimals);
        inject_delay_->setRange(200, 32000);
        inject_delay_->setSingleStep(100);
        connect(inject_delay_, &QSpinBox::valueChanged, this, [this](int shown) {
            editor_.Edit_Inject_Delay_Shown(shown);
            After_Edit(inject_delay_);
        });
        Bind(inject_delay_, 'm', [this](bool shortest) {
            // The refresh stores the bool it receives in Shortest before setting the value, so the
            // new value is formatted with it.
            inject_delay_->Shortest = shortest;
            inject_delay_->setValue(Inject_Delay_Shown(config_));
        });
        return inject_delay_;
    }});
}

// Petrol injection: the polarity boxes of which exactly one is ticked,
// with the pulse drawn beside them, and the three injection modes.
void Configuration_Page::Add_Petrol_Injection_Specials(std::vector<Special>& specials)
{
    // Loops over the addresses of the two member pointers. Each builder writes through its address
    // when it runs, and the click handler dereferences it at click time, so each handler reaches
    // its own box.
    for (QCheckBox** box : {&polarity_plus_, &polarity_minus_}) {
        const bool positive = box == &polarity_plus_;
        specials.push_back({positive ? "CheckBox_CFG_Polarity_Pulse_Plus" : "CheckBox_CFG_Polarity_Pulse_Minus",
            [this, box, positive](const CFG_Control& c, QWidget*) {
                *box = new QCheckBox(positive ? QStringLiteral("+") : QStringLiteral("-"), page_);
                (*box)->setObjectName(QLatin1String(c.Name));
                (*box)->resize(40, Row_Height);
                connect(*box, &QCheckBox::clicked, this, [this, box, positive]() {
                    // The boxes are not exclusive, so clicking the ticked box would untick it; the
                    // edit still sets that box's sign, and the shared refresh sets both boxes from
                    // Polarity_Pulse_ON.
                    editor_.Edit_Polarity(positive);
                    After_Edit(*box);
                });
                // The second box, made last, shows the pair.
                Bind(*box, 'A', positive ? nullptr : Show_Value([this](bool) {
                    const bool on = config_.Polarity_Pulse_ON;
                    polarity_plus_->setChecked(on);
                    polarity_minus_->setChecked(!on);
                    polarity_picture_->setText(Polarity_Picture(on));
                }));
                return *box;
            }});
    }
    specials.push_back({"Label_CFG_Polarity_Picture", [this](const CFG_Control& c, QWidget*) {
        polarity_picture_ = new QLabel(page_);
        polarity_picture_->setObjectName(QLatin1String(c.Name));
        polarity_picture_->resize(80, Row_Height);
        return polarity_picture_;
    }});
    // The index of each name is passed as Injection_Mode(i), so the order of these three names
    // must match the order of the enum's values.
    const char* radio_names[3] = {"RadioButton_CFG_SequentInjection", "RadioButton_CFG_NoSequentInjection",
                                  "RadioButton_CFG_MonoInjection"};
    for (int i = 0; i < 3; ++i)
        specials.push_back({radio_names[i], [this, i](const CFG_Control& c, QWidget*) {
            auto* radio = new QRadioButton(page_);
            radio->setObjectName(QLatin1String(c.Name));
            radio->resize(22, Row_Height);
            mode_radios_[i] = radio;
            connect(radio, &QRadioButton::clicked, this, [this, radio, i]() {
                editor_.Edit_Injection_Mode(Injection_Mode(i));
                After_Edit(radio);
            });
            // The last button, made last, shows all three.
            Bind(radio, 'A', i != 2 ? nullptr : Show_Value([this](bool) {
                const int mode = int(Injection_Mode_Of(config_));
                for (int k = 0; k < 3; ++k)
                    mode_radios_[k]->setChecked(k == mode);
            }));
            return radio;
        }});
    specials.push_back({"Button_Inject_Detect", [this](const CFG_Control& c, QWidget*) {
        return Hand_Over(Button(c.Name, "Detect", 80), &Configuration_Commands::Inject_Detect);
    }});
}

// Gas pump: the General tab's pump gauge follows the pump time.
void Configuration_Page::Add_Gas_Pump_Specials(std::vector<Special>& specials)
{
    specials.push_back({"UpDown_CFG_Pump_Time", [this](const CFG_Control&, QWidget* made) {
        // Passes config_.Pump_Time rather than the box's value, so the pump gauge on the General
        // tab gets the field as stored.
        connect(static_cast<QSpinBox*>(made), &QSpinBox::valueChanged, this, [this]() {
            Commands.Pump_Time_Changed.Run(config_.Pump_Time);
        });
        return made;
    }});
}

// Level sensor: the mode, the reference and its buttons.
void Configuration_Page::Add_Level_Sensor_Specials(std::vector<Special>& specials)
{
    specials.push_back({"Label_CFG_Level_Mode", [this](const CFG_Control& c, QWidget*) {
        // Empty label here; no shown line gives it text.
        level_mode_ = new QLabel(page_);
        level_mode_->setObjectName(QLatin1String(c.Name));
        level_mode_->resize(100, Row_Height);
        return level_mode_;
    }});
    specials.push_back({"Label_CFG_Level_90_ON", [this](const CFG_Control& c, QWidget*) {
        auto* low_label = new QLabel(page_);
        low_label->setObjectName(QLatin1String(c.Name));
        // The fallback caption is kept on the label as the cfg_fallback property, and it is also
        // used at once when no language has the label's key.
        low_label->setProperty("cfg_fallback", QStringLiteral("Level 90"));
        low_label->setText(Caption_Text(low_label->objectName(), QStringLiteral("Level 90")));
        // The width fits the caption text plus 8 pixels, so a longer translation gets a wider
        // label.
        low_label->resize(QFontMetrics(low_label->font()).horizontalAdvance(low_label->text()) + 8, Row_Height);
        return low_label;
    }});
    specials.push_back({"UpDown_CFG_Level_Etalon", [this](const CFG_Control& c, QWidget*) {
        level_reference_ = Int_Spin(c.Name, nullptr, c.Divisor, c.Decimals);
        // The box edits a reference value derived from GF_ETALON through Level_Reference_Of. The
        // change goes back through Edit_Level_Reference, and the range is capped at
        // Level_Reference_Max.
        level_reference_->setRange(0, Level_Reference_Max);
        connect(level_reference_, &QSpinBox::valueChanged, this, [this](int reference) {
            editor_.Edit_Level_Reference(reference);
            After_Edit(level_reference_);
        });
        Bind(level_reference_, 0, [this](bool) {
            level_reference_->setValue(Level_Reference_Of(config_.GF_ETALON));
        });
        return level_reference_;
    }});
    specials.push_back({"Button_CFG_LevelSensor_Set", [this](const CFG_Control& c, QWidget*) {
        level_set_ = Button(c.Name, "Set", 50);
        // Set only hands over to the editor; unlike Clear, it calls no After_Edit here.
        connect(level_set_, &QPushButton::clicked, this, [this]() { editor_.Level_Reference_Set(); });
        return level_set_;
    }});
    specials.push_back({"Button_CFG_LevelSensor_Clr", [this](const CFG_Control& c, QWidget*) {
        QPushButton* clear = Button(c.Name, "Clear", 50);
        connect(clear, &QPushButton::clicked, this, [this, clear]() {
            editor_.Level_Reference_Clear();
            After_Edit(clear);
        });
        return clear;
    }});
}

// Level sensor: the five thresholds with their volts, the lamp mimic and
// the sensor picture.
void Configuration_Page::Add_Level_Lamp_Specials(std::vector<Special>& specials)
{
    // k runs from 0 to 4, giving object names with suffixes 1 to 5. The slider and volt label at
    // the same k share the index into level_sliders_ and level_volts_.
    for (int k = 0; k < 5; ++k) {
        specials.push_back({"TrackBar_CFG_Level" + QByteArray::number(k + 1),
            [this, k](const CFG_Control& c, QWidget*) {
                const Int_Field_Description* field = Find_Int_Field(c.Number);
                auto* slider = new QSlider(Qt::Horizontal, page_);
                slider->setObjectName(QLatin1String(c.Name));
                // The slider's range is taken from the field description of the integer member
                // named in the row.
                slider->setRange(field->Min, field->Max);
                slider->resize(220, Row_Height);
                level_sliders_[k] = slider;
                // The member pointer is copied out of the row so the handlers capture it by value.
                int C::*member = c.Number;
                connect(slider, &QSlider::valueChanged, this, [this, slider, member](int value) {
                    editor_.Edit_Int(member, value);
                    After_Edit(slider);
                });
                // The refresh also rewrites the matching volt label, so that label must already
                // exist when the refresh runs.
                Bind(slider, Parameter_Code_Of(member), [this, slider, member, k](bool) {
                    slider->setValue(config_.*member);
                    level_volts_[k]->setText(Level_Volt_Text(k));
                });
                return slider;
            }});
        specials.push_back({"Label_CFG_Level" + QByteArray::number(k + 1) + "_Volt",
            [this, k](const CFG_Control& c, QWidget*) {
                level_volts_[k] = new QLabel(page_);
                level_volts_[k]->setObjectName(QLatin1String(c.Name));
                level_volts_[k]->resize(40, Row_Height);
                return level_volts_[k];
            }});
    }
    specials.push_back({"Panel_CFG_Led_Mimic", [this](const CFG_Control& c, QWidget*) {
        auto* mimic = new QWidget(page_);
        mimic->setObjectName(QLatin1String(c.Name));
        constexpr int Lamp_Size = 14;
        // Leaves room for seven lamps of 14 pixels, each with a 4-pixel gap, making 7 × 18 = 126
        // pixels. The y offset centres the lamps vertically in the row height.
        mimic->resize(7 * (Lamp_Size + 4), Row_Height);
        Build_Led_Mimic(mimic, QPoint(0, (Row_Height - Lamp_Size) / 2), Lamp_Size);
        return mimic;
    }});
    specials.push_back({"Image_CFG_Level_Sensor_Current", [this](const CFG_Control& c, QWidget*) {
        auto* picture = new QLabel(page_);
        picture->setObjectName(QLatin1String(c.Name));
        picture->setAutoFillBackground(true);
        picture->resize(60, Row_Height);
        // Starts hidden, with its background filled.
        picture->hide();
        return picture;
    }});
}

// Pressure sensor: absolute or relative copies the type's offset into
// C2; C1 and C2 show their effect on the sensor output at once.
void Configuration_Page::Add_Pressure_Sensor_Specials(std::vector<Special>& specials)
{
    // Same pattern as the polarity boxes: each builder fills the member pointed to by its address,
    // and only the second radio registers the shared refresh.
    for (QRadioButton** radio : {&press_absolute_, &press_relative_}) {
        const bool absolute = radio == &press_absolute_;
        specials.push_back({absolute ? "RadioButton_CFG_Press_Absolute" : "RadioButton_CFG_Press_Relative",
            [this, radio, absolute](const CFG_Control& c, QWidget*) {
                *radio = new QRadioButton(page_);
                (*radio)->setObjectName(QLatin1String(c.Name));
                (*radio)->resize(22, Row_Height);
                connect(*radio, &QRadioButton::clicked, this, [this, radio, absolute]() {
                    // Clicking a radio passes its choice to Edit_C2_Absolute.
                    editor_.Edit_C2_Absolute(absolute);
                    After_Edit(*radio);
                });
                // The second button, made last, shows the pair.
                Bind(*radio, 0, absolute ? nullptr : Show_Value([this](bool) {
                    // Both radios are set from MAP_Sensor_C2_Absolute, so exactly one of them
                    // shows as checked.
                    press_absolute_->setChecked(config_.MAP_Sensor_C2_Absolute);
                    press_relative_->setChecked(!config_.MAP_Sensor_C2_Absolute);
                }));
                return *radio;
            }});
    }
    specials.push_back({"Edit_CFG_Press_Volt", [this](const CFG_Control&, QWidget* made) {
        press_volt_ = static_cast<QLineEdit*>(made);
        return made;
    }});
    specials.push_back({"UpDown_CFG_MAP_Sensor_C1", [this](const CFG_Control&, QWidget* made) {
        // A change to C1 refreshes the live values at once.
        connect(static_cast<QSpinBox*>(made), &QSpinBox::valueChanged, this, [this]() { Show_Live_Values(); });
        return made;
    }});
    specials.push_back({"UpDown_CFG_MAP_Sensor_C2", [this](const CFG_Control&, QWidget* made) {
        // Subtracted: shown negative, typed either way.
        auto* c2 = static_cast<CFG_Spin_Box*>(made);
        // The stored value is a positive number in thousandths, shown negated with three decimals,
        // so 1250 shows as "-1.250". Parsing takes the absolute value, so both "-1.25" and "1.25"
        // give 1250; results are capped at 2^30.
        c2->Show_As([](int value, bool shortest) { return Decimal_Text(-value / 1000.0, 3, shortest); },
                    [](const QString& text) -> std::optional<int> {
                        const std::optional<double> value = Parse_Decimal(text);
                        if (!value)
                            return std::nullopt;
                        return int(std::min(std::llround(std::fabs(*value) * 1000), 1LL << 30));
                    });
        connect(c2, &QSpinBox::valueChanged, this, [this]() { Show_Live_Values(); });
        return made;
    }});
    specials.push_back({"Edit_CFG_Press_Bar", [this](const CFG_Control& c, QWidget*) {
        // Read-only box, 70 pixels wide.
        press_bar_ = new QLineEdit(page_);
        press_bar_->setObjectName(QLatin1String(c.Name));
        press_bar_->setReadOnly(true);
        press_bar_->resize(70, Row_Height);
        return press_bar_;
    }});
}
