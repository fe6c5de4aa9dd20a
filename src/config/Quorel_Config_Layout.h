#pragma once

#include "config/Quorel_Configuration.h"
#include "config/Quorel_Option_Lists.h"

#include <QtGlobal>

#include <array>
#include <span>

// The two bytes of every parameter code as data: which fields of
// Configuration_Class sit where, and through which conversion. The codec's
// one encoder and one decoder read this table.

// Where a part sits, in terms of the two bytes as written (byte 1 first).
enum class Layout_Place : quint8
{
    None,          // no part
    Word,          // the 16-bit value, byte 1 its high byte
    Low_10_Bits,   // bits 0..9 of the 16-bit value
    Byte_1,
    Byte_2,
};

enum class Layout_Conversion : quint8
{
    Plain,         // the value itself, cut to its place
    Pressure,      // 10-bit code through the sensor coefficients C1, C2
    RPM,           // period word
    Volts25,       // 10-bit code over 2.5 V
    Filter,        // value × 25
    Factor,        // byte of 1/1.28
    Temperature,   // 10-bit code through the temperature table
    Half,          // value / 2
    Zero128,       // 0 travels as 128
    Index,         // option-list text as its 1-based position
    Flags,         // eight flags, bit 0 .. bit 7 of the byte
    Measuring,     // bit 7 of the byte while an RPM measuring run is active
};

struct Layout_Part
{
    Layout_Place Place = Layout_Place::None;
    Layout_Conversion Conversion = Layout_Conversion::Plain;
    int Configuration_Class::*Number = nullptr;
    // The field times Scale is converted; decoding divides by it again.
    int Scale = 1;
    QString Configuration_Class::*Text = nullptr;   // Index
    Option_List List = Option_List::RPM_Divider;    // Index
    std::array<bool Configuration_Class::*, 8> Flags{};   // Flags; nullptr: bit sent as 0, ignored when read
    // Sent, but what the ECU gives back is not taken over.
    bool Written_Only = false;
};

struct Code_Layout
{
    quint8 Code = 0;
    std::array<Layout_Part, 2> Parts{};
};

// One entry for each code 'A' .. 'u', in code order.
std::span<const Code_Layout> Code_Layouts();
// nullptr for a code that is not a parameter.
const Code_Layout* Find_Code_Layout(quint8 code);

// The text field an option list fills, and the code that carries it.
struct Option_Field
{
    QString Configuration_Class::*Member = nullptr;
    quint8 Code = 0;
};
Option_Field Option_Field_Of(Option_List list);

// A code that holds a 16-bit value is read low byte first; one of two bytes
// (8-bit values or flags) is read in its written order.
bool Read_Low_Byte_First(const Code_Layout& layout);

// The bits of the 16-bit value (byte 1 high) that a part sets and reads.
quint16 Part_Bits(const Layout_Part& part);
