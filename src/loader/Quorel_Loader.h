#pragma once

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
    static constexpr int Query_Command = 0x81;
    static constexpr int Announce_Command = 0x83;
    static constexpr int Data_Command = 0x86;
    static constexpr int Start_Request = 33;   // '!': the transfer starts at the next answer
    static constexpr int Leave_Request = 81;   // 'Q': leave at the next answer

    enum class Prompt { Hidden, Ignition_Off, Ignition_On };

    Loader_Session(Link_Services& link, Link_Supervisor& supervisor);
    ~Loader_Session() override;

    // Writes "Temp.cfg" before a transfer; returns the system's error text,
    // empty when written. Unset: nothing is saved.
    std::function<QString()> Save_Temp;
    // The ECU version last identified in normal mode (major x 100 + minor).
    std::function<int()> ECU_Version;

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
    bool Transfer_Running() const { return Firmware_File_Open() || Transfer_Interrupted; }
    // Runs `action` at once without a running transfer, else once the
    // transfer has ended, completed or not (a close request of a newer
    // instance waits for that).
    void When_Idle(std::function<void()> action);

    // State the window shows.
    bool Loader_Mode() const;
    bool Loader_Connected = false;
    int Loader_Version = 0;
    quint8 Loader_Chip_Id = 0;
    bool Transfer_Interrupted = false;
    bool Firmware_File_Open() const { return file_ && file_->isOpen(); }
    bool Loader_Seen = false;
    bool Check_Version = true;   // "Auto version control"
    qint64 Progress = 0;
    qint64 Progress_Maximum = 0;
    bool Gauge_Visible = false;
    bool Gauge_Complete = false;   // lime when the last record was answered
    bool File_Shown = false;       // Edit_Loader_File and GroupBox_Loader
    QString File_Name;             // Edit_Loader_File
    Firmware::Info File_Info;
    Prompt Prompt_Shown = Prompt::Hidden;
    bool Prompt_Visible = false;
    bool Prompt_Red = true;        // the ignition-off prompt blinks
    QString Version_Text() const;
    bool Browse_Enabled() const;
    bool Load_Enabled() const;
    const Firmware::Check_Result& Last_Check() const { return last_check_; }
    QString Error_Text() const { return error_text_; }

    Quorel_Timer Timer_Loader;

    // Records answered in the current attempt; attempts begun.
    int Records_Sent = 0;
    int Attempts = 0;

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
    bool shown_ = false;
    std::vector<std::function<void()>> when_idle_;
    Firmware::Check_Result last_check_;
    QString error_text_;
};
