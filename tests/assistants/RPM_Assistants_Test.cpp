/*
 * Runs the RPM assistants against a simulated ECU with a set pulse signal. The scaler search tries
 * prescalers and thresholds and writes its result in parameters '^' and 'F'. The sweep steps 'F'
 * through a range and charts the counted RPM at each step. Each RPM_Rig seeds the ECU's start
 * prescaler and threshold, connects, and waits until the configuration read has reached
 * Configuration_Class. The tests then move the simulated clock until Busy() clears. They check the
 * ECU store, the configuration, the port writes, the messages shown, and how the start values come
 * back after a stop, a close, a silent ECU or unconfirmed writes.
 */
#include "link/Connect_Rig.h"

#include "assistants/Quorel_RPM_Assistants.h"
#include "language/Quorel_Text.h"

#include <algorithm>

namespace {

// Threshold code of 'F' for a voltage in 0.01 V, as the ECU keeps it.
int Threshold_Code(int volts) { return (volts * 1023 + 2499) / 2500; }

struct RPM_Rig : Connect_Rig
{
    explicit RPM_Rig(const Sim_RPM_Config& signal, int prescaler, int threshold, const QByteArray& ini = {})
        : Connect_Rig({}, ini)
    {
        ecu->RPM_Signal().Config = signal;
        Sim_Ecu_Store store = ecu->Store();
        // The prescaler goes in the high byte with 0x01 below it, so a prescaler of 3 is stored as
        // 0x0301.
        store.Parameters['^'] = quint16(prescaler << 8 | 0x01);
        store.Parameters['F'] = quint16(Threshold_Code(threshold));
        ecu->Set_Store(store);
        EXPECT_TRUE(Connect());
        // The configuration read follows the connection.
        EXPECT_TRUE(clock.Advance_Until(
            [this, prescaler, threshold]() {
                // Both values must show the ECU's start within 10 s, or later checks would compare
                // against stale configuration.
                return Config().RPM_Sensitiv == threshold
                       && Config().RPM_Divider == RPM_Assistants::Prescaler_Text(prescaler);
            },
            10000));
    }

    RPM_Assistants& RPM() { return context->RPM_Assistant; }
    Configuration_Class& Config() { return context->Config_Data; }
    int ECU_Prescaler() const { return Sim_RPM_Signal::Prescaler(ecu->Store()); }
    int ECU_Threshold() const { return Sim_RPM_Signal::Threshold(ecu->Store()); }

    // The limit defaults to ten minutes of simulated time; the result is false if the assistant is
    // still busy.
    bool Run_To_End(qint64 limit_ms = 600'000)
    {
        return clock.Advance_Until([this]() { return !RPM().Busy(); }, limit_ms);
    }

    // The 'F' and '^' entries of the last parameter list written.
    struct List_Entry
    {
        bool present = false;
        int hi = 0, lo = 0;
    };
    // Scans the list as code, high, low triples and returns the first match. A trailing partial
    // triple is never read, and no match leaves present false.
    List_Entry Listed(char code) const
    {
        const QByteArray list = ecu->Long_Write_Payload(0x3B);
        for (int i = 0; i + 2 < list.size(); i += 3)
            if (list[i] == code)
                return {true, quint8(list[i + 1]), quint8(list[i + 2])};
        return {};
    }

    // What the message window shows once the messages of the moment are in.
    QString Message_Now()
    {
        clock.Advance(1000);
        return context->Link.Messages.Message_Text();
    }

    // Times of every single threshold write and its threshold (0.01 V).
    std::vector<std::pair<qint64, int>> Threshold_Writes() const
    {
        std::vector<std::pair<qint64, int>> out;
        for (const auto& w : port->Writes())
            if (w.bytes.size() == 5 && quint8(w.bytes[1]) == 0x46)
                out.push_back({w.time_ms, ((quint8(w.bytes[2]) & 0x03) << 8 | quint8(w.bytes[3])) * 2500 / 1023});
        return out;
    }
};

Sim_RPM_Config Signal(int pulses, int noise, int amplitude)
{
    Sim_RPM_Config signal;
    signal.Pulses_Per_Event = pulses;
    signal.Noise = noise;
    signal.Amplitude = amplitude;
    return signal;
}

TEST(RPM_Assistants, SearchEndsWithTheSignalsPrescalerAndCentredThreshold)
{
    // Three pulses per event, counted between 3.00 and 12.00 V; the ECU
    // starts at 1:1 and 1.00 V, below the noise.
    RPM_Rig rig(Signal(3, 300, 1200), 1, 100);
    // A second start while the first run is busy must be refused.
    ASSERT_TRUE(rig.RPM().Start_Search());
    EXPECT_FALSE(rig.RPM().Start_Search()) << "one run at a time";
    ASSERT_TRUE(rig.Run_To_End());
    const RPM_Scaler_Search& search = rig.RPM().Search();
    EXPECT_EQ(search.Result(), RPM_Scaler_Search::Outcome::Good);
    // Candidate 5.00 V is the first inside the window; the fine tuning
    // finds 4.20 .. 5.80 V around it.
    EXPECT_EQ(search.Result_Prescaler(), 3);
    EXPECT_EQ(search.Result_Threshold(), 500);
    EXPECT_EQ(rig.ECU_Prescaler(), 3);
    // The code round trip can move the threshold by a few hundredths, hence the tolerance of 3.
    EXPECT_NEAR(rig.ECU_Threshold(), 500, 3);
    EXPECT_EQ(rig.Config().RPM_Divider, "1:3");
    EXPECT_EQ(rig.Config().RPM_Sensitiv, 500);
    // The result went out in one list: the prescaler with its companions
    // and the threshold, marked as measured.
    const auto prescaler = rig.Listed('^');
    const auto threshold = rig.Listed('F');
    ASSERT_TRUE(prescaler.present);
    ASSERT_TRUE(threshold.present);
    EXPECT_EQ(prescaler.hi, 3);
    // The low two bits of the high byte and the low byte form the code; bit 0x80 of the high byte
    // is the measured mark.
    EXPECT_EQ((threshold.hi & 0x03) << 8 | threshold.lo, Threshold_Code(500));
    EXPECT_TRUE(threshold.hi & 0x80);
    // Every single write of the run carried the mark too.
    for (const auto& w : rig.port->Writes()) {
        if (w.bytes.size() == 5 && quint8(w.bytes[1]) == 0x46) {
            EXPECT_TRUE(quint8(w.bytes[2]) & 0x80);
        }
    }
    EXPECT_FALSE(rig.context->Link.Sequence.RPM_Measuring);
    // Polling goes on.
    const size_t from = rig.port->Writes().size();
    rig.clock.Advance(2000);
    const auto after = rig.Commands(from);
    EXPECT_GE(std::count(after.begin(), after.end(), 0x31), 5);
}

TEST(RPM_Assistants, WorkedExampleThroughTheEcuEndsWithOneToThree)
{
    Sim_RPM_Config signal;
    // A fixed signal gives set readings, so the search path and its Best_Distance of about 30 can
    // be checked exactly.
    signal.Fixed = true;
    signal.Fixed_RPM = {0, 1170, 780, 0, 0, 0};
    RPM_Rig rig(signal, 1, 300);
    ASSERT_TRUE(rig.RPM().Start_Search());
    ASSERT_TRUE(rig.Run_To_End());
    // 780 r.p.m. travels as a period word and reads back as 779 or 780.
    EXPECT_NEAR(rig.RPM().Search().Best_Distance(), 30, 1);
    EXPECT_EQ(rig.RPM().Search().Result(), RPM_Scaler_Search::Outcome::Good);
    EXPECT_EQ(rig.ECU_Prescaler(), 3);
    EXPECT_EQ(rig.Config().RPM_Divider, "1:3");
}

TEST(RPM_Assistants, UnconfirmedWriteStopsWithinTheLimitAndPutsBackTheStart)
{
    Sim_RPM_Config signal = Signal(2, 100, 1200);
    RPM_Rig rig(signal, 4, 400);
    // Confirmations stop only after the rig has connected, so the start read succeeds and only the
    // search's writes go unconfirmed.
    signal.Confirms = false;
    rig.ecu->RPM_Signal().Config = signal;
    const qint64 start = rig.clock.Now_Ms();
    ASSERT_TRUE(rig.RPM().Start_Search());
    ASSERT_TRUE(rig.Run_To_End(RPM_Assistants::Wait_Limit_Ms + 5000));
    // The run must end within Wait_Limit_Ms plus 3 s, with the start values 1:4 and 4.00 V still
    // in the ECU and the link kept.
    EXPECT_LE(rig.clock.Now_Ms() - start, RPM_Assistants::Wait_Limit_Ms + 3000);
    const QString shown = rig.Shown_Message(1000);
    EXPECT_TRUE(shown.contains("30 s")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("1:4")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("4.00")) << shown.toStdString();
    EXPECT_EQ(rig.ECU_Prescaler(), 4);
    EXPECT_NEAR(rig.ECU_Threshold(), 400, 3);
    EXPECT_EQ(rig.Config().RPM_Divider, "1:4");
    EXPECT_EQ(rig.Config().RPM_Sensitiv, 400);
    EXPECT_TRUE(rig.context->Link.ECU_Connected);
}

TEST(RPM_Assistants, SilentEcuEndsTheSearchWithTheValuesToRestore)
{
    RPM_Rig rig(Signal(2, 100, 1200), 5, 400);
    ASSERT_TRUE(rig.RPM().Start_Search());
    // Fall silent once a trial prescaler has been written.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.ECU_Prescaler() == 2; }, 60'000));
    const qint64 silent_at = rig.clock.Now_Ms();
    rig.Silence(true);
    ASSERT_TRUE(rig.Run_To_End(RPM_Assistants::Wait_Limit_Ms));
    EXPECT_LE(rig.clock.Now_Ms() - silent_at, RPM_Assistants::Wait_Limit_Ms);
    const QString shown = rig.Message_Now();
    EXPECT_TRUE(shown.contains("1:2")) << "left in the ECU: " << shown.toStdString();
    EXPECT_TRUE(shown.contains("1:5") && shown.contains("4.00")) << "to restore: " << shown.toStdString();
    // With the ECU silent, the start values are owed and go out once it answers again.
    EXPECT_TRUE(rig.RPM().Restore_Owed());
    EXPECT_EQ(rig.Config().RPM_Divider, "1:5");
    // The ECU answers again: the start values go back.
    rig.Silence(false);
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.context->Link.ECU_Connected; }, 30'000));
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.RPM().Restore_Owed(); }, 30'000));
    EXPECT_EQ(rig.ECU_Prescaler(), 5);
    EXPECT_NEAR(rig.ECU_Threshold(), 400, 3);
    EXPECT_EQ(rig.Config().RPM_Divider, "1:5");
}

TEST(RPM_Assistants, ClosingOrStoppingTheSearchWritesTheStartBack)
{
    // Stopping and closing both end as Stopped with the same comment key and put back 1:6 and 3.00
    // V. Only closing is checked for a message naming the trial 1:3.
    for (bool close : {false, true}) {
        SCOPED_TRACE(close ? "closed" : "stopped");
        RPM_Rig rig(Signal(2, 100, 1200), 6, 300);
        ASSERT_TRUE(rig.RPM().Start_Search());
        ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.ECU_Prescaler() == 3; }, 60'000));
        if (close)
            rig.RPM().Dialog_Closed();
        else
            rig.RPM().Stop_Search();
        ASSERT_TRUE(rig.Run_To_End(RPM_Assistants::Wait_Limit_Ms));
        EXPECT_EQ(rig.RPM().Search().Result(), RPM_Scaler_Search::Outcome::Stopped);
        EXPECT_EQ(rig.RPM().Search().Comment_Key(), "Label_RPM_Comment_Set_Stopped");
        EXPECT_EQ(rig.ECU_Prescaler(), 6);
        EXPECT_NEAR(rig.ECU_Threshold(), 300, 3);
        if (close) {
            const QString shown = rig.Shown_Message(1000);
            EXPECT_TRUE(shown.contains("1:3") && shown.contains("1:6") && shown.contains("3.00"))
                << shown.toStdString();
        }
    }
}

TEST(RPM_Assistants, SweepWritesEveryStepAndChartsTheWindow)
{
    // Counted between 2.00 and 6.00 V.
    RPM_Rig rig(Signal(1, 200, 600), 1, 300, "RPM_Change_Time 0\r\n");
    // RPM_Change_Time 0 gives a dwell of 0 s.
    EXPECT_EQ(rig.RPM().Dwell_Seconds(), 0);
    ASSERT_TRUE(rig.RPM().Start_Sweep());
    ASSERT_TRUE(rig.Run_To_End());
    const auto writes = rig.Threshold_Writes();
    std::vector<int> expected;
    // Thresholds run from 0.20 V in 0.10 V steps to 3.00 V, then in 0.50 V steps to 20.00 V: 63
    // writes, plus one restoring 300, so 64.
    for (int t = 20; t <= 2000; t = t < 300 ? t + 10 : t + 50)
        expected.push_back(t);
    expected.push_back(300);   // the Configuration page's threshold goes back
    ASSERT_EQ(writes.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_NEAR(writes[i].second, expected[i], 3) << i;
    const RPM_Sweep_Chart& chart = rig.RPM().Chart();
    // A finished sweep fills the chart up to its last sample.
    EXPECT_EQ(chart.Current(), RPM_Sweep_Chart::Samples);
    for (int index = 2; index <= RPM_Sweep_Chart::Samples; ++index) {
        // Index 20 is 2.00 V, 35 is 5.50 V, 36 is 6.00 V.
        const bool inside = index >= 21 && index <= 35;
        SCOPED_TRACE(index);
        if (inside)
            EXPECT_GT(chart.Sample(index), 700);
        else
            EXPECT_EQ(chart.Sample(index), 0);
    }
    EXPECT_NEAR(rig.ECU_Threshold(), 300, 3);
    EXPECT_EQ(rig.Config().RPM_Sensitiv, 300);
}

TEST(RPM_Assistants, SweepDwellsAtEachThresholdAndStopsOnRequest)
{
    RPM_Rig rig(Signal(1, 200, 600), 1, 300, "RPM_Change_Time 2\r\n");
    ASSERT_TRUE(rig.RPM().Start_Sweep());
    // After at least four writes the test stops the sweep, which must then write the start
    // threshold once more.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.Threshold_Writes().size() >= 4; }, 60'000));
    rig.RPM().Stop_Sweep();
    ASSERT_TRUE(rig.Run_To_End(RPM_Assistants::Wait_Limit_Ms));
    const auto writes = rig.Threshold_Writes();
    ASSERT_GE(writes.size(), 5u);
    // Each interval but the last must last at least the 2 s dwell; the last one leads to the
    // restore write.
    for (size_t i = 1; i + 1 < writes.size(); ++i)
        EXPECT_GE(writes[i].first - writes[i - 1].first, 2000) << i;
    EXPECT_NEAR(writes.back().second, 300, 3);
    EXPECT_NEAR(rig.ECU_Threshold(), 300, 3);
}

TEST(RPM_Assistants, SweepCutShortPutsTheConfigurationThresholdBack)
{
    for (bool link_lost : {false, true}) {
        SCOPED_TRACE(link_lost ? "link lost" : "closed");
        RPM_Rig rig(Signal(1, 200, 600), 2, 500, "RPM_Change_Time 0\r\n");
        ASSERT_TRUE(rig.RPM().Start_Sweep());
        // The test waits until the sweep sits between 1.00 and 3.00 V, well away from the 5.00 V
        // start.
        ASSERT_TRUE(rig.clock.Advance_Until([&]() { return rig.ECU_Threshold() >= 100 && rig.ECU_Threshold() < 300; },
                                            60'000));
        // The message must name the threshold the sweep had reached as well as the start values.
        const int left = rig.RPM().Sweep_Threshold();
        if (link_lost)
            rig.Silence(true);
        else
            rig.RPM().Dialog_Closed();
        ASSERT_TRUE(rig.Run_To_End(RPM_Assistants::Wait_Limit_Ms));
        const QString shown = rig.Message_Now();
        EXPECT_TRUE(shown.contains(RPM_Assistants::Threshold_Text(left))) << shown.toStdString();
        EXPECT_TRUE(shown.contains("5.00") && shown.contains("1:2")) << shown.toStdString();
        // Only a lost link leaves the restore owed; it is done once the ECU answers again.
        if (link_lost) {
            EXPECT_TRUE(rig.RPM().Restore_Owed());
            rig.Silence(false);
            ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.RPM().Restore_Owed(); }, 60'000));
        }
        EXPECT_NEAR(rig.ECU_Threshold(), 500, 3);
        EXPECT_EQ(rig.ECU_Prescaler(), 2);
        EXPECT_EQ(rig.Config().RPM_Sensitiv, 500);
    }
}

TEST(RPM_Assistants, SweepTimeSettingIsClampedToItsControl)
{
    const struct
    {
        const char* line;
        int seconds;
    } cases[] = {{"RPM_Change_Time 1000\r\n", 60}, {"RPM_Change_Time -4\r\n", 0}, {"RPM_Change_Time 7\r\n", 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        Connect_Rig rig({}, c.line);
        EXPECT_EQ(rig.context->App_Settings.RPM_Change_Time, c.seconds);
        EXPECT_EQ(rig.context->RPM_Assistant.Dwell_Seconds(), c.seconds);
    }
}

TEST(RPM_Assistants, StopBeforeTheRunBeginsSendsNothing)
{
    RPM_Rig rig(Signal(1, 100, 1200), 4, 300);
    const size_t from = rig.port->Writes().size();
    ASSERT_TRUE(rig.RPM().Start_Search());
    // A stop right after the start must end as Stopped before anything is sent, so the ECU keeps
    // 1:4.
    rig.RPM().Stop_Search();
    ASSERT_TRUE(rig.Run_To_End(5000));
    EXPECT_EQ(rig.RPM().Search().Result(), RPM_Scaler_Search::Outcome::Stopped);
    // No petrol request, no announcement, no list or threshold write.
    for (int command : rig.Commands(from))
        EXPECT_TRUE(command != 0x22 && command != 0x23 && command != 0x3B && command != 0x46) << command;
    EXPECT_EQ(rig.ECU_Prescaler(), 4);
}

TEST(RPM_Assistants, NothingStartsWithoutTheEcu)
{
    Connect_Rig rig;
    // Without a connection neither assistant starts, and no request is left pending.
    EXPECT_FALSE(rig.context->RPM_Assistant.Start_Search());
    EXPECT_FALSE(rig.context->RPM_Assistant.Start_Sweep());
    EXPECT_EQ(rig.context->Link.Pending_Request(), 0);
}

}   // namespace

namespace {

// A threshold typed in volts: digits with at most one decimal separator of
// the system's form; anything else is no number and changes nothing.
TEST(RPM_Assistants, A_Typed_Threshold_Is_A_Number_In_The_Systems_Form_Or_None)
{
    // The default locale is saved and set back at the end, so later tests see it unchanged.
    const QLocale saved;
    for (const char* name : {"C", "de_DE"}) {
        QLocale::setDefault(QLocale(QLatin1String(name)));
        const QString point = QLocale().decimalPoint();
        // Takes the separator that is not the system's, which must be refused.
        const QString other = point == "." ? "," : ".";
        SCOPED_TRACE(name);
        EXPECT_EQ(RPM_Assistants::Parse_Threshold("1" + point + "5"), 150);
        EXPECT_EQ(RPM_Assistants::Parse_Threshold(" 12 "), 1200);
        // A leading separator is accepted, so ".25" is 0.25 V, stored as 25.
        EXPECT_EQ(RPM_Assistants::Parse_Threshold(point + "25"), 25);
        for (const QString& bad : {QString(), QStringLiteral("abc"), "1" + other + "5", "1" + point + "5" + point + "0",
                                   QStringLiteral("1e3"), QStringLiteral("--1"), point})
            EXPECT_EQ(RPM_Assistants::Parse_Threshold(bad), std::nullopt) << qPrintable(bad);
        // Threshold_Text writes 0.01 V units with two decimals and the system's separator, so 250
        // is "2.50" or "2,50".
        EXPECT_EQ(RPM_Assistants::Threshold_Text(250), "2" + point + "50");
    }
    QLocale::setDefault(saved);
}

} // namespace
