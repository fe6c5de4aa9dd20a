#include "assistants/Quorel_Inject_Detect.h"

#include "config/Quorel_Configuration.h"
#include "core/Quorel_Live_Data.h"
#include "core/Quorel_Owner.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Sequencer_Codes.h"

namespace {

constexpr quint8 Service_Command = 0x24;
constexpr int Service_Inject_Detect = Service_Bit::Inject_Detect;

// Keys outside the English table: a language file may give them, English
// uses the text here.
QString Text_Or(const char* key, const char* fallback)
{
    const QString text = Text(QLatin1String(key));
    return text.isEmpty() ? QString::fromLatin1(fallback) : text;
}

QString Lost_Text()
{
    return Text_Or("Error_Inject_Detect_Lost",
                   "Injection type detection stopped: no connection with the ECU. The ECU may still hold the "
                   "detection request; run the detection again once connected.");
}

} // namespace

Inject_Detection::Inject_Detection(Link_Services& link, const Configuration_Class& config,
                                   const Live_Data_Record& live_data, QObject* parent)
    : QObject(parent),
      Timer_Inject_Detect(link.Clock, "Timer_Inject_Detect", Tick_Ms, false, this),
      link_(link),
      config_(config),
      live_data_(live_data),
      wait_limit_(link.Clock, "Timer_Inject_Detect_Limit", Wait_Limit_Ms, false, this)
{
    Timer_Inject_Detect.Set_Handler([this]() { Timer_Inject_DetectTimer(); });
    wait_limit_.Set_Handler([this]() { Limit_Reached(); });
    Must_Own(link_.Sequence.Commands.Own(Instruction::Injection_Type_Found, [this]() { Result_Step(); }),
             "instruction 87");
    connect(&link_.Events, &Link_Events::Request_Finished, this, &Inject_Detection::Request_Built);
    const auto lost = [this]() {
        restore_due_ = false;
        if (waiting_ || phase_ == Phase::Detecting)
            Stop(Lost_Text());
    };
    connect(&link_.Events, &Link_Events::Disconnected, this, lost);
    connect(&link_.Events, &Link_Events::Port_Lost, this, lost);
}

Inject_Detection::~Inject_Detection()
{
    Timer_Inject_Detect.Set_Handler(nullptr);
    wait_limit_.Set_Handler(nullptr);
    link_.Sequence.Commands.Release(Instruction::Injection_Type_Found);
}

void Inject_Detection::Open()
{
    if (phase_ == Phase::Detecting || phase_ == Phase::Result)
        return;
    // Opening: everything back to its start, the prompt built.
    detecting_ = false;
    link_.Sequence.Data_Saved_209 = false;
    busy_ = -1;
    cycle_ = -1;
    countdown_ = Countdown_Start;
    Timer_Inject_Detect.Set_Enabled(false);
    Timer_Inject_Detect.Set_Interval(Tick_Ms);
    prompt_ = Text("Dim_RPM_Short") + QStringLiteral("\n\r") + Text("Error_Engine_Idling") + QLatin1Char(' ')
              + Text_Or("Label_CFG_SaveMap_RPM_From", "from") + QStringLiteral(" 600 ")
              + Text_Or("Label_CFG_SaveMap_RPM_To", "to") + QStringLiteral(" 950");
    phase_ = Phase::Detecting;
    if (!link_.ECU_Connected) {
        Stop(Lost_Text());
        return;
    }
    // The detection starts at once.
    detecting_ = true;
    answered_ = false;
    timed_out_ = false;
    restore_due_ = false;
    mode_before_ = live_data_.Work_Mode;
    gas_mask_before_ = live_data_.Gas_Mask;
    link_.Sequence.Error_Clear_Bits |= Service_Inject_Detect;
    link_.Post_Request(Request::Injection_Detection);
    Q_EMIT Changed();
}

void Inject_Detection::Close()
{
    if (phase_ == Phase::Closed)
        return;
    detecting_ = false;
    Timer_Inject_Detect.Set_Enabled(false);
    phase_ = Phase::Closed;
    fresh_read_ = true;
    Q_EMIT Changed();
    Q_EMIT Closed();
}

bool Inject_Detection::Take_Fresh_Read()
{
    const bool wanted = fresh_read_;
    fresh_read_ = false;
    return wanted;
}

void Inject_Detection::Main_Window_Activated()
{
    if (link_.ECU_Connected && Take_Fresh_Read())
        link_.Post_Request(Request::Read_Configuration);
}

void Inject_Detection::Request_Built()
{
    const auto& tx = link_.Frames.Tx_Frame;
    if (tx[1] != Service_Command)
        return;
    const bool detect = (tx[3] & Service_Inject_Detect) != 0;
    if (detect && !waiting_ && detecting_) {
        // The detection request: from here only a rise of the saved flag
        // counts, and the wait has its limit.
        waiting_ = true;
        seen_low_ = false;
        answered_ = false;
        timed_out_ = false;
        wait_limit_.Set_Enabled(false);
        wait_limit_.Set_Enabled(true);
    } else if (!detect && waiting_) {
        // The list withdraws the request: the wait is over.
        waiting_ = false;
        wait_limit_.Set_Enabled(false);
    }
}

void Inject_Detection::Live_Sample()
{
    if (restore_due_ && !waiting_ && link_.Pending_Request() == 0) {
        // The list has ended and nothing waits; the polling carries the
        // request out.
        restore_due_ = false;
        Restore_Work_Mode();
    }
    if (!waiting_)
        return;
    if (!answered_) {
        if (!(live_data_.Status & Data_Saved_Bit))
            seen_low_ = true;
        else if (seen_low_)
            answered_ = true;
    }
    // The list's wait (condition 209) ends on our verdict alone: a flag
    // left over from the configuration write does not end it.
    link_.Sequence.Data_Saved_209 = answered_ || timed_out_;
}

void Inject_Detection::Limit_Reached()
{
    wait_limit_.Set_Enabled(false);
    if (!waiting_ || answered_)
        return;
    // The next live sample ends the wait; the list then clears the service
    // byte's detection bit in the ECU.
    timed_out_ = true;
}

void Inject_Detection::Result_Step()
{
    waiting_ = false;
    wait_limit_.Set_Enabled(false);
    if (timed_out_) {
        timed_out_ = false;
        restore_due_ = true;
        Stop(Text_Or("Error_Inject_Detect_Timeout",
                     "Injection type detection stopped: the ECU gave no answer within 30 s. The detection request "
                     "was withdrawn from the ECU and its earlier work mode asked for again; the injection type is "
                     "unchanged."));
        return;
    }
    found_ = Injection_Mode_Of(config_);
    link_.Sequence.Data_Saved_209 = false;
    if (phase_ == Phase::Detecting) {
        phase_ = Phase::Result;
        countdown_ = Countdown_Start;
        Timer_Inject_Detect.Set_Interval(Tick_Ms);
        Timer_Inject_Detect.Set_Enabled(true);
    }
    Q_EMIT Changed();
}

void Inject_Detection::Restore_Work_Mode()
{
    // The list put the ECU on petrol; the request goes out when the list
    // has ended and the polling resumes.
    if (!link_.ECU_Connected)
        return;
    if (mode_before_ == Live_Data_Record::Mode_Automat) {
        link_.Work_Mode = Live_Data_Record::Mode_Petrol;   // the mode button's step from petrol is automat
        link_.Post_Request(Request::Work_Mode);
    } else if (mode_before_ == Live_Data_Record::Mode_Gas) {
        link_.Sequence.Forced_Injector_Mask = gas_mask_before_;
        link_.Post_Request(Request::Gas_Forcing);
    }
}

void Inject_Detection::Stop(const QString& text)
{
    waiting_ = false;
    wait_limit_.Set_Enabled(false);
    detecting_ = false;
    Timer_Inject_Detect.Set_Enabled(false);
    if (phase_ != Phase::Closed)
        phase_ = Phase::Stopped;
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Text, text, Message_Window::Colour_Red);
    Q_EMIT Changed();
}

void Inject_Detection::Receive_Step()
{
    if (!detecting_)
        return;
    busy_ = (busy_ + 1) % 8;
    if (!Timer_Inject_Detect.Enabled())
        cycle_ = (cycle_ < 1 || cycle_ >= 3) ? 1 : cycle_ + 1;
    Q_EMIT Changed();
}

void Inject_Detection::Timer_Inject_DetectTimer()
{
    if (Timer_Inject_Detect.Interval() == Last_Tick_Ms) {
        Close();
        return;
    }
    --countdown_;
    if (countdown_ < 1)
        Timer_Inject_Detect.Set_Interval(Last_Tick_Ms);
    Q_EMIT Changed();
}
