#pragma once

// The flags of the link that many modules read, and the one request code
// through which every module asks for ECU traffic.
struct Link_State
{
    bool Link_Open = false;
    bool ECU_Connected = false;
    bool Loader_Mode = false;
    int Pending_Request = 0;
    // The work mode the ECU last reported ("Automat" until then); the
    // work-mode request steps on from it.
    int Work_Mode = 2;
};
