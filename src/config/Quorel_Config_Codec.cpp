/*
 * Converts between configuration record fields and the ECU's two-byte parameter slots. Encode_Code
 * walks a code's layout parts, converts each field value (limited to its range), and ORs the
 * results into one 16-bit word; Decode_Code splits a read word by the same parts and stores each
 * converted value. Write_Parameters_Payload chains encoded codes into code/byte/byte triples and
 * leaves out refused ones. Decode_Configuration_Block reads a reply's slots in the order
 * Parameter_List gives. Decoding order matters, because pressure parts use C1 and C2 as already
 * decoded from the earlier slots.
 */
#include "config/Quorel_Config_Codec.h"

#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Layout.h"
#include "config/Quorel_Configuration.h"
#include "config/Quorel_Option_Lists.h"
#include "config/Quorel_Version.h"
#include "core/Quorel_Live_Convert.h"
#include "core/Quorel_Temperature_Table.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

using C = Configuration_Class;

constexpr int Largest_Adc_Code = 1023;
constexpr int Largest_Byte = 255;

// Fields described in the field table are taken clamped; any other member is read raw.
int Value(const C& config, int C::*member)
{
    const Int_Field_Description* field = Find_Int_Field(member);
    return field ? Clamped_Value(config, *field) : config.*member;
}

// Little-endian: Word(0x34, 0x12) is 0x1234.
int Word(quint8 b0, quint8 b1) { return b0 | (b1 << 8); }

bool Bit(quint8 byte, int bit) { return (byte >> bit) & 1; }

}   // namespace

// 'A'..'k' is 43 codes, minor 16 adds 'l' and 'm' for 45, and minor 17 adds the eight codes
// 'n'..'u' for 53; a version outside the family gives an empty list, so nothing is decoded or
// written.
QVector<quint8> Parameter_List(int version_number)
{
    QVector<quint8> list;
    if (!Version_In_Family(version_number))
        return list;
    for (int code = 'A'; code <= 'k'; ++code)
        list.append(quint8(code));
    if (Version_Minor_At_Least(version_number, 16))
        list << quint8('l') << quint8('m');
    if (Version_Minor_At_Least(version_number, 17))
        for (int code = 'n'; code <= 'u'; ++code)
            list.append(quint8(code));
    return list;
}

int Pressure_Of_Code(int word, int c1, int c2)
{
    // The word's low byte and high byte are passed as the two raw bytes.
    return Adc_To_Pressure(quint8(word & 0xFF), quint8((word >> 8) & 0xFF), c1, c2);
}

// Integer division drops the last digit, so 1237 becomes 1230.
int Decode_Pressure(int word, int c1, int c2) { return Pressure_Of_Code(word, c1, c2) / 10 * 10; }

Encoded_Value Encode_Pressure(int pressure, int c1, int c2)
{
    // C1 is the divisor of the estimate below, so zero or a negative value has no code and is
    // refused.
    if (c1 <= 0)
        return {0, Encode_Status::Refused};
    const double start = ((pressure / 100.0 + c2 / 1000.0) / (c1 / 1000.0)) * 204.6;
    // A truncated linear estimate, clamped to 0..1023, which the loop then walks upward; for
    // pressure 100, C1 1000 and C2 0, it starts at 204.6 truncated to 204.
    int code = int(std::clamp(std::trunc(start), 0.0, double(Largest_Adc_Code)));
    // Bounded at the largest 10-bit code: a low C1 may never reach the value.
    while (code < Largest_Adc_Code && Pressure_Of_Code(code, c1, c2) < pressure)
        ++code;
    // Still below the target only when the walk stopped at 1023.
    if (Pressure_Of_Code(code, c1, c2) < pressure)
        return {code, Encode_Status::Beyond_Range};
    return {code, Encode_Status::Ok};
}

// Period word: 3000 rpm gives 30000000 / 3000 = 10000, and 457 rpm or less hits the 0xFFFF cap;
// zero or negative rpm sends 0.
int Encode_RPM(int rpm)
{
    if (rpm <= 0)
        return 0;
    return std::min(30000000 / rpm, 0xFFFF);
}

int Decode_RPM(int word) { return Period_To_RPM(quint8(word & 0xFF), quint8((word >> 8) & 0xFF)); }

// Only the low 10 bits count: 1023 gives 2500 and 512 gives 1251 (0.01 V).
int Decode_Volts25(int word)
{
    if (word == 0)
        return 0;
    return (word & Largest_Adc_Code) * 2500 / 1023;
}

Encoded_Value Encode_Volts25(int volts)
{
    // Volts 100 starts at 102300 / 2500 = 40, which decodes to 97, and then steps to 41, which
    // decodes to 100; negative volts clamp to code 0, which already decodes high enough.
    int code = std::clamp(volts * 1023 / 2500, 0, Largest_Adc_Code);
    // Bounded at the largest 10-bit code (2500 decodes from 1023 only).
    while (code < Largest_Adc_Code && Decode_Volts25(code) < volts)
        ++code;
    if (Decode_Volts25(code) < volts)
        return {code, Encode_Status::Beyond_Range};
    return {code, Encode_Status::Ok};
}

// Byte 128 decodes to 100 (1.00), and 255 decodes to 199.
int Decode_Factor(int byte) { return byte * 100 / 128; }

Encoded_Value Encode_Factor(int factor)
{
    // Factor 101 starts at 129, which decodes to 100, and steps to 130, which decodes to 101.
    int byte = std::clamp(factor * 128 / 100, 0, Largest_Byte);
    // Bounded at 255, which decodes to 199.
    while (byte < Largest_Byte && Decode_Factor(byte) < factor)
        ++byte;
    if (Decode_Factor(byte) < factor)
        return {byte, Encode_Status::Beyond_Range};
    return {byte, Encode_Status::Ok};
}

int Decode_Temperature(int word, const Temperature_Table& table)
{
    // The low 10 bits index the table, and the stored 0.1 °C value is truncated to whole degrees.
    const int index = word & Largest_Adc_Code;
    if (index >= table.Valid_Count())
        return 0;
    return table.At(index) / 10;
}

Encoded_Value Encode_Temperature(int temperature, const Temperature_Table& table)
{
    // Table entries are in 0.1 °C, so 25 °C is matched against 250.
    const int target = temperature * 10;
    const int entries = std::min(table.Valid_Count(), Largest_Adc_Code);
    int code = 0;
    // From code 0, the scan moves on while the distance to the target does not grow and stops at
    // the first rise; on a tie it keeps the later code.
    if (entries > 0) {
        int distance = std::abs(table.At(0) - target);
        for (int i = 1; i < entries; ++i) {
            const int next = std::abs(table.At(i) - target);
            if (next > distance)
                break;
            code = i;
            distance = next;
        }
    }
    // The table falls as the code rises, so stepping down raises the
    // temperature. The walk stops at code 0, the warmest entry: a table
    // (or a missing file) that never reaches the value sends code 0.
    while (code > 0 && Decode_Temperature(code, table) < temperature)
        --code;
    // Reached below the target only when the walk ended at code 0.
    if (Decode_Temperature(code, table) < temperature)
        return {code, Encode_Status::Beyond_Range};
    return {code, Encode_Status::Ok};
}

namespace {

using K = Layout_Conversion;

// Byte 1 is the high byte of the word; other parts count from bit 0.
int Shift_Of(const Layout_Part& part) { return part.Place == Layout_Place::Byte_1 ? 8 : 0; }

// A part's bits before they are placed; a conversion that cannot reach the
// value reports it in `status` (a refusal stays).
int Encode_Part(const Layout_Part& part, const C& config, const Encode_Inputs& inputs, int c1, int c2,
                Encode_Status& status)
{
    // Keeps the first non-Ok status unless a refusal is already recorded, so Refused is never
    // overwritten; the code passes through in every case.
    auto note = [&](const Encoded_Value& value) {
        if (value.Status != Encode_Status::Ok && status != Encode_Status::Refused)
            status = value.Status;
        return value.Code;
    };
    switch (part.Conversion) {
    case K::Flags: {
        int bits = 0;
        // Flag i sets bit i; a null member pointer leaves its bit clear.
        for (size_t bit = 0; bit < part.Flags.size(); ++bit)
            if (part.Flags[bit] && config.*part.Flags[bit])
                bits |= 1 << bit;
        return bits;
    }
    // Taken from the sequencer's measuring state, not from the record.
    case K::Measuring: return inputs.RPM_Measuring ? 0x80 : 0;
    // The text's position in its option list becomes the bits.
    case K::Index: return Option_Position(part.List, config.*part.Text);
    default: break;
    }
    // The value is multiplied by Scale here, and Decode_Part divides by the same Scale.
    const int value = Value(config, part.Number) * part.Scale;
    switch (part.Conversion) {
    case K::Plain: return value;
    case K::Pressure: return note(Encode_Pressure(value, c1, c2));
    case K::RPM: return Encode_RPM(value);
    case K::Volts25: return note(Encode_Volts25(value));
    case K::Filter: return Encode_Filter(value);
    case K::Factor: return note(Encode_Factor(value));
    case K::Temperature: {
        // A null table is handled as a default-constructed table, the same as a missing file.
        const Temperature_Table none;
        return note(Encode_Temperature(value, inputs.Table ? *inputs.Table : none));
    }
    case K::Half: return Encode_Half(value);
    case K::Zero128: return Encode_Zero128(value);
    case K::Index:
    case K::Flags:
    case K::Measuring: break;
    }
    return 0;
}

void Decode_Part(const Layout_Part& part, int bits, C& config, const Temperature_Table* table)
{
    switch (part.Conversion) {
    case K::Flags:
        // Bits with a null flag pointer leave their record field untouched.
        for (size_t bit = 0; bit < part.Flags.size(); ++bit)
            if (part.Flags[bit])
                config.*part.Flags[bit] = (bits >> bit) & 1;
        return;
    case K::Index: config.*part.Text = Option_Text(part.List, bits); return;
    // The measuring bit is not kept in the record.
    case K::Measuring: return;
    default: break;
    }
    int value = 0;
    switch (part.Conversion) {
    case K::Plain: value = bits; break;
    // With the coefficients as decoded so far: 'C' and 'D' come first in the block.
    case K::Pressure: value = Decode_Pressure(bits, config.MAP_Sensor_C1, config.MAP_Sensor_C2); break;
    case K::RPM: value = Decode_RPM(bits); break;
    case K::Volts25: value = Decode_Volts25(bits); break;
    case K::Filter: value = Decode_Filter(bits); break;
    case K::Factor: value = Decode_Factor(bits); break;
    case K::Temperature: {
        const Temperature_Table none;
        value = Decode_Temperature(bits, table ? *table : none);
        break;
    }
    case K::Half: value = Decode_Half(bits); break;
    case K::Zero128: value = Decode_Zero128(bits); break;
    case K::Index:
    case K::Flags:
    case K::Measuring: break;
    }
    // Integer division: with Scale 10, a decoded 1234 is stored as 123.
    config.*part.Number = value / part.Scale;
}

}   // namespace

std::pair<quint8, quint8> Encode_Code(quint8 code, const C& config, const Encode_Inputs& inputs,
                                      Encode_Problem* problem)
{
    // An unknown code leaves the word at 0 and the status Ok.
    Encode_Status status = Encode_Status::Ok;
    quint16 word = 0;
    if (const Code_Layout* layout = Find_Code_Layout(code)) {
        // C1 and C2 are clamped once and shared by every pressure part of this code.
        const int c1 = Value(config, &C::MAP_Sensor_C1);
        const int c2 = Value(config, &C::MAP_Sensor_C2);
        for (const Layout_Part& part : layout->Parts) {
            if (part.Place == Layout_Place::None)
                continue;
            const quint32 bits = quint32(Encode_Part(part, config, inputs, c1, c2, status));
            // The bits are shifted into place and cut to the part's mask, so an oversized value
            // cannot set bits of neighbouring parts.
            word |= quint16((bits << Shift_Of(part)) & Part_Bits(part));
        }
    }
    if (problem)
        *problem = {code, status};
    // Byte 1 is the high byte and byte 2 the low byte.
    return {quint8(word >> 8), quint8(word & 0xFF)};
}

void Decode_Code(quint8 code, quint8 b0, quint8 b1, C& config, const Temperature_Table* table)
{
    const Code_Layout* layout = Find_Code_Layout(code);
    if (!layout)
        return;
    // As written: byte 1 high.
    const quint16 word = Read_Low_Byte_First(*layout) ? quint16(b0 | (b1 << 8)) : quint16((b0 << 8) | b1);
    for (const Layout_Part& part : layout->Parts) {
        // Parts marked Written_Only are encoded but never read back.
        if (part.Place == Layout_Place::None || part.Written_Only)
            continue;
        Decode_Part(part, (word & Part_Bits(part)) >> Shift_Of(part), config, table);
    }
}

// The changed code leads the list, followed by the codes that travel with it: the pressure codes
// with each of 'C', 'D', 'E' and 'h', and each other for pairs such as 'H'/'K' or 'p'/'q'. 'A'
// adds 'm' only with Inject_Delay_ON, and 'V' adds 'm' only on versions that have it.
QVector<quint8> Companion_List(quint8 code, const C& config)
{
    static const QByteArray Pressures = "HJLMKNW";
    QByteArray appended;
    switch (code) {
    case 'A':
        if (config.Inject_Delay_ON)
            appended += 'm';
        appended += 'V';
        break;
    case 'C': appended = Pressures + "DE"; break;
    case 'D': appended = Pressures + "CE"; break;
    case 'E':
    case 'h': appended = Pressures + "CD"; break;
    case 'H': appended = "K"; break;
    case 'K': appended = "H"; break;
    case 'I': appended = "POQ"; break;
    case 'O': appended = "IPQ"; break;
    case 'P': appended = "IOQ"; break;
    case 'Q': appended = "I"; break;
    case 'V':
        if (Version_Has_Hydr_Cond_And_Delay(config.Version_Number))
            appended = "m";
        break;
    case '^': appended = "XYZ[\\]"; break;
    case 'e': appended = "RSTU"; break;
    case 'm': appended = "V"; break;
    case 'p': appended = "q"; break;
    case 'q': appended = "p"; break;
    case 'r': appended = "s"; break;
    case 's': appended = "r"; break;
    default: break;
    }
    QVector<quint8> list{code};
    for (char c : appended)
        list.append(quint8(c));
    return list;
}

QByteArray Write_Parameters_Payload(const QVector<quint8>& codes, const C& config, const Encode_Inputs& inputs,
                                    QVector<Encode_Problem>* problems)
{
    QByteArray payload;
    for (quint8 code : codes) {
        Encode_Problem problem;
        const auto [byte_1, byte_2] = Encode_Code(code, config, inputs, &problem);
        // Beyond_Range is reported and still sent with its limit code, while Refused is reported
        // and dropped from the payload.
        if (problem.Status != Encode_Status::Ok && problems)
            problems->append(problem);
        if (problem.Status == Encode_Status::Refused)
            continue;
        payload.append(char(code));
        payload.append(char(byte_1));
        payload.append(char(byte_2));
    }
    return payload;
}

// Slot k is read from bytes 2+2k and 3+2k; a 20-byte reply has data_end 19, so k 0..7 decode from
// bytes 2..17, and byte 18 alone cannot form a slot.
int Decode_Configuration_Block(const quint8* frame, int length, C& config, const Temperature_Table* table)
{
    const QVector<quint8> list = Parameter_List(config.Version_Number);
    // The last byte of the reply is its checksum, not a slot byte.
    const int data_end = length - 1;
    int decoded = 0;
    for (int k = 0; k < list.size(); ++k) {
        const int at = 2 + 2 * k;
        if (at + 1 >= data_end)
            break;
        Decode_Code(list[k], frame[at], frame[at + 1], config, table);
        ++decoded;
    }
    return decoded;
}

// Accepts code units 1 to 0xFE, the range that fits one Latin-1 byte and excludes NUL and the 0xFF
// padding.
bool ECU_Text_Char_Acceptable(QChar c) { return c.unicode() > 0 && c.unicode() < 0xFF; }

bool ECU_Text_Acceptable(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return ECU_Text_Char_Acceptable(c); });
}

QByteArray Car_Number_Payload(const QString& car_num)
{
    // The number is cut to Car_Num_Max_Length characters, and a shorter one is filled with 0xFF up
    // to that length.
    QByteArray payload = car_num.left(Car_Num_Max_Length).toLatin1();
    while (payload.size() < Car_Num_Max_Length)
        payload.append(char(0xFF));
    return payload;
}

QString Decode_Car_Number(const quint8* frame, int length)
{
    QByteArray text;
    // Reads at most Car_Num_Max_Length bytes from byte 2 and never reaches the final checksum
    // byte.
    for (int i = 2; i < std::min(length - 1, 2 + Car_Num_Max_Length); ++i) {
        if (frame[i] == 0xFF || frame[i] == 0)
            break;
        text.append(char(frame[i]));
    }
    return QString::fromLatin1(text);
}

QByteArray Service_Time_Payload(const C& config)
{
    // ST_Set is written twice: as a big-endian word in bytes 2–3, and multiplied by 60 in bytes
    // 4–7, whose top bit carries ST_Block_Gas. ST_Set 100 gives 00 64 and then 00 00 17 70.
    const int set = Value(config, &C::ST_Set) & 0xFFFF;
    const quint32 minutes = quint32(Value(config, &C::ST_Set)) * 60u;
    QByteArray payload;
    payload.append(char(0));
    payload.append(char(Value(config, &C::ST_Speed) & 0xFF));
    payload.append(char(set >> 8));
    payload.append(char(set & 0xFF));
    payload.append(char(((minutes >> 24) & 0x7F) | (config.ST_Block_Gas ? 0x80 : 0)));
    payload.append(char((minutes >> 16) & 0xFF));
    payload.append(char((minutes >> 8) & 0xFF));
    payload.append(char(minutes & 0xFF));
    return payload;
}

// The reply layout differs from the written one: speed is in byte 3, ST_Set is little-endian in
// bytes 4–5, and ST_Remains comes from bytes 7, 6, 9 and 8 in falling significance, with bit 7 of
// byte 7 as ST_Block_Gas.
bool Decode_Service_Time(const quint8* frame, int length, C& config)
{
    if (length < 11)
        return false;
    config.ST_Speed = frame[3];
    config.ST_Set = Word(frame[4], frame[5]);
    config.ST_Remains = int((quint32(frame[7] & 0x7F) << 24) | (quint32(frame[6]) << 16) | (quint32(frame[9]) << 8) |
                            quint32(frame[8]));
    config.ST_Block_Gas = Bit(frame[7], 7);
    return true;
}
