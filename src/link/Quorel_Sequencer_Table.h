#pragma once

#include <QtGlobal>

#include <span>
#include <vector>

class Sequencer;

// The instructions of the lists as one table: what each one does, the
// command it puts on the wire, the answer it waits for and the decode step
// that takes that answer. The sequencer runs the rows; codes without a row
// are script errors.
namespace Sequencer_Table {

enum class Kind {
    Read,          // a block read: its command, then its decode step
    Long_Write,    // a block write whose payload the owning module gives
    Request,       // a short request frame built by the sequencer
    Length,        // the length of a frame that follows
    Step,          // a step of the sequencer itself, no frame
    Owned,         // a step a module owns (a decode step among them)
};

// The length of a block read's answer for the ECU identified.
using Answer_Length = int (*)(const Sequencer&);

struct Row
{
    int instruction;
    Kind kind;
    quint8 command;        // on the wire; 0: none of its own
    Answer_Length length;  // Read: the answer's length
    int decode;            // Read: the decode step that follows it in the lists
    const char* label;     // Read, Long_Write: the block, as reports name it
};

std::span<const Row> Rows();
// nullptr for a code without a row.
const Row* Find(int instruction);

// The lists of instruction 5 by number (the connection list is -1).
struct List
{
    int number;
    std::vector<qint32> entries;
};
std::span<const List> Lists();
// nullptr for a number without a list.
const List* Numbered_List(int number);

// What a request runs when instruction 198 takes it.
struct Request_Row
{
    int request;
    bool needs_connection;         // dropped unless the ECU is connected
    bool owned;                    // a module runs it (Sequencer::Requests)
    int list_number;               // a numbered list, else Not_Numbered
    std::vector<qint32> entries;   // else its own list
};
inline constexpr int Not_Numbered = -100;
std::span<const Request_Row> Requests();
// nullptr for a request without a row (a changed parameter among them).
const Request_Row* Find_Request(int request);

// The list a changed parameter's request runs, its values prepared first.
const std::vector<qint32>& Parameter_List();

} // namespace Sequencer_Table
