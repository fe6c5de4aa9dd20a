/*
 * Checks the simulated ECU's stored blocks over the virtual line. For each firmware profile, every
 * read answer must have the length the identification and 0x30 blocks announce, and the
 * configuration block must hold the factory values in code-list order. Writes of value lists,
 * single parameters, password, service time, car number, map and correction factors must be stored
 * and read back, wrong-sized writes refused, and seeded variation kept in range. Store_Fixture
 * adds a length-announced long write and a read that strips header and checksum.
 */
#include "Sim_Fixture.h"

#include "sim/Quorel_Sim_Blocks.h"
#include "sim/Quorel_Sim_Parameters.h"
#include "sim/Quorel_Sim_Profiles.h"

#include <string>

namespace {

// Words in these blocks are stored low byte first.
int Word_Lsb(const QByteArray& block, int at) { return quint8(block[at]) | quint8(block[at + 1]) << 8; }

QByteArray With_Checksum(QByteArray frame)
{
    frame.append(char(Sum8(frame, int(frame.size()))));
    return frame;
}

struct Store_Fixture : Sim_Line_Fixture
{
    // Length announcement, then the long write; returns the write's answer.
    QByteArray Long_Write(int command, const QByteArray& data)
    {
        // The announced length counts the two header bytes and the checksum along with the data.
        const int length = int(data.size()) + 3;
        EXPECT_EQ(Exchange(Frame({0x1D, 0x23, length >> 8, length & 0xFF}), 3), Frame({0x1D, 0x23}));
        // a long frame is still on the wire when the read would start
        Write(With_Checksum(Bytes({0x1D, command}) + data));
        clock.Advance(Serial_Port::Wire_Time_Ms(length));
        // Asking for 8 means a 3-byte acknowledgment ends on the gap, so any extra byte would
        // show; an unanswered write comes back empty.
        return Read(8);
    }
    // Data bytes of a read answer of the given length.
    QByteArray Read_Data(int command, int length)
    {
        // Asking for 8 more than expected exposes trailing bytes; the result drops the 2 header
        // bytes and the checksum, so 67 bytes give 64.
        const QByteArray answer = Exchange(Read_Request(command), length + 8);
        EXPECT_EQ(answer.size(), length);
        EXPECT_TRUE(Checksum_Ok(answer));
        return answer.mid(2, answer.size() - 3);
    }
};

// ---- profiles ---------------------------------------------------------------

struct Profile_Case
{
    const char* version;
    const char* model;
    int codes;
};

// Names each parameterized case by its version in the test output.
void PrintTo(const Profile_Case& c, std::ostream* os) { *os << c.version; }

class Profile_Test : public Store_Fixture, public ::testing::WithParamInterface<Profile_Case>
{
};

TEST_P(Profile_Test, EveryAnswerHasTheLengthTheIdentificationBlockAnnounces)
{
    const auto profile = Sim_Profiles::Profile(GetParam().version);
    ASSERT_TRUE(profile);
    Join(*profile);

    // The identification answer is four bytes; its third byte n makes the 0x30 block n + 3 bytes
    // long.
    const QByteArray ident = Exchange(Read_Request(0x21), 8);
    ASSERT_EQ(ident.size(), 4);
    const int n = quint8(ident[2]);
    const QByteArray block = Exchange(Read_Request(0x30), n + 8);
    ASSERT_EQ(block.size(), n + 3);
    EXPECT_EQ(block.mid(3, 16).trimmed(), QByteArray(GetParam().model));
    EXPECT_EQ(block.mid(29, 4), QByteArray(GetParam().version));
    // Regular profiles stay below 7 in byte 2; only Make_Too_New raises it.
    EXPECT_LT(quint8(block[2]), 7);
    // two bytes per parameter code of the firmware
    EXPECT_EQ(quint8(block[40]), 2 * GetParam().codes);

    // Word W_k sits at byte 42 + 2k, low byte first.
    const int w4 = Word_Lsb(block, 50), w7 = Word_Lsb(block, 56), w12 = Word_Lsb(block, 66);
    // For example, W4 = 7, W7 = 7 and W12 = 3 give 8 * 12 + 3 + 4 = 103, as in the geometry test
    // below.
    const int factors = (w4 + 1) * (w7 + w12 + 2) + w12 + 4;
    EXPECT_LE(factors, 1024) << "one frame must hold the correction factors";
    const struct
    {
        int code;
        int length;
    } reads[] = {
        {0x31, quint8(block[39]) + 3}, {0x32, 67}, {0x33, 11}, {0x34, 11},
        {0x35, quint8(block[40]) + 3}, {0x36, 57}, {0x37, factors},
    };
    for (const auto& r : reads) {
        SCOPED_TRACE(::testing::Message() << "command 0x" << std::hex << r.code);
        // Asking for 16 more than announced catches any extra bytes; byte 1 must echo the read
        // command.
        const QByteArray answer = Exchange(Read_Request(r.code), r.length + 16);
        ASSERT_EQ(answer.size(), r.length);
        EXPECT_EQ(quint8(answer[1]), r.code);
        EXPECT_TRUE(Checksum_Ok(answer));
    }
}

TEST_P(Profile_Test, ConfigurationBlockHoldsTheFactoryValueOfEachCodeInListOrder)
{
    const auto profile = Sim_Profiles::Profile(GetParam().version);
    ASSERT_TRUE(profile);
    Join(*profile);
    const auto codes = Sim_Parameters::Codes(Sim_Parameters::Version_Number(GetParam().version));
    ASSERT_EQ(int(codes.size()), GetParam().codes);
    EXPECT_EQ(codes.front(), 'A');
    const QByteArray data = Read_Data(0x35, 2 * GetParam().codes + 3);
    ASSERT_EQ(data.size(), 2 * GetParam().codes);
    for (size_t k = 0; k < codes.size(); ++k) {
        const quint16 value = Sim_Parameters::Factory_Value(codes[k]);
        const int b0 = quint8(data[int(2 * k)]), b1 = quint8(data[int(2 * k + 1)]);
        SCOPED_TRACE(std::string(1, char(codes[k])));
        // Word codes read back low byte first and all others high byte first: 0x1234 reads 34 12
        // for a word and 12 34 otherwise.
        if (Sim_Parameters::Is_Word(codes[k]))
            EXPECT_EQ(b0 | b1 << 8, value);
        else
            EXPECT_EQ(b0 << 8 | b1, value);
    }
}

INSTANTIATE_TEST_SUITE_P(Firmware, Profile_Test,
                         ::testing::Values(Profile_Case{"4.15", "QGstreamLG4", 43}, Profile_Case{"4.19", "QGstreamLG4", 53},
                                           Profile_Case{"6.05", "QGstreamLG6", 43}, Profile_Case{"6.16", "QGstreamLG6", 45},
                                           Profile_Case{"8.20", "QGstreamLG8", 53}));

TEST(Sim_Profiles, NamesAreThoseServedAndUnknownOnesAreRefused)
{
    const QStringList names = Sim_Profiles::Names();
    // The order of the names is checked as well as the set.
    EXPECT_EQ(names, QStringList({"4.15", "4.19", "6.05", "6.16", "8.20"}));
    EXPECT_FALSE(Sim_Profiles::Profile("5.00"));
    EXPECT_FALSE(Sim_Profiles::Profile(""));
    // the default ECU is the 4.19 profile
    const Sim_Ecu_Config defaults;
    const Sim_Ecu_Config p = *Sim_Profiles::Profile("4.19");
    // Only the identification blocks are compared, not the whole configurations.
    EXPECT_EQ(Sim_Blocks::Identification_Block(defaults), Sim_Blocks::Identification_Block(p));
}

TEST(Sim_Parameters, ListFollowsTheVersionRanges)
{
    const struct
    {
        const char* version;
        int count;
    } cases[] = {{"4.00", 43}, {"4.15", 43}, {"4.16", 45}, {"4.17", 53}, {"4.99", 53}, {"5.00", 0},
                 {"6.16", 45}, {"8.17", 53}, {"9.17", 0}, {"3.99", 0}, {"x.19", 0}, {"419", 53}};
    // From the table: 4.00 to 4.15 have 43 codes, 4.16 has 45, and 4.17 to 4.99 have 53; 6.16 has
    // 45 and 8.17 has 53. 5.00, 9.17, 3.99 and a non-numeric version give none, while "419"
    // without a dot gives 53.
    for (const auto& c : cases)
        EXPECT_EQ(int(Sim_Parameters::Codes(Sim_Parameters::Version_Number(c.version)).size()), c.count)
            << c.version;
    const auto list = Sim_Parameters::Codes(417);
    EXPECT_EQ(list[43], 'l');
    EXPECT_EQ(list[44], 'm');
    EXPECT_EQ(list.back(), 'u');
}

// ---- writes are stored and read back ----------------------------------------

using Round_Trip_Test = Store_Fixture;

TEST_F(Round_Trip_Test, ValueListUpdatesEachCodeAndReadsBackInItsSlotOrder)
{
    // the whole list of 4.19 with a distinct value per code
    const auto codes = Sim_Parameters::Codes(419);
    QByteArray list;
    // Each entry is code, high byte, low byte; 'A' (0x41) gets 0x21 0x1D, so every code carries a
    // value of its own.
    for (quint8 code : codes)
        list.append(Bytes({code, code - 0x20, 0x1D}));
    EXPECT_EQ(Long_Write(0x3B, list), Frame({0x1D, 0x3B}));
    for (quint8 code : codes)
        EXPECT_EQ(ecu->Store().Parameters.at(code), (code - 0x20) << 8 | 0x1D);

    // a few codes alone, as the editor sends a change with its companions
    EXPECT_EQ(Long_Write(0x3B, Bytes({'C', 0x19, 0xC8, 'e', 0x01, 0x04, 'X', 0xD1, 0x2C})), Frame({0x1D, 0x3B}));
    // The 53 codes of 4.19 give 2 * 53 + 3 = 109 bytes, 106 of them data.
    const QByteArray data = Read_Data(0x35, 2 * 53 + 3);
    ASSERT_EQ(data.size(), 106);
    // For the codes checked here, the slot of a code is 2 * (code - 'A').
    const auto slot = [&data](char code) { return data.mid(2 * (code - 'A'), 2); };
    EXPECT_EQ(slot('C'), Bytes({0xC8, 0x19})) << "a word reads back low byte first";
    EXPECT_EQ(slot('e'), Bytes({0x01, 0x04})) << "a byte pair reads back in the order written";
    EXPECT_EQ(slot('X'), Bytes({0x2C, 0xD1})) << "level with its flags in the high byte";
    // A and D keep their values from the full list, 0x211D and 0x241D: A reads back high byte
    // first, D low byte first.
    EXPECT_EQ(slot('A'), Bytes({0x21, 0x1D}));
    EXPECT_EQ(slot('D'), Bytes({0x1D, 0x24}));
    EXPECT_EQ(ecu->Codes_Ignored(), 0);
}

TEST_F(Round_Trip_Test, CodesTheFirmwareLacksAreAcknowledgedButIgnored)
{
    Join(*Sim_Profiles::Profile("4.15"));
    // 4.15 lacks 'n', yet the frame is still acknowledged and 'B' is taken; only the ignored-code
    // count shows what was dropped.
    EXPECT_EQ(Long_Write(0x3B, Bytes({'n', 0x01, 0x90, 'B', 0x40, 0x01})), Frame({0x1D, 0x3B}));
    EXPECT_EQ(ecu->Codes_Ignored(), 1);
    EXPECT_EQ(ecu->Store().Parameters.count('n'), 0u);
    EXPECT_EQ(ecu->Store().Parameters.at('B'), 0x4001);
    // 43 codes give 2 * 43 + 3 = 89 bytes; 'B' is the second slot.
    EXPECT_EQ(Read_Data(0x35, 89).mid(2, 2), Bytes({0x40, 0x01}));
}

TEST_F(Round_Trip_Test, SingleParameterWriteChangesTheConfigurationStore)
{
    // The single-parameter write puts the code in the command byte, here 'F' (0x46) with 0x8067,
    // and gets a three-byte acknowledgment.
    EXPECT_EQ(Exchange(Frame({0x1D, 0x46, 0x80, 0x67}), 8), Frame({0x1D, 0x46}));
    EXPECT_EQ(ecu->Store().Parameters.at('F'), 0x8067);
    // F is slot 5, read back low byte first.
    EXPECT_EQ(Read_Data(0x35, 109).mid(2 * 5, 2), Bytes({0x67, 0x80}));
}

TEST_F(Round_Trip_Test, PasswordBlockReadsBackAsWritten)
{
    EXPECT_EQ(Read_Data(0x32, 67), QByteArray(64, char(0xFF))) << "factory ECU has no password";
    const QByteArray block = Sim_Ecu_Store::Make_Password_Block("Se cret", "01.02.2024/Garage Nord//555 0101");
    ASSERT_EQ(block.size(), 64);
    // The 7-character password is padded to 8 bytes with one 0xFF.
    EXPECT_EQ(block.left(8), QByteArray("Se cret") + char(0xFF));
    EXPECT_EQ(Long_Write(0x38, block), Frame({0x1D, 0x38}));
    EXPECT_EQ(Read_Data(0x32, 67), block);
    EXPECT_EQ(ecu->Store().Password_Block, block);
    // deleting writes an empty password
    const QByteArray none = Sim_Ecu_Store::Make_Password_Block("", "");
    EXPECT_EQ(Long_Write(0x38, none), Frame({0x1D, 0x38}));
    // Writing an empty block brings back the all-0xFF factory answer.
    EXPECT_EQ(Read_Data(0x32, 67), QByteArray(64, char(0xFF)));
}

TEST_F(Round_Trip_Test, ServiceTimeWriteReadsBackInTheAnswerLayout)
{
    const struct
    {
        int speed, interval;
        bool block_gas;
        quint32 remains;
    } cases[] = {{60, 250, true, 250 * 60}, {45, 0xABCD, false, 0x7EDCBA98}, {0, 0, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        // Bit 31 of the written remainder carries block_gas.
        const quint32 r = c.remains | (c.block_gas ? 0x80000000u : 0);
        // Layout of the write: zero, speed, interval high byte first, remainder high byte first.
        const QByteArray write = Bytes({0, c.speed, c.interval >> 8, c.interval & 0xFF, int(r >> 24), int(r >> 16 & 0xFF),
                                        int(r >> 8 & 0xFF), int(r & 0xFF)});
        EXPECT_EQ(Long_Write(0x39, write), Frame({0x1D, 0x39}));
        const QByteArray d = Bytes({0, 0}) + Read_Data(0x33, 11);   // d[i] = answer byte i
        ASSERT_EQ(d.size(), 10);
        EXPECT_EQ(quint8(d[3]), c.speed);
        EXPECT_EQ(Word_Lsb(d, 4), c.interval);
        // The answer keeps the remainder as two low-first halves, upper half first: 0x7EDCBA98
        // reads DC 7E at bytes 6-7 and 98 BA at bytes 8-9, with bit 7 of byte 7 as the block flag.
        const quint32 remains = quint32(quint8(d[7]) & 0x7F) << 24 | quint32(quint8(d[6])) << 16
                                | quint32(quint8(d[9])) << 8 | quint8(d[8]);
        EXPECT_EQ(remains, c.remains);
        EXPECT_EQ((quint8(d[7]) & 0x80) != 0, c.block_gas);
        EXPECT_EQ(ecu->Store().ST_Set, c.interval);
        EXPECT_EQ(ecu->Store().ST_Block_Gas, c.block_gas);
    }
}

TEST_F(Round_Trip_Test, CarNumberReadsBackAsWritten)
{
    EXPECT_EQ(Read_Data(0x34, 11), QByteArray(8, char(0xFF)));
    // the frame the program sends for AB12
    EXPECT_EQ(Exchange(Frame({0x1D, 0x23, 0x00, 0x0B}), 3), Frame({0x1D, 0x23}));
    // 0x0B announces the 11-byte frame; the car number is 8 bytes padded with 0xFF.
    EXPECT_EQ(Exchange(Bytes({0x1D, 0x3A, 0x41, 0x42, 0x31, 0x32, 0xFF, 0xFF, 0xFF, 0xFF, 0x39}), 8), Frame({0x1D, 0x3A}));
    EXPECT_EQ(Read_Data(0x34, 11), Bytes({0x41, 0x42, 0x31, 0x32, 0xFF, 0xFF, 0xFF, 0xFF}));
    // Longer numbers are cut to 8 characters.
    EXPECT_EQ(Sim_Ecu_Store::Make_Car_Num("ABCDEFGHIJ"), QByteArray("ABCDEFGH"));
}

TEST_F(Round_Trip_Test, MapReadsBackAsWrittenWithTheReadCommandEchoed)
{
    // factory map: nine points, factor 128 each, 0 ... 25 ms
    const QByteArray factory = Read_Data(0x36, 57);
    // Each map point is 6 bytes, with the factor word at offset 2 and the time word at offset 4.
    for (int k = 0; k < 9; ++k)
        EXPECT_EQ(Word_Lsb(factory, 2 + 6 * k), 128) << k;
    EXPECT_EQ(Word_Lsb(factory, 4 + 6 * 8), 25000);

    QByteArray map(54, '\0');
    for (int i = 0; i < 54; ++i)
        map[i] = char(i * 7 + 1);
    EXPECT_EQ(Long_Write(0x3C, map), Frame({0x1D, 0x3C}));
    // The map is written with 0x3C and read with 0x36, and the answer echoes 0x36.
    const QByteArray answer = Exchange(Read_Request(0x36), 64);
    ASSERT_EQ(answer.size(), 57);
    EXPECT_EQ(quint8(answer[1]), 0x36);
    EXPECT_EQ(answer.mid(2, 54), map);
}

TEST_F(Round_Trip_Test, CorrectionFactorsReadBackAsWrittenAndFollowTheGeometry)
{
    const int length = Sim_Blocks::Correction_Length(ecu->Config());
    // The default configuration gives 735 bytes: 732 of data plus header and checksum.
    ASSERT_EQ(length, 735);
    QByteArray factors(length - 3, '\0');
    for (int i = 0; i < factors.size(); ++i)
        factors[i] = char(i % 251);
    EXPECT_EQ(Long_Write(0x3D, factors), Frame({0x1D, 0x3D}));
    EXPECT_EQ(Read_Data(0x37, length), factors);

    // another geometry: the block follows W4, W7, W12
    Sim_Ecu_Config config = ecu->Config();
    config.W[3] = 7;
    config.W[6] = 7;
    config.W[11] = 3;
    ecu->Set_Config(config);
    // The same formula with 7, 7 and 3: 8 * (7 + 3 + 2) + 3 + 4 = 103.
    const int shorter = 8 * (7 + 3 + 2) + 3 + 4;
    EXPECT_EQ(Sim_Blocks::Correction_Length(config), shorter);
    // After Set_Config the stored factors already have the new length, before any write.
    EXPECT_EQ(Read_Data(0x37, shorter).size(), shorter - 3);
    QByteArray small(shorter - 3, char(99));
    EXPECT_EQ(Long_Write(0x3D, small), Frame({0x1D, 0x3D}));
    EXPECT_EQ(ecu->Store().Factors, small);
}

TEST_F(Round_Trip_Test, BlockOfTheWrongSizeIsNotAcknowledgedAndNotStored)
{
    const struct
    {
        int command;
        int data_length;
    } cases[] = {{0x38, 60}, {0x39, 9}, {0x3A, 7}, {0x3B, 4}, {0x3C, 53}, {0x3D, 100}};
    int refused = 0;
    // Each case misses the block's size: 60 bytes against the 64 of the password, 4 bytes that are
    // no whole number of 3-byte entries, 53 against the 54 of the map, and so on.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "command 0x" << std::hex << c.command);
        const Sim_Ecu_Store before = ecu->Store();
        // The announcement always matches the write, so the refusal comes from the block size
        // alone, and the answer is empty.
        EXPECT_TRUE(Long_Write(c.command, QByteArray(c.data_length, char(0x41))).isEmpty());
        EXPECT_EQ(ecu->Writes_Refused(), ++refused);
        EXPECT_EQ(ecu->Store().Password_Block, before.Password_Block);
        EXPECT_EQ(ecu->Store().Car_Num, before.Car_Num);
        EXPECT_EQ(ecu->Store().Map, before.Map);
        EXPECT_EQ(ecu->Store().Factors, before.Factors);
        EXPECT_EQ(ecu->Store().Parameters, before.Parameters);
        EXPECT_EQ(ecu->Store().ST_Set, before.ST_Set);
    }
}

TEST_F(Round_Trip_Test, ConfiguredPasswordAndCarNumberAreServedFromTheStart)
{
    Sim_Ecu_Config config;
    config.Password = "1234";
    config.Password_Owner = "05.05.2025/Ivo";
    config.Car_Num = "KA4711";
    Join(config);
    const QByteArray password = Read_Data(0x32, 67);
    // The password is padded to 8 bytes, the owner takes bytes 8 to 21, and the remaining 42 bytes
    // are 0xFF.
    EXPECT_EQ(password.left(8), Bytes({'1', '2', '3', '4', 0xFF, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(password.mid(8, 14), QByteArray("05.05.2025/Ivo"));
    EXPECT_EQ(password.mid(22), QByteArray(42, char(0xFF)));
    EXPECT_EQ(Read_Data(0x34, 11), Bytes({'K', 'A', '4', '7', '1', '1', 0xFF, 0xFF}));
}

// ---- identity ---------------------------------------------------------------

TEST_F(Round_Trip_Test, TooNewEcuReportsIdentificationCodeSevenOrMore)
{
    // Codes below 7 are raised to 7, while codes already at 7 or more are kept.
    for (int code : {0, 6, 9}) {
        Sim_Ecu_Config config;
        config.Ident_Code = quint8(code);
        Sim_Profiles::Make_Too_New(config);
        Join(config);
        const QByteArray block = Exchange(Read_Request(0x30), 80);
        // A too-new block is 71 bytes whatever the code.
        ASSERT_EQ(block.size(), 71);
        EXPECT_EQ(quint8(block[2]), code < 7 ? 7 : code);
        // it still answers the live-data poll
        EXPECT_EQ(Exchange(Read_Request(0x31), 80).size(), quint8(block[39]) + 3);
    }
}

TEST_F(Round_Trip_Test, LiveDataIsAnIdlingEngine)
{
    const QByteArray d = Bytes({0, 0}) + Read_Data(0x31, 71);   // d[i] = answer byte i
    // The low seven bits of byte 2 are 2; bit 7 is masked out.
    EXPECT_EQ(quint8(d[2]) & 0x7F, 2);
    EXPECT_EQ(Word_Lsb(d, 4) & 1, 1) << "engine running";
    // The speed is 30,000,000 divided by the period word, so 800 r.p.m. is a period of 37500.
    EXPECT_NEAR(30000000 / Word_Lsb(d, 44), 800, 60);
    // The petrol time of injector 1 should be about 3000.
    EXPECT_NEAR(Word_Lsb(d, 10), 3000, 500);
}

}

namespace {

// Another installation's values: the same for the same seed, inside the
// ranges the program edits, with map slopes that fit the factors.
TEST(Sim_Store_Vary, SeededValuesInsideTheEditingRangesWithFittingSlopes)
{
    const Sim_Ecu_Config config;
    const Sim_Ecu_Store factory = Sim_Ecu_Store::Factory(config);
    Sim_Ecu_Store a = factory, b = factory, c = factory;
    // Vary is deterministic per seed: the same seed gives equal blocks, another seed gives other
    // factors, and the factor block keeps its size.
    a.Vary(config, 11);
    b.Vary(config, 11);
    c.Vary(config, 12);
    EXPECT_EQ(a.Parameters, b.Parameters);
    EXPECT_EQ(a.Map, b.Map);
    EXPECT_EQ(a.Factors, b.Factors);
    EXPECT_NE(a.Factors, c.Factors);
    EXPECT_NE(a.Parameters, factory.Parameters);
    EXPECT_NE(a.Map, factory.Map);
    EXPECT_EQ(a.Factors.size(), factory.Factors.size());

    EXPECT_LE(a.Parameters.at('S'), 32767);
    EXPECT_GE(a.Parameters.at('V'), 100);
    EXPECT_LE(a.Parameters.at('V'), 2500);
    EXPECT_EQ(a.Parameters.at('G') % 25, 0);
    ASSERT_EQ(a.Map.size(), Sim_Ecu_Store::Map_Size);
    for (int k = 0; k <= 8; ++k) {
        SCOPED_TRACE(k);
        const int factor = Word_Lsb(a.Map, 6 * k + 2);
        EXPECT_EQ(Word_Lsb(a.Map, 6 * k + 4), Word_Lsb(factory.Map, 6 * k + 4)) << "petrol times stay";
        // The first and last points keep factor 128; the others vary between 64 and 200.
        if (k == 0 || k == 8) {
            EXPECT_EQ(factor, 128);
            continue;
        }
        EXPECT_GE(factor, 64);
        EXPECT_LE(factor, 200);
        const int dt = Word_Lsb(a.Map, 6 * k + 4) - Word_Lsb(a.Map, 6 * (k - 1) + 4);
        const int dr = std::abs(factor - Word_Lsb(a.Map, 6 * (k - 1) + 2));
        // The slope word at offset 0 is the factor step over the time step times 32768, truncated:
        // a step of 32 over 3125 gives int(32 / 3125 * 32768) = 335.
        EXPECT_EQ(Word_Lsb(a.Map, 6 * k), int(double(dr) / dt * 32768.0));
    }
    // pressure factors are never below 0.02 (byte 2)
    const int pressure_cells = (config.Word(4) + 1) * (config.Word(7) + 1);
    for (int i = 0; i < pressure_cells; ++i)
        EXPECT_GE(quint8(a.Factors[i]), 2) << i;
}

}   // namespace
