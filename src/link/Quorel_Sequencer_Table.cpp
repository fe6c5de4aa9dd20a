/*
 * Holds the static data the sequencer runs: a table of instruction rows, the numbered lists that
 * instruction 5 loads, the request rows that instruction 198 dispatches, and the list a changed
 * parameter runs. A read row ties its instruction to the command sent on the wire, a function
 * giving the expected answer length, and the decode step that follows it in the lists. Lookups
 * search these tables and return nullptr for a code, number or request that has no entry.
 */
#include "link/Quorel_Sequencer_Table.h"

#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <algorithm>

namespace Sequencer_Table {

namespace {

namespace I = Instruction;
namespace W = Written_Block;

// Answer lengths are computed each time the read runs, from the sequencer's state at that moment,
// so decoding the identification changes the later reads; with Identification_N = 40, the read of
// 0x30 waits for 43 bytes.
int Identification_Length(const Sequencer& s) { return s.Identification_N + 3; }
int Live_Data_Length(const Sequencer& s) { return s.Link().Identification.Live_Data_Length + 3; }
int Password_Length(const Sequencer&) { return 67; }
int Eleven(const Sequencer&) { return 11; }
// Six bytes per map point plus nine: with the default last point index of 8, the map answer is 6 *
// 8 + 9 = 57 bytes.
int Map_Length(const Sequencer& s) { return 6 * s.Map_Last_Point + 9; }
int Configuration_Length(const Sequencer& s) { return s.Link().Identification.Config_Length + 3; }
int Correction_Length(const Sequencer& s) { return s.Correction_Frame_Length(); }

// Only read rows carry a length and a decode step; write rows carry just their command and label,
// because their payload comes from the owning module through Sequencer::Payloads.
Row Read(int instruction, quint8 command, Answer_Length length, int decode, const char* label)
{
    return {instruction, Kind::Read, command, length, decode, label};
}
Row Write(int instruction, quint8 command, const char* label)
{
    return {instruction, Kind::Long_Write, command, nullptr, 0, label};
}
// Rows built here have no length, decode step or label; a command of 0 means the row sends no
// command of its own. Several request rows share a command: instructions 22 to 25 all send 0x22.
Row Of(int instruction, Kind kind, quint8 command = 0) { return {instruction, kind, command, nullptr, 0, nullptr}; }

const std::vector<Row>& Table()
{
    // Built on the first call only; C++ initialises a function-local static once, even when
    // callers arrive concurrently.
    static const std::vector<Row> rows = [] {
        std::vector<Row> r = {
            Of(I::Identification, Kind::Request, 0x21),
            Of(I::Next_Work_Mode, Kind::Request, 0x22),
            Of(I::Gas_Forcing, Kind::Request, 0x22),
            Of(I::Petrol_Mode, Kind::Request, 0x22),
            Of(I::Automat_Mode, Kind::Request, 0x22),
            Of(I::Announce_Length, Kind::Request, 0x23),
            Of(I::Clear_Errors, Kind::Request, 0x24),
            Read(I::Read_Identification, 0x30, Identification_Length, I::Decode_Identification, "identification block"),
            Read(I::Read_Live_Data, 0x31, Live_Data_Length, I::Decode_Live_Data, "live-data block"),
            Read(I::Read_Password, 0x32, Password_Length, I::Decode_Password, "password block"),
            Read(I::Read_Service_Time, 0x33, Eleven, I::Decode_Service_Time, "service-time block"),
            Read(I::Read_Car_Number, 0x34, Eleven, I::Decode_Car_Number, "car-number block"),
            Read(I::Read_Map, 0x36, Map_Length, I::Decode_Map, "calibration map"),
            Read(I::Read_Configuration, 0x35, Configuration_Length, I::Decode_Configuration, "configuration block"),
            Read(I::Read_Correction, 0x37, Correction_Length, I::Decode_Correction, "correction-factor block"),
            Write(I::Write_Password, W::Password, "password block"),
            Write(I::Write_Service_Time, W::Service_Time, "service-time block"),
            Write(I::Write_Car_Number, W::Car_Number, "car-number block"),
            Write(I::Write_Configuration, W::Configuration_Values, "configuration values"),
            Write(I::Write_Map, W::Map, "calibration map"),
            Write(I::Write_Correction, W::Correction, "correction-factor block"),
            Of(I::Write_RPM_Sensitivity, Kind::Request, 0x46),
            Of(I::Length_Eleven, Kind::Length),
            Of(I::Length_Live_Data, Kind::Length),
            Of(I::Length_Password, Kind::Length),
            Of(I::Length_Service_Time, Kind::Length),
            Of(I::Length_Car_Number, Kind::Length),
            Of(I::Length_Map, Kind::Length),
            Of(I::Length_All_Values, Kind::Length),
            Of(I::Length_Correction, Kind::Length),
            Of(I::Short_Request, Kind::Length),
            Of(I::Short_Answer, Kind::Length),
            Of(I::Prepare_Parameter, Kind::Length),
            Of(I::Length_Parameter_Values, Kind::Length),
            Of(I::Decode_Identification, Kind::Step),
            Of(I::Sensitivity_Write_Begin, Kind::Step),
            Of(I::Sensitivity_Write_End, Kind::Step),
            Of(I::Loader_Entry, Kind::Step),
            Of(I::Inject_Detect_Done, Kind::Step),
            Of(I::Disable_ECU_Controls, Kind::Step),
            Of(I::Await_Fresh_Data, Kind::Step),
            Of(I::Clear_Requests, Kind::Step),
            Of(I::Await_Sensitivity, Kind::Step),
            Of(I::Post_Sensitivity_Write, Kind::Step),
            Of(I::Dispatch_Request, Kind::Step),
            Of(I::After_Write, Kind::Step),
        };
        // Each of these module-owned steps gets a row with no command, so the sequencer accepts
        // the code and hands it to its owner.
        for (int code : {I::Decode_Live_Data, I::Decode_Password, I::Decode_Service_Time, I::Decode_Car_Number,
                         I::Decode_Map, I::Decode_Configuration, I::Decode_Correction, I::Save_File,
                         I::Declare_Connected, I::Car_Number_From_File, I::Receiving_Data, I::Data_Received,
                         I::Decode_Password_Again, I::Save_After_Write, I::Store_Password, I::Injection_Type_Found,
                         I::Restore_Indicators})
            r.push_back(Of(code, Kind::Owned));
        // Codes 96 to 98 add three rows, and codes 99 to 109 add eleven.
        for (int code = I::RPM_Dialog_First; code <= I::RPM_Dialog_Last; ++code)
            r.push_back(Of(code, Kind::Owned));
        for (int code = I::RPM_Scaler_First; code <= I::RPM_Scaler_Last; ++code)
            r.push_back(Of(code, Kind::Owned));
        // Find relies on binary search, so the rows must be ordered by instruction code; as
        // written, the list is not in that order (for example, the length rows 60 and up come
        // after 80, and 50 sits among the steps).
        std::sort(r.begin(), r.end(), [](const Row& a, const Row& b) { return a.instruction < b.instruction; });
        return r;
    }();
    return rows;
}

// The lists are the script as the ECU dialogue runs it: entries 1 .. 5 are
// controls, 20 .. 199 instructions, 200 .. 254 conditions (each followed by
// the jump taken when it does not hold).
const std::vector<List> List_Table = {
    {Sequencer::Connection_List, {21, 30, 50, 206, 4, 71, 5, 0, 204, 3, 32, 76, 74, 71, 31, 51,
                                  196, 201, 3, 33, 53, 34, 54, 36, 56, 35, 55, 37, 57, 75, 5, 0}},
    {0, {72, 31, 51, 198, 1, 1}},
    {2, {74, 34, 54, 36, 56, 37, 57, 207, 3, 35, 55, 201, 3, 33, 53, 75, 5, 0}},
    {3, {202, 5, 73, 64, 26, 41, 66, 26, 42, 208, 11, 205, 4, 67, 26, 44, 207, 4, 65, 26, 43, 203, 2, 77, 197, 5, 0}},
    {4, {94, 97, 90, 80, 31, 51, 198, 212, -4, 98, 5, 0}},
    {5, {102, 89, 26, 42, 31, 51, 198, 211, -4, 103, 5, 0}},
    {6, {94, 105, 90, 80, 31, 51, 198, 212, -4, 215, 5, 3, 11, 3, 0, 108, 94, 106,
         90, 80, 31, 51, 198, 212, -4, 215, 5, 3, 11, 3, 0, 107, 101, 5, 5}},
};

using Q = Request_Row;
namespace R = Request;
// Fields are: request, needs a connection, owned by a module, numbered list, own entries. A row
// with a list number and no entries runs that list (Write_Configuration runs list 3). An owned row
// with no entries goes to Sequencer::Requests. Every other row runs its own entries; for example,
// Service runs 72 and 27 (short request, clear errors), then 5, 0 loads polling list 0.
const std::vector<Request_Row> Request_Table = {
    Q{R::Work_Mode, true, false, Not_Numbered, {22, 5, 0}},
    Q{R::Write_Configuration, true, false, 3, {}},
    Q{R::Read_Configuration, false, false, 2, {}},
    Q{R::Write_Map, false, false, Not_Numbered, {65, 26, 43, 208, 7, 202, 5, 73, 64, 26, 41, 203, 2, 77, 197, 5, 0}},
    Q{R::Read_Map, false, false, Not_Numbered, {74, 35, 55, 75, 5, 0}},
    Q{R::Gas_Forcing, false, false, Not_Numbered, {23, 5, 0}},
    Q{R::Petrol_Mode, false, false, Not_Numbered, {24, 5, 0}},
    Q{R::Load_File, false, true, Not_Numbered, {}},
    Q{R::Save_File, false, true, Not_Numbered, {}},
    Q{R::RPM_Sensitivity, false, false, Not_Numbered, {81, 80, 82, 203, 2, 77, 5, 0}},
    Q{R::Loader_Entry, true, false, Not_Numbered, {72, 24, 31, 51, 3, 2, 7, 0, 83}},
    Q{R::Injection_Detection, false, false, Not_Numbered,
      {72, 24, 66, 26, 42, 197, 72, 27, 31, 51, 209, -3, 85, 27, 36, 56, 35, 55, 87, 203, 2, 77, 5, 0}},
    Q{R::Password_Write, false, false, Not_Numbered, {24, 62, 26, 39, 86, 5, 0}},
    Q{R::Password_Factory_Reset, false, false, Not_Numbered,
      {24, 62, 26, 39, 86, 66, 26, 42, 67, 26, 44, 65, 26, 43, 203, 2, 77, 197, 5, 0}},
    Q{R::Service, false, false, Not_Numbered, {72, 27, 5, 0}},
    Q{R::Service_Time_Write, false, false, Not_Numbered, {63, 26, 40, 203, 2, 77, 5, 0}},
    Q{R::Service_Time_Read, false, false, Not_Numbered, {33, 53, 5, 0}},
    Q{R::Pump_Test, false, false, Not_Numbered, {88, 72, 24, 4, 3, 31, 51, 210, -3, 27, 5, 0}},
    Q{R::RPM_Dialog_Start, false, true, Not_Numbered, {}},
    Q{R::RPM_Dialog_Stop, false, false, 4, {}},
    Q{R::RPM_Scaler_Start, false, true, Not_Numbered, {}},
    Q{R::RPM_Scaler_Stop, false, false, 5, {}},
};

// Runs 26 (announce the length) and 42 (write the configuration). Condition 203 is followed by a
// jump of 2 taken when it fails, which skips the 77 save. Then 197 runs, and 5, 0 returns to the
// polling list.
const std::vector<qint32> Parameter_Entries = {26, 42, 203, 2, 77, 197, 5, 0};

} // namespace

// The span views the static vector, so it stays valid for the whole run.
std::span<const Row> Rows() { return Table(); }

const Row* Find(int instruction)
{
    const auto& rows = Table();
    // lower_bound needs the ascending order set up in Table. If a code appeared twice, the first
    // row would be returned; a missing code falls through to nullptr.
    const auto it = std::lower_bound(rows.begin(), rows.end(), instruction,
                                     [](const Row& row, int code) { return row.instruction < code; });
    return it != rows.end() && it->instruction == instruction ? &*it : nullptr;
}

// In list 0, entries 72, 31, 51 and 198 are followed by 1, 1: Go_To entry 1, so polling repeats
// until another list is loaded. In lists 4 to 6, the -4 after condition 212 or 211 steps back, so
// the live-data read and dispatch repeat until the awaited flag is set.
std::span<const List> Lists() { return List_Table; }

// Linear search over the lists numbered -1, 0 and 2 to 6; Load_List 1 has no list and gets
// nullptr.
const List* Numbered_List(int number)
{
    const auto it = std::find_if(List_Table.begin(), List_Table.end(), [number](const List& l) { return l.number == number; });
    return it == List_Table.end() ? nullptr : &*it;
}

std::span<const Request_Row> Requests() { return Request_Table; }

// Parameter letters 'A' to 'u' (65 to 117) lie above every request code in the table (1 to 29), so
// they always get nullptr and run Parameter_List.
const Request_Row* Find_Request(int request)
{
    const auto it = std::find_if(Request_Table.begin(), Request_Table.end(),
                                 [request](const Request_Row& r) { return r.request == request; });
    return it == Request_Table.end() ? nullptr : &*it;
}

const std::vector<qint32>& Parameter_List() { return Parameter_Entries; }

} // namespace Sequencer_Table
