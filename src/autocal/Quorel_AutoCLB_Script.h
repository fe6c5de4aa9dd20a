#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <functional>

class Ini_File;

// A script set: an injector-order script for every supported number of
// injectors and the timings of each step. The program holds one built-in
// set, "Default"; the user's set "ANOTHER" lives in the settings file.
struct ACB_SCR_Class
{
    static constexpr int Max_Steps = 6;
    // Rows of the timing tables: 2, 3, 4, 5 and 6 injectors (8 uses 6).
    static constexpr int Rows = 5;
    using Step_Values = std::array<int, Max_Steps>;

    QString Name;
    // Scripts for 2, 3, 4, 5, 6 and 8 injectors.
    std::array<QString, 6> Scripts;
    std::array<Step_Values, Rows> Pause_S{};      // seconds
    std::array<Step_Values, Rows> Sampling_S{};   // seconds
    std::array<Step_Values, Rows> Compare_Us{};   // µs

    static const ACB_SCR_Class& Default_Set();
    // The script for a count of injectors; a count below 2 counts as 2;
    // empty for a count that has none (7 and above 8).
    QString Script_For(int injectors) const;
    // Index of the timing row for a count (8 uses the row of 6); -1 if none.
    static int Row_For(int injectors);
};

// The script text: digits "1".."8" naming gas injectors, "+" between
// groups; step k puts the injectors of the first k groups on gas.
namespace ACB_Script {
// "14+25+36" gives "14", "1425", "142536".
QStringList Cumulative_Groups(const QString& script);
int Group_Count(const QString& script);
// The stored form: without a trailing "+".
QString Stored(const QString& script);
// Whether the editor may append this injector number, or a "+".
bool Can_Add_Digit(const QString& script, int injector);
bool Can_Add_Plus(const QString& script, int inject_num);
// A text from outside (the settings file) cut to what the editor could
// have built: known digits once each, no leading or doubled "+", at most
// six groups; anything else is dropped.
QString Sanitized(const QString& text);
} // namespace ACB_Script

// One step's timings as the run uses them.
struct ACB_Step
{
    int Pause_Ms = 5000;
    int Stabil_Ms = 5000;
    int Compare_Us = 50;
    bool operator==(const ACB_Step&) const = default;
};

// The auto-calibration keys of the settings file and the script in use.
class ACB_Script_Settings
{
public:
    // Ranges of the editor's controls; file values are clamped to them.
    static constexpr int Seconds_Min = 1, Seconds_Max = 120;
    static constexpr int Compare_Min = 5, Compare_Max = 1000, Compare_Step = 5;
    static inline const QString Default_Name = QStringLiteral("Default");
    static inline const QString Another_Name = QStringLiteral("ANOTHER");

    ACB_Script_Settings();

    bool Animate = true;       // "ACB_Animate"
    bool Default_CLB = true;   // "ACB_Default_CLB"
    QString Set_Name = Default_Name;   // "ACB_SCR_Type"
    int Injector_Count = 4;
    QString Script = QStringLiteral("1+2+3+4");
    std::array<ACB_Step, ACB_SCR_Class::Max_Steps> Steps{};

    // The settings tab's Default: both switches on, the built-in set, four
    // injectors and their script; the step values stay.
    void Defaults();
    // The keys present in the file, values clamped to the controls' ranges.
    // The script key is the one of the injector count.
    void Read(const Ini_File& ini);
    // "ACB_Default_CLB", "ACB_Animate", "ACB_SCR_Type", and for the set
    // "ANOTHER" its script and step values.
    void Write(Ini_File& ini, const std::function<QString(const QString&)>& remark) const;

    // Copies script and timings of a built-in set for the injector count.
    void Take_Set(const ACB_SCR_Class& set);
    // The configuration's number of injectors changed: its default script,
    // then the file's script for that count if it holds one.
    void Injector_Count_Changed(int inject_num, const Ini_File* ini);

    static int Clamp_Seconds(int s);
    static int Clamp_Compare(int us);
};
