// The instruction table against the lists that run it and against the ECU
// dialogue as the simulated ECU answers it.

#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "link/Quorel_Sequencer_Table.h"
#include "link/Quorel_Serial_Virtual.h"
#include "settings/Quorel_Settings.h"
#include "sim/Quorel_Sim_Blocks.h"
#include "sim/Quorel_Sim_Config.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {

namespace T = Sequencer_Table;

// Pairs a list's entries with a readable name for SCOPED_TRACE, so a failure names the list it
// came from.
struct Named_List
{
    QString name;
    std::vector<qint32> entries;
};

// Every list the sequencer can load.
std::vector<Named_List> All_Lists()
{
    // Gathers lists from three sources: numbered lists as "list N", request rows with entries of
    // their own as "request N", and the single parameter list. Request rows with empty entries are
    // skipped.
    std::vector<Named_List> lists;
    for (const T::List& list : T::Lists())
        lists.push_back({QStringLiteral("list %1").arg(list.number), list.entries});
    for (const T::Request_Row& row : T::Requests())
        if (!row.entries.empty())
            lists.push_back({QStringLiteral("request %1").arg(row.request), row.entries});
    lists.push_back({QStringLiteral("parameter request"), T::Parameter_List()});
    return lists;
}

// The entries of a list that are instructions, with their positions:
// controls are skipped with their operands, conditions with their jump.
std::vector<std::pair<int, qint32>> Instructions_Of(const std::vector<qint32>& entries)
{
    // Holds (position, code) pairs in list order.
    std::vector<std::pair<int, qint32>> found;
    for (size_t i = 0; i < entries.size(); ++i) {
        const qint32 e = entries[i];
        // Repeat is followed by three operands and any other control by one. The loop's own ++i
        // steps past the control itself, so a Repeat at position 4 moves i to 7 and then to 8. A
        // condition skips its one jump operand, and zero entries are never collected.
        if (Control::Is_Control(e))
            i += e == Control::Repeat ? 3 : 1;
        else if (e >= Condition::First && e <= Condition::Last)
            i += 1;
        else if (e != 0)
            found.push_back({int(i), e});
    }
    return found;
}

TEST(Sequencer_Table, EveryInstructionOfEveryListHasARow)
{
    for (const Named_List& list : All_Lists()) {
        SCOPED_TRACE(list.name.toStdString());
        const auto instructions = Instructions_Of(list.entries);
        // A list with no instructions would make the checks below vacuous, so an empty result
        // fails outright.
        ASSERT_FALSE(instructions.empty());
        for (const auto& [at, code] : instructions) {
            // Both the range check and the table lookup are made, so a code inside the range but
            // missing from the table still fails.
            EXPECT_TRUE(code >= Instruction::First && code <= Instruction::Last) << "entry " << at << ": " << code;
            EXPECT_NE(T::Find(code), nullptr) << "entry " << at << ": " << code;
        }
        // Conditions the lists use are ones the sequencer knows.
        for (size_t i = 0; i < list.entries.size(); ++i) {
            // Walks the entries again with the same skipping rule as Instructions_Of, this time
            // looking only at conditions.
            const qint32 e = list.entries[i];
            if (Control::Is_Control(e)) {
                i += e == Control::Repeat ? 3 : 1;
                continue;
            }
            if (e >= Condition::First && e <= Condition::Last) {
                // Conditions used by lists must lie in the narrower band from Has_Service_Time to
                // RPM_Scaler_Last within the Condition range. The ++i then skips the jump operand.
                EXPECT_GE(e, Condition::Has_Service_Time) << "entry " << i;
                EXPECT_LE(e, Condition::RPM_Scaler_Last) << "entry " << i;
                ++i;
            }
        }
    }
}

TEST(Sequencer_Table, EveryBlockReadIsFollowedByItsDecodeStep)
{
    for (const Named_List& list : All_Lists()) {
        SCOPED_TRACE(list.name.toStdString());
        for (size_t i = 0; i < list.entries.size(); ++i) {
            // Any entry, operands included, is looked up; entries whose row is not a read are
            // skipped.
            const T::Row* row = T::Find(list.entries[i]);
            if (!row || row->kind != T::Kind::Read)
                continue;
            // A read as the last entry would have no decode step after it, so this is a hard
            // failure.
            ASSERT_LT(i + 1, list.entries.size());
            // At connection the password block is taken by its second decoder.
            if (row->instruction == Instruction::Read_Password && list.entries[i + 1] == Instruction::Decode_Password_Again)
                continue;
            // The entry right after a read must be the decode instruction its row names. The only
            // exception is a password read followed by Decode_Password_Again.
            EXPECT_EQ(list.entries[i + 1], row->decode) << "read " << row->instruction << " at " << i;
        }
    }
    // A long write comes right after its announcement.
    for (const Named_List& list : All_Lists()) {
        SCOPED_TRACE(list.name.toStdString());
        for (size_t i = 1; i < list.entries.size(); ++i) {
            const T::Row* row = T::Find(list.entries[i]);
            if (row && row->kind == T::Kind::Long_Write) {
                // i starts at 1, so the entry before a long write always exists; a long write at
                // position 0 is not checked.
                EXPECT_EQ(list.entries[i - 1], Instruction::Announce_Length) << "write at " << i;
            }
        }
    }
}

TEST(Sequencer_Table, RowsAreUniqueAndDecodeStepsHaveRows)
{
    std::set<int> codes;
    std::set<int> read_commands;
    std::set<int> write_commands;
    for (const T::Row& row : T::Rows()) {
        // insert().second is false for a duplicate instruction code. Find returning this exact
        // row's address shows that the lookup reaches the single row for that code.
        EXPECT_TRUE(codes.insert(row.instruction).second) << row.instruction;
        EXPECT_EQ(T::Find(row.instruction), &row);
        if (row.kind == T::Kind::Read) {
            // Read rows need distinct command bytes, and each needs a decode row, a length
            // function and a label.
            EXPECT_TRUE(read_commands.insert(row.command).second) << row.instruction;
            ASSERT_NE(T::Find(row.decode), nullptr) << row.instruction;
            EXPECT_NE(row.length, nullptr);
            EXPECT_NE(row.label, nullptr);
        }
        if (row.kind == T::Kind::Long_Write) {
            // Long-write command bytes must be distinct and recognized by the simulator as long
            // writes.
            EXPECT_TRUE(write_commands.insert(row.command).second) << row.instruction;
            EXPECT_TRUE(Sim_Blocks::Is_Long_Write(row.command)) << row.instruction;
        }
    }
    // These counts pin the table to eight reads and six long writes. Adding a row of either kind
    // means changing these numbers and the expected pairs in the tests below.
    EXPECT_EQ(read_commands.size(), 8u);
    EXPECT_EQ(write_commands.size(), 6u);
    // Code 0 and codes above Instruction::Last have no row, so Find reports them as nullptr.
    EXPECT_EQ(T::Find(0), nullptr);
    EXPECT_EQ(T::Find(Instruction::Last + 1), nullptr);
}

// The dialogue: each block read asks for the command the ECU answers with
// that block, and waits for exactly the answer's length.
TEST(Sequencer_Table, BlockReadsMatchTheAnswersOfTheECU)
{
    // Each read instruction paired with the command byte the simulator answers with its block.
    const std::vector<std::pair<int, quint8>> expected = {
        {Instruction::Read_Identification, 0x30}, {Instruction::Read_Live_Data, 0x31},
        {Instruction::Read_Password, 0x32},       {Instruction::Read_Service_Time, 0x33},
        {Instruction::Read_Car_Number, 0x34},     {Instruction::Read_Configuration, 0x35},
        {Instruction::Read_Map, 0x36},            {Instruction::Read_Correction, 0x37},
    };
    // Lengths are checked with the default simulated ECU and with a smaller one. A length function
    // that ignored the identification values would fail one of the two runs.
    for (const bool small : {false, true}) {
        SCOPED_TRACE(small);
        Sim_Ecu_Config config;
        if (small) {
            config.Live_Length = 40;
            config.Config_Length = 90;
            config.W[3] = 5;
            config.W[6] = 3;
            config.W[11] = 2;
        }
        QTemporaryDir dir;
        Virtual_Clock clock;
        Virtual_Serial_Port line{clock};
        Settings_Class settings{dir.path(), "QuorelGAS"};
        Link_Services link(clock, line, settings);
        // The link's identification fields are set from the same config the simulator uses. The
        // row length functions read these values through link.Sequence.
        link.Identification.Live_Data_Length = config.Live_Length;
        link.Identification.Config_Length = config.Config_Length;
        for (int w : {3, 6, 11})
            link.Identification.W[size_t(w)] = config.W[size_t(w)];
        // Identification_N comes from the config too, so every expected length is computed from
        // the same ECU description as the simulator's answer.
        link.Sequence.Identification_N = config.Ident_Data_Length();
        for (const auto& [instruction, command] : expected) {
            SCOPED_TRACE(instruction);
            const T::Row* row = T::Find(instruction);
            ASSERT_NE(row, nullptr);
            ASSERT_EQ(row->kind, T::Kind::Read);
            EXPECT_EQ(row->command, command);
            EXPECT_TRUE(Sim_Blocks::Is_Read(row->command));
            // The whole answer length is compared, as the simulator frames it.
            EXPECT_EQ(row->length(link.Sequence), Sim_Blocks::Answer_Length(config, command));
        }
    }
}

TEST(Sequencer_Table, LongWritesCarryTheirBlocksCommands)
{
    // Each long-write instruction paired with the Written_Block command its row must carry.
    const std::vector<std::pair<int, quint8>> expected = {
        {Instruction::Write_Password, Written_Block::Password},
        {Instruction::Write_Service_Time, Written_Block::Service_Time},
        {Instruction::Write_Car_Number, Written_Block::Car_Number},
        {Instruction::Write_Configuration, Written_Block::Configuration_Values},
        {Instruction::Write_Map, Written_Block::Map},
        {Instruction::Write_Correction, Written_Block::Correction},
    };
    for (const auto& [instruction, command] : expected) {
        const T::Row* row = T::Find(instruction);
        ASSERT_NE(row, nullptr) << instruction;
        EXPECT_EQ(row->kind, T::Kind::Long_Write) << instruction;
        EXPECT_EQ(row->command, command) << instruction;
    }
}

TEST(Sequencer_Table, RequestsLoadListsThatExist)
{
    std::set<int> requests;
    for (const T::Request_Row& row : T::Requests()) {
        SCOPED_TRACE(row.request);
        EXPECT_TRUE(requests.insert(row.request).second);
        EXPECT_EQ(T::Find_Request(row.request), &row);
        // A request row loads its work in exactly one of three ways: an owner callback, a numbered
        // list, or entries of its own. ways counts the ones that hold, so a row with none or with
        // two fails.
        const int ways = int(row.owned) + int(row.list_number != T::Not_Numbered) + int(!row.entries.empty());
        EXPECT_EQ(ways, 1);
        if (row.list_number != T::Not_Numbered) {
            // A numbered request must name a list that Numbered_List finds.
            EXPECT_NE(T::Numbered_List(row.list_number), nullptr);
        }
        // Parameter codes have no request row; they are served by the parameter list, as the
        // Find_Request('F') check below shows.
        EXPECT_FALSE(row.request >= Request::First_Parameter && row.request <= Request::Last_Parameter);
    }
    EXPECT_EQ(T::Find_Request('F'), nullptr);   // a parameter: the parameter list
}

} // namespace
