/*
 * Turns decoded live data, configuration and the calibration map into display state for a
 * monitoring dashboard: work-mode text and colour, a row of LEDs, per-injector gas buttons, an
 * info line, a level gauge, a pump-test panel and lambda charts. After each update it emits a
 * matching change signal for views to repaint. It also turns user clicks into link requests: the
 * gas buttons keep their state in the decoder's Gas_Button_Down array, which Down_Mask folds into
 * the forced-injector mask posted through the link. A timer handler flips one green LED while the
 * automat mode is shown.
 */
#include "monitor/Quorel_Dashboard.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Live_Convert.h"
#include "core/Quorel_Timer.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "monitor/Quorel_Live_Decode.h"
#include "monitor/Quorel_Status_Handling.h"

#include <QLocale>
#include <QPainter>

namespace {

const QColor Yellow_Colour{255, 255, 0};
const QColor Aqua_Colour{0, 255, 255};
const QColor Green_Colour{0, 255, 0};
const QColor Blue_Colour{0, 0, 255};
const QColor Red_Colour{255, 0, 0};
const QColor Black_Colour{0, 0, 0};
const QColor White_Colour{255, 255, 255};

// Fixed-point text using the default locale's decimal separator.
QString Fixed(double value, int decimals) { return QLocale().toString(value, 'f', decimals); }

} // namespace

Dashboard::Dashboard(Link_Services& link, Live_Decoder& decoder, const Live_Data_Record& live_data,
                     const Configuration_Class& config, const Calibration_Map& map, Quorel_Timer& timer_led_automat)
    : link_(link),
      decoder_(decoder),
      live_(live_data),
      config_(config),
      map_(map),
      timer_led_automat_(timer_led_automat)
{
    // Takes over the timer's handler. rows_ starts at the current injector count, so Rows_Changed
    // is emitted only on later changes.
    timer_led_automat_.Set_Handler([this]() { Automat_Blink(); });
    rows_ = Injectors();
}

int Dashboard::Injectors() const
{
    // Clamps the count to 2..8 and shows 7 as 6: Inject_Num 1 gives 2, 7 gives 6, 12 gives 8.
    const int n = qBound(2, decoder_.Config.Inject_Num, 8);
    return n == 7 ? 6 : n;
}

bool Dashboard::Button_Down(int index) const { return decoder_.Gas_Button_Down[size_t(index)]; }

int Dashboard::Down_Mask() const
{
    // Bit i is set while button i is down, over all Injector_Count slots and not only the shown
    // rows. Buttons 0 and 2 down give 0b101 = 5.
    int mask = 0;
    for (int i = 0; i < Injector_Count; ++i)
        if (Button_Down(i))
            mask |= 1 << i;
    return mask;
}

// Integer division first drops to units of 10 µs, then the value is shown in milliseconds with two
// decimals: 12345 µs becomes 1234 and then "12.34".
QString Dashboard::Milliseconds(int time_us) { return Fixed((time_us / 10) / 100.0, 2); }

int Dashboard::Petrol_Bar_Max() const
{
    int largest = 0;
    const Calibration_Map& map = map_;
    // Takes the largest petrol time over points 0..Last_Index, never beyond Point_Count. When
    // every value is zero, or no point is in range, the bar maximum falls back to 25000.
    for (int i = 0; i <= map.Last_Index && i < Calibration_Map::Point_Count; ++i)
        largest = qMax(largest, int(map.Petrol_Time[size_t(i)]));
    return largest > 0 ? largest : 25000;
}

// ---------------------------------------------------------------- work mode

void Dashboard::Show_Work_Mode(int mode)
{
    switch (mode) {
    case Live_Data_Record::Mode_Petrol:
        work_mode_text_ = Text("Petrol");
        work_mode_colour_ = Yellow_Colour;
        break;
    case Live_Data_Record::Mode_Automat:
        work_mode_text_ = Text("Automat");
        work_mode_colour_ = Aqua_Colour;
        break;
    case Live_Data_Record::Mode_Gas:
        work_mode_text_ = Text("Gas");
        work_mode_colour_ = Green_Colour;
        break;
    // An unknown mode returns before any state changes, so the last shown mode, LEDs and buttons
    // stay as they were.
    default: return;
    }
    work_mode_shown_ = mode;
    Q_EMIT Work_Mode_Changed();
    // In gas mode the buttons mirror the live gas mask. In every other shown mode they are all
    // raised.
    if (mode == Live_Data_Record::Mode_Gas)
        Show_Gas_Mask(live_.Gas_Mask);
    else
        All_Up();
    if (mode == Live_Data_Record::Mode_Automat) {
        // Each time automat mode is entered, the blinking LED starts from off.
        blink_ = false;
        timer_led_automat_.Set_Enabled(true);
    } else {
        timer_led_automat_.Set_Enabled(false);
    }
    Set_Mimic_For_Mode();
}

void Dashboard::All_Up()
{
    decoder_.Gas_Button_Down.fill(false);
    all_down_ = false;
    Q_EMIT Buttons_Changed();
}

void Dashboard::Show_Gas_Mask(int mask)
{
    // Bit i of the mask sets button i. Without an ECU connection all buttons are raised instead.
    if (!link_.ECU_Connected) {
        All_Up();
        return;
    }
    for (int i = 0; i < Injector_Count; ++i)
        decoder_.Gas_Button_Down[size_t(i)] = (mask >> i) & 1;
    Refresh_Gas_Mean_Button();
}

void Dashboard::Refresh_Gas_Mean_Button()
{
    // all_down_ becomes true when any shown row is down, not only when every row is. With 4
    // injectors and only button 1 down, it is true.
    bool any = false;
    for (int i = 0; i < Injectors(); ++i)
        any = any || Button_Down(i);
    all_down_ = any;
    Q_EMIT Buttons_Changed();
}

void Dashboard::Show_Info(int flags, int value)
{
    info_flags_ = flags;
    info_value_ = value;
    // Zero flags hide the line but keep the old text. The bits are tested in the order 1, 2, 4,
    // and a later bit overwrites the text of an earlier one: flags 3 with value 25 show "25 …"
    // rather than "2.5 …". Bit 4 changes the text only when value is 1.
    if (flags == 0) {
        info_visible_ = false;
    } else {
        info_visible_ = true;
        if (flags & 1)
            info_text_ = Fixed(value / 10.0, 1) + ' ' + Text("Dim_Sec_Long");
        if (flags & 2)
            info_text_ = QString::number(value) + ' ' + Text("Dim_Sec_Long");
        if ((flags & 4) && value == 1)
            info_text_ = Text("Petrol") + ' ' + Text("Injection");
    }
    Q_EMIT Info_Changed();
}

void Dashboard::Retranslate()
{
    // Re-reads the texts for whatever is currently shown. The level mode is replayed after setting
    // level_mode_shown_ to -1, so that Show_Level_Mode's same-mode guard does not skip it.
    switch (work_mode_shown_) {
    case Live_Data_Record::Mode_Petrol: work_mode_text_ = Text("Petrol"); break;
    case Live_Data_Record::Mode_Automat: work_mode_text_ = Text("Automat"); break;
    case Live_Data_Record::Mode_Gas: work_mode_text_ = Text("Gas"); break;
    default: break;
    }
    if (work_mode_shown_ != 0)
        Q_EMIT Work_Mode_Changed();
    if (info_flags_ != 0)
        Show_Info(info_flags_, info_value_);
    if (level_mode_shown_ != 0) {
        const int mode = level_mode_shown_;
        level_mode_shown_ = -1;
        Show_Level_Mode(mode);
    }
}

void Dashboard::Show_Level_Mode(int mode)
{
    // Acts only for the software level type and ignores a repeat of the shown mode. The codes 16,
    // 32, 64 and 128 each have a text and a hint; any other code clears both.
    if (decoder_.Config.Level_Type != Level_Type_Software_Text || mode == level_mode_shown_)
        return;
    level_mode_shown_ = mode;
    switch (mode) {
    case 16: level_text_ = Text("Mode_Level_Wait"); level_hint_ = Text("Level_Mode_Wait_Hint"); break;
    case 32: level_text_ = Text("Mode_Level_Etalon"); level_hint_ = Text("Level_Mode_Etalon_Hint"); break;
    case 64: level_text_ = Text("Mode_Level_Pause"); level_hint_ = Text("Level_Mode_Pause_Hint"); break;
    case 128: level_text_ = Text("Mode_Level_Work"); level_hint_ = Text("Level_Mode_Work_Hint"); break;
    default: level_text_.clear(); level_hint_.clear(); break;
    }
    Q_EMIT Level_Mode_Changed();
    // The LED mimic depends on the level mode only while the engine works on gas.
    if (live_.Work_Mode == Live_Data_Record::Mode_Gas)
        Set_Mimic_For_Mode();
}

// ---------------------------------------------------------------- mimic

QColor Dashboard::Led_Colour(Led led, bool on)
{
    // An LED that is off is light grey, whatever its colour.
    if (!on)
        return QColor(192, 192, 192);
    if (led == Red)
        return Red_Colour;
    if (led == Yellow)
        return Yellow_Colour;
    return Green_Colour;
}

void Dashboard::Set_Leds(std::array<bool, Led_Count> leds)
{
    leds_ = leds;
    Q_EMIT Leds_Changed();
}

void Dashboard::Set_Mimic_For_Mode()
{
    const int mode = live_.Work_Mode;
    // The pattern holds red first, then the five greens sharing one flag, then yellow. Petrol
    // lights yellow only; automat lights yellow plus Green5 following blink_. Gas with the
    // hardware level lights the greens. Gas with the software level depends on the level mode: 0
    // all off, 32 red and greens, 64 red only, 128 greens and yellow, anything else greens. Other
    // work modes leave the LEDs untouched.
    auto pattern = [](bool red, bool greens, bool yellow) {
        return std::array<bool, Led_Count>{red, greens, greens, greens, greens, greens, yellow};
    };
    if (mode == Live_Data_Record::Mode_Petrol) {
        Set_Leds(pattern(false, false, true));
    } else if (mode == Live_Data_Record::Mode_Automat) {
        auto leds = pattern(false, false, true);
        leds[Green5] = blink_;
        Set_Leds(leds);
    } else if (mode == Live_Data_Record::Mode_Gas) {
        if (decoder_.Config.Level_Type != Level_Type_Software_Text) {
            Set_Leds(pattern(false, true, false));
            return;
        }
        switch (live_.Level_Mode) {
        case 0: Set_Leds(pattern(false, false, false)); break;
        case 32: Set_Leds(pattern(true, true, false)); break;
        case 64: Set_Leds(pattern(true, false, false)); break;
        case 128: Set_Leds(pattern(false, true, true)); break;
        default: Set_Leds(pattern(false, true, false)); break;
        }
    }
}

void Dashboard::Automat_Blink()
{
    // blink_ flips on every tick even outside automat mode, but the LEDs change only in automat
    // mode. Only Green5 is taken from blink_; the other LEDs keep their current state.
    blink_ = !blink_;
    if (live_.Work_Mode == Live_Data_Record::Mode_Automat) {
        auto leds = leds_;
        leds[Green5] = blink_;
        Set_Leds(leds);
    }
}

// ---------------------------------------------------------------- gas buttons

void Dashboard::Set_Gas_Buttons_Enabled(bool on)
{
    const int n = Injectors();
    // Only the first Injectors() buttons can be enabled. The all-buttons control follows on alone.
    for (int i = 0; i < Injector_Count; ++i)
        enabled_[size_t(i)] = on && i < n;
    all_enabled_ = on;
    Q_EMIT Buttons_Changed();
}

void Dashboard::Inject_Num_Changed()
{
    const int n = Injectors();
    const bool base = link_.ECU_Connected && !config_.MonoInject;
    const int prev = live_.Status_Prev;
    const bool running = (prev & Status_Bit::Engine_Running) && (prev & Status_Bit::Pressure_Normal);
    // Buttons 0 and 1 need only a connected ECU and MonoInject off. Buttons 2..n-1 also need the
    // previous status to show the engine running with normal pressure. With n = 4 and the engine
    // stopped, only buttons 0 and 1 are enabled.
    for (int i = 0; i < Injector_Count; ++i)
        enabled_[size_t(i)] = i < 2 ? base : (i < n && base && running);
    all_enabled_ = base;
    if (rows_ != n) {
        rows_ = n;
        Q_EMIT Rows_Changed();
    }
    Refresh_Gas_Mean_Button();
}

void Dashboard::Post_Forcing()
{
    const int mask = Down_Mask();
    // The mask is always stored. With no button down, forcing is posted off even without a
    // connection; otherwise gas forcing is requested, but only when connected.
    link_.Sequence.Forced_Injector_Mask = mask;
    if (!all_down_)
        link_.Post_Forcing_Off();
    else if (link_.ECU_Connected)
        link_.Post_Request(Request::Gas_Forcing);
}

void Dashboard::Gas_Button_Toggled(int index, bool down)
{
    if (index < 0 || index >= Injector_Count)
        return;
    decoder_.Gas_Button_Down[size_t(index)] = down;
    Refresh_Gas_Mean_Button();
    Post_Forcing();
}

void Dashboard::Gas_All_Toggled(bool down)
{
    // Without a connection the buttons stay as they were, and all_down_ is recomputed from them.
    if (link_.ECU_Connected) {
        for (int i = 0; i < Injectors(); ++i)
            decoder_.Gas_Button_Down[size_t(i)] = down;
        all_down_ = down;
        const int mask = Down_Mask();
        link_.Sequence.Forced_Injector_Mask = mask;
        link_.Post_Request(down ? Request::Gas_Forcing : Request::Petrol_Mode);
    }
    Refresh_Gas_Mean_Button();
}

void Dashboard::Work_Mode_Click()
{
    if (link_.ECU_Connected)
        link_.Post_Request(Request::Work_Mode);
}

void Dashboard::Pump_Run_Click()
{
    // The pump-test bit is added to the clear bits even when the request cannot be posted.
    link_.Sequence.Error_Clear_Bits |= Service_Bit::Pump_Test;
    if (link_.ECU_Connected)
        link_.Post_Request(Request::Pump_Test);
}

// ---------------------------------------------------------------- pump panel

bool Dashboard::Newer_Firmware() const
{
    const int v = link_.Identification.Version_Number;
    // Versions 415–499, 615–699 and 815–899 count as newer: 420 does, 500 and 610 do not.
    return (v >= 415 && v < 500) || (v >= 615 && v < 700) || (v >= 815 && v < 900);
}

void Dashboard::Fill_Start_Pressure(int lo_index)
{
    const auto& rx = link_.Frames.Rx_Frame;
    // The low and high bytes come from the received frame at lo_index and lo_index + 1. If the
    // frame is too short for both, both bytes are zero. The pressure is shown divided by 100, with
    // two decimals.
    const bool present = lo_index + 1 < link_.Frames.Rx_Length;
    const quint8 lo = present ? rx[size_t(lo_index)] : 0;
    const quint8 hi = present ? rx[size_t(lo_index) + 1] : 0;
    const Live_Config& config = decoder_.Config;
    const int pressure = Adc_To_Pressure(lo, hi, config.MAP_Sensor_C1, config.MAP_Sensor_C2);
    pump_.Press_Text = Text("Label_GEN_Pump_Press") + "\n\r" + Fixed(pressure / 100.0, 2) + ' ' + Text("Dim_Bar_Long");
    pump_.Press_Text_Colour = Black_Colour;
}

void Dashboard::Pump_Refresh(int status)
{
    bool changed = false;
    // The gauge counts elapsed time upward: Pump_Time 60 with Pump_Value 45 shows 15. Pump_Changed
    // is emitted only when at least one of the two bits is set.
    if (status & Status_Bit::Pump_Test_Running) {
        pump_.Gauge_Max = config_.Pump_Time;
        pump_.Gauge_Value = pump_.Gauge_Max - live_.Pump_Value;
        if (Newer_Firmware())
            Fill_Start_Pressure(68);
        changed = true;
    }
    if (status & Status_Bit::Gas_Pumping) {
        pump_.Press_Visible = true;
        pump_.Press_Text_Colour = White_Colour;
        // The shown number is Pump_Value * 2, so a value of 7 reads "14".
        pump_.Press_Text = Text("Label_GEN_Pump_Leveling") + "\n\r" + QString::number(live_.Pump_Value * 2)
                           + ' ' + Text("Dim_Sec_Long");
        changed = true;
    }
    if (changed)
        Q_EMIT Pump_Changed();
}

void Dashboard::Pump_Test_Start()
{
    pump_.Gauge_Visible = true;
    pump_.Press_Visible = true;
    pump_.Run_Visible = false;
    pump_.OK_Text = Text("Test");
    pump_.Gauge_Max = config_.Pump_Time;
    pump_.Gauge_Value = pump_.Gauge_Max - live_.Pump_Value;
    pump_.Panel_Colour = QColor();
    pump_.Panel_Text_Colour = Black_Colour;
    // Newer firmware carries the pressure bytes at frame offset 68, older firmware at 60. The gas
    // buttons stay disabled while the test runs.
    if (Newer_Firmware())
        Fill_Start_Pressure(68);
    else
        Fill_Start_Pressure(60);
    Set_Gas_Buttons_Enabled(false);
    Q_EMIT Pump_Test_Started();
    Q_EMIT Pump_Changed();
}

void Dashboard::Pump_Test_Result(bool passed)
{
    // A failed test clears both the OK text and the pressure text. Either result gives the ECU
    // controls back through the link.
    if (passed) {
        pump_.Panel_Colour = Blue_Colour;
        pump_.OK_Text = QStringLiteral("OK");
    } else {
        pump_.Panel_Colour = Red_Colour;
        pump_.OK_Text.clear();
        pump_.Press_Text.clear();
    }
    pump_.Run_Visible = true;
    pump_.Gauge_Visible = false;
    pump_.Press_Visible = false;
    pump_.Panel_Text_Colour = White_Colour;
    pump_.Press_Text_Colour = White_Colour;
    Q_EMIT Pump_Changed();
    link_.Enable_ECU_Controls(true);
}

void Dashboard::Pump_Label_Hide()
{
    pump_.Press_Visible = false;
    Q_EMIT Pump_Changed();
}

// Records Pump_Value * 2 at the moment pumping starts.
void Dashboard::Pumping_Started() { captured_pumping_s_ = live_.Pump_Value * 2; }

void Dashboard::Reset_Pump_Status()
{
    // Returns every pump field to its default value.
    pump_ = Pump_Display{};
    Q_EMIT Pump_Changed();
}

// ---------------------------------------------------------------- lambda charts

void Dashboard::Set_Chart_Size(int chart, int width, int height)
{
    // Resizes one chart and takes its scale from the configured lambda type.
    charts_[size_t(chart)].Reset(width, height, Lambda_Chart::Scale_Code(config_.Lambda_Type));
}

void Dashboard::Reset_Lambda_Charts()
{
    const int code = Lambda_Chart::Scale_Code(config_.Lambda_Type);
    // Keeps each chart's size and only re-derives its scale.
    for (Lambda_Chart& chart : charts_)
        chart.Reset(chart.Width(), chart.Height(), code);
    Q_EMIT Charts_Changed();
}

void Dashboard::Lambda_Sample()
{
    // Feeds the same live lambda value to every chart.
    for (Lambda_Chart& chart : charts_)
        chart.Sample(live_.Lambda);
    Q_EMIT Charts_Changed();
}

// ---------------------------------------------------------------- level

void Dashboard::Level_Display()
{
    const Live_Data_Record& live = live_;
    const Configuration_Class& config = config_;
    const bool on_gas = live.Work_Mode == Live_Data_Record::Mode_Gas;
    Level_View view;
    view.Software = decoder_.Config.Level_Type == Level_Type_Software_Text;
    auto leds = leds_;
    bool leds_changed = false;
    // For the hardware level, the raw level is shown against a full scale of 1023.
    if (!view.Software) {
        view.Full_Scale = 1023;
        view.Level = live.Level;
        view.Current_Text = QString::number(view.Level);
    } else {
        // For the software level, the text is Level_Counter * 32 / 3.6e9 with five decimals. The
        // gauge level is the counter shifted right by 21 while on gas, and 0 otherwise, against a
        // full scale of GF_ETALON.
        view.Current_Text = Fixed(double(live.Level_Counter) * 32.0 / 3'600'000'000.0, 5);
        const quint32 shifted = on_gas ? live.Level_Counter >> 21 : 0;
        if (on_gas && live.Level_Mode == 128) {
            // In work mode 128 the LEDs form a shrinking bar in steps of GF_ETALON / 6. With
            // GF_ETALON 600, x is 100; a shifted level of 250 lights Green3, Green2 and Green1,
            // and leaves Green5, Green4 and red off.
            const quint32 x = quint32(config.GF_ETALON) / 6;
            leds[Yellow] = false;
            leds[Green5] = shifted < x;
            leds[Green4] = shifted < 2 * x;
            leds[Green3] = shifted < 3 * x;
            leds[Green2] = shifted < 4 * x;
            leds[Green1] = shifted < 5 * x;
            leds[Red] = shifted >= 5 * x;
            leds_changed = true;
        }
        view.Full_Scale = config.GF_ETALON;
        view.Level = int(shifted);
    }
    // The level scaled to 0..5 over 1023: 512 gives "2.50".
    view.Level0_Text = Fixed(view.Level * 5.0 / 1023.0, 2);
    view.Picture_Visible = on_gas && view.Full_Scale != 0;
    if (view.Picture_Visible && !view.Software) {
        // Green i lights when the level is at least threshold i, or below it when Level_Invert is
        // set. Red lights when the level is below every threshold, or above every one when
        // inverted. With thresholds 100..500 and level 50, not inverted, all greens are off and
        // red is on.
        const std::array<int, 5> thresholds = {config.Level1, config.Level2, config.Level3, config.Level4,
                                               config.Level5};
        bool below_all = true, above_all = true;
        for (int i = 0; i < 5; ++i) {
            const int li = thresholds[size_t(i)];
            leds[size_t(Green1 + i)] = config.Level_Invert ? view.Level < li : view.Level >= li;
            below_all = below_all && view.Level < li;
            above_all = above_all && view.Level > li;
        }
        leds[Red] = config.Level_Invert ? above_all : below_all;
        leds_changed = true;
    }
    level_view_ = view;
    // Set_Leds runs only on a real change, so Leds_Changed is not emitted needlessly.
    // Level_Changed is always emitted.
    if (leds_changed && leds != leds_)
        Set_Leds(leds);
    Q_EMIT Level_Changed();
}

QImage Dashboard::Level_Picture(QSize size, int level, int full_scale, const QColor& face)
{
    // The image is at least 1×1, and with full_scale 0 it shows only the face colour. The marker
    // row is height * level / full_scale, worked out in 64 bits; height 200, level 300, full_scale
    // 600 gives y = 100. The three lines draw an arrow at y pointing to the left edge.
    QImage picture(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    picture.fill(face);
    if (full_scale == 0)
        return picture;
    const int y = int(qint64(size.height()) * level / full_scale);
    QPainter painter(&picture);
    painter.setPen(QPen(QColor(0, 255, 0), 3));
    painter.drawLine(0, y, size.width(), y);
    painter.drawLine(0, y, 9, y - 3);
    painter.drawLine(0, y, 9, y + 3);
    return picture;
}
