#include "loader/Quorel_Loader.h"

#include "language/Quorel_Text.h"
#include "link/Quorel_Connect.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"

#include <QLocale>
#include <QRandomGenerator>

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
    connect(this, &Loader_Session::Changed, this, [this]() {
        if (Transfer_Running() || when_idle_.empty())
            return;
        auto actions = std::move(when_idle_);
        when_idle_.clear();
        for (auto& action : actions)
            action();
    });
    Timer_Loader.Set_Handler([this]() {
        Prompt_Red = !Prompt_Red;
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

QString Loader_Session::Version_Text() const
{
    if (!Loader_Connected)
        return QString();
    return QLocale().toString(Loader_Version / 100.0, 'g', 6);
}

bool Loader_Session::Browse_Enabled() const
{
    return shown_ && !browse_locked_ && !Firmware_File_Open() && !Transfer_Interrupted;
}

bool Loader_Session::Load_Enabled() const
{
    return Browse_Enabled() && Loader_Connected && load_allowed_;
}

void Loader_Session::Open()
{
    if (link_.Loader_Mode)
        return;
    if (link_.ECU_Connected)
        link_.Post_Request(Request::Loader_Entry);
    else
        Q_EMIT Show_Window();
}

void Loader_Session::Window_Shown()
{
    shown_ = true;
    link_.Loader_Mode = true;
    load_allowed_ = false;
    Gauge_Visible = false;
    Gauge_Complete = false;
    File_Shown = false;
    Loader_Seen = !link_.ECU_Connected;
    Check_Version = link_.ECU_Connected;
    Timer_Loader.Set_Enabled(false);
    Prompt_Shown = Prompt::Hidden;
    Prompt_Visible = false;
    browse_locked_ = false;
    link_.Timer_Sending.Set_Enabled(false);
    supervisor_.Declare_Disconnected();
    link_.Timer_Sending.Set_Enabled(false);
    Show_Disconnected();
    link_.Frames.Sent_Frame[0] = Frame_Exchange::Class_Loader;
    Build_Counted_Query();
    Transfer_Interrupted = false;
    Close_File();
    Q_EMIT Changed();
}

void Loader_Session::Build_Query()
{
    Frame_Exchange& f = link_.Frames;
    f.Tx_Frame[0] = Frame_Exchange::Class_Loader;
    f.Tx_Frame[1] = Query_Command;
    f.Tx_Frame[2] = Query_Command;
    f.Tx_Frame[3] = Query_Command;
    f.Tx_Length = 5;
    f.Rx_Expected = 5;
    f.Finish_Request();
}

void Loader_Session::Build_Counted_Query()
{
    if (supervisor_.Identification_Try())
        Build_Query();
}

void Loader_Session::Show_Connected()
{
    Loader_Connected = true;
    load_allowed_ = Gauge_Visible;
    if (Loader_Seen) {
        browse_locked_ = false;
        Prompt_Visible = false;
    } else {
        Loader_Seen = true;
        if (Loader_Version < 5) {
            browse_locked_ = true;
            Prompt_Shown = Prompt::Ignition_Off;
            Prompt_Visible = true;
            Prompt_Red = true;
            Timer_Loader.Set_Enabled(true);
        }
    }
    Q_EMIT Changed();
}

void Loader_Session::Show_Disconnected()
{
    Loader_Version = 0;
    Loader_Connected = false;
    load_allowed_ = false;
    if (Loader_Seen) {
        Prompt_Shown = Prompt::Ignition_On;
        Timer_Loader.Set_Enabled(false);
    }
    Q_EMIT Changed();
}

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
            Loader_Version = f.Rx_Frame[2];
            Loader_Chip_Id = f.Rx_Frame[3];
            if (Loader_Connected) {
                Build_Query();
            } else {
                Show_Connected();
                supervisor_.Close_Search_Window();
                if (Transfer_Interrupted) {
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
        case Data_Command:
            ++Records_Sent;
            Next_Record();
            break;
        default: break;
        }
    }
    link_.Timer_Connect.Set_Enabled(true);
    Q_EMIT Changed();
}

bool Loader_Session::Open_File_From_Start()
{
    if (!Firmware_File_Open()) {
        file_ = std::make_unique<QFile>(chosen_path_);
        if (!file_->open(QIODevice::ReadOnly)) {
            error_text_ = file_->errorString();
            file_.reset();
            Transfer_Interrupted = false;
            Gauge_Visible = false;
            Q_EMIT File_Error(error_text_);
            return false;
        }
    }
    char id = 0;
    if (!file_->seek(0) || !file_->getChar(&id)) {
        error_text_ = file_->errorString();
        Close_File();
        Transfer_Interrupted = false;
        Q_EMIT File_Error(error_text_);
        return false;
    }
    file_chip_ = quint8(id);
    reader_ = std::make_unique<Firmware::Record_Reader>(*file_, file_chip_);
    Progress = 1;
    Progress_Maximum = file_->size();
    Gauge_Visible = true;
    Gauge_Complete = false;
    Records_Sent = 0;
    ++Attempts;
    return true;
}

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
    if (Progress >= Progress_Maximum) {
        Close_File();
        Gauge_Complete = true;
        Transfer_Interrupted = false;
        Build_Query();
        Q_EMIT Transfer_Complete();
        return;
    }
    length_before_record_ = reader_->Previous_Length();
    const auto record = reader_->Next();
    if (!record || !record->Check_Ok) {
        // The file changed on disk since it was checked: nothing more of it goes out.
        Close_File();
        Transfer_Interrupted = false;
        Gauge_Visible = false;
        error_text_ = Menu_Text(QStringLiteral("Loader_File_Error")) + QLatin1Char(' ') + chosen_path_;
        Q_EMIT File_Error(error_text_);
        Build_Query();
        return;
    }
    record_ = *record;
    Progress += 1;
    Frame_Exchange& f = link_.Frames;
    f.Tx_Frame[0] = Frame_Exchange::Class_Loader;
    f.Tx_Frame[1] = Announce_Command;
    f.Tx_Frame[2] = quint8(record_.Type | QRandomGenerator::global()->bounded(63));
    f.Tx_Frame[3] = quint8(record_.Payload.size() + 3);
    f.Tx_Length = 5;
    f.Rx_Expected = 3;
    f.Finish_Request();
}

void Loader_Session::Record_Data()
{
    if (!Firmware_File_Open()) {
        Build_Query();
        return;
    }
    Frame_Exchange& f = link_.Frames;
    f.Tx_Frame[0] = Frame_Exchange::Class_Loader;
    f.Tx_Frame[1] = Data_Command;
    std::copy(record_.Payload.begin(), record_.Payload.end(), f.Tx_Frame.begin() + 2);
    f.Tx_Length = int(record_.Payload.size()) + 3;
    f.Rx_Expected = 3;
    Progress += record_.Length + 1;
    f.Finish_Request();
}

void Loader_Session::Answer_Overdue(quint8 command)
{
    if (command != Announce_Command && command != Data_Command)
        return;
    if (!Transfer_Interrupted) {
        // The boot loader is gone (ignition off, cable pulled): wait for it.
        Show_Disconnected();
        Build_Query();
        Transfer_Interrupted = true;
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
    Progress -= record_.Length + 2;
    file_->seek(record_.Offset);
    reader_->Set_Previous_Length(length_before_record_);
    Next_Record();
    Q_EMIT Changed();
}

void Loader_Session::Connection_Lost()
{
    link_.Timer_Sending.Set_Enabled(false);
    link_.Clear_Requests();
    if (Loader_Connected)
        Show_Disconnected();
    Build_Counted_Query();
}

void Loader_Session::Transfer_Lost()
{
    if (!Firmware_File_Open())
        return;
    Close_File();
    Progress = 0;
    Q_EMIT Changed();
}

void Loader_Session::Port_Lost() { Leave_Loader(); }

bool Loader_Session::Browse(const QString& path)
{
    // The file of a running or waiting transfer is not swapped for another.
    if (!Browse_Enabled())
        return false;
    File_Info = {};
    File_Shown = true;
    load_allowed_ = Loader_Connected;
    if (Loader_Connected) {
        last_check_ = Firmware::Check_Firmware_File(path, Loader_Chip_Id, ECU_Version ? ECU_Version() : 0,
                                                    Check_Version, &error_text_);
        if (!last_check_.Accepted()) {
            Gauge_Visible = false;
            File_Name.clear();
            chosen_path_.clear();
            load_allowed_ = false;
            Q_EMIT File_Refused(Firmware::Refusal_Text(last_check_, path));
            Q_EMIT Changed();
            return false;
        }
        File_Info = last_check_.Scan.File_Info;
    }
    Progress = 0;
    File_Name = path;
    chosen_path_ = path;
    Q_EMIT Changed();
    return true;
}

bool Loader_Session::Load()
{
    error_text_.clear();
    if (!Load_Enabled() || !QFile::exists(File_Name))
        return false;
    // Checked again: the file may have changed since it was chosen.
    last_check_ = Firmware::Check_Firmware_File(File_Name, Loader_Chip_Id, ECU_Version ? ECU_Version() : 0,
                                                Check_Version, &error_text_);
    if (!last_check_.Accepted()) {
        load_allowed_ = false;
        Q_EMIT File_Refused(Firmware::Refusal_Text(last_check_, File_Name));
        Q_EMIT Changed();
        return false;
    }
    Transfer_Interrupted = false;
    Q_EMIT link_.Events.Show_Message(Message_Window::Kind_Loader_Save, QString(), Message_Window::Colour_Blue);
    if (Save_Temp) {
        // Its error is reported where the file is written.
        error_text_ = Save_Temp();
        if (!error_text_.isEmpty()) {
            Q_EMIT Changed();
            return false;
        }
    }
    chosen_path_ = File_Name;
    if (!Open_File_From_Start())
        return false;
    link_.Post_Request(Start_Request);
    Q_EMIT Changed();
    return true;
}

void Loader_Session::Exit()
{
    Q_EMIT Exit_Clicked();
    Close_File();
    Progress = 0;
    if (Loader_Connected)
        link_.Post_Request(Leave_Request);
    else
        Leave_Loader();
    Loader_Seen = false;
}

void Loader_Session::Leave_Loader()
{
    Close_File();
    shown_ = false;
    Timer_Loader.Set_Enabled(false);
    Loader_Connected = false;
    Transfer_Interrupted = false;
    link_.Loader_Mode = false;
    if (link_.Link_Open) {
        link_.Frames.Tx_Length = 5;
        supervisor_.Load_Connection_List();
    }
    Q_EMIT Closed();
    Q_EMIT Changed();
}
