#pragma once

#include <QtGlobal>

// Faults the simulated ECU can show; all can be switched while it runs.
struct Sim_Faults
{
    bool Silence = false;        // requests are taken but never answered
    bool Bad_Checksum = false;   // answer checksum off by one
    bool Wrong_Echo = false;     // answer repeats a different command code
    int Short_Answer = 0;        // bytes cut from the end of every answer
    int Drop_Every = 0;          // every n-th answer byte is lost (0: none)
    int Answer_Every = 1;        // only every n-th request is answered
    bool Port_Vanished = false;  // the device is gone: nothing in, nothing out
    bool No_Petrol_Pulses = false;   // the petrol injector inputs see no pulses
    bool Password_Write_Unanswered = false;   // password writes are neither kept nor acknowledged
    // One byte changed in about this many of every 1000 answers, chosen by a
    // generator started from Corrupt_Seed: the same seed, the same answers.
    int Corrupt_Per_Mille = 0;
    quint32 Corrupt_Seed = 1;

    bool operator==(const Sim_Faults&) const = default;
};
