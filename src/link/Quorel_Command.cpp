/*
 * Builds request frames in a Frame_Exchange's transmit buffer. Each builder writes the command and
 * its operands, sets the lengths and calls Finish_Request, which adds the checksum and arms the
 * send timer.
 */
#include "link/Quorel_Command.h"

#include "link/Quorel_Frame.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

void Start(Frame_Exchange& frames, quint8 command)
{
    // The class byte is copied from the previous request, so Build_Identification sets
    // Sent_Frame[0] first to force the ECU class.
    frames.Tx_Frame[0] = frames.Sent_Frame[0];
    frames.Tx_Frame[1] = command;
}

} // namespace

std::pair<quint8, quint8> Split_16(int value)
{
    if (value >= 0)
        return {quint8((value >> 8) & 0xFF), quint8(value & 0xFF)};
    // Example: -1 gives high floor(254/256.0) = 0 and low 255, so 00 FF. -300 gives
    // floor(-45/256.0) = -1, which is FF, and low ((-44)+256)%256 = 212, so FF D4.
    const int high = int(std::floor((value + 255) / 256.0));
    return {quint8(high & 0xFF), quint8(((value % 256) + 256) % 256)};
}

int Correction_Block_Length(int w4, int w7, int w12)
{
    if (w4 < 0 || w7 < 0 || w12 < 0)
        return -1;
    // 16-bit words make lengths beyond int: held to its largest value.
    const qint64 length = (qint64(w4) + 1) * (qint64(w7) + w12 + 2) + w12 + 4;
    // Example: W4=1, W7=2, W12=3 gives (1+1)*(2+3+2)+3+4 = 21 bytes.
    return int(std::min<qint64>(length, std::numeric_limits<int>::max()));
}

void Build_Identification(Frame_Exchange& frames)
{
    frames.Sent_Frame[0] = Frame_Exchange::Class_ECU;
    Start(frames, 0x21);
    frames.Tx_Frame[2] = 0x21;
    frames.Tx_Frame[3] = 0x21;
    frames.Tx_Length = 5;
    frames.Rx_Expected = 4;
    frames.Finish_Request();
}

void Build_Read(Frame_Exchange& frames, quint8 code, int rx_expected)
{
    Start(frames, code);
    frames.Tx_Frame[2] = code;
    frames.Tx_Frame[3] = code;
    frames.Tx_Length = 5;
    frames.Rx_Expected = rx_expected;
    frames.Finish_Request();
}

void Build_Work_Mode(Frame_Exchange& frames, quint8 mask, quint8 mode)
{
    Start(frames, 0x22);
    frames.Tx_Frame[2] = mask;
    frames.Tx_Frame[3] = mode;
    frames.Rx_Expected = 3;
    frames.Finish_Request();
}

void Build_Short_Write(Frame_Exchange& frames, quint8 command, int value)
{
    Start(frames, command);
    const auto [high, low] = Split_16(value);
    frames.Tx_Frame[2] = high;
    frames.Tx_Frame[3] = low;
    frames.Tx_Length = 5;
    frames.Rx_Expected = 3;
    frames.Finish_Request();
}

void Build_Long_Write(Frame_Exchange& frames, quint8 command, const QByteArray& payload, int block_length)
{
    // Example: block_length 8 puts 5 payload bytes at Tx_Frame[2..6], and Finish_Request puts the
    // checksum in byte 7.
    block_length = std::clamp(block_length, 3, Frame_Exchange::Frame_Size);
    Start(frames, command);
    const int data = block_length - 3;
    for (int i = 0; i < data; ++i)
        frames.Tx_Frame[size_t(2 + i)] = i < payload.size() ? quint8(payload[i]) : quint8(0xFF);
    frames.Tx_Length = block_length;
    frames.Rx_Expected = 3;
    frames.Finish_Request();
}
