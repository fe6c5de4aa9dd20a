#pragma once

// The tabs of the main window, in their order: a tab's id is its place on
// the page control, F1 + its id selects it, and the tab count follows from
// the list. Nowhere else is a tab named by a number.
enum class Tab_Id : int
{
    General,
    Configuration,
    Calibration,
    Oscilloscope,
    AutoCalibration,
    Errors,
    Settings,
    About,
    Count
};

inline constexpr int Tab_Count = int(Tab_Id::Count);

constexpr int Tab_Index(Tab_Id id) { return int(id); }

// The tab at a place of the page control; Tab_Id::Count outside it.
constexpr Tab_Id Tab_At(int index) { return index >= 0 && index < Tab_Count ? Tab_Id(index) : Tab_Id::Count; }

// A tab page's object name, which is also its caption's text key.
constexpr const char* Tab_Name(Tab_Id id)
{
    constexpr const char* names[Tab_Count] = {
        "TabSheet_General",         "TabSheet_Configuration", "TabSheet_Calibration", "TabSheet_Oscilloscope",
        "TabSheet_AutoCalibration", "TabSheet_Errors",        "TabSheet_Settings",    "TabSheet_About",
    };
    return id >= Tab_Id::General && id < Tab_Id::Count ? names[Tab_Index(id)] : "";
}

// Every tab in its order, for walking all of them.
constexpr auto All_Tabs()
{
    struct Range
    {
        struct Iterator
        {
            int at;
            Tab_Id operator*() const { return Tab_Id(at); }
            Iterator& operator++() { return ++at, *this; }
            bool operator!=(const Iterator& other) const { return at != other.at; }
        };
        Iterator begin() const { return {0}; }
        Iterator end() const { return {Tab_Count}; }
    };
    return Range{};
}
