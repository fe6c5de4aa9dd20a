/*
 * Executes the link's instruction lists: each ECU answer calls Run_Sequencer, which walks
 * Instruction_List from Instruction_Pointer until Sequencer_Stop is set by the Request_Finished
 * event or an entry limit is reached. Entries are commands that build frames or set lengths,
 * conditions that choose whether to skip ahead, and control entries that jump, repeat, wait or
 * load another list. Lists come from Sequencer_Table by number, from a request row or from the
 * parameter list; list 0 (polling) is the fallback after any pointer that leaves the list. Length
 * steps set Block_Length before the announcement and long write that read it. Work held outside
 * this module goes through owned callbacks, and codes with no owner are collected in
 * Unowned_Calls.
 */
#include "link/Quorel_Sequencer.h"

#include "language/Quorel_Text.h"
#include "link/Quorel_Command.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "link/Quorel_Sequencer_Table.h"
#include "settings/Quorel_Settings.h"

#include <algorithm>

namespace {

// A list that loops without ever building a request stops after ten list lengths of entries per
// answer and carries on at the next answer.
constexpr int Entries_Per_Run_Limit = 10 * Sequencer::List_Size;
constexpr quint32 Cyan = 0x00FFFF;
constexpr int Red = 255;   // message colour, as 0x00BBGGRR

namespace Table = Sequencer_Table;

// The decode instruction that belongs to each block read.
int Decode_Of(int read_code)
{
    // Returns 0 for codes that are not reads or are not in the table.
    const Table::Row* row = Table::Find(read_code);
    return row && row->kind == Table::Kind::Read ? row->decode : 0;
}

bool Is_Long_Write(qint32 entry)
{
    const Table::Row* row = Table::Find(entry);
    return row && row->kind == Table::Kind::Long_Write;
}

} // namespace

bool ECU_Has_Password_Block(int version_number)
{
    // Every firmware of the 4xx, 6xx and 8xx families.
    const int family = version_number / 100;
    // Integer division takes the hundreds: 412 gives family 4 (true), 512 gives 5 (false), and 99
    // gives 0 (false).
    return family == 4 || family == 6 || family == 8;
}

bool ECU_Has_Service_Time(int version_number) { return ECU_Has_Password_Block(version_number); }

Sequencer::Sequencer(Link_Services& link) : link_(link)
{
    const Link_Events* events = &link_.Events;
    // An answer runs the next step of the list, and an overdue answer steps the pointer back n
    // entries so the request is built again.
    connect(events, &Link_Events::Request_Finished, this, [this]() { Sequencer_Stop = true; });
    connect(events, &Link_Events::ECU_Answer, this, [this]() { Run_Sequencer(); });
    connect(events, &Link_Events::ECU_Answer_Overdue, this, [this](int n) { Step_Back(n); });
}

void Sequencer::Show_Message(int kind, const QString& text, int colour)
{
    Q_EMIT link_.Events.Show_Message(kind, text, colour);
}

void Sequencer::Append_Instruction(qint32 value)
{
    // Writes past the list are dropped, but the pointer still counts them, so after loading it
    // equals the number of entries given; callers set it back to 0 before running.
    if (Instruction_Pointer >= 0 && Instruction_Pointer < List_Size)
        Instruction_List[size_t(Instruction_Pointer)] = value;
    ++Instruction_Pointer;
}

void Sequencer::Build_Entries(std::initializer_list<qint32> entries)
{
    Instruction_Pointer = 0;
    for (qint32 e : entries)
        Append_Instruction(e);
}

void Sequencer::Build_List(int n)
{
    // An unknown list number leaves nothing to run but polling.
    const Table::List* list = Table::Numbered_List(n);
    // An unknown number falls back to list 0, the polling list.
    if (!list)
        list = Table::Numbered_List(0);
    Load_Entries(list->entries);
}

void Sequencer::Load_Entries(const std::vector<qint32>& entries)
{
    Instruction_Pointer = 0;
    for (qint32 e : entries)
        Append_Instruction(e);
}

void Sequencer::Load_Connection_List()
{
    Build_List(Connection_List);
    // Build_List leaves the pointer after the last loaded entry, so it is reset to start the
    // connection list at its first entry.
    Instruction_Pointer = 0;
    Run_Sequencer();
}

void Sequencer::Step_Back(int n)
{
    // Clamped at 0: overdue by 3 with the pointer at 2 resends from entry 0.
    Instruction_Pointer = std::max(0, Instruction_Pointer - n);
    // A resend is no sign of life: the loss timer keeps counting from the
    // last answer, so an ECU that stopped answering in the middle of a write
    // is still declared lost.
    Run_Sequencer(false);
}

void Sequencer::Run_Sequencer() { Run_Sequencer(true); }

void Sequencer::Run_Sequencer(bool restart_loss_timer)
{
    link_.Timer_Sending.Set_Enabled(false);
    if (restart_loss_timer)
        link_.Timer_Connect.Set_Enabled(false);
    int executed = 0;
    do {
        // A pointer outside the list is reported (a pointer of -1 shows as script number 1, the
        // clamped index plus one), then polling restarts from its first entry.
        if (Instruction_Pointer < 0 || Instruction_Pointer >= List_Size) {
            Script_Error(std::clamp(Instruction_Pointer, 0, List_Size - 1), Instruction_Pointer);
            Build_List(0);
            Instruction_Pointer = 0;
        }
        // The pointer moves to the next entry before this one runs, so a jump, condition or skip
        // inside it can overwrite the pointer.
        const int index = Instruction_Pointer++;
        const qint32 entry = Instruction_List[size_t(index)];
        if (Control::Is_Control(entry)) {
            Control(entry, index);
        } else {
            Execute(entry, index);
        }
        // A list that never finishes a request must not hold the program.
        if (++executed >= Entries_Per_Run_Limit)
            break;
    } while (!Sequencer_Stop);
    // Cleared so the next answer's run is not cut short at once.
    Sequencer_Stop = false;
    // After a resend the loss timer is switched on only when it is off, so a timer that is running
    // is left untouched.
    if (restart_loss_timer || !link_.Timer_Connect.Enabled())
        link_.Timer_Connect.Set_Enabled(true);
}

bool Sequencer::Control(qint32 entry, int index)
{
    // Reads the k-th entry after the control entry; positions outside the list read as 0.
    auto operand = [this, index](int k) {
        const int at = index + k;
        return at >= 0 && at < List_Size ? Instruction_List[size_t(at)] : 0;
    };
    int target = index + 1;
    switch (entry) {
    // Go_To's operand is one-based: operand 5 targets index 4.
    case Control::Go_To: target = operand(1) - 1; break;
    // Relative jump: at index 10 with operand 3 the target is 13; a negative operand jumps back.
    case Control::Jump: target = index + operand(1); break;
    // Layout: Repeat, back, count, counter. The counter lives in the list itself at index + 3.
    // With count 2 and back 5 at index 20, the first two visits raise the counter to 1 and then 2
    // and jump to 15; the third resets it to 0 and goes to 24, past the counter slot.
    case Control::Repeat: {
        const int back = operand(1);
        const int count = operand(2);
        const int counter_at = index + 3;
        if (counter_at >= List_Size) {
            Script_Error(index, entry);
            return false;
        }
        qint32& counter = Instruction_List[size_t(counter_at)];
        if (counter < count) {
            ++counter;
            target = index - back;
        } else {
            counter = 0;
            target = index + 4;
        }
        break;
    }
    // The operand is in seconds (2 gives 2000 ms) and is skipped over; the Wait_Over condition
    // holds once Timer_Wait is no longer enabled.
    case Control::Wait:
        link_.Timer_Wait.Set_Enabled(false);
        link_.Timer_Wait.Set_Interval(operand(1) * 1000);
        link_.Timer_Wait.Set_Enabled(true);
        target = index + 2;
        break;
    case Control::Load_List:
        Build_List(operand(1));
        target = 0;
        break;
    }
    // The pointer then stays at index + 1, as set by Run_Sequencer.
    if (target < 0 || target >= List_Size) {
        Script_Error(index, entry);
        return false;
    }
    // The entry reached is executed as a command or condition only.
    Instruction_Pointer = target + 1;
    // The target runs as part of this step, so control entries are never chained: a control entry
    // at the target is reported instead.
    const qint32 reached = Instruction_List[size_t(target)];
    if (Control::Is_Control(reached))
        Script_Error(target, reached);
    else
        Execute(reached, target);
    return true;
}

void Sequencer::Execute(qint32 entry, int index)
{
    // 0 marks an empty slot and does nothing.
    if (entry == 0)
        return;
    if (entry >= Instruction::First && entry <= Instruction::Last) {
        Command(entry);
        return;
    }
    if (entry >= Condition::First && entry <= Condition::Last) {
        // d is the skip operand stored after the condition; past the list end it reads as 0.
        const int d = index + 1 < List_Size ? Instruction_List[size_t(index + 1)] : 0;
        // An unknown condition takes no jump.
        const bool known = entry >= Condition::Has_Service_Time && entry <= Condition::RPM_Scaler_Last;
        const bool holds = known ? Condition(entry) : (Script_Error(index, entry), true);
        // A condition at 30 with d = 4 goes to 32 when it holds (just past d) and to 35 when it
        // fails.
        Instruction_Pointer = holds ? index + 2 : index + 1 + d;
        // A condition never ends the run; the loop goes on to the entry it chose.
        Sequencer_Stop = false;
        return;
    }
    Script_Error(index, entry);
}

void Sequencer::Script_Error(int index, qint32 value)
{
    // Only the first script error is shown while Script_Error_Shown stays set.
    if (Script_Error_Shown)
        return;
    Script_Error_Shown = true;
    const QString text = QStringLiteral("Error In Script\n\rScript number : %1\n\rScript : %2").arg(index + 1).arg(value);
    Show_Message(4, text, Red);
}

void Sequencer::Owner(int code)
{
    if (const auto* owner = Commands.Find(code))
        (*owner)();
    else
        Unowned_Calls.push_back(code);
}

bool Sequencer::Length_Usable(int length, const char* what)
{
    // Usable lengths run from 3 to Frame_Size inclusive.
    if (length >= 3 && length <= Frame_Exchange::Frame_Size)
        return true;
    const QString key = QString::fromLatin1(what);
    // Each block name is reported once, until a new identification signature clears refused_.
    if (std::find(refused_.begin(), refused_.end(), key) == refused_.end()) {
        refused_.push_back(key);
        Show_Message(4,
                         QStringLiteral("The ECU announces a %1 of %2 bytes, which this program cannot take. "
                                        "It is not read or written for this ECU.")
                             .arg(key)
                             .arg(length),
                         Red);
    }
    return false;
}

int Sequencer::Correction_Frame_Length() const
{
    // An owned callback takes precedence; otherwise the length comes from identification words 3,
    // 6 and 11.
    if (Correction_Length.Owned())
        return Correction_Length();
    const Identification_Class& id = link_.Identification;
    return Correction_Block_Length(id.W[3], id.W[6], id.W[11]);
}

bool Sequencer::Polling() const
{
    const std::vector<qint32>& polling = Table::Numbered_List(0)->entries;
    // True when the list starts with every entry of list 0; only that many leading entries are
    // compared.
    return std::equal(polling.begin(), polling.end(), Instruction_List.begin());
}

void Sequencer::Skip_Decode_Of(int read_code)
{
    // When a read is refused, the decode step that follows it is skipped, so no stale frame is
    // decoded.
    if (Instruction_Pointer < List_Size && Instruction_List[size_t(Instruction_Pointer)] == Decode_Of(read_code))
        ++Instruction_Pointer;
}

void Sequencer::Long_Write(int code, quint8 command)
{
    const auto* payload = Payloads.Find(command);
    if (!payload) {
        Unowned_Calls.push_back(code);
        return;
    }
    if (!Length_Usable(Block_Length, "block to write"))
        return;
    Build_Long_Write(link_.Frames, command, (*payload)(), Block_Length);
    Q_EMIT link_.Events.Block_Written(command);
    // A service time write also takes the transmission note off the status line.
    if (command == Written_Block::Service_Time)
        Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
}

void Sequencer::Command(int code)
{
    const Table::Row* row = Table::Find(code);
    if (!row) {
        // Instruction_Pointer - 1 is the index of the entry being run.
        Script_Error(Instruction_Pointer - 1, code);
        return;
    }
    switch (row->kind) {
    case Table::Kind::Read:
        // When byte 1 of the last received frame is 0x21, Identification_N is taken from byte 2
        // before the identification read is built.
        if (code == Instruction::Read_Identification && link_.Frames.Rx_Frame[1] == 0x21)
            Identification_N = link_.Frames.Rx_Frame[2];
        // The row computes the expected answer length from the sequencer's current state.
        Read_Block(code, row->command, row->length(*this), row->label);
        return;
    case Table::Kind::Long_Write: Long_Write(code, row->command); return;
    case Table::Kind::Request: Request_Command(code); return;
    case Table::Kind::Length: Length_Command(code); return;
    case Table::Kind::Step: Step_Command(code); return;
    case Table::Kind::Owned: Owner(code); return;
    }
}

void Sequencer::Read_Block(int code, quint8 command, int rx_expected, const char* what)
{
    if (Length_Usable(rx_expected, what))
        Build_Read(link_.Frames, command, rx_expected);
    else
        Skip_Decode_Of(code);
}

void Sequencer::Request_Command(int code)
{
    namespace I = Instruction;
    Frame_Exchange& frames = link_.Frames;
    switch (code) {
    case I::Identification:
        if (frames.Identification_Builder.Owned())
            frames.Identification_Builder();
        else
            Build_Identification(frames);
        return;
    case I::Next_Work_Mode: {
        // Cycles 1 → 2 → 4 → 1; any other work mode resends the mode byte already in the transmit
        // frame.
        quint8 mode = frames.Tx_Frame[3];
        switch (link_.Work_Mode) {
        case 1: mode = 2; break;
        case 2: mode = 4; break;
        case 4: mode = 1; break;
        }
        Build_Work_Mode(frames, 0, mode);
        return;
    }
    case I::Gas_Forcing: Build_Work_Mode(frames, quint8(Forced_Injector_Mask), 4); return;
    // 0x01 when auto-calibration is off (also when its module is absent), otherwise 0x81.
    case I::Petrol_Mode: Build_Work_Mode(frames, 0, Condition(Condition::No_Auto_Calibration) ? 0x01 : 0x81); return;
    case I::Automat_Mode: Build_Work_Mode(frames, 0, 0x02); return;
    case I::Announce_Length:
        if (Block_Length < 3 || Block_Length > Frame_Exchange::Frame_Size) {
            // A length refused where it was set: nothing is announced, and
            // the long write after the announcement is skipped.
            const int next = Instruction_Pointer;
            // Only a long write directly after the announcement is skipped.
            if (next >= 0 && next < List_Size && Is_Long_Write(Instruction_List[size_t(next)]))
                ++Instruction_Pointer;
            return;
        }
        Q_EMIT link_.Events.Post_Status(Text("Error_Transmission"), Cyan);
        Build_Short_Write(frames, Table::Find(code)->command, Block_Length);
        return;
    case I::Clear_Errors: {
        Data_Saved_209 = false;
        // The pending bits are taken and zeroed, so the same bits are not sent again by a later
        // clear.
        const int bits = Error_Clear_Bits;
        Error_Clear_Bits = 0;
        Build_Short_Write(frames, Table::Find(code)->command, bits);
        return;
    }
    case I::Write_RPM_Sensitivity: {
        // The low 16 bits, with bit 15 set while measuring: code 0x1234 becomes 0x9234.
        int value = RPM_Sensitivity_Code & 0xFFFF;
        if (RPM_Measuring)
            value |= 0x8000;
        Build_Short_Write(frames, Table::Find(code)->command, value);
        return;
    }
    }
}

void Sequencer::Length_Command(int code)
{
    namespace I = Instruction;
    Frame_Exchange& frames = link_.Frames;
    const Identification_Class& id = link_.Identification;
    switch (code) {
    case I::Length_Eleven:
    case I::Length_Service_Time:
    case I::Length_Car_Number: Block_Length = 11; return;
    case I::Length_Live_Data: Block_Length = id.Live_Data_Length + 3; return;
    case I::Length_Password: Block_Length = 67; return;
    // Six bytes per point plus 9: with Map_Last_Point 10 that is 69 bytes.
    case I::Length_Map: Block_Length = 6 * Map_Last_Point + 9; return;
    case I::Length_All_Values:
        if (Prepare_All_Values.Owned()) {
            // Three bytes per value plus 3: 20 values give 63 bytes.
            Block_Length = Prepare_All_Values() * 3 + 3;
        } else {
            Block_Length = 3;   // an empty list: nothing stale is announced
            Unowned_Calls.push_back(code);
        }
        return;
    case I::Length_Correction:
        // Refused here, with the same report as the read: the announcement
        // and the write that follow are then left out.
        Block_Length = Correction_Frame_Length();
        Length_Usable(Block_Length, Table::Find(I::Read_Correction)->label);
        return;
    case I::Short_Request: frames.Tx_Length = 5; return;
    case I::Short_Answer: frames.Rx_Expected = 3; return;
    case I::Prepare_Parameter:
        if (Prepare_Parameter_Values.Owned()) {
            // Kept for Length_Parameter_Values: 5 entries later give 5 * 3 + 3 = 18 bytes.
            prepared_entries_ = Prepare_Parameter_Values(link_.Pending_Request());
        } else {
            prepared_entries_ = 0;
            Unowned_Calls.push_back(code);
        }
        return;
    case I::Length_Parameter_Values: Block_Length = prepared_entries_ * 3 + 3; return;
    }
}

void Sequencer::Step_Command(int code)
{
    namespace I = Instruction;
    switch (code) {
    case I::Decode_Identification: Identification_Read(); return;
    case I::Sensitivity_Write_Begin:
    case I::Sensitivity_Write_End: return;
    case I::Loader_Entry:
        // The run stops here, before control passes to the owner.
        Sequencer_Stop = true;
        Owner(code);
        return;
    // Removes only the injection detection bit from the bits the next clear will send.
    case I::Inject_Detect_Done: Error_Clear_Bits &= ~Service_Bit::Inject_Detect; return;
    case I::Disable_ECU_Controls: link_.Enable_ECU_Controls(false); return;
    case I::Await_Fresh_Data: Data_Saved_211 = false; return;
    case I::Clear_Requests: link_.Clear_Requests(); return;
    case I::Await_Sensitivity:
        Sensitivity_Reported_212 = false;
        Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
        return;
    case I::Post_Sensitivity_Write: link_.Post_Request(Request::RPM_Sensitivity_Parameter); return;
    case I::Dispatch_Request: Dispatch_Pending_Request(); return;
    case I::After_Write:
        // After a configuration write: the transmission note leaves the
        // status line; the cut-off watch and the auto-calibration follow.
        Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
        Q_EMIT link_.Events.Configuration_Written();
        return;
    }
}

void Sequencer::Identification_Read()
{
    const Frame_Exchange& frames = link_.Frames;
    link_.Identification = Decode_Identification(frames.Rx_Frame.data(), frames.Rx_Length, link_.App_Settings);
    // A different ECU gets its own reports of refused blocks.
    const Identification_Class& now = link_.Identification;
    // Built from the name, version, both lengths and the words that size the correction block, so
    // any change to them counts as a different ECU.
    const QString signature = QStringLiteral("%1|%2|%3|%4|%5|%6|%7")
                                  .arg(now.Program_Name, now.Program_Version)
                                  .arg(now.Live_Data_Length)
                                  .arg(now.Config_Length)
                                  .arg(now.W[3])
                                  .arg(now.W[6])
                                  .arg(now.W[11]);
    if (signature != identification_signature_) {
        identification_signature_ = signature;
        refused_.clear();
    }
    Q_EMIT link_.Events.Identified();
}

bool Sequencer::Condition(int code)
{
    // Asks the owner of the condition; with no owner, the code is recorded and the given fallback
    // is returned.
    auto owned = [this, code](bool otherwise) {
        if (const auto* owner = Conditions.Find(code))
            return (*owner)();
        Unowned_Calls.push_back(code);
        return otherwise;
    };
    switch (code) {
    case Condition::Has_Service_Time: return ECU_Has_Service_Time(link_.Identification.Version_Number);
    case Condition::Has_Password: return ECU_Has_Password_Block(link_.Identification.Version_Number);
    case Condition::ECU_Too_New: {
        const auto too_new = ECU_Too_New(link_.Identification.Identification_Code,
                                         link_.Identification.Required_Version);
        if (too_new.Too_New)
            Show_Message(10, too_new.Text, Red);
        return too_new.Too_New;
    }
    case Condition::Save_Load_Data: return link_.App_Settings.Save_Load_Data;
    case Condition::No_Auto_Calibration: return owned(true);   // no auto-calibration without its module
    case Condition::Data_Saved_Since_Clear: return Data_Saved_209;
    case Condition::Wait_Over: return !link_.Timer_Wait.Enabled();
    case Condition::Data_Saved_Since_89: return Data_Saved_211;
    case Condition::Sensitivity_Reported: return Sensitivity_Reported_212;
    }
    // Any other known condition goes to its owner and fails when none exists.
    return owned(false);
}

void Sequencer::Dispatch_Pending_Request()
{
    // The request leaves the queue before its list is built: one posted
    // while that list runs waits for the next instruction 198.
    const int request = link_.Take_Request();
    // 0 means no request is waiting.
    if (request == 0)
        return;
    if (const Table::Request_Row* row = Table::Find_Request(request)) {
        // Requests that need a link are dropped while the ECU is not connected.
        if (row->needs_connection && !link_.ECU_Connected) {
            // dropped: the link went down after it was posted
        } else if (row->owned) {
            if (const auto* owner = Requests.Find(request))
                (*owner)();
            else
                Unowned_Calls.push_back(1000 + request);
        } else if (row->list_number != Table::Not_Numbered) {
            Build_List(row->list_number);
        } else {
            Load_Entries(row->entries);
        }
    } else if (request >= Request::First_Parameter && request <= Request::Last_Parameter) {
        Run_Parameter_Request(request);
    }
    // The pointer is reset even when the request was dropped or unknown, so the current list then
    // starts again from its first entry.
    Instruction_Pointer = 0;
}

void Sequencer::Run_Parameter_Request(int request)
{
    if (Prepare_Parameter_Values.Owned()) {
        // The length follows the prepared count: 4 values give 15 bytes.
        Block_Length = Prepare_Parameter_Values(request) * 3 + 3;
    } else {
        Block_Length = 3;
        Unowned_Calls.push_back(Instruction::Prepare_Parameter);
    }
    Load_Entries(Table::Parameter_List());
}
