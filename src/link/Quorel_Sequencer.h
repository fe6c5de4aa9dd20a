#pragma once

#include "core/Quorel_Owner.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <vector>

class Link_Services;

// The interpreter of Instruction_List: runs entries until one of them has
// finished a request frame, and is run again after the valid answer.
class Sequencer : public QObject
{
public:
    static constexpr int List_Size = 100;

    // The lists of instruction 5 (and of the connection list, number -1).
    static constexpr int Connection_List = -1;

    // Runs on every accepted answer of class 0x1D and steps back on an
    // overdue one, as the link's events say.
    explicit Sequencer(Link_Services& link);

    std::array<qint32, List_Size> Instruction_List{};
    int Instruction_Pointer = 0;
    bool Sequencer_Stop = false;
    int Block_Length = 0;
    bool Script_Error_Shown = false;

    // Set by the owning modules.
    int Forced_Injector_Mask = 0;   // bit 0 .. 7: injector 1 .. 8 forced onto gas
    int Error_Clear_Bits = 0;       // errors instruction 27 clears
    int RPM_Sensitivity_Code = 0;   // value of instruction 80
    bool RPM_Measuring = false;     // bit 7 of instruction 80's high byte
    int Map_Last_Point = 8;         // the calibration map's last point index
    // N of the identification answer: the block of 0x30 is N + 3 bytes.
    int Identification_N = 0;

    // Flags that the live-data decoding sets (conditions 209, 211, 212).
    bool Data_Saved_209 = false;
    bool Data_Saved_211 = false;
    bool Sensitivity_Reported_212 = false;

    void Run_Sequencer();
    void Load_Connection_List();
    // Moves back n entries and runs again (resend of an overdue request).
    void Step_Back(int n);
    void Append_Instruction(qint32 value);
    // Builds list n of instruction 5 from index 0; Instruction_Pointer is
    // left behind its last entry.
    void Build_List(int n);
    void Build_Entries(std::initializer_list<qint32> entries);
    // The polling list (list 0) is loaded: no other list runs.
    bool Polling() const;

    // The modules that own instructions, conditions, requests and written
    // blocks register here, one owner a code (codes in
    // Quorel_Sequencer_Codes.h). A code without an owner does nothing; its
    // call is recorded, so a test sees it.
    Owner_Table<int, void()> Commands;
    Owner_Table<int, bool()> Conditions;
    // Requests without a list of their own (9, 11) and the assistants' request lists.
    Owner_Table<int, void()> Requests;
    // Payload of a long write (0x38 .. 0x3D): bytes 2 .. Block_Length - 2.
    Owner_Table<int, QByteArray()> Payloads;
    // Instructions 66 and 91: prepare a value list, giving its number of entries.
    Owner_Slot<int()> Prepare_All_Values;
    Owner_Slot<int(int code)> Prepare_Parameter_Values;
    // Length of the correction-factor frame (instructions 37 and 67);
    // unowned, it follows words W4, W7 and W12 of the identification.
    Owner_Slot<int()> Correction_Length;
    std::vector<int> Unowned_Calls;

    // For the rows of the instruction table.
    const Link_Services& Link() const { return link_; }
    // Length of the correction-factor frame (instructions 37 and 67).
    int Correction_Frame_Length() const;

private:
    void Run_Sequencer(bool restart_loss_timer);
    void Execute(qint32 entry, int index);
    bool Control(qint32 entry, int index);
    void Command(int code);
    // The parts of Command for the rows of the instruction table:
    // building short requests, setting lengths, the sequencer's own steps.
    void Request_Command(int code);
    void Length_Command(int code);
    void Step_Command(int code);
    void Load_Entries(const std::vector<qint32>& entries);
    void Identification_Read();
    bool Condition(int code);
    void Show_Message(int kind, const QString& text, int colour);
    void Dispatch_Pending_Request();
    void Run_Parameter_Request(int request);
    void Script_Error(int index, qint32 value);
    bool Length_Usable(int length, const char* what);
    void Read_Block(int code, quint8 command, int rx_expected, const char* what);
    void Skip_Decode_Of(int read_code);
    void Long_Write(int code, quint8 command);
    void Owner(int code);

    // Reads and writes refused for the connected ECU, reported once each.
    std::vector<QString> refused_;
    QString identification_signature_;
    int prepared_entries_ = 0;

    Link_Services& link_;
};

// Whether the firmware has a password block (condition 204) and a
// service-time counter (condition 201).
bool ECU_Has_Password_Block(int version_number);
bool ECU_Has_Service_Time(int version_number);
