/*
 * Turns the ECU's status and error words into status-list messages, signals and an error list.
 * Status_Changed compares each word with the previous one kept in the live data record and reacts
 * only to bits that rose or fell. Errors_Changed rebuilds the error lines and the error history
 * when the error word changes, or when Errors_Not_Shown asked for it. Check_Short_Pulse posts a
 * red warning naming the largest short petrol pulse so far, and the short-pulse timer's period
 * drops it again. All messages go through the shared QuorelMSG_Class.
 */
#include "monitor/Quorel_Status_Handling.h"

#include "core/Quorel_Timer.h"
#include "language/Quorel_Text.h"
#include "core/Quorel_Live_Data.h"
#include "monitor/Quorel_Live_Inputs.h"
#include "monitor/Quorel_Status_Messages.h"

#include <QLocale>

#include <algorithm>

namespace {

// One bit of the error word paired with the text key of its error line.
struct Error_Line
{
    int bit;
    const char* key;
};

// The errors the ECU reports, in the order they are listed.
constexpr Error_Line Error_Lines_By_Bit[] = {
    {Error_Bit::TempAUX1, "Memo_ERR_TempAUX1"},
    {Error_Bit::PressInject, "Memo_ERR_PressInject"},
    {Error_Bit::Short_Circuit, "Memo_ERR_ShortCircuit"},
};

} // namespace

Status_Handling::Status_Handling(QuorelMSG_Class& messages, Live_Data_Record& live, const Live_Config& config,
                                 Quorel_Timer& timer_short_pulse)
    : messages_(messages), live_(live), config_(config), timer_short_pulse_(timer_short_pulse)
{
    // The end of a period closes the short-pulse warning: the timer stops itself and the current
    // pulse text leaves the list.
    timer_short_pulse_.Set_Handler([this]() {
        timer_short_pulse_.Set_Enabled(false);
        messages_.Drop_Message(pulse_text_);
    });
    // With word 0 the list starts as the single OK line before any error word arrives.
    Rebuild_Errors(0);
}

void Status_Handling::Status_Changed(int word)
{
    // Only the low 16 bits form the status word; higher bits are cut off before any comparison.
    word &= 0xFFFF;
    // Pump_Refresh is emitted for every word, including an unchanged one, because it comes before
    // the change check.
    Q_EMIT Pump_Refresh(word);
    const int running = word & Status_Bit::Engine_Running ? 1 : 0;
    // engine_told_ is -1 after construction or Link_Lost, so the first word always emits
    // Engine_State; after that, only a change of bit 0 does.
    if (running != engine_told_) {
        engine_told_ = running;
        Q_EMIT Engine_State(running != 0);
    }
    const int prev = live_.Status_Prev;
    // An unchanged word has no edges, and Status_Prev already holds it.
    if (word == prev)
        return;
    // Edges are taken against the previous word: prev 0x0001 and word 0x0003 make Pressure_Normal
    // rise while nothing falls.
    auto rises = [&](int bit) { return (word & bit) && !(prev & bit); };
    auto falls = [&](int bit) { return !(word & bit) && (prev & bit); };
    using namespace Status_Bit;
    using namespace Status_Colours;

    if (rises(Engine_Running)) {
        messages_.Drop_Message(Text("Error_Engine_off"));
        messages_.Flash_Message(Text("Error_Engine_on"), Green);
        Q_EMIT Gas_Buttons_Enabled(true);
    } else if (falls(Engine_Running)) {
        messages_.Post_Message(Text("Error_Engine_off"), Red);
        Q_EMIT Gas_Buttons_Enabled(false);
    }
    if (rises(Pressure_Normal)) {
        messages_.Drop_Message(Text("Error_Low_pressure"));
        messages_.Drop_Message(Text("Error_High_pressure"));
        messages_.Flash_Message(Text("Error_Normal_pressure"), Green);
        Q_EMIT Gas_Buttons_Enabled(true);
    } else if (falls(Pressure_Normal)) {
        // Pressure_High in the same word decides which of the two pressure warnings is posted.
        messages_.Post_Message(Text((word & Pressure_High) ? "Error_High_pressure" : "Error_Low_pressure"), Red);
        Q_EMIT Gas_Buttons_Enabled(false);
    }
    if (rises(Hold_Idle_To_Save))
        messages_.Post_Message(Text("Error_Not_Save_Data"), Red);
    else if (falls(Hold_Idle_To_Save))
        messages_.Drop_Message(Text("Error_Not_Save_Data"));
    if (rises(Data_Saved)) {
        messages_.Drop_Message(Text("Error_Transmission"));
        messages_.Flash_Message(Text("Error_Save_Data"), Green);
        Q_EMIT Data_Saved_Reported();
    }
    if (rises(Pump_Test_Running))
        Q_EMIT Pump_Test_Start();
    if (rises(Pump_Test_Finished))
        Q_EMIT Pump_Test_Result((word & Pump_Test_Passed) != 0);
    else if (falls(Pump_Test_Finished) && (word & Gas_Pump_On))
        Q_EMIT Pump_Test_Start();
    if (rises(Start_Pressure_End))
        Q_EMIT Pump_Label_Hide();
    if (rises(Gas_Pumping))
        Q_EMIT Pumping_Started();
    if (rises(Gas_Pump_On))
        messages_.Flash_Message(Text("Error_Gas_Pump_ON"), Green);
    else if (falls(Gas_Pump_On))
        messages_.Flash_Message(Text("Error_Gas_Pump_OFF"), Aqua);
    if (rises(Pressure_Drop))
        messages_.Post_Message(Text("Error_Pressure_Drop"), Red);
    else if (falls(Pressure_Drop))
        messages_.Drop_Message(Text("Error_Pressure_Drop"));
    if (rises(Sensitivity_Set)) {
        messages_.Flash_Message(Text("Error_Sensitivity"), Green);
        Q_EMIT Threshold_Set();
    }
    // Stored only after every edge has been handled, so the next word is compared with this one.
    live_.Status_Prev = word;
}

void Status_Handling::Errors_Changed(int word)
{
    word &= 0xFFFF;
    // For a repeated word the list is rebuilt only once after Errors_Not_Shown; errors_shown_ then
    // stays set.
    if (word == last_errors_) {
        if (errors_shown_)
            return;
        errors_shown_ = true;
    } else {
        // A new word is remembered and rebuilt, and errors_shown_ is left unchanged.
        last_errors_ = word;
    }
    Rebuild_Errors(word);
}

void Status_Handling::Rebuild_Errors(int word)
{
    error_lines_.clear();
    // The OK line appears only for word 0; a word with only bits outside the table, such as
    // 0x0004, leaves the list empty.
    if (word == 0)
        error_lines_ << Text("Memo_ERR_OK");
    for (const Error_Line& line : Error_Lines_By_Bit) {
        if (!(word & line.bit))
            continue;
        error_lines_ << Text(QLatin1String(line.key));
        // Each bit enters the history once, at its first appearance, and is never removed.
        if (std::find(history_bits_.begin(), history_bits_.end(), line.bit) == history_bits_.end())
            history_bits_.push_back(line.bit);
    }
    // The temperature counts as valid unless the TempAUX1 bit is set.
    temperature_valid_ = !(word & Error_Bit::TempAUX1);
    Q_EMIT Errors_Rebuilt();
}

QStringList Status_Handling::History_Lines() const
{
    QStringList lines;
    // The order comes from history_bits_, that is, from first appearance, not from the table.
    for (int bit : history_bits_)
        for (const Error_Line& line : Error_Lines_By_Bit)
            if (line.bit == bit)
                lines << Text(QLatin1String(line.key));
    return lines;
}

void Status_Handling::Drop_Short_Pulse()
{
    // The warning is only ever posted with the timer started, so a stopped timer means there is
    // nothing to drop.
    if (!timer_short_pulse_.Enabled())
        return;
    timer_short_pulse_.Set_Enabled(false);
    messages_.Drop_Message(pulse_text_);
}

void Status_Handling::Check_Short_Pulse(int time_us)
{
    // Only pulses strictly between 0 and 1200 µs count; zero, negative and longer pulses are
    // ignored.
    if (time_us <= 0 || time_us >= Short_Pulse_Limit_Us)
        return;
    // With the petrol filter on, a pulse at or below its filter time ends any current warning
    // instead of raising one.
    if (config_.Petrol_Filter_ON && time_us <= config_.Petrol_Filter_Time) {
        Drop_Short_Pulse();
        return;
    }
    QString text = pulse_text_;
    // Truncated to tenths of a millisecond: 850 µs gives 8, which is shown as 0.8.
    const int v = time_us / 100;
    // A pulse below 0.1 ms as the very first one still needs a text.
    if (v > largest_pulse_ || pulse_text_.isEmpty()) {
        largest_pulse_ = qMax(largest_pulse_, v);
        text = Text("Error_Short_Pulse_ON") + ' ' + QLocale().toString(largest_pulse_ / 10.0, 'f', 1) + ' '
               + Text("Dim_MS_Short");
    }
    // A running warning has its timer restarted so the period counts from this pulse; the listed
    // text is swapped only when it changed.
    if (timer_short_pulse_.Enabled()) {
        timer_short_pulse_.Set_Enabled(false);
        if (text != pulse_text_) {
            messages_.Drop_Message(pulse_text_);
            pulse_text_ = text;
            messages_.Post_Message(pulse_text_, Status_Colours::Red);
        }
        timer_short_pulse_.Set_Enabled(true);
    } else {
        pulse_text_ = text;
        timer_short_pulse_.Set_Enabled(true);
        messages_.Post_Message(pulse_text_, Status_Colours::Red);
    }
}
