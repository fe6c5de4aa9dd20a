/*
 * Checks the codecs that turn configuration values into ECU codes and back. They cover parameter
 * code lists per program version, pressure, RPM period words, 2.5 V readings, filter, factor,
 * temperature through a falling table, and two small scalings. Encoders that can fail return an
 * Encoded_Value holding a Code and a Status of Ok, Beyond_Range or Refused. Beyond the range, the
 * code is the end one reached: 1023 or 255, or 0 for temperature. Round trips check that decoding
 * the chosen code returns the value and, for pressure and volts, that it is the smallest code
 * reaching it.
 */
#include "config/Quorel_Config_Codec.h"
#include "core/Quorel_Temperature_Table.h"

#include "Falling_Table.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <functional>

namespace {


}   // namespace

TEST(Config_Codec_List, Codes_Per_Version)
{
    struct Case { int version; int count; char last; };
    // Lists are runs of consecutive codes starting at 'A': 43 codes end at 'k', 45 at 'm' and 53
    // at 'u'. In the 400, 600 and 800 ranges, 16 gives 45 codes, 17 and up give 53, and 15 and
    // below give 43 where checked; 500, 700, 900, 0 and 399 give no list.
    const Case cases[] = {
        {400, 43, 'k'}, {415, 43, 'k'}, {416, 45, 'm'}, {417, 53, 'u'}, {499, 53, 'u'}, {616, 45, 'm'},
        {617, 53, 'u'}, {815, 43, 'k'}, {817, 53, 'u'}, {500, 0, 0},    {0, 0, 0},      {399, 0, 0},
        {700, 0, 0},    {900, 0, 0},
    };
    for (const Case& c : cases) {
        const QVector<quint8> list = Parameter_List(c.version);
        ASSERT_EQ(list.size(), c.count) << c.version;
        if (c.count == 0)
            continue;
        EXPECT_EQ(list.front(), 'A') << c.version;
        EXPECT_EQ(list.back(), quint8(c.last)) << c.version;
        for (int k = 1; k < list.size(); ++k)
            EXPECT_EQ(list[k], list[k - 1] + 1) << c.version << " at " << k;
    }
}

TEST(Config_Codec_Pressure, Example_With_Keller_Coefficients)
{
    // Code 136 is the smallest reaching 300: it reads 304 raw while 135 reads below 300, and
    // Decode_Pressure reads 136 back as 300.
    const Encoded_Value code = Encode_Pressure(300, 6600, 1307);
    EXPECT_EQ(code.Status, Encode_Status::Ok);
    EXPECT_EQ(code.Code, 136);
    EXPECT_EQ(Pressure_Of_Code(136, 6600, 1307), 304);
    EXPECT_LT(Pressure_Of_Code(135, 6600, 1307), 300);
    EXPECT_EQ(Decode_Pressure(136, 6600, 1307), 300);
}

TEST(Config_Codec_Pressure, Smallest_Code_Reaching_Each_Value)
{
    struct Coefficients { int c1; int c2; };
    for (const Coefficients k : {Coefficients{6600, 1307}, Coefficients{6600, 307}, Coefficients{10000, 100},
                                 Coefficients{7000, 5000}}) {
        // Each tenth of a bar up to 2800 either fails as Beyond_Range at code 1023, which reads
        // below it, or gets the smallest code reading at least p; the lower-neighbour check is
        // skipped where that neighbour reads 0.
        for (int p = 10; p <= 2800; p += 10) {
            const Encoded_Value code = Encode_Pressure(p, k.c1, k.c2);
            if (code.Status == Encode_Status::Beyond_Range) {
                EXPECT_EQ(code.Code, 1023);
                EXPECT_LT(Pressure_Of_Code(1023, k.c1, k.c2), p);
                continue;
            }
            ASSERT_EQ(code.Status, Encode_Status::Ok);
            EXPECT_GE(Pressure_Of_Code(code.Code, k.c1, k.c2), p) << k.c1 << "/" << k.c2 << " p " << p;
            if (code.Code > 0 && Pressure_Of_Code(code.Code - 1, k.c1, k.c2) > 0) {
                EXPECT_LT(Pressure_Of_Code(code.Code - 1, k.c1, k.c2), p) << k.c1 << "/" << k.c2 << " p " << p;
            }
            // One code step is under 0.1 bar for these slopes: a multiple of 0.1 bar reads back unchanged.
            if (Pressure_Of_Code(code.Code - 1, k.c1, k.c2) > 0) {
                EXPECT_EQ(Decode_Pressure(code.Code, k.c1, k.c2), p) << k.c1 << "/" << k.c2 << " p " << p;
            }
        }
    }
}

TEST(Config_Codec_Pressure, Searches_End_At_The_Largest_Code)
{
    // 30 bar with C1 below about 6262 mbar/V: no code reaches it.
    const Encoded_Value low_slope = Encode_Pressure(3000, 6000, 1307);
    EXPECT_EQ(low_slope.Status, Encode_Status::Beyond_Range);
    EXPECT_EQ(low_slope.Code, 1023);
    // A very high target with a tiny slope also ends at 1023.
    const Encoded_Value far = Encode_Pressure(100000, 100, 10000);
    EXPECT_EQ(far.Status, Encode_Status::Beyond_Range);
    EXPECT_EQ(far.Code, 1023);
    // At or below the sensor's floor every code reaches the value.
    EXPECT_EQ(Encode_Pressure(-50, 6600, 1307).Status, Encode_Status::Ok);
    EXPECT_EQ(Encode_Pressure(-50000, 6600, 1307).Code, 0);
}

TEST(Config_Codec_Pressure, Slope_Of_Zero_Or_Less_Is_Refused)
{
    EXPECT_EQ(Encode_Pressure(300, 0, 1307).Status, Encode_Status::Refused);
    EXPECT_EQ(Encode_Pressure(300, -10, 1307).Status, Encode_Status::Refused);
}

TEST(Config_Codec_Pressure, Decoding_Masks_And_Never_Goes_Negative)
{
    EXPECT_EQ(Decode_Pressure(0, 6600, 1307), 0);
    EXPECT_EQ(Decode_Pressure(10, 6600, 1307), 0);   // below the sensor offset
    // Bits above the low ten are ignored, so 0xFC00 | 136 reads like 136.
    EXPECT_EQ(Decode_Pressure(0xFC00 | 136, 6600, 1307), 300);
}

TEST(Config_Codec_RPM, Period_Words)
{
    // The word is a period: 600 rpm gives 50000, and 50000 × 600 = 30000000, which fits 3750 for
    // 8000, 6000 for 5000 and 7500 for 4000. Words below 3750 still read 8000, while 65535 and 0
    // read 0.
    EXPECT_EQ(Encode_RPM(600), 50000);
    EXPECT_EQ(Encode_RPM(0), 0);
    struct Case { int word; int rpm; };
    for (const Case c : {Case{50000, 600}, Case{3750, 8000}, Case{3749, 8000}, Case{1, 8000}, Case{65535, 0},
                         Case{0, 0}, Case{6000, 5000}, Case{7500, 4000}})
        EXPECT_EQ(Decode_RPM(c.word), c.rpm) << c.word;
    // Encoding truncates, so reading back may land up to 2 rpm above the input.
    for (int rpm = 500; rpm <= 8000; rpm += 100) {
        const int back = Decode_RPM(Encode_RPM(rpm));
        EXPECT_GE(back, rpm);
        EXPECT_LE(back, rpm + 2) << rpm;   // the period word truncates
    }
}

TEST(Config_Codec_Volts25, Sensitivity_Example_And_Round_Trip)
{
    // The examples fit code × 2500 / 1023, truncated: 103 reads 251 and 102 reads 249, so 250
    // needs 103 and 2500 needs 1023.
    EXPECT_EQ(Encode_Volts25(250).Code, 103);
    EXPECT_EQ(Decode_Volts25(102), 249);
    EXPECT_EQ(Decode_Volts25(103), 251);
    EXPECT_EQ(Decode_Volts25(0x8000 | 103), 251);   // the measuring flag is outside the mask
    EXPECT_EQ(Decode_Volts25(0), 0);
    // Every input in steps of 10 gets the smallest code that reads at least that input.
    for (int volts = 10; volts <= 2500; volts += 10) {
        const Encoded_Value code = Encode_Volts25(volts);
        ASSERT_EQ(code.Status, Encode_Status::Ok) << volts;
        EXPECT_GE(Decode_Volts25(code.Code), volts);
        EXPECT_LT(Decode_Volts25(code.Code - 1), volts) << volts;
    }
    EXPECT_EQ(Encode_Volts25(2500).Code, 1023);
}

TEST(Config_Codec_Volts25, Above_2500_Ends_At_The_Largest_Code)
{
    for (int volts : {2501, 3000, 60000}) {
        const Encoded_Value code = Encode_Volts25(volts);
        EXPECT_EQ(code.Status, Encode_Status::Beyond_Range) << volts;
        EXPECT_EQ(code.Code, 1023);
    }
}

TEST(Config_Codec_Filter, Both_Directions)
{
    // 10 maps to 250 and back, and every value from 1 to 100 survives a round trip.
    EXPECT_EQ(Encode_Filter(10), 250);
    EXPECT_EQ(Decode_Filter(250), 10);
    for (int value = 1; value <= 100; ++value)
        EXPECT_EQ(Decode_Filter(Encode_Filter(value)), value);
}

TEST(Config_Codec_Factor, Examples_Round_Trip_And_Bound)
{
    // 50 encodes as 64 and 199 as 255; 199 is the last value that fits, and anything larger ends
    // at 255 as Beyond_Range.
    EXPECT_EQ(Encode_Factor(50).Code, 64);
    EXPECT_EQ(Decode_Factor(64), 50);
    EXPECT_EQ(Encode_Factor(199).Code, 255);
    EXPECT_EQ(Decode_Factor(255), 199);
    for (int factor = 0; factor <= 199; ++factor) {
        const Encoded_Value code = Encode_Factor(factor);
        ASSERT_EQ(code.Status, Encode_Status::Ok);
        EXPECT_EQ(Decode_Factor(code.Code), factor);
    }
    for (int factor : {200, 250, 10000}) {
        EXPECT_EQ(Encode_Factor(factor).Status, Encode_Status::Beyond_Range);
        EXPECT_EQ(Encode_Factor(factor).Code, 255);
    }
}

TEST(Config_Codec_Temperature, Round_Trip_Through_The_Table)
{
    const Temperature_Table table = Falling_Table();
    // The table falls as the code rises: 266 reads 70, and for each temperature from 30 to 120 the
    // next code reads below it.
    EXPECT_EQ(Decode_Temperature(266, table), 70);   // 70.2 °C
    EXPECT_EQ(Encode_Temperature(70, table).Code, 266);
    for (int t = 30; t <= 120; ++t) {
        const Encoded_Value code = Encode_Temperature(t, table);
        ASSERT_EQ(code.Status, Encode_Status::Ok) << t;
        EXPECT_EQ(Decode_Temperature(code.Code, table), t) << t;
        EXPECT_LT(Decode_Temperature(code.Code + 1, table), t) << t;
    }
    EXPECT_EQ(Decode_Temperature(0xFC00 | 266, table), 70);
}

TEST(Config_Codec_Temperature, Missing_Or_Unsuitable_Table_Ends_At_Code_0)
{
    // An empty table reads every code as 0 and encodes to code 0 as Beyond_Range.
    const Temperature_Table missing;
    EXPECT_EQ(Decode_Temperature(300, missing), 0);
    EXPECT_EQ(Encode_Temperature(70, missing).Code, 0);
    EXPECT_EQ(Encode_Temperature(70, missing).Status, Encode_Status::Beyond_Range);

    // A table with every record at 200 has no code for 70, so the encoder also ends at 0.
    const Temperature_Table cold = Falling_Table(Temperature_Table::Record_Count, [](int) { return 200; });
    EXPECT_EQ(Encode_Temperature(70, cold).Code, 0);
    EXPECT_EQ(Encode_Temperature(70, cold).Status, Encode_Status::Beyond_Range);

    const Temperature_Table hotter_than_table = Falling_Table();
    // 151 is hotter than this table reaches.
    EXPECT_EQ(Encode_Temperature(151, hotter_than_table).Status, Encode_Status::Beyond_Range);
    EXPECT_EQ(Encode_Temperature(151, hotter_than_table).Code, 0);
}

TEST(Config_Codec_Temperature, Codes_Beyond_A_Short_File_Decode_As_0)
{
    // A table of only 10 records reads code 5 as 148, and every code from 10 up as 0.
    const Temperature_Table short_table = Falling_Table(10);
    EXPECT_EQ(Decode_Temperature(5, short_table), 148);
    EXPECT_EQ(Decode_Temperature(10, short_table), 0);
    EXPECT_EQ(Decode_Temperature(500, short_table), 0);
}

TEST(Config_Codec_Small, Half_Zero128)
{
    // Halving truncates: 41 encodes as 20, which reads back as 40, while even values round-trip
    // exactly. Zero128 maps 0 to 128 and leaves 50 unchanged in both directions.
    EXPECT_EQ(Encode_Half(41), 20);
    EXPECT_EQ(Decode_Half(20), 40);
    EXPECT_EQ(Encode_Zero128(0), 128);
    EXPECT_EQ(Decode_Zero128(128), 0);
    EXPECT_EQ(Encode_Zero128(50), 50);
    EXPECT_EQ(Decode_Zero128(50), 50);
    for (int value = 2; value <= 500; value += 2)
        EXPECT_EQ(Decode_Half(Encode_Half(value)), value);
}
