/*
 * Tests the codec owners that Install_Codec_Owners registers on a link: sequencer commands that
 * decode replies, and payload producers for parameter, car-number and service-time writes.
 * Codec_Rig builds a virtual clock, serial port, settings in a temporary directory and link
 * services, then installs the owners against its own record, temperature table and events. A test
 * either prepares values and fetches a payload by its number, or places a reply in the receive
 * frame with Reply and then runs the decoding command. Status posts, car numbers and
 * configuration-read signals are recorded by the rig for checking.
 */
#include "config/Quorel_Config_Codec.h"
#include "config/Quorel_Config_Codec_Owners.h"
#include "config/Quorel_Config_Defaults.h"
#include "config/Quorel_Config_Events.h"
#include "link/Quorel_Link_Services.h"
#include "settings/Quorel_Settings.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Sequencer.h"
#include "link/Quorel_Serial_Virtual.h"
#include "core/Quorel_Temperature_Table.h"

#include "Test_Print.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The codec's owners on the link alone: no other module is there.
struct Codec_Rig
{
    // Holds the settings files; declared first so it outlives the settings and link built from its
    // path.
    QTemporaryDir dir;
    Virtual_Clock clock;
    Virtual_Serial_Port line{clock};
    Settings_Class settings{dir.path(), "QuorelGAS"};
    Link_Services link{clock, line, settings};
    // The link's own sequencer, where the owners register their commands and payloads.
    Sequencer* seq = &link.Sequence;
    Configuration_Class config;
    Config_Events events;
    Temperature_Table table;
    // Every status text and its colour, in the order the link posted them.
    std::vector<std::pair<QString, quint32>> statuses;
    QStringList car_numbers;
    int configuration_reads = 0;

    Codec_Rig()
    {
        // The settings must exist before the link services use them.
        settings.Settings_Create();
        QObject::connect(&link.Events, &Link_Events::Post_Status,
                         [this](const QString& text, quint32 rgb) { statuses.push_back({text, rgb}); });
        Set_Config_Defaults(config, false, Model_Names{});
        config.Version_Number = 417;
        QObject::connect(&events, &Config_Events::Car_Number_Read,
                         [this](const QString& car_num) { car_numbers << car_num; });
        QObject::connect(&events, &Config_Events::Configuration_Read, [this] { ++configuration_reads; });
        // Installed last, after defaults and version 417 are set, so the owners see a complete
        // record.
        Install_Codec_Owners(link, config, table, events);
    }

    // Fills the receive frame as a received reply would; it must come before Command, which
    // decodes whatever the frame holds.
    void Reply(const std::vector<quint8>& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            link.Frames.Rx_Frame[i] = bytes[i];
        link.Frames.Rx_Length = int(bytes.size());
    }

    // Runs the handler registered under the command number, as the sequencer would.
    void Command(int code) { (*seq->Commands.Find(code))(); }
    QByteArray Payload(int command) { return (*seq->Payloads.Find(command))(); }
};

}   // namespace

TEST(Config_Codec_Owners, Whole_Write_Sizes_And_Fills_The_Frame)
{
    Codec_Rig rig;
    // Preparing all values for version 417 returns the 53 codes that the write will carry.
    EXPECT_EQ(rig.seq->Prepare_All_Values(), 53);
    const QByteArray payload = rig.Payload(0x3B);
    // The owner encodes with the rig's temperature table and measuring off.
    EXPECT_EQ(payload, Write_Parameters_Payload(Parameter_List(417), rig.config, Encode_Inputs{&rig.table, false}));
    EXPECT_EQ(payload.size() + 3, 3 * 53 + 3);

    // Instruction 66 announces 3 × codes + 3.
    rig.seq->Build_Entries({66});
    rig.seq->Instruction_Pointer = 0;
    rig.seq->Run_Sequencer();
    EXPECT_EQ(rig.seq->Block_Length, 162);

    rig.config.Version_Number = 416;
    // Changing the record's version alone changes the prepared list, to 45 codes.
    EXPECT_EQ(rig.seq->Prepare_All_Values(), 45);
    EXPECT_EQ(rig.Payload(0x3B).size(), 45 * 3);
}

TEST(Config_Codec_Owners, One_Code_Travels_With_Its_Companions)
{
    Codec_Rig rig;
    // 'C' is sent with its nine companions, as ten triplets.
    EXPECT_EQ(rig.seq->Prepare_Parameter_Values('C'), 10);
    const QByteArray payload = rig.Payload(0x3B);
    ASSERT_EQ(payload.size(), 30);
    EXPECT_EQ(payload[0], 'C');
    // 'E' is the last of "CHJLMKNWDE", at offset 9 × 3 = 27.
    EXPECT_EQ(payload[27], 'E');
    // A number that is no parameter code prepares nothing.
    EXPECT_EQ(rig.seq->Prepare_Parameter_Values(200), 0);
}

TEST(Config_Codec_Owners, Unreachable_Pressure_Completes_And_Is_Reported)
{
    Codec_Rig rig;
    rig.config.MAP_Sensor_C1 = 6000;
    rig.config.GP_PressMore = 30;
    EXPECT_EQ(rig.seq->Prepare_All_Values(), 53);
    const QByteArray payload = rig.Payload(0x3B);
    // The 417 list begins 'A', 'B', 'C' … in order, so 'J' is the tenth triplet.
    const int j = ('J' - 'A') * 3;
    EXPECT_EQ(payload[j], 'J');
    EXPECT_EQ(quint8(payload[j + 1]), 0x03);
    EXPECT_EQ(quint8(payload[j + 2]), 0xFF);
    bool reported = false;
    for (const auto& [text, rgb] : rig.statuses)
        reported = reported || text.contains("Parameter J is beyond the sensor's range");
    EXPECT_TRUE(reported);
}

TEST(Config_Codec_Owners, Configuration_Reply_Decoded_As_Far_As_It_Reaches)
{
    Codec_Rig rig;
    rig.config.PG_RPM = 1000;
    // 'A'..'C' and the checksum only; C1 = 7000 read low byte first.
    rig.Reply({0x1D, 0x35, 0x00, 0x00, 0x00, 0x00, 0x58, 0x1B, 0x00});
    rig.Command(56);
    EXPECT_EQ(rig.config.MAP_Sensor_C1, 7000);
    EXPECT_FALSE(rig.config.Lambda_ON);
    // 'I' lies past the end of this reply, so PG_RPM keeps 1000.
    EXPECT_EQ(rig.config.PG_RPM, 1000);
    // The read signal fires once, even though the reply was short.
    EXPECT_EQ(rig.configuration_reads, 1);
}

TEST(Config_Codec_Owners, Service_Time_Over_Posts_The_Reminder)
{
    Codec_Rig rig;
    // ST_Set 0x000A = 10 minutes and speed 60; the remaining-time bytes are all zero.
    rig.Reply({0x1D, 0x33, 0, 60, 0x0A, 0x00, 0, 0, 0, 0, 0});
    rig.Command(53);
    EXPECT_EQ(rig.config.ST_Set, 10);
    EXPECT_EQ(rig.config.ST_Speed, 60);
    ASSERT_EQ(rig.statuses.size(), 1u);
    EXPECT_EQ(rig.statuses[0].first, Text("ST_Message_Din_Indic"));
    // Remaining time zero posts the service reminder in colour 0xFF00FF.
    EXPECT_EQ(rig.statuses[0].second, 0xFF00FFu);

    rig.statuses.clear();
    // The remaining-time words now read 0 and 1, so ST_Remains is 1 and no reminder is posted.
    rig.Reply({0x1D, 0x33, 0, 60, 0x0A, 0x00, 0, 0, 1, 0, 0});
    rig.Command(53);
    EXPECT_EQ(rig.config.ST_Remains, 1);
    EXPECT_TRUE(rig.statuses.empty());

    rig.config.ST_Set = 5;
    rig.config.ST_Speed = 70;
    // The service-time write payload is built from the record as it stands when it is fetched.
    EXPECT_EQ(rig.Payload(0x39), Service_Time_Payload(rig.config));
}

TEST(Config_Codec_Owners, Car_Number_Both_Ways)
{
    Codec_Rig rig;
    rig.Reply({0x1D, 0x34, 'A', 'B', '1', '2', '3', 255, 255, 255, 0});
    rig.Command(54);
    EXPECT_EQ(rig.config.Car_Num, "AB123");
    EXPECT_EQ(rig.car_numbers, QStringList{"AB123"});
    EXPECT_EQ(rig.Payload(0x3A), QByteArray("AB123\xFF\xFF\xFF"));

    // A leading 255 reads as an empty number; the signal still fires, so two numbers are now
    // recorded.
    rig.Reply({0x1D, 0x34, 255, 'B', '1', '2', '3', 255, 255, 255, 0});
    rig.Command(54);
    EXPECT_EQ(rig.config.Car_Num, "");
    EXPECT_EQ(rig.car_numbers.size(), 2);

    // A short reply changes nothing.
    rig.config.Car_Num = "KEEP";
    // The frame is too short to hold a number.
    rig.Reply({0x1D, 0x34, 'X', 0});
    rig.Command(54);
    EXPECT_EQ(rig.config.Car_Num, "KEEP");
}
