#pragma once

#include <QString>
#include <QtGlobal>

#include <array>

// What an RPM assistant asks of the ECU next. After each request has been
// confirmed, the assistant is told the speed of a fresh live sample.
struct RPM_Action
{
    enum Kind
    {
        Petrol,            // work mode petrol
        Write_Prescaler,   // the prescaler's parameter list write
        Write_Threshold,   // the threshold's single write
        Write_Both,        // prescaler and threshold in one list write
        Finished
    };
    Kind What = Finished;
    int Prescaler = 0;   // 1-based position in the prescaler list
    int Threshold = 0;   // 0.01 V
};

// Colours the scaler dialog shows, as RGB.
namespace RPM_Colour {
inline constexpr quint32 Face = 0xF0F0F0;
inline constexpr quint32 Light_Yellow = 0xFFFF9B;
inline constexpr quint32 Light_Red = 0xFFCEBB;
inline constexpr quint32 Green = 0x00FF00;
}

// The automatic search of the prescaler and the threshold. It tries the
// prescalers at the present threshold and keeps the one whose idle speed
// comes closest to 750 r.p.m.; a prescaler that gives no signal is passed
// over. Only when none gives a signal does it go through the threshold
// candidates, trying all prescalers at each. The chosen prescaler must show
// a plausible idle speed; an adjustable threshold is then centred in the
// window where the signal is counted. The result is written at the end;
// without a good result the starting values go back.
class RPM_Scaler_Search
{
public:
    static constexpr int Target_RPM = 750;
    static constexpr int No_Distance = 8000;
    static constexpr int Idle_Low = 600, Idle_High = 950;   // exclusive
    static constexpr std::array<int, 8> Candidates{10, 50, 100, 250, 500, 1000, 1500, 2000};
    static constexpr int Fine_Step = 20, Fine_Steps = 4, Threshold_Max = 2000;

    enum class Outcome
    {
        Running,
        Good,
        Bad,
        Stopped
    };

    // prescaler: 1-based position of the ECU's present prescaler (0: not in
    // the list); threshold in 0.01 V; adjustable: the threshold may change.
    RPM_Action Start(int prescaler, int threshold, bool adjustable);
    // The last action is confirmed and a fresh sample shows `rpm`.
    RPM_Action Next(int rpm);
    // The user stops: the starting values go back.
    RPM_Action Stop();

    // What the ECU holds after the confirmed actions, and what the search
    // put back at its end or will put back.
    int Prescaler() const { return prescaler_; }
    int Threshold() const { return threshold_; }
    int Start_Prescaler() const { return start_prescaler_; }
    int Start_Threshold() const { return start_threshold_; }
    int Result_Prescaler() const { return result_prescaler_; }
    int Result_Threshold() const { return result_threshold_; }
    bool Adjustable() const { return adjustable_; }

    Outcome Result() const { return outcome_; }
    bool Running() const { return phase_ != Phase::Idle; }
    // Key of the comment text; "_S" added when the threshold is fixed.
    QString Comment_Key() const;
    quint32 Result_Colour() const { return result_colour_; }
    // Panel colours as the search goes.
    quint32 RPM_Panel = RPM_Colour::Face, Scaler_Panel = RPM_Colour::Face, Sensitiv_Panel = RPM_Colour::Face;

    int Best_Distance() const { return best_distance_; }
    int Best_Prescaler() const { return best_prescaler_; }
    int Lowest_With_Signal() const { return lowest_; }
    int Highest_With_Signal() const { return highest_; }

private:
    enum class Phase
    {
        Idle,
        Petrol,
        Set_Prescaler,   // a prescaler outside the list was replaced
        Round,           // a prescaler or threshold was written, then evaluated
        Choose,          // the best prescaler was written
        Fine_Down,
        Fine_Up,
        Finish
    };
    void Evaluate(int rpm);
    RPM_Action Next_In_Round();
    RPM_Action Check_Idle(int rpm);
    RPM_Action Fine_Tune_Start();
    RPM_Action Fine_Up_Start();
    RPM_Action Fine_Result();
    RPM_Action Bad();
    RPM_Action Finish(Outcome outcome);
    RPM_Action Set_Prescaler(int position, Phase then);
    RPM_Action Set_Threshold(int threshold, Phase then);

    Phase phase_ = Phase::Idle;
    Outcome outcome_ = Outcome::Running;
    bool adjustable_ = true;
    int prescaler_ = 0, threshold_ = 0;
    int start_prescaler_ = 0, start_threshold_ = 0;
    int result_prescaler_ = 0, result_threshold_ = 0;
    quint32 result_colour_ = RPM_Colour::Face;
    QString comment_ = "Label_RPM_Comment_Set_PreStart";

    int best_distance_ = No_Distance;
    int best_prescaler_ = 0;
    int tried_ = 0;           // positions tried in this round
    int candidate_ = 0;       // candidates used
    int lowest_ = 2000, highest_ = 0;
    int saved_threshold_ = 0;
    int fine_count_ = 0;
};
