/*
 * Holds the simulated ECU's memory blocks and converts them to and from wire data. Factory builds
 * a fresh store. Fit adds missing codes and resizes the correction tables for a firmware and
 * geometry. Vary randomises chosen values within their edit ranges, refitting on the way. The
 * answer methods build the data bytes of read answers, and the Apply methods check a write's
 * length before storing it. Config_Answer and Apply_Parameter_List both take their code list from
 * the configured program version, so they must see the same configuration.
 */
#include "sim/Quorel_Sim_Store.h"

#include "sim/Quorel_Sim_Blocks.h"
#include "sim/Quorel_Sim_Parameters.h"

#include <algorithm>
#include <cstdlib>
#include <random>

namespace
{
// Little-endian 16-bit write; the caller keeps at + 1 inside the array.
void Put_16_Lsb(QByteArray& bytes, int at, quint16 value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char(value >> 8);
}

quint8 At(const QByteArray& bytes, int i) { return quint8(bytes[i]); }

// Nine points of 0, 2, 4, 6, 9, 12, 16, 20, 25 ms, factor 1.00 (128/128)
// everywhere, so every slope is 0.
QByteArray Factory_Map()
{
    // The map is nine 6-byte points, each holding slope, factor and time; a time of 25 ms is
    // stored as 25000, and a factor of 128 means 1.00.
    static const int petrol_ms[9] = {0, 2, 4, 6, 9, 12, 16, 20, 25};
    QByteArray map(Sim_Ecu_Store::Map_Size, '\0');
    for (int k = 0; k < 9; ++k) {
        Put_16_Lsb(map, 6 * k, 0);
        Put_16_Lsb(map, 6 * k + 2, 128);
        Put_16_Lsb(map, 6 * k + 4, quint16(petrol_ms[k] * 1000));
    }
    return map;
}

// Pressure factors from 1.35 at low pressure down to about 0.56, gas
// offsets 0.70, petrol offsets 1.00.
QByteArray Factory_Factors(const Sim_Ecu_Config& config)
{
    // Configuration words 4, 7 and 12 hold the last index of each axis, hence the + 1. The layout
    // is p rows of c pressure factors, then c * v gas offsets, then v petrol offsets. A pressure
    // factor is 173 - 5 * col, floored at 72: column 0 gives 173, column 20 gives 73, and column
    // 21 on gives 72.
    const int c = config.Word(4) + 1, p = config.Word(7) + 1, v = config.Word(12) + 1;
    QByteArray bytes;
    bytes.reserve(c * (p + v) + v);
    for (int row = 0; row < p; ++row)
        for (int col = 0; col < c; ++col)
            bytes.append(char(qMax(72, 173 - col * 5)));
    bytes.append(QByteArray(c * v, char(70)));
    bytes.append(QByteArray(v, char(100)));
    return bytes;
}
}

QByteArray Sim_Ecu_Store::Make_Password_Block(const QString& password, const QString& owner)
{
    // With no password, the whole block is 0xFF.
    if (password.isEmpty())
        return QByteArray(Password_Size, char(0xFF));
    // The password is cut or 0xFF padded to 8 Latin-1 bytes, the owner text follows, and the whole
    // is cut or padded to Password_Size.
    QByteArray block = password.toLatin1().left(8);
    block.append(QByteArray(8 - block.size(), char(0xFF)));
    block.append(owner.toLatin1());
    block = block.left(Password_Size);
    block.append(QByteArray(Password_Size - block.size(), char(0xFF)));
    return block;
}

QByteArray Sim_Ecu_Store::Make_Car_Num(const QString& car_num)
{
    // Longer car numbers are cut to 8 bytes.
    QByteArray bytes = car_num.toLatin1().left(Car_Num_Size);
    bytes.append(QByteArray(Car_Num_Size - bytes.size(), char(0xFF)));
    return bytes;
}

Sim_Ecu_Store Sim_Ecu_Store::Factory(const Sim_Ecu_Config& config)
{
    Sim_Ecu_Store store;
    store.Password_Block = Make_Password_Block(config.Password, config.Password_Owner);
    store.Car_Num = Make_Car_Num(config.Car_Num);
    store.Map = Factory_Map();
    // Fit supplies the parameters and correction tables, which are still empty at this point.
    store.Fit(config);
    return store;
}

void Sim_Ecu_Store::Fit(const Sim_Ecu_Config& config)
{
    // try_emplace leaves existing values alone, so refitting keeps what was written and only adds
    // codes the store lacks.
    for (quint8 code : Sim_Parameters::Codes(Sim_Parameters::Version_Number(config.Program_Version)))
        Parameters.try_emplace(code, Sim_Parameters::Factory_Value(code));
    // Factors holds the block length minus 3 bytes. Only a size mismatch rebuilds the tables, and
    // a rebuild replaces every cell with factory values.
    const int length = Sim_Blocks::Correction_Length(config) - 3;
    if (Factors.size() != length)
        Factors = Factory_Factors(config);
}

void Sim_Ecu_Store::Vary(const Sim_Ecu_Config& config, quint32 seed)
{
    // Seeded, so one seed reproduces the same installation within one build.
    std::mt19937 random(seed);
    const auto uniform = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    // injection start, duty and period, petrol filter time, RPM filter,
    // level reference
    const struct
    {
        quint8 code;
        int low, high, step;
    } words[] = {{'S', 0, 32767, 1}, {'T', 0, 32000, 1}, {'U', 0, 32000, 1},
                 {'V', 100, 2500, 1}, {'G', 1, 100, 25}, {']', 0, 65535, 1}};
    // Only codes this firmware has are varied; 'G' draws 1 .. 100 and multiplies by 25, giving 25
    // .. 2500.
    for (const auto& w : words)
        if (Parameters.count(w.code))
            Parameters[w.code] = quint16(uniform(w.low, w.high) * w.step);
    // the middle points' factors, 0.50 ... 1.56, with the slopes into each point
    const auto get16 = [this](int at) { return int(quint8(Map[at])) | int(quint8(Map[at + 1])) << 8; };
    const auto set16 = [this](int at, int value) {
        Map[at] = char(value & 0xFF);
        Map[at + 1] = char((value >> 8) & 0xFF);
    };
    // Points 0 and 8 keep their factors; 64 .. 200 out of 128 is 0.50 .. 1.56.
    for (int k = 1; k <= 7; ++k)
        set16(6 * k + 2, uniform(64, 200));
    for (int k = 1; k <= 8; ++k) {
        // The slope into point k is |factor change| / time change * 32768, masked to 16 bits; for
        // example, 128 to 192 over 2000 gives 64 / 2000 * 32768 = 1048. A zero time step gives 1,
        // and point 0's slope is untouched.
        const int dt = get16(6 * k + 4) - get16(6 * (k - 1) + 4);
        const int dr = std::abs(get16(6 * k + 2) - get16(6 * (k - 1) + 2));
        set16(6 * k, dt == 0 ? 1 : int(double(dr) / std::abs(dt) * 32768.0) & 0xFFFF);
    }
    // pressure factors 0.02 ... 1.99, offsets 0.00 ... 2.55
    Fit(config);
    const int pressure_cells = int(config.Word(4) + 1) * int(config.Word(7) + 1);
    for (int i = 0; i < Factors.size(); ++i)
        Factors[i] = char(i < pressure_cells ? uniform(2, 255) : uniform(0, 255));
}

QByteArray Sim_Ecu_Store::Config_Answer(const Sim_Ecu_Config& config) const
{
    // one slot per code in list order; an ECU that announces another length
    // sends its slots cut or zero padded to it
    QByteArray data;
    // Word codes go low byte first, the rest high byte first; a code missing from the store sends
    // 0.
    for (quint8 code : Sim_Parameters::Codes(Sim_Parameters::Version_Number(config.Program_Version))) {
        const auto it = Parameters.find(code);
        const quint16 value = it == Parameters.end() ? 0 : it->second;
        const char byte1 = char(value >> 8), byte2 = char(value & 0xFF);
        if (Sim_Parameters::Is_Word(code))
            data.append(byte2).append(byte1);
        else
            data.append(byte1).append(byte2);
    }
    // The slots are cut or zero padded to Config_Length.
    data = data.left(config.Config_Length);
    data.append(QByteArray(config.Config_Length - data.size(), '\0'));
    return data;
}

QByteArray Sim_Ecu_Store::Service_Answer() const
{
    // Byte 0 stays 0, byte 1 is the flag, and bytes 2-3 are the interval low byte first. Bytes 4-5
    // carry the high half of the remaining minutes, with the block bit at 0x80 of byte 5; bytes
    // 6-7 carry the low half. For example, remains 0x01020304 gives bytes 4 .. 7 = 02 01 04 03.
    QByteArray data(8, '\0');
    data[1] = char(ST_Speed);
    Put_16_Lsb(data, 2, ST_Set);
    // high half low byte first with the block bit on top, then the low half
    data[4] = char((ST_Remains >> 16) & 0xFF);
    data[5] = char(((ST_Remains >> 24) & 0x7F) | (ST_Block_Gas ? 0x80 : 0));
    Put_16_Lsb(data, 6, quint16(ST_Remains & 0xFFFF));
    return data;
}

QByteArray Sim_Ecu_Store::Factor_Answer(const Sim_Ecu_Config& config) const
{
    const int length = Sim_Blocks::Correction_Length(config) - 3;
    // The cells are cut or zero padded to the block length the geometry asks for.
    QByteArray data = Factors.left(length);
    data.append(QByteArray(length - data.size(), '\0'));
    return data;
}

bool Sim_Ecu_Store::Apply_Parameter_List(const Sim_Ecu_Config& config, const QByteArray& data, int& ignored_codes)
{
    // Each entry is 3 bytes: code, then high and low byte. Empty or ragged data rejects the whole
    // write, and nothing is stored.
    if (data.isEmpty() || data.size() % 3 != 0)
        return false;
    const auto codes = Sim_Parameters::Codes(Sim_Parameters::Version_Number(config.Program_Version));
    for (int i = 0; i < data.size(); i += 3) {
        const quint8 code = At(data, i);
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) {
            ++ignored_codes;
            continue;
        }
        // A code repeated in one write keeps its last value.
        Parameters[code] = quint16(At(data, i + 1) << 8 | At(data, i + 2));
    }
    return true;
}

bool Sim_Ecu_Store::Apply_Service(const QByteArray& data)
{
    if (data.size() != 8)
        return false;
    // The write layout reads the interval high byte first from bytes 2-3, the block bit from 0x80
    // of byte 4, and the 31 remaining bits high byte first from bytes 4 .. 7.
    ST_Speed = At(data, 1);
    ST_Set = quint16(At(data, 2) << 8 | At(data, 3));
    ST_Block_Gas = (At(data, 4) & 0x80) != 0;
    ST_Remains = quint32(At(data, 4) & 0x7F) << 24 | quint32(At(data, 5)) << 16 | quint32(At(data, 6)) << 8
                 | At(data, 7);
    return true;
}

bool Sim_Ecu_Store::Apply_Password(const QByteArray& data)
{
    if (data.size() != Password_Size)
        return false;
    // Stored exactly as sent, with no padding or trimming.
    Password_Block = data;
    return true;
}

bool Sim_Ecu_Store::Apply_Car_Num(const QByteArray& data)
{
    if (data.size() != Car_Num_Size)
        return false;
    Car_Num = data;
    return true;
}

bool Sim_Ecu_Store::Apply_Map(const QByteArray& data)
{
    if (data.size() != Map_Size)
        return false;
    Map = data;
    return true;
}

bool Sim_Ecu_Store::Apply_Factors(const Sim_Ecu_Config& config, const QByteArray& data)
{
    // The write must match the current geometry's size exactly.
    if (data.size() != Sim_Blocks::Correction_Length(config) - 3)
        return false;
    Factors = data;
    return true;
}
