#pragma once

#include <QByteArray>
#include <QtGlobal>

// The installer holds the engine at idle while the program calibrates the
// map: from a petrol request that carries the auto-calibration flag (bit 7
// of the mode byte) until a petrol or automat request without it. Gas
// forcing requests in between keep the hold. A drive cycle pauses while
// the engine is held and starts again at idle afterwards.
class Sim_Idle_Hold
{
public:
    static constexpr quint8 Calibration_Flag = 0x80;

    // Whether the simulator was asked for a drive cycle.
    void Set_Wanted(bool drive_cycle) { wanted_ = drive_cycle; }
    bool Wanted() const { return wanted_; }
    // A work-mode request's mode byte.
    void Work_Mode_Request(quint8 mode);
    bool Holding() const { return holding_; }
    // The drive cycle runs when it is wanted and the engine is not held.
    bool Cycle_Runs() const { return wanted_ && !holding_; }

private:
    bool wanted_ = false;
    bool holding_ = false;
};

// Without petrol pulses the ECU measures no petrol time and drives no gas
// injector: the injection times of the live data (bytes 2 onwards) read 0.
void Sim_Clear_Injection_Times(QByteArray& live_data);
