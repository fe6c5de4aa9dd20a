#include "link/Quorel_Sequencer.h"

#include "language/Quorel_Text.h"
#include "link/Quorel_Command.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

#include <algorithm>

namespace {

// The lists of instruction 5, the connection list and the request lists.
const std::initializer_list<qint32> Connection_Entries = {21, 30, 50, 206, 4, 71, 5, 0, 204, 3, 32, 76, 74, 71, 31, 51,
                                                          196, 201, 3, 33, 53, 34, 54, 36, 56, 35, 55, 37, 57, 75, 5, 0};
const std::initializer_list<qint32> List_0 = {72, 31, 51, 198, 1, 1};
const std::initializer_list<qint32> List_2 = {74, 34, 54, 36, 56, 37, 57, 207, 3, 35, 55, 201, 3, 33, 53, 75, 5, 0};
const std::initializer_list<qint32> List_3 = {202, 5, 73, 64, 26, 41, 66, 26, 42, 208, 11, 205, 4, 67,
                                              26,  44, 207, 4, 65, 26, 43, 203, 2, 77, 197, 5, 0};
const std::initializer_list<qint32> List_4 = {94, 97, 90, 80, 31, 51, 198, 212, -4, 98, 5, 0};
const std::initializer_list<qint32> List_5 = {102, 89, 26, 42, 31, 51, 198, 211, -4, 103, 5, 0};
const std::initializer_list<qint32> List_6 = {94, 105, 90, 80,  31, 51, 198, 212, -4, 215, 5,  3,
                                              11, 3,   0,  108, 94, 106, 90, 80, 31, 51, 198, 212,
                                              -4, 215, 5,  3,   11, 3,  0,  107, 101, 5, 5};

constexpr int Entries_Per_Run_Limit = 10 * Sequencer::List_Size;
constexpr quint32 Cyan = 0x00FFFF;
constexpr int Red = 255;   // message colour, as 0x00BBGGRR

// The decode instruction that belongs to each block read.
int Decode_Of(int read_code)
{
    switch (read_code) {
    case 30: return 50;
    case 31: return 51;
    case 32: return 52;
    case 33: return 53;
    case 34: return 54;
    case 35: return 55;
    case 36: return 56;
    case 37: return 57;
    }
    return 0;
}

} // namespace

bool ECU_Has_Password_Block(int version_number)
{
    // Every firmware of the 4xx, 6xx and 8xx families.
    const int family = version_number / 100;
    return family == 4 || family == 6 || family == 8;
}

bool ECU_Has_Service_Time(int version_number) { return ECU_Has_Password_Block(version_number); }

Sequencer::Sequencer(Link_Services& link) : link_(link)
{
    const Link_Events* events = &link_.Events;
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
    switch (n) {
    case Connection_List: Build_Entries(Connection_Entries); return;
    case 0: Build_Entries(List_0); return;
    case 2: Build_Entries(List_2); return;
    case 3: Build_Entries(List_3); return;
    case 4: Build_Entries(List_4); return;
    case 5: Build_Entries(List_5); return;
    case 6: Build_Entries(List_6); return;
    }
    // An unknown list number leaves nothing to run but polling.
    Build_Entries(List_0);
}

void Sequencer::Load_Connection_List()
{
    Build_List(Connection_List);
    Instruction_Pointer = 0;
    Run_Sequencer();
}

void Sequencer::Step_Back(int n)
{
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
        if (Instruction_Pointer < 0 || Instruction_Pointer >= List_Size) {
            Script_Error(std::clamp(Instruction_Pointer, 0, List_Size - 1), Instruction_Pointer);
            Build_List(0);
            Instruction_Pointer = 0;
        }
        const int index = Instruction_Pointer++;
        const qint32 entry = Instruction_List[size_t(index)];
        if (entry >= 1 && entry <= 5) {
            Control(entry, index);
        } else {
            Execute(entry, index);
        }
        // A list that never finishes a request must not hold the program.
        if (++executed >= Entries_Per_Run_Limit)
            break;
    } while (!Sequencer_Stop);
    Sequencer_Stop = false;
    if (restart_loss_timer || !link_.Timer_Connect.Enabled())
        link_.Timer_Connect.Set_Enabled(true);
}

bool Sequencer::Control(qint32 entry, int index)
{
    auto operand = [this, index](int k) {
        const int at = index + k;
        return at >= 0 && at < List_Size ? Instruction_List[size_t(at)] : 0;
    };
    int target = index + 1;
    switch (entry) {
    case 1: target = operand(1) - 1; break;
    case 2: target = index + operand(1); break;
    case 3: {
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
    case 4:
        link_.Timer_Wait.Set_Enabled(false);
        link_.Timer_Wait.Set_Interval(operand(1) * 1000);
        link_.Timer_Wait.Set_Enabled(true);
        target = index + 2;
        break;
    case 5:
        Build_List(operand(1));
        target = 0;
        break;
    }
    if (target < 0 || target >= List_Size) {
        Script_Error(index, entry);
        return false;
    }
    // The entry reached is executed as a command or condition only.
    Instruction_Pointer = target + 1;
    const qint32 reached = Instruction_List[size_t(target)];
    if (reached >= 1 && reached <= 5)
        Script_Error(target, reached);
    else
        Execute(reached, target);
    return true;
}

void Sequencer::Execute(qint32 entry, int index)
{
    if (entry == 0)
        return;
    if (entry >= 20 && entry <= 199) {
        Command(entry);
        return;
    }
    if (entry >= 200 && entry <= 254) {
        const int d = index + 1 < List_Size ? Instruction_List[size_t(index + 1)] : 0;
        // An unknown condition takes no jump.
        const bool holds = (entry >= 201 && entry <= 218) ? Condition(entry) : (Script_Error(index, entry), true);
        Instruction_Pointer = holds ? index + 2 : index + 1 + d;
        Sequencer_Stop = false;
        return;
    }
    Script_Error(index, entry);
}

void Sequencer::Script_Error(int index, qint32 value)
{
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
    if (length >= 3 && length <= Frame_Exchange::Frame_Size)
        return true;
    const QString key = QString::fromLatin1(what);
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
    if (Correction_Length.Owned())
        return Correction_Length();
    const Identification_Class& id = link_.Identification;
    return Correction_Block_Length(id.W[3], id.W[6], id.W[11]);
}

bool Sequencer::Polling() const
{
    return std::equal(List_0.begin(), List_0.end(), Instruction_List.begin());
}

void Sequencer::Skip_Decode_Of(int read_code)
{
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
    if (command == Written_Block::Service_Time)
        Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
}

void Sequencer::Command(int code)
{
    if (Request_Command(code) || Length_Command(code) || Step_Command(code))
        return;
    Script_Error(Instruction_Pointer - 1, code);
}

bool Sequencer::Request_Command(int code)
{
    Frame_Exchange& frames = link_.Frames;
    const Identification_Class& id = link_.Identification;
    auto read = [&](int read_code, quint8 command, int rx_expected, const char* what) {
        if (Length_Usable(rx_expected, what))
            Build_Read(frames, command, rx_expected);
        else
            Skip_Decode_Of(read_code);
    };
    switch (code) {
    case 21:
        if (frames.Identification_Builder.Owned())
            frames.Identification_Builder();
        else
            Build_Identification(frames);
        return true;
    case 22: {
        quint8 mode = frames.Tx_Frame[3];
        switch (link_.Work_Mode) {
        case 1: mode = 2; break;
        case 2: mode = 4; break;
        case 4: mode = 1; break;
        }
        Build_Work_Mode(frames, 0, mode);
        return true;
    }
    case 23: Build_Work_Mode(frames, quint8(Forced_Injector_Mask), 4); return true;
    case 24: Build_Work_Mode(frames, 0, Condition(208) ? 0x01 : 0x81); return true;
    case 25: Build_Work_Mode(frames, 0, 0x02); return true;
    case 26:
        if (Block_Length < 3 || Block_Length > Frame_Exchange::Frame_Size) {
            // A length refused where it was set: nothing is announced, and
            // the long write after the announcement is skipped.
            const int next = Instruction_Pointer;
            const qint32 entry = next >= 0 && next < List_Size ? Instruction_List[size_t(next)] : 0;
            if (entry >= 39 && entry <= 44)
                ++Instruction_Pointer;
            return true;
        }
        Q_EMIT link_.Events.Post_Status(Text("Error_Transmission"), Cyan);
        Build_Short_Write(frames, 0x23, Block_Length);
        return true;
    case 27: {
        Data_Saved_209 = false;
        const int bits = Error_Clear_Bits;
        Error_Clear_Bits = 0;
        Build_Short_Write(frames, 0x24, bits);
        return true;
    }
    case 30:
        if (frames.Rx_Frame[1] == 0x21)
            Identification_N = frames.Rx_Frame[2];
        read(30, 0x30, Identification_N + 3, "identification block");
        return true;
    case 31: read(31, 0x31, id.Live_Data_Length + 3, "live-data block"); return true;
    case 32: read(32, 0x32, 67, "password block"); return true;
    case 33: read(33, 0x33, 11, "service-time block"); return true;
    case 34: read(34, 0x34, 11, "car-number block"); return true;
    case 35: read(35, 0x36, 6 * Map_Last_Point + 9, "calibration map"); return true;
    case 36: read(36, 0x35, id.Config_Length + 3, "configuration block"); return true;
    case 37: read(37, 0x37, Correction_Frame_Length(), "correction-factor block"); return true;
    case 39: Long_Write(code, 0x38); return true;
    case 40: Long_Write(code, 0x39); return true;
    case 41: Long_Write(code, 0x3A); return true;
    case 42: Long_Write(code, 0x3B); return true;
    case 43: Long_Write(code, 0x3C); return true;
    case 44: Long_Write(code, 0x3D); return true;
    case 80: {
        int value = RPM_Sensitivity_Code & 0xFFFF;
        if (RPM_Measuring)
            value |= 0x8000;
        Build_Short_Write(frames, 0x46, value);
        return true;
    }
    }
    return false;
}

bool Sequencer::Length_Command(int code)
{
    Frame_Exchange& frames = link_.Frames;
    const Identification_Class& id = link_.Identification;
    switch (code) {
    case 60:
    case 63:
    case 64: Block_Length = 11; return true;
    case 61: Block_Length = id.Live_Data_Length + 3; return true;
    case 62: Block_Length = 67; return true;
    case 65: Block_Length = 6 * Map_Last_Point + 9; return true;
    case 66:
        if (Prepare_All_Values.Owned()) {
            Block_Length = Prepare_All_Values() * 3 + 3;
        } else {
            Block_Length = 3;   // an empty list: nothing stale is announced
            Unowned_Calls.push_back(code);
        }
        return true;
    case 67:
        // Refused here, with the same report as the read: the announcement
        // and the write that follow are then left out.
        Block_Length = Correction_Frame_Length();
        Length_Usable(Block_Length, "correction-factor block");
        return true;
    case 72: frames.Tx_Length = 5; return true;
    case 90: frames.Rx_Expected = 3; return true;
    case 91:
        if (Prepare_Parameter_Values.Owned()) {
            prepared_entries_ = Prepare_Parameter_Values(link_.Pending_Request());
        } else {
            prepared_entries_ = 0;
            Unowned_Calls.push_back(code);
        }
        return true;
    case 92: Block_Length = prepared_entries_ * 3 + 3; return true;
    }
    return false;
}

bool Sequencer::Step_Command(int code)
{
    switch (code) {
    case 50: Identification_Read(); return true;
    case 81:
    case 82: return true;
    case 83:
        Sequencer_Stop = true;
        Owner(code);
        return true;
    case 85: Error_Clear_Bits &= ~1; return true;
    case 88: link_.Enable_ECU_Controls(false); return true;
    case 89: Data_Saved_211 = false; return true;
    case 93: link_.Clear_Requests(); return true;
    case 94:
        Sensitivity_Reported_212 = false;
        Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
        return true;
    case 95: link_.Post_Request('F'); return true;   // write the RPM sensitivity
    case 198: Dispatch_Pending_Request(); return true;
    case 51: case 52: case 53: case 54: case 55: case 56: case 57:
    case 70: case 71: case 73: case 74: case 75: case 76: case 77: case 86: case 87:
    case 96: case 97: case 98: case 99: case 100: case 101: case 102: case 103: case 104:
    case 105: case 106: case 107: case 108: case 109: case 196:
        Owner(code);
        return true;
    case 197:
        // After a configuration write: the transmission note leaves the
        // status line; the cut-off watch and the auto-calibration follow.
        Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
        Q_EMIT link_.Events.Configuration_Written();
        return true;
    }
    return false;
}

void Sequencer::Identification_Read()
{
    const Frame_Exchange& frames = link_.Frames;
    link_.Identification = Decode_Identification(frames.Rx_Frame.data(), frames.Rx_Length, link_.App_Settings);
    // A different ECU gets its own reports of refused blocks.
    const Identification_Class& now = link_.Identification;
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
    auto owned = [this, code](bool otherwise) {
        if (const auto* owner = Conditions.Find(code))
            return (*owner)();
        Unowned_Calls.push_back(code);
        return otherwise;
    };
    switch (code) {
    case 201: return ECU_Has_Service_Time(link_.Identification.Version_Number);
    case 204: return ECU_Has_Password_Block(link_.Identification.Version_Number);
    case 206: {
        const auto too_new = ECU_Too_New(link_.Identification.Identification_Code,
                                         link_.Identification.Required_Version);
        if (too_new.Too_New)
            Show_Message(10, too_new.Text, Red);
        return too_new.Too_New;
    }
    case 207: return link_.App_Settings.Save_Load_Data;
    case 208: return owned(true);   // no auto-calibration without its module
    case 209: return Data_Saved_209;
    case 210: return !link_.Timer_Wait.Enabled();
    case 211: return Data_Saved_211;
    case 212: return Sensitivity_Reported_212;
    }
    return owned(false);
}

void Sequencer::Dispatch_Pending_Request()
{
    // The request leaves the queue before its list is built: one posted
    // while that list runs waits for the next instruction 198.
    const int request = link_.Take_Request();
    if (request == 0)
        return;
    auto list = [this](std::initializer_list<qint32> entries) { Build_Entries(entries); };
    auto owned = [this, request]() {
        if (const auto* owner = Requests.Find(request))
            (*owner)();
        else
            Unowned_Calls.push_back(1000 + request);
    };
    switch (request) {
    case 1: if (link_.ECU_Connected) list({22, 5, 0}); break;
    case 2: if (link_.ECU_Connected) Build_List(3); break;
    case 3: Build_List(2); break;
    case 4: list({65, 26, 43, 208, 7, 202, 5, 73, 64, 26, 41, 203, 2, 77, 197, 5, 0}); break;
    case 5: list({74, 35, 55, 75, 5, 0}); break;
    case 6: list({23, 5, 0}); break;
    case 7: list({24, 5, 0}); break;
    case 9:
    case 11:
    case 26:
    case 28: owned(); break;
    case 14: list({81, 80, 82, 203, 2, 77, 5, 0}); break;
    case 16: if (link_.ECU_Connected) list({72, 24, 31, 51, 3, 2, 7, 0, 83}); break;
    case 18:
        list({72, 24, 66, 26, 42, 197, 72, 27, 31, 51, 209, -3, 85, 27, 36, 56, 35, 55, 87, 203, 2, 77, 5, 0});
        break;
    case 20: list({24, 62, 26, 39, 86, 5, 0}); break;
    case 21: list({24, 62, 26, 39, 86, 66, 26, 42, 67, 26, 44, 65, 26, 43, 203, 2, 77, 197, 5, 0}); break;
    case 22: list({72, 27, 5, 0}); break;
    case 23: list({63, 26, 40, 203, 2, 77, 5, 0}); break;
    case 24: list({33, 53, 5, 0}); break;
    case 25: list({88, 72, 24, 4, 3, 31, 51, 210, -3, 27, 5, 0}); break;
    case 27: Build_List(4); break;
    case 29: Build_List(5); break;
    default:
        if (request >= Request::First_Parameter && request <= Request::Last_Parameter) {
            if (Prepare_Parameter_Values.Owned()) {
                Block_Length = Prepare_Parameter_Values(request) * 3 + 3;
            } else {
                Block_Length = 3;
                Unowned_Calls.push_back(91);
            }
            list({26, 42, 203, 2, 77, 197, 5, 0});
        }
        break;
    }
    Instruction_Pointer = 0;
}
