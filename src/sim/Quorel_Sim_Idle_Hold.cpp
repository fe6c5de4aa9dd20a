/*
 * Updates the idle hold from work-mode bytes and zeroes live-data injection times.
 */
#include "sim/Quorel_Sim_Idle_Hold.h"

void Sim_Idle_Hold::Work_Mode_Request(quint8 mode)
{
    const quint8 work_mode = mode & 0x7F;
    // Gas (4) or other modes leave the hold unchanged.
    if (work_mode == 1)
        holding_ = (mode & Calibration_Flag) != 0;
    else if (work_mode == 2)
        holding_ = false;
}

void Sim_Clear_Injection_Times(QByteArray& live_data)
{
    // answer bytes 10..41: petrol then gas times of injectors 1..8
    for (int i = 8; i < 40 && i < live_data.size(); ++i)
        live_data[i] = 0;
}
