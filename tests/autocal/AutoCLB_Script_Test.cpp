/*
 * Tests the script helpers and the step settings without a link: how a script such as "14+25+36"
 * turns into cumulative injector groups, which digits and plus signs the editor accepts, how
 * foreign text is cut down, the defaults for each injector count, and reading and writing the ini
 * keys with their clamping. Ini_Of turns literal ini text into an Ini_File through an in-memory
 * buffer, so Read is tested without files.
 */
#include "autocal/Quorel_AutoCLB_Script.h"
#include "settings/Quorel_Ini.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

Ini_File Ini_Of(const QByteArray& text)
{
    // Copied into a non-const array because QBuffer works on a pointer to it; a failed load is
    // only an EXPECT, and the ini is still returned.
    QByteArray bytes = text;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Ini_File ini;
    EXPECT_TRUE(ini.Ini_Load(buffer));
    return ini;
}

// Each group adds the next part to the ones before: "14+25+36" gives 14, 1425, 142536. A trailing
// plus adds no empty group, and Stored drops it.
TEST(AutoCLB_Script, CumulativeGroupsOfAScript)
{
    const struct
    {
        const char* script;
        QStringList groups;
    } cases[] = {
        {"1+2+3+4", {"1", "12", "123", "1234"}},
        {"14+25+36", {"14", "1425", "142536"}},
        {"15+26+37+48", {"15", "1526", "152637", "15263748"}},
        {"1+2+", {"1", "12"}},
        {"21", {"21"}},
        {"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ACB_Script::Cumulative_Groups(c.script), c.groups) << c.script;
        EXPECT_EQ(ACB_Script::Group_Count(c.script), c.groups.size()) << c.script;
    }
    EXPECT_EQ(ACB_Script::Stored("1+2+"), "1+2");
}

// A digit already in the script is refused ("1+2" with 2). A plus is refused on an empty script,
// after a plus, once every injector up to inject_num is named, or at six groups.
TEST(AutoCLB_Script, EditorRulesForDigitsAndPlus)
{
    const struct
    {
        const char* script;
        int inject_num;
        int digit;
        bool digit_ok, plus_ok;
    } cases[] = {
        {"1+2+3+4", 4, 4, false, false},   // every injector named
        {"1+2", 4, 3, true, true},
        {"1+2", 4, 2, false, true},
        {"1+2+", 4, 3, true, false},       // never two "+" in a row
        {"", 4, 1, true, false},           // never a leading "+"
        {"1+2+3+4+5+6", 8, 7, false, false},   // six groups at most
        {"12", 2, 3, true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ACB_Script::Can_Add_Digit(c.script, c.digit), c.digit_ok) << c.script << " " << c.digit;
        EXPECT_EQ(ACB_Script::Can_Add_Plus(c.script, c.inject_num), c.plus_ok) << c.script;
    }
}

// Letters, 9 and 0, repeated digits, empty groups and groups past the sixth are dropped: "+1++2+"
// and "1+1+2" become "1+2", and "19a0+2" keeps only the 1 of its first group.
TEST(AutoCLB_Script, TextsFromOutsideAreCutToWhatTheEditorBuilds)
{
    const std::pair<const char*, const char*> cases[] = {
        {"1+2+3+4", "1+2+3+4"}, {"+1++2+", "1+2"},   {"1+1+2", "1+2"},
        {"1+2+3+4+5+6+7+8", "1+2+3+4+5+6"},         {"19a0+2", "1+2"},
        {"", ""},               {"++", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(ACB_Script::Sanitized(in), out) << in;
    for (const auto& [in, out] : cases)
        EXPECT_LE(ACB_Script::Group_Count(ACB_Script::Sanitized(in)), 6) << in;
}

// Pause and stabilisation are equal in each default set, given here in seconds and stored times
// 1000; steps past the script's groups are zero.
TEST(AutoCLB_Script, DefaultSetForEachInjectorCount)
{
    const struct
    {
        int injectors;
        const char* script;
        std::array<int, 6> pause, compare;
    } cases[] = {
        {2, "1+2", {5, 10, 0, 0, 0, 0}, {100, 50, 0, 0, 0, 0}},
        {4, "1+2+3+4", {2, 2, 2, 10, 0, 0}, {100, 100, 100, 50, 0, 0}},
        {6, "14+25+36", {2, 2, 5, 5, 5, 10}, {100, 100, 50, 50, 50, 50}},
        {8, "15+26+37+48", {2, 2, 5, 5, 5, 10}, {100, 100, 50, 50, 50, 50}},
    };
    for (const auto& c : cases) {
        ACB_Script_Settings s;
        s.Injector_Count_Changed(c.injectors, nullptr);
        EXPECT_EQ(s.Script, c.script);
        EXPECT_EQ(s.Set_Name, "Default");
        for (int k = 0; k < 6; ++k) {
            EXPECT_EQ(s.Steps[size_t(k)].Pause_Ms, c.pause[size_t(k)] * 1000) << c.injectors << " step " << k + 1;
            EXPECT_EQ(s.Steps[size_t(k)].Stabil_Ms, c.pause[size_t(k)] * 1000);
            EXPECT_EQ(s.Steps[size_t(k)].Compare_Us, c.compare[size_t(k)]);
        }
    }
}

TEST(AutoCLB_Script, StoredStepValuesAreClampedToTheControlsRanges)
{
    ACB_Script_Settings s;
    // The stored script "12+34+" loses its trailing plus. Pause 1000 is cut to Seconds_Max
    // seconds, -5 and a stabilisation of 0 rise to 1 s, comparison 2000 drops to 1000, 3 rises to
    // 5 and 52 becomes 50.
    s.Read(Ini_Of("ACB_SCR_Type ANOTHER\r\nACB_Script_4 12+34+\r\n"
                  "ACB_Pause_Step_1 1000\r\nACB_Stabil_Step_1 0\r\nACB_Compar_Step_1 2000\r\n"
                  "ACB_Pause_Step_2 -5\r\nACB_Stabil_Step_2 7\r\nACB_Compar_Step_2 3\r\n"
                  "ACB_Compar_Step_3 52\r\nACB_Animate False\r\nACB_Default_CLB False\r\n"));
    EXPECT_EQ(s.Set_Name, "ANOTHER");
    EXPECT_EQ(s.Script, "12+34");
    EXPECT_FALSE(s.Animate);
    EXPECT_FALSE(s.Default_CLB);
    EXPECT_EQ(s.Steps[0], (ACB_Step{ACB_Script_Settings::Seconds_Max * 1000, 1000, 1000}));
    EXPECT_EQ(s.Steps[1], (ACB_Step{1000, 7000, 5}));
    EXPECT_EQ(s.Steps[2].Compare_Us, 50);
    // a key without a valid value leaves the value
    ACB_Script_Settings t;
    const ACB_Step before = t.Steps[3];
    // "abc" is not a number, so step 4 keeps its value, and the type Other is not taken: the name
    // stays Default.
    t.Read(Ini_Of("ACB_Pause_Step_4 abc\r\nACB_SCR_Type Other\r\n"));
    EXPECT_EQ(t.Steps[3], before);
    EXPECT_EQ(t.Set_Name, "Default");
}

TEST(AutoCLB_Script, OnlyTheUsersSetWritesItsScriptAndSteps)
{
    // With the Default set only the type and the animation flag are written, not the script or the
    // steps; ANOTHER also writes them, and reading them back gives the same values, step 5
    // included with its own numbers.
    for (const bool another : {false, true}) {
        ACB_Script_Settings s;
        s.Set_Name = another ? "ANOTHER" : "Default";
        s.Script = "2+1+34";
        for (int k = 0; k < 6; ++k)
            s.Steps[size_t(k)] = {(k + 1) * 1000, (k + 2) * 1000, (k + 1) * 15};
        s.Steps[4] = {7000, 8000, 95};
        Ini_File ini;
        // The lookup gives text only for the key ACB_Script_Rem and an empty string for every
        // other key.
        s.Write(ini, [](const QString& key) { return key == "ACB_Script_Rem" ? QString("the script") : QString(); });
        EXPECT_EQ(ini.Ini_Read_Text("ACB_SCR_Type"), s.Set_Name);
        EXPECT_EQ(ini.Ini_Read_Bool("ACB_Animate"), true);
        EXPECT_EQ(ini.Ini_Read_Text("ACB_Script_4").has_value(), another);
        EXPECT_EQ(ini.Ini_Read_Int("ACB_Pause_Step_5").has_value(), another);
        if (!another)
            continue;
        // read back, the same values
        ACB_Script_Settings back;
        back.Read(ini);
        EXPECT_EQ(back.Script, "2+1+34");
        EXPECT_EQ(back.Steps, s.Steps);
    }
}

}   // namespace
