// TForm_QuorelGAS: helpers of the tabs' wiring.

#pragma once

// Helpers of the tabs' wiring (Quorel_Page_List_Form.cpp and the files
// beside it).

#include "app/Quorel_Main_Form.h"
#include "core/Quorel_Owner.h"

class Configuration_Page;
class Quorel_Page;
class Quorel_Program;
class QWidget;

// An entry point of a module owned for as long as the window lives.
template <typename Signature, typename Function>
void Own_While(TForm_QuorelGAS& window, Owner_Slot<Signature>& slot, Function fn, const char* what)
{
    Must_Own(slot.Own(std::move(fn)), what);
    QObject::connect(&window, &QObject::destroyed, [&slot]() { slot.Release(); });
}

// The Load dialog of the configuration files: true when a file was chosen
// (and is being loaded).
bool Load_Configuration_File(Quorel_Program& program, TForm_QuorelGAS& window);

// The Calibration tab: the graph with its editor, the map's commands, the
// live values, and undo and redo.
Quorel_Page* Calibration_Tab(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab);
// The correction grids over the Configuration tab.
void Install_Factor_Grids(Quorel_Program& program, TForm_QuorelGAS& window, Configuration_Page& page,
                          QWidget* tab);
