/*
 * Carries out the Calibration tab's actions: link requests that need a connected ECU, file actions
 * passed through owner slots, and the default map. Each returns false when nothing could be done.
 */
#include "calibration/Quorel_Calibration_Actions.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

Calibration_Actions::Calibration_Actions(Link_Services& link, Calibration_Map& map) : link_(link), map_(map) {}

bool Calibration_Actions::Receive()
{
    if (!link_.ECU_Connected)
        return false;
    // The Save_Load_Data setting chooses the whole configuration over the map alone.
    link_.Post_Request(link_.App_Settings.Save_Load_Data ? Request::Read_Configuration : Request::Read_Map);
    return true;
}

bool Calibration_Actions::Transmit()
{
    if (!link_.ECU_Connected)
        return false;
    link_.Post_Request(link_.App_Settings.Save_Load_Data ? Request::Write_Configuration : Request::Write_Map);
    return true;
}

bool Calibration_Actions::Save()
{
    if (!Save_Configuration.Owned())
        return false;
    Save_Configuration();
    return true;
}

bool Calibration_Actions::Load()
{
    if (!Load_Configuration.Owned() || !Load_Configuration())
        return false;
    // The graph is redrawn only after the slot reports a loaded file.
    if (Redraw_Graph.Owned())
        Redraw_Graph();
    return true;
}

void Calibration_Actions::Default()
{
    // The selection is cleared before the map is replaced.
    if (Clear_Selection.Owned())
        Clear_Selection();
    map_.Set_Default_Map();
    if (Redraw_Graph.Owned())
        Redraw_Graph();
}
