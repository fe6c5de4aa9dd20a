/*
 * Runs loader mode: it polls the boot loader with its query, then sends a checked firmware file
 * record by record, each as an announce frame followed by a data frame on the link's frame
 * exchange. Every answer arrives through Loader_Answer, which acts on a pending request ('!'
 * starts the transfer, 'Q' leaves) or else on the command of the frame last sent. An overdue
 * announce or data answer puts the session into the interrupted state, and the next query answer
 * resends the whole file from its start. Each state change is published through Changed, whose
 * handler also runs the actions When_Idle queued once no transfer runs.
 */
#include "loader/Quorel_Loader.h"

#include "language/Quorel_Text.h"
#include "link/Quorel_Connect.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <QLocale>
#include <QRandomGenerator>

// Claims the supervisor's loader-query slot and the handler of instruction 83, and the destructor
// releases both; the handler only asks for the window, and Window_Shown does the switch to loader
// mode.
Loader_Session::Loader_Session(Link_Services& link, Link_Supervisor& supervisor)
    : Timer_Loader(link.Clock, QStringLiteral("Timer_Loader"), 1000, false), link_(link), supervisor_(supervisor)
{
    Must_Own(supervisor_.Loader_Query.Own([this]() { Build_Query(); }), "boot-loader query");
    Must_Own(link_.Sequence.Commands.Own(Instruction::Loader_Entry, [this]() { Q_EMIT Show_Window(); }),
             "instruction 83");
    connect(&link_.Events, &Link_Events::Loader_Answer, this, [this]() { Loader_Answer(); });
    connect(&link_.Events, &Link_Events::Loader_Answer_Overdue, this,
            [this](quint8 command) { Answer_Overdue(command); });
    connect(&link_.Events, &Link_Events::Loader_Connection_Lost, this, [this]() { Connection_Lost(); });
    connect(&link_.Events, &Link_Events::Loader_Transfer_Lost, this, [this]() { Transfer_Lost(); });
    connect(&link_.Events, &Link_Events::Loader_Port_Lost, this, [this]() { Port_Lost(); });
    // The percentage panel of the link quality.
    connect(&link_.Events, &Link_Events::Panels_Changed, this, [this]() {
        if (link_.Loader_Mode)
            Q_EMIT Changed();
    });
    // The queued actions are moved out before they run, so an action that emits Changed again
    // re-enters this handler with an empty list and nothing runs twice; clear() leaves the
    // moved-from vector in a known empty state.
    connect(this, &Loader_Session::Changed, this, [this]() {
        if (Transfer_Running() || when_idle_.empty())
            return;
        auto actions = std::move(when_idle_);
        when_idle_.clear();
        for (auto& action : actions)
            action();
    });
    // Each tick flips the colour so the ignition-off prompt blinks while the timer is on.
    Timer_Loader.Set_Handler([this]() {
        prompt_red_ = !prompt_red_;
        Q_EMIT Changed();
    });
}

Loader_Session::~Loader_Session()
{
    supervisor_.Loader_Query.Release();
    link_.Sequence.Commands.Release(Instruction::Loader_Entry);
    Timer_Loader.Set_Handler(nullptr);
}

void Loader_Session::When_Idle(std::function<void()> action)
{
    if (!Transfer_Running()) {
        action();
        return;
    }
    when_idle_.push_back(std::move(action));
}

bool Loader_Session::Loader_Mode() const { return link_.Loader_Mode; }

// The version byte is shown as hundredths in the user's locale: 105 gives "1.05" (with a comma as
// separator in locales that use one).
QString Loader_Session::Version_Text() const
{
    if (!Loader_Connected())
        return QString();
    return QLocale().toString(loader_version_ / 100.0, 'g', 6);
}

// A closed window, the ignition-off lock, a file open for a running transfer and a transfer
// waiting to resume each keep the file choice closed.
bool Loader_Session::Browse_Enabled() const
{
    return state_ != State::Closed && !browse_locked_ && !Firmware_File_Open() && !Transfer_Interrupted();
}

bool Loader_Session::Load_Enabled() const
{
    return Browse_Enabled() && Loader_Connected() && load_allowed_;
}

// With an ECU connected, the window waits for the ECU's instruction 83, which emits Show_Window;
// without one it shows at once.
void Loader_Session::Open()
{
    if (link_.Loader_Mode)
        return;
    if (link_.ECU_Connected)
        link_.Post_Request(Request::Loader_Entry);
    else
        Q_EMIT Show_Window();
}

// Without an ECU, loader_seen_ starts true, so the first boot-loader answer shows no ignition-off
// prompt. Version control starts on only when an ECU was connected, since only then is an ECU
// version known.
void Loader_Session::Window_Shown()
{
    Set_State(true, Loader_Connected(), Transfer_Interrupted());
    link_.Loader_Mode = true;
    load_allowed_ = false;
    gauge_visible_ = false;
    gauge_complete_ = false;
    file_shown_ = false;
    loader_seen_ = !link_.ECU_Connected;
    check_version_ = link_.ECU_Connected;
    Timer_Loader.Set_Enabled(false);
    prompt_shown_ = Prompt::Hidden;
    prompt_visible_ = false;
    browse_locked_ = false;
    link_.Timer_Sending.Set_Enabled(false);
    supervisor_.Declare_Disconnected();
    link_.Timer_Sending.Set_Enabled(false);
    Show_Disconnected();
    link_.Frames.Sent_Frame[0] = Frame_Exchange::Class_Loader;
    Build_Counted_Query();
    Set_Interrupted(false);
    Close_File();
    Q_EMIT Changed();
}

// The query carries its own command twice as data in bytes 2 and 3.
void Loader_Session::Build_Query()
{
    Frame_Exchange& f = link_.Frames;
    f.Tx_Frame[2] = Query_Command;
    f.Tx_Frame[3] = Query_Command;
    Build_Frame(Query_Command, Request_Frame_Length, Query_Answer_Length);
}

// Callers fill the data bytes from index 2 first; this sets the class, command and both lengths,
// then Finish_Request completes the frame.
void Loader_Session::Build_Frame(quint8 command, int tx_length, int rx_expected)
{
    Frame_Exchange& f = link_.Frames;
    f.Tx_Frame[0] = Frame_Exchange::Class_Loader;
    f.Tx_Frame[1] = command;
    f.Tx_Length = tx_length;
    f.Rx_Expected = rx_expected;
    f.Finish_Request();
}

void Loader_Session::Set_State(bool shown, bool connected, bool interrupted)
{
    if (!shown)
        state_ = State::Closed;
    else if (connected)
        state_ = interrupted ? State::Resumed : State::Connected;
    else
        state_ = interrupted ? State::Interrupted : State::Searching;
}

void Loader_Session::Build_Counted_Query()
{
    if (supervisor_.Identification_Try())
        Build_Query();
}

// Loading is allowed again only if a file had been opened for transfer. On the first answer after
// an ECU-started window, a boot loader below version 5 locks the file choice and blinks the
// ignition-off prompt; on later answers the lock and prompt are cleared.
void Loader_Session::Show_Connected()
{
    Set_Connected(true);
    load_allowed_ = gauge_visible_;
    if (loader_seen_) {
        browse_locked_ = false;
        prompt_visible_ = false;
    } else {
        loader_seen_ = true;
        if (loader_version_ < Version_Without_Ignition_Prompt) {
            browse_locked_ = true;
            prompt_shown_ = Prompt::Ignition_Off;
            prompt_visible_ = true;
            prompt_red_ = true;
            Timer_Loader.Set_Enabled(true);
        }
    }
    Q_EMIT Changed();
}

// Once a boot loader has been seen, its loss switches the prompt text to Ignition_On and stops the
// blinking; the prompt's visibility stays as it was.
void Loader_Session::Show_Disconnected()
{
    loader_version_ = 0;
    Set_Connected(false);
    load_allowed_ = false;
    if (loader_seen_) {
        prompt_shown_ = Prompt::Ignition_On;
        Timer_Loader.Set_Enabled(false);
    }
    Q_EMIT Changed();
}

// Both timers stay off while the answer is handled, and the connect timer is restarted at the end;
// the leave branch returns first, so it stays off after leaving.
void Loader_Session::Loader_Answer()
{
    link_.Timer_Sending.Set_Enabled(false);
    link_.Timer_Connect.Set_Enabled(false);
    const int pending = link_.Pending_Request();
    if (pending == Start_Request) {
        link_.Take_Request();
        Next_Record();
    } else if (pending == Leave_Request) {
        link_.Take_Request();
        Leave_Loader();
        return;
    } else if (pending == 0) {
        const Frame_Exchange& f = link_.Frames;
        switch (f.Sent_Frame[1]) {
        case Query_Command:
            // A repeated query answer just polls again. The first one after a loss marks the boot
            // loader connected, and if a transfer had been interrupted it reopens the file and
            // announces the first record.
            loader_version_ = f.Rx_Frame[2];
            loader_chip_id_ = f.Rx_Frame[3];
            if (Loader_Connected()) {
                Build_Query();
            } else {
                Show_Connected();
                supervisor_.Close_Search_Window();
                if (Transfer_Interrupted()) {
                    // The boot loader came back: the whole file again, from its start.
                    if (Open_File_From_Start())
                        Next_Record();
                    else
                        Build_Query();
                } else {
                    Build_Query();
                }
            }
            break;
        case Announce_Command: Record_Data(); break;
        // A data answer counts the record as delivered and moves on to announce the next one.
        case Data_Command:
            ++records_sent_;
            Next_Record();
            break;
        default: break;
        }
    }
    link_.Timer_Connect.Set_Enabled(true);
    Q_EMIT Changed();
}

// Reuses the open file, or reopens the chosen path. It reads the chip identifier and makes a new
// reader, so the length repeat rule starts over. Progress starts at 1 for the identifier byte and
// is capped by the file size.
bool Loader_Session::Open_File_From_Start()
{
    if (!Firmware_File_Open()) {
        file_ = std::make_unique<QFile>(chosen_path_);
        if (!file_->open(QIODevice::ReadOnly)) {
            error_text_ = file_->errorString();
            file_.reset();
            Set_Interrupted(false);
            gauge_visible_ = false;
            Q_EMIT File_Error(error_text_);
            return false;
        }
    }
    char id = 0;
    if (!file_->seek(0) || !file_->getChar(&id)) {
        error_text_ = file_->errorString();
        Close_File();
        Set_Interrupted(false);
        Q_EMIT File_Error(error_text_);
        return false;
    }
    file_chip_ = quint8(id);
    reader_ = std::make_unique<Firmware::Record_Reader>(*file_, file_chip_);
    progress_ = 1;
    progress_maximum_ = file_->size();
    gauge_visible_ = true;
    gauge_complete_ = false;
    records_sent_ = 0;
    ++attempts_;
    return true;
}

// The reader is dropped first because it holds a reference to the file.
void Loader_Session::Close_File()
{
    reader_.reset();
    if (file_)
        file_->close();
    file_.reset();
}

void Loader_Session::Next_Record()
{
    if (!Firmware_File_Open()) {
        Build_Query();
        return;
    }
    // Each record adds 1 at its announce and Length + 1 at its data, so progress reaches the file
    // size exactly after the last one. Example: identifier plus one record with L = 4 gives 7
    // bytes, and progress goes 1, 2, 7; then 7 >= 7 ends the transfer.
    if (progress_ >= progress_maximum_) {
        Close_File();
        gauge_complete_ = true;
        Set_Interrupted(false);
        Build_Query();
        Q_EMIT Transfer_Complete();
        return;
    }
    length_before_record_ = reader_->Previous_Length();
    const auto record = reader_->Next();
    if (!record || !record->Check_Ok) {
        // The file changed on disk since it was checked: nothing more of it goes out.
        Close_File();
        Set_Interrupted(false);
        gauge_visible_ = false;
        error_text_ = Menu_Text(QStringLiteral("Loader_File_Error")) + QLatin1Char(' ') + chosen_path_;
        Q_EMIT File_Error(error_text_);
        Build_Query();
        return;
    }
    record_ = *record;
    progress_ += 1;
    Frame_Exchange& f = link_.Frames;
    // Record types use only the top two bits (0x40, 0x80, 0xC0) and the random value is 0 to 62,
    // so it fills only the low six bits and the type survives.
    f.Tx_Frame[2] = quint8(record_.Type | QRandomGenerator::global()->bounded(Announce_Random_Range));
    f.Tx_Frame[3] = quint8(record_.Payload.size() + Frame_Overhead);
    Build_Frame(Announce_Command, Request_Frame_Length, Record_Answer_Length);
}

// The data frame is the payload from byte 2 with Frame_Overhead around it; for type 0xC0 the
// payload ends with the key byte.
void Loader_Session::Record_Data()
{
    if (!Firmware_File_Open()) {
        Build_Query();
        return;
    }
    Frame_Exchange& f = link_.Frames;
    std::copy(record_.Payload.begin(), record_.Payload.end(), f.Tx_Frame.begin() + 2);
    progress_ += record_.Length + 1;
    Build_Frame(Data_Command, int(record_.Payload.size()) + Frame_Overhead, Record_Answer_Length);
}

// The first overdue answer only marks the transfer interrupted and polls again. When already
// interrupted, an overdue announce is resent as it stands. An overdue data answer rewinds to the
// record's header, restores the reader's length rule and takes back both progress steps (1 +
// Length + 1), then announces the same record again.
void Loader_Session::Answer_Overdue(quint8 command)
{
    if (command != Announce_Command && command != Data_Command)
        return;
    if (!Transfer_Interrupted()) {
        // The boot loader is gone (ignition off, cable pulled): wait for it.
        Show_Disconnected();
        Build_Query();
        Set_Interrupted(true);
        Q_EMIT Changed();
        return;
    }
    if (command == Announce_Command) {
        link_.Frames.Send_Request();
        return;
    }
    if (!Firmware_File_Open()) {
        Build_Query();
        return;
    }
    // The same record is announced and sent again.
    progress_ -= record_.Length + 2;
    file_->seek(record_.Offset);
    reader_->Set_Previous_Length(length_before_record_);
    Next_Record();
    Q_EMIT Changed();
}

// Clearing the requests drops a pending '!' or 'Q', so neither acts on a later answer.
void Loader_Session::Connection_Lost()
{
    link_.Timer_Sending.Set_Enabled(false);
    link_.Clear_Requests();
    if (Loader_Connected())
        Show_Disconnected();
    Build_Counted_Query();
}

// Only the file and progress are reset; the connected and interrupted state are left as they are.
void Loader_Session::Transfer_Lost()
{
    if (!Firmware_File_Open())
        return;
    Close_File();
    progress_ = 0;
    Q_EMIT Changed();
}

void Loader_Session::Port_Lost() { Leave_Loader(); }

// Without a connected boot loader the path is taken unchecked; Load checks it anyway. A refused
// file clears both names, so Load has nothing to send.
bool Loader_Session::Browse(const QString& path)
{
    // The file of a running or waiting transfer is not swapped for another.
    if (!Browse_Enabled())
        return false;
    file_info_ = {};
    file_shown_ = true;
    load_allowed_ = Loader_Connected();
    if (Loader_Connected()) {
        last_check_ = Firmware::Check_Firmware_File(path, loader_chip_id_, ECU_Version.Owned() ? ECU_Version() : 0,
                                                    check_version_, &error_text_);
        if (!last_check_.Accepted()) {
            gauge_visible_ = false;
            file_name_.clear();
            chosen_path_.clear();
            load_allowed_ = false;
            Q_EMIT File_Refused(Firmware::Refusal_Text(last_check_, path));
            Q_EMIT Changed();
            return false;
        }
        file_info_ = last_check_.Scan.File_Info;
    }
    progress_ = 0;
    file_name_ = path;
    chosen_path_ = path;
    Q_EMIT Changed();
    return true;
}

// The check runs again on the current bytes. Then "Temp.cfg" is written when the slot is owned,
// and the file is opened. The posted '!' makes the next answer announce the first record.
bool Loader_Session::Load()
{
    error_text_.clear();
    if (!Load_Enabled() || !QFile::exists(file_name_))
        return false;
    // Checked again: the file may have changed since it was chosen.
    last_check_ = Firmware::Check_Firmware_File(file_name_, loader_chip_id_, ECU_Version.Owned() ? ECU_Version() : 0,
                                                check_version_, &error_text_);
    if (!last_check_.Accepted()) {
        load_allowed_ = false;
        Q_EMIT File_Refused(Firmware::Refusal_Text(last_check_, file_name_));
        Q_EMIT Changed();
        return false;
    }
    Set_Interrupted(false);
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Loader_Save, QString(), Message_Window::Colour_Blue);
    if (Save_Temp.Owned()) {
        // Its error is reported where the file is written.
        error_text_ = Save_Temp();
        if (!error_text_.isEmpty()) {
            Q_EMIT Changed();
            return false;
        }
    }
    chosen_path_ = file_name_;
    if (!Open_File_From_Start())
        return false;
    link_.Post_Request(Start_Request);
    Q_EMIT Changed();
    return true;
}

// With a connected boot loader, leaving waits for its next answer through 'Q'; without one it
// happens at once.
void Loader_Session::Exit()
{
    Q_EMIT Exit_Clicked();
    Close_File();
    progress_ = 0;
    if (Loader_Connected())
        link_.Post_Request(Leave_Request);
    else
        Leave_Loader();
    loader_seen_ = false;
}

// When the link is open, the transmit length is reset to the request length and the supervisor's
// connection list is loaded again.
void Loader_Session::Leave_Loader()
{
    Close_File();
    Set_State(false, false, false);
    Timer_Loader.Set_Enabled(false);
    Set_Connected(false);
    Set_Interrupted(false);
    link_.Loader_Mode = false;
    if (link_.Link_Open) {
        link_.Frames.Tx_Length = Request_Frame_Length;
        supervisor_.Load_Connection_List();
    }
    Q_EMIT Closed();
    Q_EMIT Changed();
}
