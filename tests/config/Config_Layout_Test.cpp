/*
 * Checks the code layout table that drives the codec against the parameter lists and the field
 * descriptions. Every listed code must have exactly one entry, the bits of its two parts must not
 * overlap, and every carried field must have exactly one place. Numbers, option texts and flags
 * must survive an encode and decode through that place. Slot_Of rearranges the encoded pair into
 * the order the ECU returns, so each check decodes exactly what a reply would hold. For_Each_Part
 * visits each part that has a place.
 */
#include "config/Quorel_Config_Codec.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Layout.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Temperature_Table.h"

#include "Test_Print.h"

#include <QBuffer>

#include "Falling_Table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using C = Configuration_Class;

// Version 417 selects the largest parameter list, which these tests treat as the set of all codes.
Configuration_Class Defaults()
{
    Configuration_Class config;
    Set_Config_Defaults(config, false, Model_Names{});
    config.Inject_Num = 4;
    config.Version_Number = 417;
    return config;
}


// The slot as the ECU gives it back: a 16-bit value low byte first, flags
// and two 8-bit values in their written order.
std::pair<quint8, quint8> Slot_Of(quint8 code, std::pair<quint8, quint8> written)
{
    // The same written-order codes as in the reply frame: their pair is returned as written, and
    // any other code's 16-bit value is swapped to low byte first.
    const std::string in_written_order = "AB^_`abcdefghijklotu";
    if (in_written_order.find(char(code)) != std::string::npos)
        return written;
    return {written.second, written.first};
}

// Every part of the table with the code it belongs to.
template <typename Visit>
void For_Each_Part(Visit visit)
{
    // Parts marked None are skipped, so visitors see only parts that carry something.
    for (const Code_Layout& layout : Code_Layouts())
        for (const Layout_Part& part : layout.Parts)
            if (part.Place != Layout_Place::None)
                visit(layout.Code, part);
}

}   // namespace

TEST(Config_Layout, Every_Listed_Code_Has_Exactly_One_Entry)
{
    // Every code of the other versions' lists is expected to be in this one, so it serves as the
    // set of all codes.
    const QVector<quint8> all_codes = Parameter_List(417);
    for (int version : {415, 416, 417, 615, 616, 617, 815, 816, 817}) {
        for (quint8 code : Parameter_List(version)) {
            int entries = 0;
            for (const Code_Layout& layout : Code_Layouts())
                entries += layout.Code == code;
            // A code listed twice would let encode and decode pick different entries.
            EXPECT_EQ(entries, 1) << version << " " << code;
            const Code_Layout* found = Find_Code_Layout(code);
            ASSERT_NE(found, nullptr) << code;
            EXPECT_EQ(found->Code, code);
            // The first part of an entry is the one that always has a place.
            EXPECT_NE(found->Parts[0].Place, Layout_Place::None) << code;
        }
    }
    // The reverse check: the table holds no code outside the 417 list.
    for (const Code_Layout& layout : Code_Layouts())
        EXPECT_TRUE(all_codes.contains(layout.Code)) << layout.Code;

    // Codes outside the parameters have no entry: two zero bytes, nothing read.
    const Configuration_Class config = Defaults();
    // Codes with no entry encode as 0, 0 and are ignored when read, even with every bit set.
    for (int code : {0, int('@'), int('v'), 255}) {
        EXPECT_EQ(Find_Code_Layout(quint8(code)), nullptr) << code;
        EXPECT_EQ(Encode_Code(quint8(code), config, Encode_Inputs{}), (std::pair<quint8, quint8>{0, 0})) << code;
        Configuration_Class back = config;
        Decode_Code(quint8(code), 0xFF, 0xFF, back, nullptr);
        EXPECT_EQ(back, config) << code;
    }
}

TEST(Config_Layout, Parts_Do_Not_Overlap_And_Each_Field_Has_One_Place)
{
    for (const Code_Layout& layout : Code_Layouts()) {
        const quint16 first = Part_Bits(layout.Parts[0]);
        const quint16 second = Part_Bits(layout.Parts[1]);
        EXPECT_NE(first, 0) << layout.Code;
        // A bit used by both parts would let one value overwrite the other.
        EXPECT_EQ(first & second, 0) << layout.Code;
    }

    // Member pointers have no order: lists, counted by search.
    std::vector<int C::*> numbers;
    std::vector<bool C::*> flags;
    std::vector<QString C::*> texts;
    For_Each_Part([&](quint8 code, const Layout_Part& part) {
        switch (part.Conversion) {
        case Layout_Conversion::Flags:
            // Flag parts may hold empty slots for unused bits; only real members are counted.
            for (auto member : part.Flags)
                if (member)
                    flags.push_back(member);
            break;
        case Layout_Conversion::Index:
            ASSERT_NE(part.Text, nullptr) << code;
            texts.push_back(part.Text);
            break;
        // A measuring part carries a bit from Encode_Inputs, not a record field.
        case Layout_Conversion::Measuring: break;
        default:
            ASSERT_NE(part.Number, nullptr) << code;
            numbers.push_back(part.Number);
            break;
        }
    });

    // Fields that no code carries. MAP_OffSet and GPG_2Fuel_Temp are not in this list, since each
    // has a place in the table.
    const std::set<std::string> numbers_not_carried = {"Work_Gas",     "Work_Petrol", "MAP_Sensor_Aver_Freq",
                                                       "Lambda_Scale", "ST_Set",      "ST_Remains",
                                                       "ST_Speed"};
    for (const Int_Field_Description& field : Int_Fields()) {
        const int places = int(std::count(numbers.begin(), numbers.end(), field.Member));
        EXPECT_EQ(places, numbers_not_carried.count(field.Key) ? 0 : 1) << field.Key;
    }
    for (const Flag_Field_Description& field : Flag_Fields()) {
        const int places = int(std::count(flags.begin(), flags.end(), field.Member));
        EXPECT_EQ(places, std::string(field.Key) == "MAP_Sensor_C2_Absolute" ? 0 : 1) << field.Key;
    }
    for (auto member : {&C::RPM_Divider, &C::Inject_Type, &C::Pump_Type, &C::Level_Type, &C::MAP_Sensor_Type,
                        &C::Lambda_Type})
        EXPECT_EQ(std::count(texts.begin(), texts.end(), member), 1);
    // Six text members in all, each in one place, so no code carries a text twice.
    EXPECT_EQ(texts.size(), 6u);
}

// Each number below, at and above its range comes back limited to its range.
// An RPM period and a 2.5 V code may read back up to 2 above, the smallest
// code that reaches the value.
TEST(Config_Layout, Numbers_Read_Back_As_Their_Clamped_Values)
{
    const Temperature_Table table = Falling_Table();
    For_Each_Part([&](quint8 code, const Layout_Part& part) {
        // Written-only parts are never decoded, so their values cannot be read back.
        if (!part.Number || part.Written_Only)
            return;
        const Int_Field_Description* field = Find_Int_Field(part.Number);
        ASSERT_NE(field, nullptr) << code;
        ASSERT_TRUE(field->Ranged) << field->Key;
        // Rounds half the range down to the step grid. For example, Min 0, Max 100, Step 5 gives
        // 100 / 2 = 50, 50 / 5 = 10, 10 × 5 = 50.
        const int middle = field->Min + (field->Max - field->Min) / 2 / field->Step * field->Step;
        const int tolerance =
            part.Conversion == Layout_Conversion::RPM || part.Conversion == Layout_Conversion::Volts25 ? 2 : 0;
        // Values 50 outside each end of the range check clamping on both sides.
        for (int value : {field->Min - 50, field->Min, field->Default, middle, field->Max, field->Max + 50}) {
            for (bool measuring : {false, true}) {
                Configuration_Class config = Defaults();
                // Flags sharing the code must not disturb the value.
                for (const Flag_Field_Description& flag : Flag_Fields())
                    config.*flag.Member = true;
                config.*part.Number = value;
                const int expected = Clamped_Value(config, *field);

                const auto written = Encode_Code(code, config, Encode_Inputs{&table, measuring});
                const auto [b0, b1] = Slot_Of(code, written);
                Configuration_Class back = config;
                // A sentinel outside every range, so a decode that writes nothing fails the bounds
                // below.
                back.*part.Number = -12345;
                // The table is passed to decode as well, so conversions that need it read back the
                // same way they were written.
                Decode_Code(code, b0, b1, back, &table);
                EXPECT_GE(back.*part.Number, expected) << field->Key << " " << value;
                EXPECT_LE(back.*part.Number, expected + tolerance) << field->Key << " " << value;
            }
        }
    });
}

TEST(Config_Layout, Texts_And_Flags_Read_Back)
{
    For_Each_Part([&](quint8 code, const Layout_Part& part) {
        if (part.Conversion == Layout_Conversion::Index) {
            QStringList texts = Option_Texts(part.List);
            ASSERT_FALSE(texts.isEmpty());
            const QString unknown = QStringLiteral("no such entry");
            // An entry not in the list, expected back as Option_Error_Text.
            texts << unknown;
            for (const QString& text : texts) {
                Configuration_Class config = Defaults();
                config.*part.Text = text;
                const auto [b0, b1] = Slot_Of(code, Encode_Code(code, config, Encode_Inputs{}));
                Configuration_Class back;
                Decode_Code(code, b0, b1, back, nullptr);
                EXPECT_EQ(back.*part.Text, text == unknown ? QString(Option_Error_Text) : text) << code;
            }
        }
        if (part.Conversion == Layout_Conversion::Flags) {
            for (auto member : part.Flags) {
                if (!member)
                    continue;
                // The flag alone on, then alone off among flags that are on.
                for (bool on : {true, false}) {
                    Configuration_Class config = Defaults();
                    for (const Flag_Field_Description& flag : Flag_Fields())
                        config.*flag.Member = !on;
                    config.*member = on;
                    const auto [b0, b1] = Slot_Of(code, Encode_Code(code, config, Encode_Inputs{}));
                    Configuration_Class back = config;
                    // Starts the flag at the opposite value, so the decoder has to set it.
                    back.*member = !on;
                    Decode_Code(code, b0, b1, back, nullptr);
                    EXPECT_EQ(back.*member, on) << code;
                    EXPECT_EQ(back, config) << code;
                }
            }
        }
    });
}

// Codes of two 8-bit values: the first value is byte 1 and the first byte of
// the slot.
TEST(Config_Layout, First_Value_Of_A_Pair_Is_Byte_1)
{
    struct Case
    {
        char code;
        int C::*first;
        int first_value;
        int C::*second;
        int second_value;
        int byte_1;
        int byte_2;
    };
    const Case cases[] = {
        {'a', &C::GP_MinPetTime, 11, &C::GP_MinGasTime, 12, 11, 12},
        {'b', &C::GP_MaxPetTime, 130, &C::Pump_MeasureDelay, 140, 130, 140},
        {'c', &C::GP_StoreInterval, 15, &C::GP_BackStepNum, 7, 15, 7},
        {'d', &C::GP_Time, 17, &C::GPG_CutOff_Cycles, 180, 17, 180},
        {'i', &C::PG_PrimingTime_1, 40, &C::PG_PrimingTime_2, 60, 20, 30},
        {'j', &C::PG_PrimingTime_3, 80, &C::PG_PrimingTime_4, 100, 40, 50},
        {'k', &C::PG_PrimingTime_5, 120, &C::PG_PrimingTime_6, 140, 60, 70},
        {'l', &C::Pump_Hydr_Cond_Time_On, 21, &C::Pump_Hydr_Cond_Time_Off, 22, 21, 22},
        {'o', &C::GPG_2Fuel_Period, 23, &C::GPG_2Fuel_Delay, 24, 23, 24},
        {'t', &C::GPG_2Fuel_Time_11, 25, &C::GPG_2Fuel_Time_12, 26, 25, 26},
        {'u', &C::GPG_2Fuel_Time_21, 27, &C::GPG_2Fuel_Time_22, 28, 27, 28},
    };
    for (const Case& c : cases) {
        Configuration_Class config = Defaults();
        config.*c.first = c.first_value;
        config.*c.second = c.second_value;
        const auto [byte_1, byte_2] = Encode_Code(quint8(c.code), config, Encode_Inputs{});
        EXPECT_EQ(byte_1, c.byte_1) << c.code;
        EXPECT_EQ(byte_2, c.byte_2) << c.code;
        Configuration_Class back;
        // Pairs are decoded in written order, with no swap.
        Decode_Code(quint8(c.code), quint8(c.byte_1), quint8(c.byte_2), back, nullptr);
        EXPECT_EQ(back.*c.first, c.first_value) << c.code;
        EXPECT_EQ(back.*c.second, c.second_value) << c.code;
    }
}
