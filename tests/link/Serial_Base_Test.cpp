/*
 * Drives the virtual serial port on a virtual clock against Line_Peer, which records each byte the
 * port puts on the wire with the clock time it arrived. The fixture attaches the peer and sets the
 * name, logs After_Open and After_Close with the open and error flags seen at that moment, and by
 * default records each Rx_Char count and time. Tests swap that listener with Listen_Rx, often to
 * start a read from inside the first receive event. Tests move time themselves with Advance,
 * Advance_To and Call_At, and derive every expected time from Wire_Time_Ms and Read_Interval_Ms.
 */
#include "core/Quorel_Clock.h"
#include "link/Quorel_Serial_Virtual.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QSignalBlocker>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace {

// The far end of the line: keeps every byte with the time it came off the wire.
struct Line_Peer : Serial_Peer
{
    Quorel_Clock& clock;
    QByteArray received;
    std::vector<qint64> times;

    explicit Line_Peer(Quorel_Clock& c) : clock(c) {}
    // Each byte is stamped with Now_Ms() when it is delivered, so times[k-1] is the arrival time
    // of byte k, which the wire timing tests compare against Wire_Time_Ms(k).
    void Byte_From_Host(quint8 byte) override
    {
        received.append(char(byte));
        times.push_back(clock.Now_Ms());
    }
};

// Byte i is (i*37+11) mod 256; because 37 is odd, the first 256 bytes are all distinct, so a
// dropped, doubled or reordered byte changes the comparison. Example: Pattern(3) is 11, 48, 85.
QByteArray Pattern(int count)
{
    QByteArray bytes;
    for (int i = 0; i < count; ++i)
        bytes.append(char(quint8(i * 37 + 11)));
    return bytes;
}

// The bytes a finished read handed back and the virtual time its callback ran; tests hold it in a
// std::optional, and an empty optional means the read has not ended yet.
struct Read_Result
{
    QByteArray bytes;
    qint64 time_ms = -1;
};

class Serial_Base : public ::testing::Test
{
protected:
    Virtual_Clock clock;
    Virtual_Serial_Port port{clock};
    Line_Peer peer{clock};
    QStringList events;
    std::vector<int> rx_counts;
    std::vector<qint64> rx_times;
    // Holds the current Rx_Char connection so Listen_Rx can drop it before connecting another;
    // otherwise the default listener and a test's own listener would both see every event.
    QMetaObject::Connection rx_listener;

    void SetUp() override
    {
        port.Attach(&peer);
        // Setting the same name later must be a no-op, which the Set_Port test relies on by
        // reusing ttyVIRT0.
        port.Set_Port("ttyVIRT0");
        // The lambdas read the port state at the moment the signal fires, so the log shows whether
        // After_Open came with the port already open and with Port_Error set, e.g. "open is_open=1
        // error=1" for a missing device.
        QObject::connect(&port, &Serial_Port::After_Open, [this]() {
            events << QString("open is_open=%1 error=%2").arg(port.Port_Is_Open()).arg(port.Port_Error());
        });
        QObject::connect(&port, &Serial_Port::After_Close,
                         [this]() { events << QString("close is_open=%1").arg(port.Port_Is_Open()); });
        Listen_Rx([this](int count) {
            rx_counts.push_back(count);
            rx_times.push_back(clock.Now_Ms());
        });
    }

    // The receive event goes to listener alone, in place of the one before.
    void Listen_Rx(std::function<void(int)> listener)
    {
        // Disconnecting an empty connection on the first call from SetUp does nothing.
        QObject::disconnect(rx_listener);
        rx_listener = QObject::connect(&port, &Serial_Port::Rx_Char, std::move(listener));
    }

    // Starts a read that stores its outcome in result.
    void Start_Read(int count, std::optional<Read_Result>& result)
    {
        // The callback captures result by reference, so the caller's optional must outlive the
        // read. The read can end inside this call when enough bytes are already waiting or
        // Port_Error is set, which is why tests check result right after calling it.
        port.Port_Read(count, [this, &result](const QByteArray& got) { result = Read_Result{got, clock.Now_Ms()}; });
    }

    // Lets count bytes arrive from the peer, with no read in progress.
    void Queue_From_Peer(const QByteArray& bytes)
    {
        {
            // The blocker holds back Rx_Char while the bytes arrive, so no listener can start a
            // read and take them; the extra 1 ms past Wire_Time_Ms(n) puts the clock beyond the
            // arrival of the last byte before the count is checked.
            const QSignalBlocker quiet(port);
            port.Send_To_Host(bytes);
            clock.Advance(Serial_Port::Wire_Time_Ms(int(bytes.size())) + 1);
        }
        // A fatal assertion here returns only from this helper, not from the calling test.
        ASSERT_EQ(port.Bytes_Waiting(), bytes.size());
    }
};

// ---- the 300 ms inter-byte limit ----------------------------------------

struct Gap_Case
{
    // Used by the instantiation lambda as the suffix of each generated test name.
    const char* name;
    int first;            // bytes sent at once
    int pause_ms;         // from the last of them to sending the rest
    int second;           // bytes sent after the pause
    int first_read_size;  // what the read started by the first byte returns
};

class Serial_Read_Gap : public Serial_Base, public ::testing::WithParamInterface<Gap_Case>
{};

TEST_P(Serial_Read_Gap, Read_Of_Ten_Ends_300_Ms_After_The_Last_Byte)
{
    const Gap_Case c = GetParam();
    std::optional<Read_Result> result;
    // Only the first event starts the read of 10, at the arrival of byte one; later events just
    // append their counts.
    Listen_Rx([&](int count) {
        rx_counts.push_back(count);
        if (rx_counts.size() == 1)
            Start_Read(10, result);
    });
    port.Port_Open();
    port.Send_To_Host(Pattern(c.first));
    // Arrival of the last byte of the first burst, counted from the moment of sending; the second
    // burst is scheduled pause_ms after it.
    const qint64 first_last = Serial_Port::Wire_Time_Ms(c.first);
    clock.Call_At(first_last + c.pause_ms, [&]() { port.Send_To_Host(Pattern(c.second)); });
    const qint64 second_last = first_last + c.pause_ms + Serial_Port::Wire_Time_Ms(c.second);

    // If the read wants more than the first burst, the second burst came within the limit and the
    // read ends Read_Interval_Ms after its last byte. Example: pause_longer_than_limit has 2 > 2
    // false, so the read ends 300 ms after byte 2, before the second burst starts at 350 ms.
    const qint64 last_in_read = c.first_read_size > c.first ? second_last : first_last;
    // One millisecond before the deadline the read must still be open, and one more millisecond
    // ends it exactly then, pinning the limit to the last byte rather than to the start of the
    // read.
    clock.Advance_To(last_in_read + Serial_Port::Read_Interval_Ms - 1);
    EXPECT_FALSE(result) << "read ended before the 300 ms gap";
    clock.Advance(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->time_ms, last_in_read + Serial_Port::Read_Interval_Ms);
    EXPECT_EQ(result->bytes.size(), c.first_read_size);

    clock.Advance(1000);
    // Bytes after a pause longer than the limit wait for their own event.
    const int rest = c.first + c.second - c.first_read_size;
    EXPECT_EQ(port.Bytes_Waiting(), rest);
    if (rest > 0) {
        EXPECT_EQ(rx_counts.back(), rest);
    } else {
        EXPECT_EQ(rx_counts.size(), 1u) << "no event may be raised while the read collects";
    }
}

INSTANTIATE_TEST_SUITE_P(Gaps, Serial_Read_Gap,
                         ::testing::Values(Gap_Case{"four_then_nothing", 4, 0, 0, 4},
                                           Gap_Case{"pause_shorter_than_limit", 2, 250, 2, 4},
                                           Gap_Case{"pause_just_under_limit", 2, 297, 3, 5},
                                           Gap_Case{"pause_longer_than_limit", 2, 350, 2, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Serial_Base, Read_Ends_The_Moment_The_Count_Is_Reached)
{
    std::optional<Read_Result> result;
    Listen_Rx([&](int count) {
        rx_counts.push_back(count);
        if (rx_counts.size() == 1)
            Start_Read(4, result);
    });
    port.Port_Open();
    port.Send_To_Host(Pattern(6));
    // Byte 4 arrives at Wire_Time_Ms(4), so one millisecond earlier the read of 4 is still open
    // even though bytes 5 and 6 are in flight.
    clock.Advance_To(Serial_Port::Wire_Time_Ms(4) - 1);
    EXPECT_FALSE(result);
    clock.Advance(1);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, Pattern(4));
    EXPECT_EQ(result->time_ms, Serial_Port::Wire_Time_Ms(4));

    // the rest raises a fresh event
    clock.Advance(10);
    EXPECT_EQ(port.Bytes_Waiting(), 2);
    ASSERT_GE(rx_counts.size(), 2u);
    // After the read takes 4 of 6 bytes, the next event reports both leftover bytes.
    EXPECT_EQ(rx_counts.back(), 2);
}

TEST_F(Serial_Base, Read_Of_Bytes_Already_Queued_Completes_At_Once)
{
    port.Port_Open();
    Queue_From_Peer(Pattern(6));
    std::optional<Read_Result> result;
    // Queue_From_Peer already put 6 bytes in the queue, so the read must finish inside this call
    // and leave the port idle with 2 bytes.
    Start_Read(4, result);
    ASSERT_TRUE(result) << "the read waited although the bytes were there";
    EXPECT_EQ(result->bytes, Pattern(4));
    EXPECT_EQ(port.Bytes_Waiting(), 2);
    EXPECT_FALSE(port.Read_Active());
}

// ---- the receive event ----------------------------------------------------

TEST_F(Serial_Base, Rx_Event_Counts_The_Bytes_Waiting)
{
    port.Port_Open();
    port.Send_To_Host(Pattern(4));
    clock.Advance(100);
    // Nobody reads, so each arriving byte raises Rx_Char with the total now waiting.
    EXPECT_EQ(rx_counts, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(port.Bytes_Waiting(), 4);
}

TEST_F(Serial_Base, No_Rx_Event_While_A_Read_Collects)
{
    std::optional<Read_Result> result;
    Listen_Rx([&](int count) {
        rx_counts.push_back(count);
        rx_times.push_back(clock.Now_Ms());
        if (rx_counts.size() == 1)
            Start_Read(3, result);
    });
    port.Port_Open();
    port.Send_To_Host(Pattern(5));
    clock.Advance(100);

    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, Pattern(3));
    EXPECT_EQ(result->time_ms, Serial_Port::Wire_Time_Ms(3));
    // first byte, then nothing until the read is done, then bytes 4 and 5
    EXPECT_EQ(rx_counts, (std::vector<int>{1, 1, 2}));
    ASSERT_EQ(rx_times.size(), 3u);
    EXPECT_EQ(rx_times[0], Serial_Port::Wire_Time_Ms(1));
    EXPECT_EQ(rx_times[1], Serial_Port::Wire_Time_Ms(4));
    EXPECT_EQ(rx_times[2], Serial_Port::Wire_Time_Ms(5));
}

TEST_F(Serial_Base, Close_Ends_A_Collecting_Read_With_What_It_Got)
{
    std::optional<Read_Result> result;
    Listen_Rx([&](int) {
        // The guard keeps later events from starting a second read while the first still collects.
        if (!result && !port.Read_Active())
            Start_Read(10, result);
    });
    port.Port_Open();
    port.Send_To_Host(Pattern(3));
    // Ten milliseconds after byte 3 is well inside Read_Interval_Ms, so the read of 10 is still
    // collecting when the port is closed.
    clock.Advance(Serial_Port::Wire_Time_Ms(3) + 10);
    ASSERT_FALSE(result);
    port.Port_Close();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, Pattern(3));
    EXPECT_FALSE(port.Read_Active());
    clock.Advance(1000);
    // The stored time is still that of the close, so nothing ran the callback a second time during
    // the extra second.
    EXPECT_EQ(result->time_ms, Serial_Port::Wire_Time_Ms(3) + 10);
}

// ---- the sticky Port_Error --------------------------------------------------

TEST_F(Serial_Base, Read_With_Port_Error_Returns_Nothing_And_Keeps_The_Bytes)
{
    port.Port_Open();
    Queue_From_Peer(Pattern(4));
    // Set with 4 bytes already queued, to show the error blocks reading without consuming them.
    port.Set_Port_Error();

    std::optional<Read_Result> result;
    const qint64 start = clock.Now_Ms();
    Start_Read(10, result);
    ASSERT_TRUE(result) << "a read with Port_Error must end at once";
    EXPECT_TRUE(result->bytes.isEmpty());
    // The read ended without the clock moving at all.
    EXPECT_EQ(result->time_ms, start);
    EXPECT_FALSE(port.Read_Active());
    EXPECT_EQ(port.Bytes_Waiting(), 4);

    port.Port_Clear(true, true);
    EXPECT_EQ(port.Bytes_Waiting(), 4) << "Port_Clear must do nothing while Port_Error is set";
    EXPECT_TRUE(port.Port_Error()) << "the layer never clears the flag itself";

    // once the caller clears it, the bytes are still there
    port.Clear_Port_Error();
    result.reset();
    Start_Read(4, result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, Pattern(4));
}

TEST_F(Serial_Base, Write_With_Port_Error_Returns_Zero_And_Sends_Nothing)
{
    port.Port_Open();
    port.Set_Port_Error();
    const QByteArray frame = Pattern(5);
    // Port_Write reports how many bytes it accepted; Writes() records each accepted write with its
    // time, as the back-to-back test reads it.
    EXPECT_EQ(port.Port_Write(reinterpret_cast<const quint8*>(frame.constData()), 5), 0);
    clock.Advance(100);
    EXPECT_TRUE(peer.received.isEmpty());
    EXPECT_TRUE(port.Writes().empty());
}

struct Vanished_Case
{
    const char* name;
    bool present;
    QString device_name;
};

class Serial_Vanished : public Serial_Base, public ::testing::WithParamInterface<Vanished_Case>
{};

TEST_P(Serial_Vanished, Open_Raises_After_Open_With_Port_Error_And_Writes_Nothing)
{
    // Both cases leave no openable ttyVIRT0: either no device at all or one under another name.
    // After_Open must still fire with the port open and Port_Error set, and Open_Count stays 0 as
    // no device was opened.
    port.Set_Present(GetParam().present);
    port.Set_Device_Name(GetParam().device_name);
    port.Port_Open();
    EXPECT_EQ(events, QStringList{"open is_open=1 error=1"});
    EXPECT_TRUE(port.Port_Is_Open());
    EXPECT_TRUE(port.Port_Error());
    const QByteArray frame = Pattern(3);
    EXPECT_EQ(port.Port_Write(reinterpret_cast<const quint8*>(frame.constData()), 3), 0);
    clock.Advance(100);
    EXPECT_TRUE(peer.received.isEmpty());
    EXPECT_EQ(port.Open_Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, Serial_Vanished,
                         ::testing::Values(Vanished_Case{"device_gone", false, QString()},
                                           Vanished_Case{"other_device_name", true, "ttyOTHER"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Serial_Base, Device_Vanishing_While_Open_Fails_The_Next_Write)
{
    port.Port_Open();
    ASSERT_FALSE(port.Port_Error());
    // The device goes away after a clean open; the error appears on the next write while the port
    // still counts as open.
    port.Set_Present(false);
    const QByteArray frame = Pattern(3);
    EXPECT_EQ(port.Port_Write(reinterpret_cast<const quint8*>(frame.constData()), 3), 0);
    EXPECT_TRUE(port.Port_Error());
    EXPECT_TRUE(port.Port_Is_Open());
}

// ---- port name and open state -----------------------------------------------

TEST_F(Serial_Base, Set_Port_Reopens_Only_For_A_Different_Name)
{
    port.Port_Open();
    port.Port_Open();  // already open: nothing
    EXPECT_EQ(events, QStringList{"open is_open=1 error=0"});
    events.clear();

    port.Set_Port("ttyVIRT0");
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(port.Open_Count(), 1);

    port.Set_Port("ttyVIRT1");
    // A new name on an open port closes then opens, in that order, each signal seeing the matching
    // open state.
    EXPECT_EQ(events, (QStringList{"close is_open=0", "open is_open=1 error=0"}));
    EXPECT_EQ(port.Open_Count(), 2);
    EXPECT_EQ(port.Port(), "ttyVIRT1");

    events.clear();
    port.Port_Close();
    port.Port_Close();  // already closed: nothing
    port.Set_Port("ttyVIRT2");  // closed: only the name changes
    EXPECT_EQ(events, QStringList{"close is_open=0"});
    EXPECT_FALSE(port.Port_Is_Open());
    EXPECT_EQ(port.Open_Count(), 2);
}

// ---- purge ---------------------------------------------------------------------

TEST_F(Serial_Base, Clear_Input_Drops_Queued_Bytes_Only)
{
    port.Port_Open();
    Queue_From_Peer(Pattern(4));
    // The two flags select input and output; with both false nothing is dropped, and input alone
    // empties the receive queue.
    port.Port_Clear(false, false);
    EXPECT_EQ(port.Bytes_Waiting(), 4);
    port.Port_Clear(true, false);
    EXPECT_EQ(port.Bytes_Waiting(), 0);
    EXPECT_FALSE(port.Port_Error());

    // what comes later is read as usual
    port.Send_To_Host(QByteArray("\x55\x66"));
    // Ten milliseconds is far beyond two bytes' wire time, given 96 bytes take 100 ms.
    clock.Advance(10);
    std::optional<Read_Result> result;
    Start_Read(2, result);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->bytes, QByteArray("\x55\x66"));
}

TEST_F(Serial_Base, Clear_Output_Drops_What_Is_Not_On_The_Wire_Yet)
{
    port.Port_Open();
    const QByteArray frame = Pattern(10);
    ASSERT_EQ(port.Port_Write(reinterpret_cast<const quint8*>(frame.constData()), 10), 10);
    clock.Advance_To(Serial_Port::Wire_Time_Ms(3));
    ASSERT_EQ(peer.received.size(), 3);
    // Bytes 1 to 3 are already at the peer; dropping the output discards bytes 4 to 10, so the
    // peer ends with exactly the first 3.
    port.Port_Clear(false, true);
    clock.Advance(100);
    EXPECT_EQ(peer.received, frame.left(3));
}

// ---- wire timing ------------------------------------------------------------------

class Serial_Wire_Time : public Serial_Base, public ::testing::WithParamInterface<int>
{};

TEST_P(Serial_Wire_Time, Written_Frame_Reaches_The_Peer_At_9600_Baud)
{
    const int count = GetParam();
    port.Port_Open();
    // Starting the write at 7 ms shows arrival times are counted from the write, not from time
    // zero.
    clock.Advance(7);
    const qint64 start = clock.Now_Ms();
    const QByteArray frame = Pattern(count);
    ASSERT_EQ(port.Port_Write(reinterpret_cast<const quint8*>(frame.constData()), count), count);
    clock.Advance(Serial_Port::Wire_Time_Ms(count) + 10);
    ASSERT_EQ(peer.received, frame);
    ASSERT_EQ(int(peer.times.size()), count);
    for (int k = 1; k <= count; ++k)
        ASSERT_EQ(peer.times[size_t(k - 1)] - start, Serial_Port::Wire_Time_Ms(k)) << "byte " << k;
}

INSTANTIATE_TEST_SUITE_P(Frame_Lengths, Serial_Wire_Time, ::testing::Values(1, 3, 70, 1024));

TEST_F(Serial_Base, Back_To_Back_Writes_Queue_Behind_Each_Other)
{
    EXPECT_EQ(Serial_Port::Wire_Time_Ms(96), 100);  // 10 bits a byte at 9600 bit/s
    port.Port_Open();
    const QByteArray a = Pattern(10), b = Pattern(20);
    port.Port_Write(reinterpret_cast<const quint8*>(a.constData()), 10);
    clock.Advance(5);
    // At 5 ms the 10 bytes of a are still going out (they need about 10 ms), so b waits behind
    // them and its last byte lands at Wire_Time_Ms(30) from zero, as if one 30-byte frame had been
    // sent.
    port.Port_Write(reinterpret_cast<const quint8*>(b.constData()), 20);
    clock.Advance(1000);
    ASSERT_EQ(peer.received, a + b);
    EXPECT_EQ(peer.times.back(), Serial_Port::Wire_Time_Ms(30));
    ASSERT_EQ(port.Writes().size(), 2u);
    // The log keeps the time the write call was made, not when its bytes reached the wire.
    EXPECT_EQ(port.Writes()[1].time_ms, 5);
}

} // namespace
