#pragma once

#include <QtGlobal>

// The codes of the instruction lists by name: the instructions and
// conditions that modules own, the requests they post in Pending_Request,
// and the blocks whose payload they give.

// The control entries of a list; the entries after each are its operands.
namespace Control {
inline constexpr int Go_To = 1;        // to entry n (counted from 1)
inline constexpr int Jump = 2;         // n entries on
inline constexpr int Repeat = 3;       // n entries back, m times (the counter follows)
inline constexpr int Wait = 4;         // n seconds on Timer_Wait
inline constexpr int Load_List = 5;    // list n from its start
inline constexpr bool Is_Control(int entry) { return entry >= Go_To && entry <= Load_List; }
} // namespace Control

namespace Instruction {
inline constexpr int First = 20, Last = 199;
// Requests
inline constexpr int Identification = 21;
inline constexpr int Next_Work_Mode = 22;
inline constexpr int Gas_Forcing = 23;
inline constexpr int Petrol_Mode = 24;
inline constexpr int Automat_Mode = 25;
inline constexpr int Announce_Length = 26;
inline constexpr int Clear_Errors = 27;
inline constexpr int Read_Identification = 30;
inline constexpr int Read_Live_Data = 31;
inline constexpr int Read_Password = 32;
inline constexpr int Read_Service_Time = 33;
inline constexpr int Read_Car_Number = 34;
inline constexpr int Read_Map = 35;
inline constexpr int Read_Configuration = 36;
inline constexpr int Read_Correction = 37;
inline constexpr int Write_Password = 39;
inline constexpr int Write_Service_Time = 40;
inline constexpr int Write_Car_Number = 41;
inline constexpr int Write_Configuration = 42;
inline constexpr int Write_Map = 43;
inline constexpr int Write_Correction = 44;
inline constexpr int Write_RPM_Sensitivity = 80;
// Lengths of the frames that follow
inline constexpr int Length_Eleven = 60;
inline constexpr int Length_Live_Data = 61;
inline constexpr int Length_Password = 62;
inline constexpr int Length_Service_Time = 63;
inline constexpr int Length_Car_Number = 64;
inline constexpr int Length_Map = 65;
inline constexpr int Length_All_Values = 66;       // prepares the list of every value
inline constexpr int Length_Correction = 67;
inline constexpr int Short_Request = 72;           // a five-byte request frame
inline constexpr int Short_Answer = 90;            // a three-byte answer
inline constexpr int Prepare_Parameter = 91;       // prepares the changed parameter's values
inline constexpr int Length_Parameter_Values = 92;
// Steps of the sequencer itself
inline constexpr int Sensitivity_Write_Begin = 81;   // nothing: marks the write in the list
inline constexpr int Sensitivity_Write_End = 82;     // nothing: marks the write in the list
inline constexpr int Inject_Detect_Done = 85;        // the detection bit leaves the service byte
inline constexpr int Disable_ECU_Controls = 88;
inline constexpr int Await_Fresh_Data = 89;          // condition 211 waits for the next decoding
inline constexpr int Clear_Requests = 93;
inline constexpr int Await_Sensitivity = 94;         // condition 212 waits for the next report
inline constexpr int Post_Sensitivity_Write = 95;
// Decoding the blocks read
inline constexpr int Decode_Identification = 50;
inline constexpr int Decode_Live_Data = 51;
inline constexpr int Decode_Password = 52;
inline constexpr int Decode_Service_Time = 53;
inline constexpr int Decode_Car_Number = 54;
inline constexpr int Decode_Map = 55;
inline constexpr int Decode_Configuration = 56;
inline constexpr int Decode_Correction = 57;
inline constexpr int Decode_Password_Again = 76;
// Steps owned by modules
inline constexpr int Save_File = 70;
inline constexpr int Declare_Connected = 71;
inline constexpr int Car_Number_From_File = 73;
inline constexpr int Receiving_Data = 74;
inline constexpr int Data_Received = 75;
inline constexpr int Save_After_Write = 77;
inline constexpr int Loader_Entry = 83;
inline constexpr int Store_Password = 86;
inline constexpr int Injection_Type_Found = 87;
inline constexpr int RPM_Dialog_First = 96;
inline constexpr int RPM_Dialog_Last = 98;
inline constexpr int RPM_Scaler_First = 99;
inline constexpr int RPM_Scaler_Last = 109;
inline constexpr int Restore_Indicators = 196;
inline constexpr int After_Write = 197;
inline constexpr int Dispatch_Request = 198;
} // namespace Instruction

namespace Condition {
inline constexpr int First = 200, Last = 254;   // codes known to the sequencer: Has_Service_Time .. RPM_Scaler_Last
inline constexpr int Has_Service_Time = 201;
inline constexpr int File_Name_Differs = 202;     // file name without extension is not the car number
inline constexpr int Save_After_Write = 203;      // a file name is set and values were written this run
inline constexpr int Has_Password = 204;
inline constexpr int Correction_Changed = 205;    // testing clears the flag
inline constexpr int ECU_Too_New = 206;
inline constexpr int Save_Load_Data = 207;
inline constexpr int No_Auto_Calibration = 208;
inline constexpr int Data_Saved_Since_Clear = 209;
inline constexpr int Wait_Over = 210;
inline constexpr int Data_Saved_Since_89 = 211;
inline constexpr int Sensitivity_Reported = 212;
inline constexpr int RPM_Sensitivity_High = 213;
inline constexpr int RPM_Scaler_First = 214;
inline constexpr int RPM_Scaler_Last = 218;
} // namespace Condition

namespace Request {
inline constexpr int Work_Mode = 1;
inline constexpr int Write_Configuration = 2;
inline constexpr int Read_Configuration = 3;
inline constexpr int Write_Map = 4;
inline constexpr int Read_Map = 5;
inline constexpr int Gas_Forcing = 6;
inline constexpr int Petrol_Mode = 7;
inline constexpr int Load_File = 9;
inline constexpr int Save_File = 11;
inline constexpr int RPM_Sensitivity = 14;
inline constexpr int Loader_Entry = 16;
inline constexpr int Injection_Detection = 18;
inline constexpr int Password_Write = 20;
inline constexpr int Password_Factory_Reset = 21;
inline constexpr int Service = 22;            // clear errors, change the clock, pump test
inline constexpr int Service_Time_Write = 23;
inline constexpr int Service_Time_Read = 24;
inline constexpr int Pump_Test = 25;
inline constexpr int RPM_Dialog_Start = 26;
inline constexpr int RPM_Dialog_Stop = 27;
inline constexpr int RPM_Scaler_Start = 28;
inline constexpr int RPM_Scaler_Stop = 29;
// A changed configuration parameter: its letter code 'A' .. 'u'.
inline constexpr int First_Parameter = 'A';
inline constexpr int Last_Parameter = 'u';
inline constexpr int RPM_Sensitivity_Parameter = 'F';   // the RPM threshold and its measuring bit
// Requests that write configuration data into the ECU: a loss of the
// connection while one waits cuts the transmission off.
inline constexpr bool Is_Write_Request(int request)
{
    return request == Write_Configuration || request == Write_Map || request == Password_Write
           || request == Password_Factory_Reset || request == Service_Time_Write
           || (request >= First_Parameter && request <= Last_Parameter);
}
} // namespace Request

// Commands of the long writes, whose payload the owning module gives.
namespace Written_Block {
inline constexpr quint8 Password = 0x38;
inline constexpr quint8 Service_Time = 0x39;
inline constexpr quint8 Car_Number = 0x3A;
inline constexpr quint8 Configuration_Values = 0x3B;
inline constexpr quint8 Map = 0x3C;
inline constexpr quint8 Correction = 0x3D;
} // namespace Written_Block

// The service byte's bits: the errors and actions instruction 27 asks the
// ECU for (Error_Clear_Bits).
namespace Service_Bit {
inline constexpr int Inject_Detect = 1 << 0;
inline constexpr int Clear_Accident = 1 << 1;   // the gas emergency counter
inline constexpr int Clear_Errors = 1 << 2;
inline constexpr int Pump_Test = 1 << 3;
inline constexpr int Change_Clock = 1 << 4;
} // namespace Service_Bit
