/*
 * Checks the static table of groups, rows and controls that lays out the configuration screen
 * against the field descriptions, parameter codes and English texts. All_Controls flattens every
 * group, row and control into Placed entries and skips empty slots. Where turns an entry into a
 * readable label for failure messages. The tests check that each bound field or flag has exactly
 * one control, that editing ranges and steps display exactly with the control's decimals, and that
 * names follow their kind's prefix. They also check that rows are packed and ordered and that
 * every caption and hint has English text.
 */
#include "config/Quorel_CFG_Rows.h"
#include "config/Quorel_Config_Fields.h"
#include "language/Quorel_Language_En.h"

#include <QSet>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using K = CFG_Control_Kind;

// Holds pointers to one control together with the row and group it sits in, so that messages can
// name all three.
struct Placed
{
    const CFG_Group* Group;
    const CFG_Row* Row;
    const CFG_Control* Control;
};

std::vector<Placed> All_Controls()
{
    // Walks the groups in table order, then their rows, then their controls, and leaves out slots
    // of kind None.
    std::vector<Placed> all;
    for (const CFG_Group& group : CFG_Groups())
        for (const CFG_Row& row : group.Rows)
            for (const CFG_Control& control : row.Controls)
                if (control.Kind != K::None)
                    all.push_back({&group, &row, &control});
    return all;
}

std::string Where(const Placed& p) { return std::string(p.Row->Label) + " / " + p.Control->Name; }

// value / divisor shown with `decimals` decimals is exact.
bool Shown_Exactly(long long value, int divisor, int decimals)
{
    // Multiplies by 10 once per decimal and checks that the divisor divides the result: 25 with
    // divisor 10 and one decimal gives 250, which divides, so 2.5 is exact; with no decimals, 25 %
    // 10 is 5, so it is not.
    long long scaled = value;
    for (int i = 0; i < decimals; ++i)
        scaled *= 10;
    return scaled % divisor == 0;
}

TEST(CFG_Rows, EveryBoundFieldHasItsDescriptionAndItsStepsShowExactly)
{
    // numbers and flags hold the descriptions already bound, so a second control on the same field
    // fails; bound counts both kinds together.
    QSet<const void*> numbers, flags;
    int bound = 0;
    for (const Placed& p : All_Controls()) {
        const CFG_Control& c = *p.Control;
        if (c.Number) {
            const Int_Field_Description* field = Find_Int_Field(c.Number);
            ASSERT_NE(field, nullptr) << Where(p);
            EXPECT_FALSE(numbers.contains(field)) << Where(p) << ": a field has one control";
            numbers.insert(field);
            ++bound;
            // Display controls only show a value, so the range, code and step checks below apply
            // only to editing controls.
            if (c.Kind == K::Display)
                continue;
            // An editing control takes its range and step from the field.
            EXPECT_TRUE(field->Ranged) << Where(p);
            EXPECT_LT(field->Min, field->Max) << Where(p);
            EXPECT_NE(Parameter_Code_Of(c.Number), 0) << Where(p) << ": an edit is sent with its code";
            // Min, Max and both steps must each divide exactly into the control's divisor at its
            // shown decimals.
            for (int value : {field->Min, field->Max, field->Step, field->Step_Above})
                EXPECT_TRUE(Shown_Exactly(value, c.Divisor, c.Decimals))
                    << Where(p) << ": " << value << " / " << c.Divisor << " with " << c.Decimals << " decimals";
            if (c.Whole_Tenths) {
                EXPECT_EQ(field->Step % 10, 0) << Where(p) << ": whole tenths hide smaller steps";
                EXPECT_EQ(field->Min % 10, 0) << Where(p);
            }
        }
        if (c.Kind == K::Flag) {
            ASSERT_NE(c.Flag, nullptr) << Where(p);
            // Flags are matched by member pointer in Flag_Fields, and the address of the found
            // description is what marks it as used.
            const auto flag = std::find_if(Flag_Fields().begin(), Flag_Fields().end(),
                                           [&c](const Flag_Field_Description& f) { return f.Member == c.Flag; });
            ASSERT_NE(flag, Flag_Fields().end()) << Where(p);
            EXPECT_FALSE(flags.contains(&*flag)) << Where(p) << ": a flag has one box";
            flags.insert(&*flag);
            EXPECT_NE(Parameter_Code_Of(c.Flag), 0) << Where(p);
            ++bound;
        }
        if (c.Kind == K::Number) {
            EXPECT_NE(c.Number, nullptr) << Where(p);
        }
    }
    // The total of numeric and flag bindings must exceed 60.
    EXPECT_GT(bound, 60);
}

TEST(CFG_Rows, NamesAreUniqueAndSayWhatTheyAre)
{
    // One set covers group names, row labels and control names, so a name may not repeat across
    // these levels either.
    QSet<QString> names;
    auto unique = [&names](const char* name) {
        EXPECT_FALSE(names.contains(QLatin1String(name))) << name;
        names.insert(QLatin1String(name));
    };
    for (const CFG_Group& group : CFG_Groups()) {
        EXPECT_TRUE(QLatin1String(group.Name).startsWith(QLatin1String("GroupBox_CFG_"))) << group.Name;
        unique(group.Name);
        for (const CFG_Row& row : group.Rows) {
            EXPECT_TRUE(QLatin1String(row.Label).startsWith(QLatin1String("Label_CFG_"))) << row.Label;
            unique(row.Label);
        }
    }
    // Each control kind has its own name prefix; controls of kinds not listed here get no prefix
    // check.
    const std::pair<K, const char*> prefixes[] = {{K::Number, "UpDown_CFG_"},
                                                  {K::Flag, "CheckBox_CFG_"},
                                                  {K::List, "ComboBox_CFG_"},
                                                  {K::Display, "Edit_CFG_"}};
    for (const Placed& p : All_Controls()) {
        unique(p.Control->Name);
        for (const auto& [kind, prefix] : prefixes)
            if (p.Control->Kind == kind) {
                EXPECT_TRUE(QLatin1String(p.Control->Name).startsWith(QLatin1String(prefix))) << Where(p);
            }
    }
}

TEST(CFG_Rows, RowsAreWellFormed)
{
    // Groups must carry Option_Row 0, 1, 2 and so on in table order, ending with exactly 10
    // groups.
    int option_row = 0;
    for (const CFG_Group& group : CFG_Groups()) {
        EXPECT_EQ(group.Option_Row, option_row++) << group.Name << ": the groups follow the option list";
        ASSERT_FALSE(group.Rows.empty()) << group.Name;
        // sensor_row starts false in each group, so a Software row needs a Sensor row earlier in
        // the same group.
        bool sensor_row = false;
        for (const CFG_Row& row : group.Rows) {
            // The controls fill the row from the left.
            const auto first_empty = std::find_if(row.Controls.begin(), row.Controls.end(),
                                                  [](const CFG_Control& c) { return c.Kind == K::None; });
            // From the first None slot onward, every slot must be None and have no name.
            EXPECT_TRUE(std::all_of(first_empty, row.Controls.end(), [](const CFG_Control& c) {
                return c.Kind == K::None && c.Name == nullptr;
            })) << row.Label;
            if (row.Value_First) {
                // A Value_First row starts with a flag followed by its number.
                EXPECT_EQ(row.Controls[0].Kind, K::Flag) << row.Label;
                EXPECT_EQ(row.Controls[1].Kind, K::Number) << row.Label;
            }
            if (row.Level == CFG_Row_Level::Software) {
                EXPECT_TRUE(sensor_row) << row.Label << ": takes the place of a sensor row above it";
            }
            sensor_row = sensor_row || row.Level == CFG_Row_Level::Sensor;
        }
    }
    EXPECT_EQ(option_row, 10);
}

TEST(CFG_Rows, EveryCaptionAndHintHasItsText)
{
    for (const CFG_Group& group : CFG_Groups()) {
        EXPECT_FALSE(English_Text(QLatin1String(group.Name)).isEmpty()) << group.Name;
        for (const CFG_Row& row : group.Rows) {
            EXPECT_FALSE(English_Text(QLatin1String(row.Hint)).isEmpty()) << row.Label << " " << row.Hint;
            // A row label may lack English text only when the row has a Fallback.
            EXPECT_TRUE(row.Fallback || !English_Text(QLatin1String(row.Label)).isEmpty()) << row.Label;
            if (row.Other_Caption) {
                EXPECT_FALSE(English_Text(QLatin1String(row.Other_Caption)).isEmpty()) << row.Other_Caption;
            }
        }
    }
}

}   // namespace
