#pragma once

#include "config/Quorel_CFG_Editor.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Option_Lists.h"

#include <array>
#include <span>

// The rows of the Configuration tab's option groups 1 to 10 as data: each
// row's caption and hint keys and its controls from left to right, each
// control with its object name, the field it edits, how the field is shown
// and the enabling rule it follows. The tab builds its groups from here.

enum class CFG_Control_Kind
{
    None,      // no control in this place
    Number,    // spin box over an integer field, with the field's range and step
    Flag,      // check box over a flag
    List,      // editable list of one of the option lists
    Display,   // read-only box: an integer field as it stands, or a live value
    Form,      // made by the tab itself: buttons with actions, radios, derived values
};

struct CFG_Control
{
    CFG_Control_Kind Kind = CFG_Control_Kind::None;
    const char* Name = nullptr;   // object name
    int Configuration_Class::*Number = nullptr;
    bool Configuration_Class::*Flag = nullptr;
    Option_List List = Option_List::RPM_Divider;
    // Shown as value / Divisor with Decimals; with Whole_Tenths as
    // (value div 10) × 10 / Divisor.
    int Divisor = 1;
    int Decimals = 0;
    bool Whole_Tenths = false;
    int Width = 0;   // 0: the kind's usual width
    // Enabled only while this rule holds; nullptr: always.
    bool CFG_Enabling::*Rule = nullptr;
};

// Rows that take turns in one place by the level sensor type: a Software row
// is shown for the "SOFTWARE" type in the place of the Sensor row above it.
enum class CFG_Row_Level
{
    Any,
    Sensor,
    Software,
};

struct CFG_Row
{
    const char* Label = nullptr;   // object name of the caption label, and its text key
    const char* Hint = nullptr;    // hint key of the label and its controls
    std::array<CFG_Control, 4> Controls{};
    const char* Fallback = nullptr;        // caption while no language has the label's key
    const char* Other_Caption = nullptr;   // label key the row takes for other firmware versions
    // The value (control 1) takes the focus before its switch box (control 0).
    bool Value_First = false;
    CFG_Row_Level Level = CFG_Row_Level::Any;
};

struct CFG_Group
{
    int Option_Row;     // 0-based row of the option list that shows the group
    const char* Name;   // object name of the group box, and its text key
    std::span<const CFG_Row> Rows;
};

// The ten groups in the order of the option list.
std::span<const CFG_Group> CFG_Groups();
