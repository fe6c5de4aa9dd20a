/*
 * Tests the factor grids over a simulated ECU link. Grid_Rig fills the simulated ECU's factor
 * store with bytes that the cell texts alone could not give back. It connects, collects every
 * shown message, and sorts the written frames by the command in byte 1. The checks cover several
 * things: connecting reads the grids once without marking them, and write-all sends exactly
 * Encode_Factors, and only after a change. Repeated cycles keep the ECU bytes, geometry words size
 * grids, frames and keys, and an unusable geometry moves nothing and reports once. A hand-written
 * file also reaches the ECU exactly as encoded.
 */
#include "link/Connect_Rig.h"

#include "calibration/Quorel_Factor_Grids.h"

#include <algorithm>

namespace {

constexpr Grid_Kind PF = Grid_Kind::Pressure_Factor;
constexpr Grid_Kind GO = Grid_Kind::Gas_Offset;

// Table bytes the texts alone would not give back (151 shows "1.18", which
// encodes to 152), the ends of the byte range, and a spread of the rest.
QByteArray Unusual_Bytes(int size)
{
    QByteArray bytes(size, '\0');
    const quint8 unusual[] = {151, 1, 255, 0, 2, 127, 129, 16};
    for (int i = 0; i < size; ++i)
        bytes[i] = char(i < int(sizeof unusual) ? unusual[i] : (i * 37 + 11) % 256);
    return bytes;
}

struct Grid_Rig : Connect_Rig
{
    // With unusual false the simulated store keeps the bytes from config, which the geometry test
    // below needs.
    explicit Grid_Rig(const Sim_Ecu_Config& config = {}, bool unusual = true) : Connect_Rig(config)
    {
        if (unusual) {
            Sim_Ecu_Store store = ecu->Store();
            store.Factors = Unusual_Bytes(int(store.Factors.size()));
            ecu->Set_Store(store);
        }
        // Every shown message text is kept, so a test can count how often a report appeared.
        QObject::connect(&context->Link.Events, &Link_Events::Show_Message,
                         [this](int, const QString& text, int) { messages.push_back(text); });
    }

    Factor_Grids& Grids() { return context->Grids; }

    // Posts a request and waits until it was taken and polling is back.
    bool Run_Request(int request)
    {
        // Only writes after this point count: the wait needs no pending request, at least three
        // new writes, and 0x31 as the last command, and it returns false if that does not happen
        // within 20000 on the simulated clock.
        const size_t from = port->Writes().size();
        context->Link.Post_Request(request);
        return clock.Advance_Until(
            [&]() {
                return context->Link.Pending_Request() == 0 && port->Writes().size() > from + 2 && Last_Command() == 0x31;
            },
            20000);
    }

    // Every request with this command written so far.
    std::vector<QByteArray> Written(int command) const
    {
        // The command is byte 1 of each write, so writes shorter than two bytes are skipped.
        std::vector<QByteArray> out;
        for (const auto& w : port->Writes())
            if (w.bytes.size() > 1 && quint8(w.bytes[1]) == command)
                out.push_back(w.bytes);
        return out;
    }

    std::vector<QString> messages;
};

TEST(Factor_Grids_Link, Connecting_Brings_The_Ecus_Grids)
{
    Grid_Rig rig;
    ASSERT_TRUE(rig.Connect());
    // Advances the simulated clock so the reads after connecting can finish before the checks.
    rig.clock.Advance(3000);
    const QByteArray held = rig.ecu->Store().Factors;
    ASSERT_EQ(held.size(), 732);
    // Encode_Factors gives back the ECU's own bytes, including 151, which its text "1.18" alone
    // would encode as 152.
    EXPECT_EQ(rig.Grids().Encode_Factors(), held);
    EXPECT_EQ(rig.Grids().Cell(PF, 1, 1), "1.18");
    EXPECT_EQ(rig.Grids().Cell(PF, 2, 1), "0.01");   // 1/128
    EXPECT_EQ(rig.Grids().Cell(PF, 3, 1), "1.99");   // 255/128
    // Byte 480 is the first gas offset; offsets show byte / 100, so 107 reads "1.07".
    EXPECT_EQ(rig.Grids().Cell(GO, 1, 1), "1.07");   // byte 107
    EXPECT_FALSE(rig.Grids().Factors_Changed) << "reading does not mark the grids";
    // Connecting wrote exactly one frame with command 0x37 and none with 0x3D.
    ASSERT_EQ(rig.Written(0x37).size(), 1u);
    EXPECT_TRUE(rig.Written(0x3D).empty());
}

TEST(Factor_Grids_Link, An_Edit_Is_Written_With_Write_All_Exactly_As_Encoded)
{
    Grid_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    Factor_Grids& grids = rig.Grids();
    // "1.5" encodes as 1.5 x 128 = 192 at byte 0; the Step_Block edit lands in the gas offsets,
    // away from bytes 0 and 1.
    grids.Commit_Value(PF, 1, 1, "1.5");
    grids.Step_Block(GO, 1, 1, 2, 2, +1);
    const QByteArray expected = grids.Encode_Factors();
    EXPECT_EQ(quint8(expected[0]), 192);
    EXPECT_EQ(quint8(expected[1]), 1) << "untouched cells send the ECU's bytes";

    const size_t from = rig.port->Writes().size();
    ASSERT_TRUE(rig.Run_Request(Request::Write_Configuration));
    ASSERT_EQ(rig.Written(0x3D).size(), 1u);
    const QByteArray frame = rig.Written(0x3D).front();
    // 732 grid bytes start at offset 2 of a 735-byte frame.
    ASSERT_EQ(frame.size(), 735);
    EXPECT_EQ(frame.mid(2, 732), expected);
    EXPECT_EQ(rig.ecu->Long_Write_Payload(0x3D), expected);
    EXPECT_EQ(rig.ecu->Store().Factors, expected);
    EXPECT_FALSE(grids.Factors_Changed);
    // announced with its length right before it
    const auto& writes = rig.port->Writes();
    // Each 0x3D frame must directly follow a 0x23 frame whose bytes 2 and 3 give the length 735,
    // high byte first.
    for (size_t i = from + 1; i < writes.size(); ++i)
        if (quint8(writes[i].bytes[1]) == 0x3D) {
            const QByteArray& announce = writes[i - 1].bytes;
            EXPECT_EQ(quint8(announce[1]), 0x23);
            EXPECT_EQ(quint8(announce[2]) * 256 + quint8(announce[3]), 735);
        }

    // nothing changed since: the next write-all leaves the grids out
    ASSERT_TRUE(rig.Run_Request(Request::Write_Configuration));
    EXPECT_EQ(rig.Written(0x3D).size(), 1u);
}

TEST(Factor_Grids_Link, Read_Write_Cycles_Do_Not_Move_The_Ecus_Bytes)
{
    Grid_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    const QByteArray held = rig.ecu->Store().Factors;
    for (int cycle = 1; cycle <= 10; ++cycle) {
        SCOPED_TRACE(cycle);
        // Marking the grids changed forces a 0x3D write on every cycle; if texts were re-encoded,
        // 151 would drift to 152 after the first round.
        rig.Grids().Mark_Changed();
        ASSERT_TRUE(rig.Run_Request(Request::Write_Configuration));
        ASSERT_EQ(rig.Written(0x3D).size(), size_t(cycle));
        ASSERT_TRUE(rig.Run_Request(Request::Read_Configuration));
        ASSERT_EQ(rig.ecu->Store().Factors, held);
    }
    EXPECT_EQ(rig.Grids().Cell(PF, 1, 1), "1.18");
}

TEST(Factor_Grids_Link, The_Ecus_Geometry_Sizes_Grids_Frames_And_Keys)
{
    Sim_Ecu_Config config;
    // Columns are the word plus one (9 gives 10), and rows are W7 + 1 for pressure factors and W12
    // + 1 for both offset grids.
    config.W[3] = 9;    // W4
    config.W[6] = 15;   // W7
    config.W[11] = 7;   // W12
    Grid_Rig rig(config);
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    Factor_Grids& grids = rig.Grids();
    EXPECT_EQ(grids.Columns(PF), 10);
    EXPECT_EQ(grids.Rows(PF), 16);
    EXPECT_EQ(grids.Columns(GO), 10);
    EXPECT_EQ(grids.Rows(GO), 8);
    EXPECT_EQ(grids.Columns(Grid_Kind::Petrol_Offset), 1);
    EXPECT_EQ(grids.Rows(Grid_Kind::Petrol_Offset), 8);
    // 160 factors, 80 gas offsets and 8 petrol offsets give 248 cells, plus 3 gives a frame length
    // of 251.
    EXPECT_EQ(grids.Factor_Block_Length(), 251);
    EXPECT_EQ(grids.Encode_Factors(), rig.ecu->Store().Factors);
    const auto keys = grids.File_Keys();
    ASSERT_EQ(keys.size(), 248u);
    // The petrol keys follow the 240 factor and gas keys, and their column number is one past the
    // grid width.
    EXPECT_EQ(keys[240].first, "OffSet_Petrol_11_1");
    EXPECT_EQ(keys[247].first, "OffSet_Petrol_11_8");

    // "2" encodes as 200 (2 x 100); gas cell (10, 8) is at 160 + (8 - 1) x 10 + (10 - 1) = 239.
    grids.Commit_Value(GO, 10, 8, "2");
    ASSERT_TRUE(rig.Run_Request(Request::Write_Configuration));
    ASSERT_EQ(rig.Written(0x3D).size(), 1u);
    EXPECT_EQ(rig.Written(0x3D).front().size(), 251);
    EXPECT_EQ(quint8(rig.ecu->Store().Factors[239]), 200);
    EXPECT_EQ(rig.ecu->Writes_Refused(), 0);
}

TEST(Factor_Grids_Link, An_Unusable_Geometry_Reads_And_Writes_Nothing_And_Says_So_Once)
{
    Sim_Ecu_Config config;
    // A width of 201 columns makes the grids unusable, so their sizes read as zero and no 0x37
    // read is sent.
    config.W[3] = 200;   // 201 columns: far beyond a frame
    config.W[6] = 200;
    Grid_Rig rig(config, false);
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    Factor_Grids& grids = rig.Grids();
    EXPECT_FALSE(grids.Usable());
    EXPECT_EQ(grids.Columns(PF), 0);
    EXPECT_TRUE(rig.Written(0x37).empty());
    grids.Mark_Changed();
    ASSERT_TRUE(rig.Run_Request(Request::Write_Configuration));
    // With nothing written, the changed flag stays set.
    EXPECT_TRUE(grids.Factors_Changed) << "kept for an ECU that can take them";
    ASSERT_TRUE(rig.Run_Request(Request::Password_Factory_Reset));   // writes the grids unasked
    ASSERT_TRUE(rig.Run_Request(Request::Read_Configuration));
    EXPECT_TRUE(rig.Written(0x37).empty());
    EXPECT_TRUE(rig.Written(0x3D).empty());
    for (const QByteArray& announce : rig.Written(0x23))
        EXPECT_LE(quint8(announce[2]) * 256 + quint8(announce[3]), 1024) << "no length the link cannot carry";
    const auto reports = std::count_if(rig.messages.begin(), rig.messages.end(),
                                       [](const QString& text) { return text.contains("correction-factor block"); });
    // Several requests touch the grids here, yet the report text appears in exactly one message.
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(rig.ecu->Writes_Refused(), 0);
}

} // namespace

TEST(Factor_Grids_Link, A_Hand_Written_File_Goes_To_The_Ecu_Exactly_As_Encoded)
{
    Grid_Rig rig;
    ASSERT_TRUE(rig.Connect());
    rig.clock.Advance(3000);
    // A file written by hand: some map points and some cells, one comma
    // text, one out of range, one that is no number.
    const QString path = rig.dir.filePath("Hand.cfg");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Factor_Point values read as value / 10000, so 13500 is 1.35 and 7000 is 0.70.
    file.write("Petrol_Point_4 9100 {}\r\nFactor_Point_4 13500 {}\r\nFactor_Point_8 7000 {}\r\n"
               "Cor_Factor_1_1 1,35 {}\r\nCor_Factor_2_1 0.29\r\nCor_Factor_3_1 abc\r\n"
               "OffSet_Gas_1_1 0.29\r\nOffSet_Petrol_21_12 3.5\r\n");
    file.close();
    const QByteArray held = rig.ecu->Store().Factors;
    ASSERT_TRUE(rig.context->CFG_Files.Load(path));
    Factor_Grids& grids = rig.Grids();
    EXPECT_TRUE(grids.Factors_Changed);
    EXPECT_EQ(grids.Cell(PF, 1, 1), "1,35");
    // The comma is replaced so the check holds whatever the decimal sign; 3.5 is held at the
    // offset maximum 2.55.
    EXPECT_EQ(grids.Cell(Grid_Kind::Petrol_Offset, 1, 12).replace(',', '.'), "2.55");

    ASSERT_TRUE(rig.Run_Request(Request::Write_Configuration));
    ASSERT_EQ(rig.Written(0x3D).size(), 1u);
    const QByteArray grid_bytes = rig.Written(0x3D).front().mid(2, 732);
    // Grid cells round up: 1.35 x 128 = 172.8 gives 173.
    EXPECT_EQ(quint8(grid_bytes[0]), 173);   // 1.35 rounded up
    EXPECT_EQ(quint8(grid_bytes[1]), 38);    // 0.29 x 128 = 37.12, rounded up
    EXPECT_EQ(grid_bytes[2], held[2]) << "a text that is no number leaves the cell as the ECU sent it";
    // Bytes 3 to 479 are the factor cells the file did not name, so they stay as the ECU sent
    // them.
    EXPECT_EQ(grid_bytes.mid(3, 477), held.mid(3, 477));
    EXPECT_EQ(quint8(grid_bytes[480]), 29);  // an offset: 0.29 exactly
    // 3.5 is held at 2.55, which encodes as the top byte 255.
    EXPECT_EQ(quint8(grid_bytes[731]), 255);
    EXPECT_EQ(grid_bytes, grids.Encode_Factors());

    ASSERT_FALSE(rig.Written(0x3C).empty());
    // The map frame carries 54 bytes from offset 2, and each point takes six bytes starting at six
    // times its number.
    const QByteArray map = rig.Written(0x3C).back().mid(2, 54);
    // Map factors are truncated, not rounded: 172.8 gives 172, unlike grid cell byte 0, which
    // gives 173.
    EXPECT_EQ(quint8(map[6 * 4 + 2]), 172);   // 1.35 x 128, truncated
    // The point's value is stored low byte first in bytes 4 and 5.
    EXPECT_EQ(quint8(map[6 * 4 + 4]) | quint8(map[6 * 4 + 5]) << 8, 9100);
    // 0.70 x 128 = 89.6 truncates to 89.
    EXPECT_EQ(quint8(map[6 * 8 + 2]), 89);    // 0.70
    EXPECT_EQ(rig.ecu->Store().Map, map);
}
