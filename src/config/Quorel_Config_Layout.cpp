/*
 * Describes, as one constant table, how the two bytes of each parameter code 'A' through 'u' map
 * to fields of Configuration_Class, and offers lookups over that table. Small constexpr helpers
 * build each Layout_Part from a member pointer, a place and a conversion, and each code lists up
 * to two parts. A static_assert proves that the entries run in code order, which lets
 * Find_Code_Layout index the table directly. Option_Field_Of searches the Index parts for an
 * option list, Read_Low_Byte_First picks the byte order from the places, and Part_Bits gives the
 * mask of the 16-bit value that a part owns.
 */
#include "config/Quorel_Config_Layout.h"

#include <algorithm>

namespace {

using C = Configuration_Class;
using P = Layout_Place;
using K = Layout_Conversion;
using Flag_Bits = std::array<bool C::*, 8>;

// Builds a numeric part for an int field. Text stays null and Flags stays all null, so only Number
// is read for this part. Scale defaults to 1, which leaves the value unscaled.
constexpr Layout_Part Number(P place, K conversion, int C::*member, int scale = 1)
{
    Layout_Part part;
    part.Place = place;
    part.Conversion = conversion;
    part.Number = member;
    part.Scale = scale;
    return part;
}

// Shorthands that fix the place and the conversion. Word, Pressure and RPM take the whole 16-bit
// value, while Byte and Half take the byte passed in.
constexpr Layout_Part Word(int C::*member, int scale = 1) { return Number(P::Word, K::Plain, member, scale); }
constexpr Layout_Part Pressure(int C::*member, int scale = 1) { return Number(P::Word, K::Pressure, member, scale); }
constexpr Layout_Part RPM(int C::*member) { return Number(P::Word, K::RPM, member); }
constexpr Layout_Part Byte(P place, int C::*member) { return Number(place, K::Plain, member); }
constexpr Layout_Part Half(P place, int C::*member) { return Number(place, K::Half, member); }

// A part whose text field travels as its 1-based position in the option list; Number stays null.
constexpr Layout_Part Index(P place, Option_List list, QString C::*member)
{
    Layout_Part part;
    part.Place = place;
    part.Conversion = K::Index;
    part.Text = member;
    part.List = list;
    return part;
}

// Each of the eight member pointers is one bit, index 0 for bit 0. A shorter initializer list
// leaves the remaining pointers null, so those bits go out as 0.
constexpr Layout_Part Flags(P place, Flag_Bits bits)
{
    Layout_Part part;
    part.Place = place;
    part.Conversion = K::Flags;
    part.Flags = bits;
    return part;
}

// Takes the part by value and returns the marked copy, so it can wrap any helper inside the table
// initializer.
constexpr Layout_Part Written_Only(Layout_Part part)
{
    part.Written_Only = true;
    return part;
}

// Has no field of its own. Part_Bits maps it to bit 7 of byte 1, which is 0x8000 of the 16-bit
// value, beside the 10-bit code of 'F'.
constexpr Layout_Part Measuring_Flag()
{
    Layout_Part part;
    part.Place = P::Byte_1;
    part.Conversion = K::Measuring;
    return part;
}

// Byte 1 and byte 2 as written. A 16-bit value goes high byte first.
constexpr std::array<Code_Layout, 53> Layout_Table = {{
    {'A', {Flags(P::Byte_1, {&C::Lambda_ON, &C::Pump_Dry_Test_ON, &C::MonoInject, &C::GP_PressMore_ON,
                             &C::GP_PressLow_ON, &C::NoSequentInject, &C::Polarity_Pulse_ON, &C::GP_PressLess_ON}),
           Flags(P::Byte_2, {&C::GPG_RPM_Temp_ON, &C::RPM_AutoFilter_ON, &C::PG_DualFuelInject_ON, &C::GPG_2Fuel_ON,
                             &C::Petrol_Filter_ON, &C::Petrol_Pass_ON, &C::Pump_Hydr_Cond_ON, &C::Inject_Delay_ON})}},
    {'B', {Flags(P::Byte_1, {nullptr, &C::RPM_Virtual_ON, nullptr, nullptr, nullptr, nullptr, &C::PG_GAS_Accident_ON,
                             &C::MAZDA_Mode_ON}),
           Flags(P::Byte_2, {&C::GPG_RPM_Idle_ON, &C::GPG_CutOff_Cycles_ON, &C::PG_GAS_Hot_Engine_ON, nullptr,
                             &C::ST_Block_Gas})}},
    {'C', {Word(&C::MAP_Sensor_C1)}},
    {'D', {Word(&C::MAP_Sensor_C2)}},
    {'E', {Written_Only(Pressure(&C::MAP_OffSet))}},
    // The measuring flag lies outside the 10-bit code.
    {'F', {Number(P::Low_10_Bits, K::Volts25, &C::RPM_Sensitiv), Measuring_Flag()}},
    {'G', {Number(P::Word, K::Filter, &C::RPM_Filter)}},
    {'H', {Pressure(&C::PG_PressInject)}},
    {'I', {RPM(&C::PG_RPM)}},
    {'J', {Pressure(&C::GP_PressMore, 100)}},   // whole bar
    {'K', {Pressure(&C::GP_PressLess)}},
    {'L', {Pressure(&C::GP_PressDrop)}},
    {'M', {Pressure(&C::GP_PressRise)}},
    {'N', {Pressure(&C::GP_PressInit)}},
    {'O', {RPM(&C::GPG_RPM_Petrol)}},
    {'P', {RPM(&C::GPG_RPM_Gas)}},
    {'Q', {RPM(&C::GPG_RPM_Idle)}},
    {'R', {Word(&C::Inject_Range, 1000)}},   // ms sent in µs
    {'S', {Word(&C::Inject_Start)}},
    {'T', {Word(&C::Inject_Duty)}},
    {'U', {Word(&C::Inject_Period)}},
    {'V', {Word(&C::Petrol_Filter_Time)}},
    {'W', {Pressure(&C::Pump_PressRise)}},
    {'X', {Number(P::Low_10_Bits, K::Plain, &C::Level1),
           Flags(P::Byte_1, {nullptr, nullptr, nullptr, nullptr, &C::Level_Invert, &C::Level_90, &C::Level_Buzzer_ON,
                             &C::GP_Buzzer_ON})}},
    {'Y', {Word(&C::Level2)}},
    {'Z', {Word(&C::Level3)}},
    {'[', {Word(&C::Level4)}},
    {'\\', {Word(&C::Level5)}},
    {']', {Word(&C::GF_ETALON)}},
    {'^', {Index(P::Byte_1, Option_List::RPM_Divider, &C::RPM_Divider),
           Index(P::Byte_2, Option_List::Level_Type, &C::Level_Type)}},
    {'_', {Number(P::Byte_1, K::Zero128, &C::PG_Time), Number(P::Byte_2, K::Zero128, &C::PG_Delay)}},
    {'`', {Half(P::Byte_1, &C::PG_PrimingTime), Byte(P::Byte_2, &C::PG_GAS_Accident_Num)}},
    {'a', {Byte(P::Byte_1, &C::GP_MinPetTime), Byte(P::Byte_2, &C::GP_MinGasTime)}},
    {'b', {Byte(P::Byte_1, &C::GP_MaxPetTime), Byte(P::Byte_2, &C::Pump_MeasureDelay)}},
    {'c', {Byte(P::Byte_1, &C::GP_StoreInterval), Byte(P::Byte_2, &C::GP_BackStepNum)}},
    {'d', {Byte(P::Byte_1, &C::GP_Time), Byte(P::Byte_2, &C::GPG_CutOff_Cycles)}},
    {'e', {Index(P::Byte_1, Option_List::Inject_Type, &C::Inject_Type), Byte(P::Byte_2, &C::Inject_Num)}},
    {'f', {Number(P::Byte_1, K::Factor, &C::Petrol_Filter_Factor),
           Number(P::Byte_2, K::Factor, &C::MAZDA_Mode_Factor)}},
    {'g', {Index(P::Byte_1, Option_List::Pump_Type, &C::Pump_Type), Byte(P::Byte_2, &C::Pump_Time)}},
    {'h', {Index(P::Byte_1, Option_List::MAP_Sensor_Type, &C::MAP_Sensor_Type),
           Index(P::Byte_2, Option_List::Lambda_Type, &C::Lambda_Type)}},
    {'i', {Half(P::Byte_1, &C::PG_PrimingTime_1), Half(P::Byte_2, &C::PG_PrimingTime_2)}},
    {'j', {Half(P::Byte_1, &C::PG_PrimingTime_3), Half(P::Byte_2, &C::PG_PrimingTime_4)}},
    {'k', {Half(P::Byte_1, &C::PG_PrimingTime_5), Half(P::Byte_2, &C::PG_PrimingTime_6)}},
    {'l', {Byte(P::Byte_1, &C::Pump_Hydr_Cond_Time_On), Byte(P::Byte_2, &C::Pump_Hydr_Cond_Time_Off)}},
    {'m', {Word(&C::Inject_Delay)}},
    {'n', {Number(P::Word, K::Temperature, &C::GPG_2Fuel_Temp)}},
    {'o', {Byte(P::Byte_1, &C::GPG_2Fuel_Period), Byte(P::Byte_2, &C::GPG_2Fuel_Delay)}},
    {'p', {RPM(&C::GPG_2Fuel_RPM_1)}},
    {'q', {RPM(&C::GPG_2Fuel_RPM_2)}},
    {'r', {Word(&C::GPG_2Fuel_Petrol_1)}},
    {'s', {Word(&C::GPG_2Fuel_Petrol_2)}},
    {'t', {Byte(P::Byte_1, &C::GPG_2Fuel_Time_11), Byte(P::Byte_2, &C::GPG_2Fuel_Time_12)}},
    {'u', {Byte(P::Byte_1, &C::GPG_2Fuel_Time_21), Byte(P::Byte_2, &C::GPG_2Fuel_Time_22)}},
}};

// Every code from 'A' on, one entry each, so that a code finds its entry
// by position.
constexpr bool In_Code_Order()
{
    // Entry i must carry code 'A' + i, so the 53 entries cover 'A' (65) through 'u' (117) with no
    // gap and no duplicate. A reordered or missing row stops the build.
    for (size_t i = 0; i < Layout_Table.size(); ++i)
        if (Layout_Table[i].Code != 'A' + i)
            return false;
    return true;
}
static_assert(In_Code_Order());

}   // namespace

// The span views the static table, so it stays valid for the whole run of the program.
std::span<const Code_Layout> Code_Layouts() { return Layout_Table; }

const Code_Layout* Find_Code_Layout(quint8 code)
{
    // Codes below 'A' or past the last entry have no layout. For 'v', 'v' - 'A' = 53, which equals
    // the size, so it is refused. Indexing by code - 'A' relies on In_Code_Order.
    if (code < 'A' || code - 'A' >= int(Layout_Table.size()))
        return nullptr;
    return &Layout_Table[code - 'A'];
}

// Returns the text member and the code of the first Index part that uses list, scanning in code
// order. For example, Option_List::Lambda_Type yields the Lambda_Type member and code 'h'. A list
// that no part uses gives a null member and code 0.
Option_Field Option_Field_Of(Option_List list)
{
    for (const Code_Layout& layout : Layout_Table)
        for (const Layout_Part& part : layout.Parts)
            if (part.Conversion == Layout_Conversion::Index && part.List == list)
                return {part.Text, layout.Code};
    return {};
}

// True as soon as one part spans the 16-bit value. 'X' mixes a 10-bit number with byte-1 flags and
// still counts as 16-bit, while a code made only of byte parts, such as 'a', keeps its written
// order.
bool Read_Low_Byte_First(const Code_Layout& layout)
{
    return std::any_of(layout.Parts.begin(), layout.Parts.end(), [](const Layout_Part& part) {
        return part.Place == P::Word || part.Place == P::Low_10_Bits;
    });
}

quint16 Part_Bits(const Layout_Part& part)
{
    // Byte 1 is the high byte, so flag and measuring bits placed there move up by 8.
    const int shift = part.Place == P::Byte_1 ? 8 : 0;
    switch (part.Conversion) {
    // Only bits with a non-null member are set. For 'B' byte 1, the members at bits 1, 6 and 7
    // give 0xC2, which is shifted to 0xC200. 'B' byte 2 gives 0x0017.
    case K::Flags: {
        quint16 bits = 0;
        for (size_t bit = 0; bit < part.Flags.size(); ++bit)
            if (part.Flags[bit])
                bits |= quint16(1u << (bit + shift));
        return bits;
    }
    case K::Measuring: return quint16(0x80u << shift);
    default: break;
    }
    // Every other conversion owns its whole place. For example, 'X' takes 0x03FF for the level,
    // while its byte-1 flags give 0xF000.
    switch (part.Place) {
    case P::None: return 0;
    case P::Word: return 0xFFFF;
    case P::Low_10_Bits: return 0x03FF;
    case P::Byte_1: return 0xFF00;
    case P::Byte_2: return 0x00FF;
    }
    // Reached only for a Place value outside the enumerators, and gives an empty mask.
    return 0;
}
