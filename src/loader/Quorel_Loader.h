#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Timer.h"
#include "loader/Quorel_Firmware_Image.h"

#include <QFile>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class Link_Services;
class Link_Supervisor;

// Loader mode: the boot loader's three requests (query, record announce,
// record data), the transfer of a firmware file record by record with its
// retry and restart rules, and the state the loader window shows. Works on
// the link's frame exchange and timers only; the window reads the state
// and calls the user's actions.
class Loader_Session : public QObject
{
    Q_OBJECT
public:
    // The boot loader's frames: class 0xFD, then the command.
    static constexpr quint8 Query_Command = 0x81;      // twice more as its data
    static constexpr quint8 Announce_Command = 0x83;   // record type (| a random 0 .. 62), record length + 3
    static constexpr quint8 Data_Command = 0x86;       // the record's bytes
    static constexpr int Request_Frame_Length = 5;     // query and announcement
    static constexpr int Query_Answer_Length = 5;      // class, command, version, chip, checksum
    static constexpr int Record_Answer_Length = 3;     // class, command, checksum
    static constexpr int Frame_Overhead = 3;           // class, command and checksum around the data
    static constexpr int Announce_Random_Range = 63;
    // A boot loader below this version is started with the ignition: it
    // asks for the ignition off first.
    static constexpr int Version_Without_Ignition_Prompt = 5;
    static constexpr int Start_Request = '!';   // the transfer starts at the next answer
    static constexpr int Leave_Request = 'Q';   // leave at the next answer

    // Where the session is: the window closed; waiting for the boot loader;
    // the boot loader answering; a transfer cut off, waiting for it to come
    // back; and the transfer again from the file's start once it has.
    enum class State { Closed, Searching, Connected, Interrupted, Resumed };

    enum class Prompt { Hidden, Ignition_Off, Ignition_On };

    Loader_Session(Link_Services& link, Link_Supervisor& supervisor);
    ~Loader_Session() override;

    // Writes "Temp.cfg" before a transfer; returns the system's error text,
    // empty when written. Unowned: nothing is saved.
    Owner_Slot<QString()> Save_Temp;
    // The ECU version last identified in normal mode (major x 100 + minor).
    Owner_Slot<int()> ECU_Version;

    // The About tab's button or a press on the connection panel: with a
    // connected ECU through request 16 (petrol mode, eight polls, then
    // instruction 83), else at once. The window shows on Show_Window.
    void Open();
    // The window is shown: loader mode begins and the query goes out.
    void Window_Shown();
    // A file chosen in the file dialog. Checked when the boot loader is
    // connected; false when it is refused (Refusal() tells why).
    bool Browse(const QString& path);
    // The Load button: "Temp.cfg", then the transfer at the next answer.
    // False when nothing starts (Error_Text() tells a write error).
    bool Load();
    // The Exit button.
    void Exit();
    // Back to normal mode; the window closes (Closed).
    void Leave_Loader();

    // A transfer runs or waits for the boot loader to restart it.
    bool Transfer_Running() const { return Firmware_File_Open() || Transfer_Interrupted(); }
    // Runs `action` at once without a running transfer, else once the
    // transfer has ended, completed or not (a close request of a newer
    // instance waits for that).
    void When_Idle(std::function<void()> action);

    // State the window shows.
    State Session_State() const { return state_; }
    bool Loader_Mode() const;
    bool Loader_Connected() const { return state_ == State::Connected || state_ == State::Resumed; }
    bool Transfer_Interrupted() const { return state_ == State::Interrupted || state_ == State::Resumed; }
    int Loader_Version() const { return loader_version_; }
    quint8 Loader_Chip_Id() const { return loader_chip_id_; }
    bool Firmware_File_Open() const { return file_ && file_->isOpen(); }
    bool Loader_Seen() const { return loader_seen_; }
    // "Auto version control"
    bool Check_Version() const { return check_version_; }
    void Set_Check_Version(bool on) { check_version_ = on; }
    qint64 Progress() const { return progress_; }
    qint64 Progress_Maximum() const { return progress_maximum_; }
    bool Gauge_Visible() const { return gauge_visible_; }
    bool Gauge_Complete() const { return gauge_complete_; }   // lime when the last record was answered
    bool File_Shown() const { return file_shown_; }           // Edit_Loader_File and GroupBox_Loader
    const QString& File_Name() const { return file_name_; }   // Edit_Loader_File
    const Firmware::Info& File_Info() const { return file_info_; }
    Prompt Prompt_Shown() const { return prompt_shown_; }
    bool Prompt_Visible() const { return prompt_visible_; }
    bool Prompt_Red() const { return prompt_red_; }   // the ignition-off prompt blinks
    QString Version_Text() const;
    bool Browse_Enabled() const;
    bool Load_Enabled() const;
    const Firmware::Check_Result& Last_Check() const { return last_check_; }
    QString Error_Text() const { return error_text_; }
    // Records answered in the current attempt; attempts begun.
    int Records_Sent() const { return records_sent_; }
    int Attempts() const { return attempts_; }

    Quorel_Timer Timer_Loader;

Q_SIGNALS:
    void Show_Window();
    void Changed();
    // A refused file: the message the box shows.
    void File_Refused(const QString& text);
    // An input/output error: the system's text.
    void File_Error(const QString& text);
    void Transfer_Complete();
    // The Exit button: the main window takes its own window style again.
    void Exit_Clicked();
    void Closed();

private:
    void Loader_Answer();
    void Answer_Overdue(quint8 command);
    void Connection_Lost();
    void Transfer_Lost();
    void Port_Lost();
    void Build_Query();
    // The query as an identification try of the port search.
    void Build_Counted_Query();
    void Show_Connected();
    void Show_Disconnected();
    void Next_Record();
    void Record_Data();
    bool Open_File_From_Start();
    void Close_File();
    void Build_Frame(quint8 command, int tx_length, int rx_expected);
    // The state from its three sides: the window shown, the boot loader
    // answering, a transfer cut off.
    void Set_State(bool shown, bool connected, bool interrupted);
    void Set_Connected(bool connected) { Set_State(state_ != State::Closed, connected, Transfer_Interrupted()); }
    void Set_Interrupted(bool interrupted) { Set_State(state_ != State::Closed, Loader_Connected(), interrupted); }

    State state_ = State::Closed;
    int loader_version_ = 0;
    quint8 loader_chip_id_ = 0;
    bool loader_seen_ = false;
    bool check_version_ = true;
    qint64 progress_ = 0;
    qint64 progress_maximum_ = 0;
    bool gauge_visible_ = false;
    bool gauge_complete_ = false;
    bool file_shown_ = false;
    QString file_name_;
    Firmware::Info file_info_;
    Prompt prompt_shown_ = Prompt::Hidden;
    bool prompt_visible_ = false;
    bool prompt_red_ = true;
    int records_sent_ = 0;
    int attempts_ = 0;

    Link_Services& link_;
    Link_Supervisor& supervisor_;
    std::unique_ptr<QFile> file_;
    std::unique_ptr<Firmware::Record_Reader> reader_;
    QString chosen_path_;
    quint8 file_chip_ = 0;
    Firmware::Record record_;
    int length_before_record_ = 0;
    bool browse_locked_ = false;
    bool load_allowed_ = false;
    std::vector<std::function<void()>> when_idle_;
    Firmware::Check_Result last_check_;
    QString error_text_;
};
