/*
 * Unit tests for the priming helpers. Priming_Band maps an AUX-1 temperature in 0.1 °C to bands 1
 * to 6. Priming_Field, Priming_Code and Priming_Row_Caption map a band to its configuration
 * member, its ECU parameter code and its caption. Priming_Table picks the time shown, either from
 * the band, from a measured pumping time, or not at all without a sensor. Editing a band sends the
 * ECU the parameter it shares with its paired band.
 */
#include "link/Connect_Rig.h"
#include "Signal_Count.h"

#include "assistants/Quorel_Priming.h"

TEST(Priming_Band, Each_Edge_Belongs_To_The_Lower_Band)
{
    struct Case
    {
        int temp_aux1;   // 0.1 °C
        int band;
    };
    // Band edges go to the lower band, as the cases show: -200 is band 1 and -199 band 2, 9 is
    // band 2 and 10 band 3, 209 is band 3 and 210 band 4, 409 is band 4 and 410 band 5, 609 is
    // band 5 and 610 band 6.
    const Case cases[] = {
        {-9999, 1}, {-205, 1}, {-200, 1}, {-199, 2}, {-15, 2}, {-5, 2}, {0, 2},  {5, 2},   {9, 2},
        {10, 3},    {205, 3},  {209, 3},  {210, 4},  {400, 4}, {409, 4}, {410, 5}, {601, 5}, {609, 5},
        {610, 6},   {611, 6},  {2000, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Priming_Band(c.temp_aux1), c.band) << c.temp_aux1;
}

TEST(Priming_Band, Fields_Codes_And_Captions)
{
    EXPECT_EQ(Priming_Field(1), &Configuration_Class::PG_PrimingTime_1);
    EXPECT_EQ(Priming_Field(6), &Configuration_Class::PG_PrimingTime_6);
    // A band past Priming_Band_Count has no field.
    EXPECT_EQ(Priming_Field(7), nullptr);
    // Bands pair up on one code: 1 and 2 use 'i', 3 and 4 'j', 5 and 6 'k'.
    const int codes[] = {'i', 'i', 'j', 'j', 'k', 'k'};
    for (int band = 1; band <= Priming_Band_Count; ++band)
        EXPECT_EQ(Priming_Code(band), codes[band - 1]) << band;
    EXPECT_STREQ(Priming_Row_Caption(1), "< -20");
    EXPECT_STREQ(Priming_Row_Caption(6), "> 60");
}

TEST(Priming_Table, Time_Now_Follows_The_Band_Or_The_Single_Value_Without_A_Sensor)
{
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    Configuration_Class& config = program.Config_Data;
    const int values[] = {240, 210, 120, 40, 16, 10};
    for (int band = 1; band <= 6; ++band)
        config.*Priming_Field(band) = values[band - 1];
    config.PG_PrimingTime = 30;
    Priming_Table& table = program.Priming;

    // 30.5 °C falls in band 4, whose time is 40 s.
    program.Live_Data.TempAUX1 = 305;
    EXPECT_EQ(table.Priming_Time_Now(), 40);
    // Highlighted_Band reports 0 whenever the dialog is closed, even with a valid band.
    EXPECT_EQ(table.Highlighted_Band(), 0) << "nothing highlighted while the dialog is closed";
    table.Open();
    ASSERT_TRUE(table.Is_Open());
    EXPECT_EQ(table.Highlighted_Band(), 4);
    // -20.5 °C is band 1, so both the time and the highlight follow it at once.
    program.Live_Data.TempAUX1 = -205;
    EXPECT_EQ(table.Priming_Time_Now(), 240);
    EXPECT_EQ(table.Highlighted_Band(), 1);

    // An invalid sensor: the single value, no highlight, and the dialog closes.
    program.Live_Data.Errors = 1;
    EXPECT_EQ(table.Priming_Time_Now(), 30);
    EXPECT_EQ(table.Highlighted_Band(), 0);
    // Signal_Count records how many times Sensor_Changed fires and its last argument; the refresh
    // must fire it once with false.
    Signal_Count sensor(&table, &Priming_Table::Sensor_Changed);
    table.Temperature_Controls_Refresh();
    EXPECT_FALSE(table.Is_Open());
    ASSERT_EQ(sensor.count, 1);
    EXPECT_FALSE(sensor.last.toBool());
    table.Open();
    EXPECT_FALSE(table.Is_Open()) << "cannot be opened without a sensor";
}

TEST(Priming_Table, Page_Shows_The_Time_Of_Now_Or_The_Measured_Pumping_Time)
{
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    Priming_Table& table = program.Priming;
    program.Config_Data.PG_PrimingTime_5 = 16;
    program.Config_Data.PG_PrimingTime = 30;
    // 45.0 °C is band 5, and its 16 s is shown while the counter is 0.
    program.Live_Data.TempAUX1 = 450;
    EXPECT_EQ(table.Refresh_Priming_Display(0), 16);
    // After a gas pumping with a counter of 9: 18 s whatever the temperature.
    EXPECT_EQ(table.Refresh_Priming_Display(18), 18);
    program.Live_Data.TempAUX1 = -300;
    EXPECT_EQ(table.Refresh_Priming_Display(18), 18);
    // Without a sensor the single value is the user's: nothing is shown over it.
    program.Live_Data.Errors = 1;
    EXPECT_EQ(table.Refresh_Priming_Display(18), std::nullopt);
}

TEST(Priming_Table, Stepping_A_Band_Sends_Its_Code_With_The_Companion)
{
    // The settings text turns Transmit_Now on, so a band edit goes to the ECU without a separate
    // send.
    Connect_Rig rig({}, "Transmit_Now True\r\n");
    ASSERT_TRUE(rig.Connect());
    // The test waits 3000 ms so that later 0x3B writes come from the edit alone.
    rig.clock.Advance(3000);   // the connection's reads are done
    Quorel_Program& program = *rig.context;
    program.Config_Data.PG_PrimingTime_3 = 120;
    program.Config_Data.PG_PrimingTime_4 = 40;
    Signal_Count shown(&program.Priming, &Priming_Table::Show_Time);
    program.Priming.Edit_Band(4, 42);
    EXPECT_EQ(program.Config_Data.PG_PrimingTime_4, 42);
    ASSERT_FALSE((shown.count == 0));
    EXPECT_EQ(shown.last.toInt(), 42);
    // The test waits up to 5000 ms of simulated time for a long 0x3B write to reach the ECU.
    ASSERT_TRUE(rig.clock.Advance_Until([&]() { return !rig.ecu->Long_Write_Payload(0x3B).isEmpty(); }, 5000));
    const QByteArray list = rig.ecu->Long_Write_Payload(0x3B);
    ASSERT_FALSE(list.isEmpty());
    // Band 4 shares 'j' with band 3, so the list starts with that code.
    EXPECT_EQ(quint8(list[0]), quint8('j')) << list.toHex().toStdString();
    const auto stored = rig.ecu->Store().Parameters.find(quint8('j'));
    ASSERT_NE(stored, rig.ecu->Store().Parameters.end());
    // Each time is halved: band 3's 120 s gives 60 in the high byte and band 4's 42 s gives 21 in
    // the low byte, 0x3C15.
    EXPECT_EQ(stored->second, 60 << 8 | 21) << "bands 3 and 4 in half seconds" << list.toHex().toStdString();
}
