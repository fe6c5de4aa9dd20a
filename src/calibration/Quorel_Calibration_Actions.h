#pragma once

#include "core/Quorel_Owner.h"

class Calibration_Map;
class Link_Services;

// The Calibration tab's buttons and hot keys (R, T, S, L, D) without their
// widgets.
class Calibration_Actions
{
public:
    Calibration_Actions(Link_Services& link, Calibration_Map& map);

    // The configuration file's Save and Load (the Load dialog; true when a
    // file was loaded), owned by the configuration files.
    Owner_Slot<void()> Save_Configuration;
    Owner_Slot<bool()> Load_Configuration;
    // The graph editor's, once there is one.
    Owner_Slot<void()> Clear_Selection;
    Owner_Slot<void()> Redraw_Graph;

    // Each returns whether it did anything.
    bool Receive();
    bool Transmit();
    bool Save();
    bool Load();
    void Default();

private:
    Link_Services& link_;
    Calibration_Map& map_;
};
