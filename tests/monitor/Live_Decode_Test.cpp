/*
 * Tests how Live_Decoder turns a raw live-data answer into a Live_Data_Record. Each field is read
 * from a fixed byte position. The injector count and the gas-button mask select which times are
 * read, each injector has its own averaging buffer, and a cut-off timer zeroes the times once they
 * stop changing. Decode_Rig wires a virtual clock, a 2000 ms cut-off timer, a linear temperature
 * table and the settings into one decoder, and advances the clock before each decode so the timer
 * sees time pass. Recording_Steps captures what the optional step hooks receive and in what order.
 */
#include "core/Quorel_Clock.h"
#include "core/Quorel_Timer.h"
#include "monitor/Quorel_Live_Decode.h"
#include "core/Quorel_Temperature_Table.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <vector>

namespace {

// A live-data answer: echo, data up to byte 69, checksum.
struct Answer
{
    // Zero-initialised, so any position a test does not set decodes as zero.
    std::array<quint8, 71> bytes{};

    // Setters return *this so a whole answer can be built in one chained expression.
    Answer& Byte(int i, int v)
    {
        bytes[size_t(i)] = quint8(v);
        return *this;
    }
    // Stores v little-endian, low byte at i and high byte at i + 1; for example Word(4, 0x2083)
    // puts 0x83 at 4 and 0x20 at 5.
    Answer& Word(int i, int v) { return Byte(i, v & 0xFF).Byte(i + 1, (v >> 8) & 0xFF); }
    // The petrol time of 1-based injector n sits at 10 + 2(n - 1), so injectors 1..8 occupy bytes
    // 10..25.
    Answer& Petrol(int injector, int t) { return Word(10 + 2 * (injector - 1), t); }
    // Gas times follow at 26 + 2(n - 1), bytes 26..41 for injectors 1..8.
    Answer& Gas(int injector, int t) { return Word(26 + 2 * (injector - 1), t); }
    // Byte 2 also determines CPU_Freq_MHz: 0x84 reads as mode 4 at 8 MHz, and an empty answer
    // reads as mode 0 at 64 MHz.
    Answer& Mode(int m) { return Byte(2, m); }
};

struct Decode_Rig
{
    // The cut-off timer runs on this clock, so time passes only when a test advances it.
    Virtual_Clock clock;
    // The engine-stop tests rely on this timer disabling itself when 2000 ms pass without a
    // restart.
    Quorel_Timer timer_cut_off{clock, "Timer_Cut_Off", 2000, true};
    Temperature_Table table;
    Live_Data_Record live;
    Live_Settings settings;
    // Declared last, so the record, table, timer and settings it is given are already constructed.
    Live_Decoder decoder{live, table, timer_cut_off, settings};

    Decode_Rig()
    {
        // ADC value i reads as i - 400 tenths of a degree.
        QByteArray bytes;
        // Each entry is written as a little-endian 16-bit word for Load to read back; the cast
        // through qint16 keeps the values for i below 400 negative.
        for (int i = 0; i < Temperature_Table::Record_Count; ++i) {
            const auto v = quint16(qint16(i - 400));
            bytes.append(char(v & 0xFF)).append(char(v >> 8));
        }
        // QBuffer gives Load a QIODevice over the bytes, and it must be open for reading before
        // Load runs.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        table.Load(buffer);
        // The pressure expectations of 3269 and 1619 in the tests below depend on these two sensor
        // constants.
        decoder.Config.MAP_Sensor_C1 = 6600;
        decoder.Config.MAP_Sensor_C2 = 307;
    }
    // Advances the clock first, 60 ms by default, so every decode happens at a later time as far
    // as the cut-off timer is concerned.
    void Decode(const Answer& a, qint64 advance_ms = 60)
    {
        clock.Advance(advance_ms);
        decoder.Decode_Live_Data(a.bytes);
    }
};

// Defaults before any decode: mode 2, Status_Prev 3, RPM 0.
TEST(Live_Decode, Record_Starts_In_Automat_With_Running_Status)
{
    Live_Data_Record live;
    EXPECT_EQ(live.Work_Mode, 2);
    EXPECT_EQ(live.Status_Prev, 3);
    EXPECT_EQ(live.RPM, 0);
}

// An empty span reads every position as zero. Mode 0 comes with 64 MHz, ADC 0 reads as table entry
// 0, which is -400, and without steps Status_Prev follows the zero status.
TEST(Live_Decode, Empty_Buffer_Decodes_To_Zero_Values)
{
    Decode_Rig rig;
    rig.decoder.Decode_Live_Data({});
    EXPECT_EQ(rig.live.Work_Mode, 0);
    EXPECT_EQ(rig.live.CPU_Freq_MHz, 64);
    EXPECT_EQ(rig.live.RPM, 0);
    EXPECT_EQ(rig.live.Petrol_Mean, 0);
    EXPECT_EQ(rig.live.TempAUX1, -400);
    EXPECT_EQ(rig.live.Status_Prev, 0);
}

// Word 44 = 30000 gives RPM 1000. Word 54 = 0x0400|650 gives TempAUX1 250, which is entry 650, so
// the 0x0400 bit does not reach the table. Byte 57 = 0x4E gives Level_Mode 0x40 and adds 0x200 to
// byte 56, making Level 0x234. Words 64 and 66 join as high and low halves into 0x00018002.
TEST(Live_Decode, Fields_Come_From_Their_Byte_Positions)
{
    Decode_Rig rig;
    Answer a;
    a.Byte(2, 0x80 | 4).Byte(3, 0x03).Word(4, 0x2083).Word(6, 0x0009).Byte(8, 0x41).Byte(9, 77);
    a.Word(44, 30000).Word(46, 700).Word(48, 0xFC00 | 205).Word(52, 512).Word(54, 0x0400 | 650);
    a.Byte(56, 0x34).Byte(57, 0x40 | 0x02 | 0x0C).Word(60, 1023).Byte(62, 160).Byte(63, 12);
    a.Word(64, 0x0001).Word(66, 0x8002);
    rig.Decode(a);
    const auto& l = rig.live;
    EXPECT_EQ(l.CPU_Freq_MHz, 8);
    EXPECT_EQ(l.Work_Mode, 4);
    EXPECT_EQ(l.Gas_Mask, 3);
    EXPECT_EQ(l.Status, 0x2083);
    EXPECT_EQ(l.Errors, 9);
    EXPECT_EQ(l.Info_Flags, 0x41);
    EXPECT_EQ(l.Info_Value, 77);
    EXPECT_EQ(l.RPM, 1000);
    EXPECT_EQ(l.Power, 1400);
    EXPECT_EQ(l.Lambda, 100);
    EXPECT_EQ(l.Press_Volt, 250);
    EXPECT_EQ(l.PressInject, 3269);   // not averaged sample at 60..61
    EXPECT_EQ(l.TempAUX1, 250);
    EXPECT_EQ(l.Level, 0x234);
    EXPECT_EQ(l.Level_Mode, 0x40);
    EXPECT_EQ(l.Factor, 160);
    EXPECT_EQ(l.Pump_Value, 12);
    EXPECT_EQ(l.Level_Counter, 0x00018002u);
    EXPECT_EQ(l.TempAUX2, 0);
}

// With PRESS_Averaging on, the injection pressure comes from word 52 instead of word 60: 512 gives
// 1619, and 9 gives 0.
TEST(Live_Decode, Pressure_Averaging_Takes_The_Ecu_Averaged_Sample)
{
    Decode_Rig rig;
    rig.decoder.Settings.PRESS_Averaging = true;
    rig.Decode(Answer().Word(52, 512).Word(60, 1023));
    EXPECT_EQ(rig.live.PressInject, 1619);
    rig.Decode(Answer().Word(52, 9).Word(60, 1023));
    EXPECT_EQ(rig.live.PressInject, 0);
}

// Byte 62 is read as Factor only in mode 4; in mode 2 the field reads 0.
TEST(Live_Decode, Factor_Only_On_Gas)
{
    Decode_Rig rig;
    rig.Decode(Answer().Mode(2).Byte(62, 140));
    EXPECT_EQ(rig.live.Factor, 0);
    rig.Decode(Answer().Mode(4).Byte(62, 140));
    EXPECT_EQ(rig.live.Factor, 140);
}

// Inject_Num picks how many petrol times are read, with 0 reading 2 and 99 reading 8. With every
// gas button set (byte 3 = 0xFF) the gas times follow the same count.
TEST(Live_Decode, Injector_Count_Selects_The_Times_Read)
{
    struct Case
    {
        int inject_num;
        std::array<qint32, 8> expected;
    };
    const Case cases[] = {
        {2, {1001, 1002, 0, 0, 0, 0, 0, 0}},
        {3, {1001, 1002, 1003, 0, 0, 0, 0, 0}},
        {4, {1001, 1002, 1003, 1004, 0, 0, 0, 0}},
        {6, {1001, 1002, 1003, 1004, 1005, 1006, 0, 0}},
        {8, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}},
        {0, {1001, 1002, 0, 0, 0, 0, 0, 0}},      // clamped to 2
        {99, {1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}},
    };
    for (const auto& c : cases) {
        Decode_Rig rig;
        rig.decoder.Settings.GEN_Averaging = false;
        rig.decoder.Config.Inject_Num = c.inject_num;
        Answer a;
        a.Mode(4).Byte(3, 0xFF);
        for (int i = 1; i <= 8; ++i)
            a.Petrol(i, 1000 + i).Gas(i, 2000 + i);
        rig.Decode(a);
        EXPECT_EQ(rig.live.Petrol_Time, c.expected) << "n = " << c.inject_num;
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(rig.live.Gas_Time[i], c.expected[i] ? 2001 + i : 0) << "n = " << c.inject_num << " i " << i;
    }
}

// Byte 3 is a button mask: 0b0101 keeps gas times for injectors 1 and 3 only. Gas_Mean averages
// just those two to 4200, and Gas_Mean10 is its tenth, 420, while the petrol mean takes all four.
TEST(Live_Decode, Gas_Times_Only_For_Buttons_Down)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging = false;
    Answer a;
    a.Mode(4).Byte(3, 0b0101);
    for (int i = 1; i <= 4; ++i)
        a.Petrol(i, 3000 + 100 * i).Gas(i, 4000 + 100 * i);
    rig.Decode(a);
    EXPECT_EQ(rig.live.Gas_Time, (std::array<qint32, 8>{4100, 0, 4300, 0, 0, 0, 0, 0}));
    EXPECT_EQ(rig.live.Gas_Mean, (4100 + 4300) / 2);
    EXPECT_EQ(rig.live.Gas_Mean10, 420);
    EXPECT_EQ(rig.live.Petrol_Mean, (3100 + 3200 + 3300 + 3400) / 4);
    EXPECT_EQ(rig.live.Petrol_Mean10, 325);
}

// Zero times are left out of the mean, so 3001 and 4000 give (3001 + 4000) / 2 = 3500 in integer
// division. An answer with no times gives 0.
TEST(Live_Decode, Petrol_Mean_Counts_Only_Non_Zero_Times)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging = false;
    rig.Decode(Answer().Mode(1).Petrol(1, 3001).Petrol(3, 4000));
    EXPECT_EQ(rig.live.Petrol_Mean, 3500);
    EXPECT_EQ(rig.live.Petrol_Mean10, 350);
    rig.Decode(Answer().Mode(1));
    EXPECT_EQ(rig.live.Petrol_Mean, 0);
}

// At depth 3 the first three samples show as received while the buffer fills. After that, each
// shown value is the mean of the three earlier samples: 20 = (10 + 20 + 30) / 3, then 30 = (20 +
// 30 + 40) / 3, so the display lags by one sample.
TEST(Live_Decode, Averaging_Depth_Three)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging_Num = 3;
    std::vector<int> shown, received;
    for (int t : {10, 20, 30, 40, 50}) {
        rig.Decode(Answer().Mode(2).Petrol(1, t).Petrol(2, 7));
        shown.push_back(rig.live.Petrol_Time_Avg[0]);
        received.push_back(rig.live.Petrol_Time[0]);
    }
    EXPECT_EQ(shown, (std::vector<int>{10, 20, 30, 20, 30}));
    EXPECT_EQ(received, (std::vector<int>{10, 20, 30, 40, 50}));
    EXPECT_EQ(rig.live.Petrol_Mean, (50 + 7) / 2);   // means use received times
}

// Depths outside 1..100 are clamped, so 0 and -5 act as 1 and 1000 acts as 100. Through the fill
// phase the latest sample is shown; the next one, 5000, is not shown, and the buffer holds exactly
// `filled` entries.
TEST(Live_Decode, Averaging_Depth_Is_Clamped_When_Read)
{
    struct Case
    {
        int setting;
        int filled;   // samples until the average starts lagging
    };
    for (const Case c : {Case{0, 1}, Case{-5, 1}, Case{100, 100}, Case{1000, 100}}) {
        Decode_Rig rig;
        rig.decoder.Settings.GEN_Averaging_Num = c.setting;
        for (int i = 1; i <= c.filled; ++i)
            rig.Decode(Answer().Petrol(1, i));
        EXPECT_EQ(rig.live.Petrol_Time_Avg[0], c.filled) << c.setting;
        rig.Decode(Answer().Petrol(1, 5000));
        EXPECT_NE(rig.live.Petrol_Time_Avg[0], 5000) << c.setting;
        EXPECT_EQ(rig.decoder.Petrol_Buffer(0).Count(), c.filled) << c.setting;
    }
}

// Turning averaging off shows each received time. Turning it back on restarts the fill phase with
// one entry, so 300 is shown.
TEST(Live_Decode, Averaging_Off_Shows_Received_And_Switching_On_Refills)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging_Num = 2;
    rig.Decode(Answer().Petrol(1, 100));
    rig.Decode(Answer().Petrol(1, 200));
    rig.decoder.Settings.GEN_Averaging = false;
    rig.Decode(Answer().Petrol(1, 900));
    EXPECT_EQ(rig.live.Petrol_Time_Avg[0], 900);
    rig.decoder.Settings.GEN_Averaging = true;
    rig.Decode(Answer().Petrol(1, 300));
    EXPECT_EQ(rig.live.Petrol_Time_Avg[0], 300);   // fill phase again, not the mean of 100, 200
    EXPECT_EQ(rig.decoder.Petrol_Buffer(0).Count(), 1);
}

// At depth 2 the third sample shows (100 + 200) / 2 = 150. With button 2 up, injector 1 shows (200
// + 300) / 2 = 250 and injector 2's buffer empties. A petrol-mode answer zeroes all gas averages
// and empties the gas buffers even though it carries a gas time.
TEST(Live_Decode, Gas_Averaging_Follows_Mode_And_Buttons)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging_Num = 2;
    auto gas = [](int mask, int t) { return Answer().Mode(4).Byte(3, mask).Petrol(1, 3000).Petrol(2, 3000).Gas(1, t).Gas(2, t); };
    rig.Decode(gas(0b11, 100));
    rig.Decode(gas(0b11, 200));
    rig.Decode(gas(0b11, 300));
    EXPECT_EQ(rig.live.Gas_Time_Avg[0], 150);
    // Button 2 goes up: its buffer restarts, injector 1 keeps averaging.
    rig.Decode(gas(0b01, 400));
    EXPECT_EQ(rig.live.Gas_Time_Avg[0], 250);
    EXPECT_EQ(rig.live.Gas_Time_Avg[1], 0);
    EXPECT_EQ(rig.decoder.Gas_Buffer(1).Count(), 0);
    // Gas to Petrol: gas mean and averaged gas times are 0 on the next decode.
    rig.Decode(Answer().Mode(1).Petrol(1, 3000).Gas(1, 500));
    EXPECT_EQ(rig.live.Gas_Mean, 0);
    EXPECT_EQ(rig.live.Gas_Mean10, 0);
    EXPECT_EQ(rig.live.Gas_Time_Avg, (std::array<qint32, 8>{}));
    EXPECT_EQ(rig.decoder.Gas_Buffer(0).Count(), 0);
}

// An unchanging answer lets the 2000 ms timer expire: the first decode plus 30 more reach 1.86 s
// with the timer still running, and 300 ms more pass 2 s. Repeats of the same answer then decode
// to zero times, zero means and empty buffers. A changed injector 1 time restores the values,
// restarts the timer and starts the means from the new sample.
TEST(Live_Decode, Engine_Stop_Clears_Times_Until_Injector_One_Changes)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging_Num = 2;
    const Answer running = Answer().Mode(4).Byte(3, 0b11).Petrol(1, 3000).Petrol(2, 3100).Gas(1, 4000).Gas(2, 4100);
    rig.Decode(running);   // times differ from the remembered zeros: timer restarts
    for (int i = 0; i < 30; ++i)
        rig.Decode(running, 60);   // 1.8 s, timer still running
    EXPECT_EQ(rig.live.Petrol_Time[0], 3000);
    EXPECT_TRUE(rig.timer_cut_off.Enabled());
    rig.clock.Advance(300);        // the 2000 ms run out without a change
    EXPECT_FALSE(rig.timer_cut_off.Enabled());
    for (int i = 0; i < 3; ++i) {
        rig.Decode(running);
        EXPECT_EQ(rig.live.Petrol_Time, (std::array<qint32, 8>{}));
        EXPECT_EQ(rig.live.Gas_Time, (std::array<qint32, 8>{}));
        EXPECT_EQ(rig.live.Petrol_Time_Avg, (std::array<qint32, 8>{}));
        EXPECT_EQ(rig.live.Gas_Time_Avg, (std::array<qint32, 8>{}));
        EXPECT_EQ(rig.live.Petrol_Mean, 0);
        EXPECT_EQ(rig.live.Gas_Mean, 0);
        EXPECT_EQ(rig.decoder.Petrol_Buffer(0).Count(), 0);
        EXPECT_EQ(rig.decoder.Gas_Buffer(0).Count(), 0);
    }
    rig.Decode(Answer(running).Petrol(1, 3050));
    EXPECT_EQ(rig.live.Petrol_Time[0], 3050);
    EXPECT_EQ(rig.live.Petrol_Mean, (3050 + 3100) / 2);
    EXPECT_TRUE(rig.timer_cut_off.Enabled());
}

// Only injector 4 changes, once every 20 decodes of 60 ms, which is 1.2 s and inside the 2000 ms
// period. The timer therefore never runs out, and injector 1 reads 3000 for all 6 s.
TEST(Live_Decode, Changing_Times_Keep_The_Engine_Running)
{
    Decode_Rig rig;
    rig.decoder.Settings.GEN_Averaging = false;
    for (int i = 0; i < 100; ++i) {   // 6 s; injector 4 changes every 1.2 s
        rig.Decode(Answer().Petrol(1, 3000).Petrol(4, 3000 + (i / 20) % 2));
        ASSERT_EQ(rig.live.Petrol_Time[0], 3000) << i;
    }
}

// Records what the decoding's steps are handed, and counts them.
struct Recording_Steps : Live_Decode_Steps
{
    // Status_Read writes Status_Prev through this reference, so each later call records what the
    // previous one stored.
    Live_Data_Record& live;
    explicit Recording_Steps(Live_Data_Record& l) : live(l) {}

    // Mode changes, pulse checks packed as injector * 10000 + time, and the Status_Prev found
    // before each status read.
    std::vector<int> modes, pulses, status_seen;
    // -1 means the step was never called.
    int info = -1, level_mode = -1;
    int errors = 0, injector_buttons = 0, gas_mean_buttons = 0, level_modes = 0;

    void CPU_Freq_Read(int) override {}
    void Work_Mode_Changed(int mode) override { modes.push_back(mode); }
    void Injector_Buttons(int) override { ++injector_buttons; }
    void Level_Mode_Read(int mode) override
    {
        ++level_modes;
        level_mode = mode;
    }
    void Status_Read(int status) override
    {
        status_seen.push_back(live.Status_Prev);
        live.Status_Prev = status;
    }
    void Errors_Read(int) override { ++errors; }
    // Packs the flags above the value; flags 2 and value 3 give 515.
    void Info_Read(int flags, int value) override { info = flags * 256 + value; }
    void Short_Pulse_Check(int injector, int time) override { pulses.push_back(injector * 10000 + time); }
    void Gas_Mean_Button() override { ++gas_mean_buttons; }
};

// Four decodes run with Inject_Num 3. Modes record only 1 and 4, because the repeated 1 and mode 9
// produce no call. status_seen starts at the default 3 and then shows each earlier status. Three
// pulse checks per decode give 12, the first three being 10040, 20060 and 30000. The handler reads
// the record last after the final decode, whose RPM and mean are 0.
TEST(Live_Decode, Steps_Get_Their_Values_And_The_Sample_Is_Announced)
{
    Decode_Rig rig;
    Recording_Steps steps(rig.live);
    rig.decoder.Set_Steps(&steps);
    int samples = 0, rpm_dialog = -1, cal = -1;
    QObject::connect(&rig.decoder, &Live_Decoder::Live_Sample_Decoded, [&]() {
        ++samples;
        rpm_dialog = rig.live.RPM;
        cal = rig.live.Petrol_Mean;
    });
    rig.decoder.Config.Inject_Num = 3;

    rig.Decode(Answer().Mode(1).Word(4, 1).Byte(8, 2).Byte(9, 3).Word(44, 37500).Petrol(1, 40).Petrol(2, 60));
    rig.Decode(Answer().Mode(1).Word(4, 5));
    rig.Decode(Answer().Mode(9));   // stored, no display
    rig.Decode(Answer().Mode(4));
    EXPECT_EQ(steps.modes, (std::vector<int>{1, 4}));
    EXPECT_EQ(rig.live.Work_Mode, 4);
    EXPECT_EQ(steps.status_seen, (std::vector<int>{3, 1, 5, 0}));
    EXPECT_EQ(std::vector<int>(steps.pulses.begin(), steps.pulses.begin() + 3), (std::vector<int>{10040, 20060, 30000}));
    EXPECT_EQ(steps.pulses.size(), 12u);
    EXPECT_EQ(steps.info, 0);
    EXPECT_EQ(rpm_dialog, 0);
    EXPECT_EQ(cal, 0);

    // Every sample is announced once; the conditional steps are skipped.
    EXPECT_EQ(samples, 4);
    EXPECT_EQ(steps.errors, 4);
    EXPECT_EQ(steps.injector_buttons, 1);   // only on gas
    EXPECT_EQ(steps.gas_mean_buttons, 1);
    EXPECT_EQ(steps.level_modes, 0);        // not the software level

    // With the software level, byte 57 = 0x83 reports level mode 0x80 to the steps, and its low
    // bits make Level 0x300.
    rig.decoder.Config.Level_Type = "SOFTWARE";
    rig.Decode(Answer().Byte(57, 0x83));
    EXPECT_EQ(steps.level_mode, 0x80);
    EXPECT_EQ(rig.live.Level, 0x300);
    EXPECT_EQ(samples, 5);
}

// With no steps set, the decoder itself copies the status word into Status_Prev.
TEST(Live_Decode, Without_Steps_Status_Prev_Follows_Status)
{
    Decode_Rig rig;
    rig.Decode(Answer().Word(4, 0x0103));
    EXPECT_EQ(rig.live.Status, 0x0103);
    EXPECT_EQ(rig.live.Status_Prev, 0x0103);
}

// A 50-byte span ends before words 60 and 64, so both read as zero, while word 44 inside the span
// still gives RPM 1000.
TEST(Live_Decode, Short_Answer_Reads_Missing_Positions_As_Zero)
{
    Decode_Rig rig;
    Answer a;
    a.Word(44, 30000).Word(60, 1023).Word(64, 0x1234);
    rig.decoder.Decode_Live_Data(std::span<const quint8>(a.bytes.data(), 50));
    EXPECT_EQ(rig.live.RPM, 1000);
    EXPECT_EQ(rig.live.PressInject, 0);
    EXPECT_EQ(rig.live.Level_Counter, 0u);
}

}   // namespace
