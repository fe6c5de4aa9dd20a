/*
 * Runs the automatic prescaler and threshold search as a state machine that only decides and never
 * writes. Start resets everything and returns the first action. The caller carries out each
 * returned RPM_Action and passes the speed measured afterwards to Next, which evaluates it and
 * returns the next action. A round tries prescalers 1 to 6 and keeps the one closest to
 * Target_RPM, falling back to further threshold candidates if none counts. The best prescaler is
 * then checked against the idle range and, when adjustable, fine-tuned by stepping the threshold
 * down and up. Finish, reached by success, Bad or Stop, returns a Write_Both of the result, and
 * after a failure or Stop these are the starting values.
 */
#include "assistants/Quorel_RPM_Search.h"

#include <algorithm>
#include <cstdlib>

RPM_Action RPM_Scaler_Search::Start(int prescaler, int threshold, bool adjustable)
{
    *this = RPM_Scaler_Search();
    adjustable_ = adjustable;
    // A prescaler outside 1 to 6, say 7, becomes 0, which the Petrol phase treats as having no
    // usable start.
    prescaler_ = start_prescaler_ = result_prescaler_ = (prescaler >= 1 && prescaler <= 6) ? prescaler : 0;
    threshold_ = start_threshold_ = result_threshold_ = threshold;
    comment_ = "Label_RPM_Comment_Set_Scaler";
    phase_ = Phase::Petrol;
    return {RPM_Action::Petrol, prescaler_, threshold_};
}

QString RPM_Scaler_Search::Comment_Key() const
{
    static const char* const with_fixed[] = {"Label_RPM_Comment_Set_PreStart", "Label_RPM_Comment_Set_Bad",
                                             "Label_RPM_Comment_Set_Good", "Label_RPM_Comment_Set_Stopped"};
    if (!adjustable_ && std::find(std::begin(with_fixed), std::end(with_fixed), comment_) != std::end(with_fixed))
        return comment_ + "_S";
    return comment_;
}

RPM_Action RPM_Scaler_Search::Next(int rpm)
{
    switch (phase_) {
    case Phase::Idle: return {};
    case Phase::Petrol:
        // With no usable prescaler, the first reading is not evaluated and the round begins at
        // prescaler 1.
        if (prescaler_ == 0)
            return Set_Prescaler(1, Phase::Round);
        Evaluate(rpm);
        return Next_In_Round();
    case Phase::Set_Prescaler:
    case Phase::Round:
        Evaluate(rpm);
        return Next_In_Round();
    case Phase::Choose: return Check_Idle(rpm);
    case Phase::Fine_Down:
        Evaluate(rpm);
        // Stepping down stops when the signal is lost, when Fine_Steps readings are done, or when
        // one more step would take the threshold to zero or below.
        if (rpm <= 0 || ++fine_count_ >= Fine_Steps || threshold_ <= Fine_Step)
            return Fine_Up_Start();
        return Set_Threshold(threshold_ - Fine_Step, Phase::Fine_Down);
    case Phase::Fine_Up:
        Evaluate(rpm);
        // Stepping up stops when the signal is lost, when Fine_Steps readings are done, or when
        // the next step would pass Threshold_Max.
        if (rpm <= 0 || ++fine_count_ >= Fine_Steps || threshold_ + Fine_Step > Threshold_Max)
            return Fine_Result();
        return Set_Threshold(threshold_ + Fine_Step, Phase::Fine_Up);
    // The Write_Both from Finish has been answered. Later calls return an empty action.
    case Phase::Finish: phase_ = Phase::Idle; return {};
    }
    return {};
}

RPM_Action RPM_Scaler_Search::Stop()
{
    // Stopping an idle or finished search writes nothing.
    if (phase_ == Phase::Idle || phase_ == Phase::Finish)
        return {};
    result_prescaler_ = start_prescaler_;
    result_threshold_ = start_threshold_;
    result_colour_ = RPM_Colour::Light_Red;
    comment_ = "Label_RPM_Comment_Set_Stopped";
    return Finish(Outcome::Stopped);
}

void RPM_Scaler_Search::Evaluate(int rpm)
{
    if (rpm <= 0) {
        // No signal here: this prescaler is passed over, the others keep
        // competing with the best distance found so far.
        Sensitiv_Panel = RPM_Colour::Light_Red;
        return;
    }
    const int distance = std::abs(rpm - Target_RPM);
    // Only a strictly smaller distance wins, so on a tie the earlier prescaler stays best.
    if (distance < best_distance_) {
        best_distance_ = distance;
        best_prescaler_ = prescaler_;
    }
    lowest_ = std::min(lowest_, threshold_);
    // lowest_ and highest_ come only from readings with a signal. Stepping down, each threshold
    // becomes the new lowest. Stepping up, thresholds lie above it and raise highest_.
    if (threshold_ > lowest_)
        highest_ = std::max(highest_, threshold_);
    Sensitiv_Panel = RPM_Colour::Light_Yellow;
}

RPM_Action RPM_Scaler_Search::Next_In_Round()
{
    // tried_ counts the prescalers used in this round, 1 to 6, one per reading.
    if (tried_ < 6)
        return Set_Prescaler(++tried_, Phase::Round);
    if (best_prescaler_ > 0) {
        comment_ = "Label_RPM_Comment_Set_Check";
        return Set_Prescaler(best_prescaler_, Phase::Choose);
    }
    // No prescaler counted anything at this threshold: the next candidate,
    // and all prescalers again.
    if (adjustable_ && candidate_ < int(Candidates.size())) {
        tried_ = 0;
        comment_ = "Label_RPM_Comment_Set_Sensitiv";
        return Set_Threshold(Candidates[size_t(candidate_++)], Phase::Round);
    }
    return Bad();
}

RPM_Action RPM_Scaler_Search::Check_Idle(int rpm)
{
    saved_threshold_ = threshold_;
    comment_ = "Label_RPM_Comment_Set_Check";
    // Both bounds are exclusive. A reading equal to Idle_Low or Idle_High fails the check.
    if (rpm > Idle_Low && rpm < Idle_High) {
        RPM_Panel = Scaler_Panel = RPM_Colour::Light_Yellow;
        result_prescaler_ = prescaler_;
        result_threshold_ = threshold_;
        result_colour_ = RPM_Colour::Green;
        comment_ = "Label_RPM_Comment_Set_Good";
        return adjustable_ ? Fine_Tune_Start() : Finish(Outcome::Good);
    }
    RPM_Panel = Scaler_Panel = RPM_Colour::Light_Red;
    return Bad();
}

RPM_Action RPM_Scaler_Search::Fine_Tune_Start()
{
    // Resetting here drops the bounds gathered during the rounds, so only the fine steps define
    // the window.
    lowest_ = Threshold_Max;
    highest_ = 0;
    saved_threshold_ = threshold_;
    fine_count_ = 0;
    comment_ = "Label_RPM_Comment_Set_Sensitiv";
    if (threshold_ > Fine_Step)
        return Set_Threshold(threshold_ - Fine_Step, Phase::Fine_Down);
    return Fine_Up_Start();
}

RPM_Action RPM_Scaler_Search::Fine_Up_Start()
{
    fine_count_ = 0;
    // Stepping up starts again from the threshold saved before stepping down, not from where
    // stepping down ended.
    if (saved_threshold_ + Fine_Step <= Threshold_Max)
        return Set_Threshold(saved_threshold_ + Fine_Step, Phase::Fine_Up);
    return Fine_Result();
}

RPM_Action RPM_Scaler_Search::Fine_Result()
{
    // With no signal reading, lowest_ stays at Threshold_Max, and the saved threshold is kept.
    const bool window = lowest_ < Threshold_Max && highest_ >= 1;
    result_prescaler_ = prescaler_;
    // The midpoint uses integer division: a lowest of 10 and a highest of 25 give 17.
    result_threshold_ = window ? (lowest_ + highest_) / 2 : saved_threshold_;
    result_colour_ = RPM_Colour::Green;
    comment_ = "Label_RPM_Comment_Set_Good";
    return Finish(Outcome::Good);
}

RPM_Action RPM_Scaler_Search::Bad()
{
    result_prescaler_ = start_prescaler_;
    result_threshold_ = start_threshold_;
    result_colour_ = RPM_Colour::Light_Red;
    comment_ = "Label_RPM_Comment_Set_Bad";
    return Finish(Outcome::Bad);
}

RPM_Action RPM_Scaler_Search::Finish(Outcome outcome)
{
    outcome_ = outcome;
    phase_ = Phase::Finish;
    RPM_Panel = Scaler_Panel = result_colour_;
    // The sensitivity panel takes the result colour only when the threshold was part of the
    // search.
    if (adjustable_)
        Sensitiv_Panel = result_colour_;
    prescaler_ = result_prescaler_;
    threshold_ = result_threshold_;
    return {RPM_Action::Write_Both, result_prescaler_, result_threshold_};
}

RPM_Action RPM_Scaler_Search::Set_Prescaler(int position, Phase then)
{
    prescaler_ = position;
    phase_ = then;
    // Both values are returned, with only the prescaler changed.
    return {RPM_Action::Write_Prescaler, prescaler_, threshold_};
}

RPM_Action RPM_Scaler_Search::Set_Threshold(int threshold, Phase then)
{
    threshold_ = threshold;
    phase_ = then;
    return {RPM_Action::Write_Threshold, prescaler_, threshold_};
}
