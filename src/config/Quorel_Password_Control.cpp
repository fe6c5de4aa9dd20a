/*
 * Drives the password dialog and the ECU's password. It decodes the block read at connection,
 * decides whether configuration is open, and writes a new password, a deletion or a factory reset.
 * Install hands the sequencer the decoders, the store acknowledgement and a payload built from
 * written_password_ and written_owner_, which each write request sets first. pending_ tracks the
 * write in flight and moves on through Block_Acknowledged, the Configuration_Written event, the
 * send timer or a disconnection. Show_Result keeps each outcome up through Timer_PSW_OK, and
 * Changed, Access_Applied and Caption_Changed tell the views to refresh.
 */
#include "config/Quorel_Password_Control.h"

#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Services.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "settings/Quorel_Settings.h"

#include <QDateTime>
#include <QDir>

namespace {

constexpr quint32 Blue = 0x0000FF;
constexpr quint32 Red = 0xFF0000;
constexpr quint32 Green = 0x008000;
constexpr int Message_Red = 255;   // message window colour, 0x00BBGGRR
constexpr int Result_Ms = 2000;
constexpr const char* Blanks_Before_Name = "               ";   // 15

} // namespace

Password_Control::Password_Control(Link_Services& link, Settings_Class& settings)
    : Timer_PSW_OK(link.Clock, QStringLiteral("Timer_PSW_OK"), Result_Ms, false, this),
      Timer_PSW_Send(link.Clock, QStringLiteral("Timer_PSW_Send"), Send_Limit_Ms, false, this),
      link_(link),
      settings_(settings)
{
    // If the block is not written within Send_Limit_Ms, the write fails. Factory_Values is exempt
    // because its password part is already confirmed and it waits for Configuration_Written
    // instead.
    Timer_PSW_Send.Set_Handler([this]() {
        Timer_PSW_Send.Set_Enabled(false);
        if (pending_ != Write::None && pending_ != Write::Factory_Values)
            Write_Failed();
    });
    // Once the password block has gone out, the send limit no longer applies; the acknowledgement
    // itself is handled by Block_Acknowledged.
    connect(&link_.Events, &Link_Events::Block_Written, this, [this](quint8 command) {
        if (command == Written_Block::Password)
            Timer_PSW_Send.Set_Enabled(false);
    });
    Timer_PSW_OK.Set_Handler([this]() {
        Timer_PSW_OK.Set_Enabled(false);
        Q_EMIT Close_Dialog();
    });
    // Starts with today's date so that the owner display has a date before any block is read.
    Box.Date = Password_Date_Text(QDate::currentDate());
    // Losing the link ends any pending write as a failure, Factory_Values included.
    connect(&link_.Events, &Link_Events::Disconnected, this, [this]() {
        if (pending_ != Write::None)
            Write_Failed();
    });
    connect(&link_.Events, &Link_Events::Configuration_Written, this, [this]() {
        if (pending_ == Write::Factory_Values)
            Values_Written();
    });
}

Password_Control::~Password_Control()
{
    // The handlers are cleared first so that neither timer can call into the object while it is
    // being torn down.
    Timer_PSW_OK.Set_Handler({});
    Timer_PSW_Send.Set_Handler({});
    Uninstall();
}

void Password_Control::Install()
{
    Sequencer& sequence = link_.Sequence;
    // Both decode instructions pass the bytes just received to the member decoder, which then
    // skips their first two bytes.
    auto decode = [this]() {
        const Frame_Exchange& frames = link_.Frames;
        Decode_Password_Block(QByteArray(reinterpret_cast<const char*>(frames.Rx_Frame.data()), frames.Rx_Length));
    };
    Must_Own(sequence.Commands.Own(Instruction::Decode_Password, decode), "password decode");
    Must_Own(sequence.Commands.Own(Instruction::Decode_Password_Again, decode), "password decode at connection");
    Must_Own(sequence.Commands.Own(Instruction::Store_Password, [this]() { Block_Acknowledged(); }),
             "password store");
    // The payload is built only when the sequencer asks for it, so it uses whatever the last
    // Establish, Delete or Factory_Reset left in the two members.
    Must_Own(sequence.Payloads.Own(Written_Block::Password,
                                   [this]() { return Password_Block_Payload(written_password_, written_owner_); }),
             "password block");
    installed_ = true;
}

void Password_Control::Uninstall()
{
    // Without this guard, Uninstall would release claims that were never made, for example when
    // the destructor runs and Install was never called.
    if (!installed_)
        return;
    Sequencer& sequence = link_.Sequence;
    sequence.Commands.Release(Instruction::Decode_Password);
    sequence.Commands.Release(Instruction::Decode_Password_Again);
    sequence.Commands.Release(Instruction::Store_Password);
    sequence.Payloads.Release(Written_Block::Password);
    installed_ = false;
}

Remembered_Passwords Password_Control::Remembered() const
{
    // Built anew on each call, so a change of program folder or language charset takes effect at
    // once.
    return Remembered_Passwords(QDir(settings_.Program_Folder()).filePath(QLatin1String(Remembered_Passwords::File_Name)),
                                Language().Font_Charset);
}

bool Password_Control::Establish_Enabled() const
{
    return !Box.Pass1.isEmpty() && Box.Pass1 == Box.Pass2 && pending_ == Write::None;
}

QStringList Password_Control::Owner_Display() const
{
    const Owner_Captions captions{Text("Label_PSW_Name"), Text("Label_PSW_Phone"), Text("Label_PSW_Date"),
                                  Text("Label_PSW_Comm")};
    // The date of setting belongs to a password: none without one.
    const QString date = Ecu_Password.isEmpty() && Box.Pass1.isEmpty() ? QString() : Box.Date;
    return Owner_Display_Lines(captions, Box.Name, Box.Phone, date, Box.Comment);
}

QString Password_Control::Caption_Suffix() const
{
    if (Box.Name.isEmpty())
        return QString();
    // Empty when no name is entered, so the caption then gets nothing added.
    return QLatin1String(Blanks_Before_Name) + Menu_Text("Label_PSW_Name") + QStringLiteral(" - ") + Box.Name;
}

void Password_Control::Apply_Access()
{
    Q_EMIT Access_Applied(Configuration_Access);
    Q_EMIT Caption_Changed();
}

// ---------------------------------------------------------------- reading

void Password_Control::Decode_Password_Block(const QByteArray& frame)
{
    // The block's data starts at byte 2 of the frame, and mid takes at most 64 bytes.
    const Password_Block_Content content = ::Decode_Password_Block(frame.mid(2, Password_Block_Size));
    Ecu_Password = content.Password;
    Password_Owner_Text = content.Owner_Text;
    // All boxes are cleared before they are filled. A block without a password therefore leaves
    // them empty but keeps the earlier Box.Date.
    Box.Name.clear();
    Box.Phone.clear();
    Box.Comment.clear();
    Box.Pass1.clear();
    Box.Pass2.clear();
    Box.Input.clear();
    if (!Ecu_Password.isEmpty()) {
        Box.Date = content.Date;
        Box.Name = content.Name;
        Box.Phone = content.Phone;
        Box.Comment = content.Comment.join(QLatin1Char('\n'));
    }
    Configuration_Access = true;
    bool show = false;
    // A password that this computer remembers opens access and fills both password boxes. An
    // unknown password locks configuration and asks for the password. Without a password, the
    // dialog opens only when CheckPassword is set.
    if (!Ecu_Password.isEmpty()) {
        if (Remembered().Holds(Ecu_Password)) {
            Box.Pass1 = Box.Pass2 = Ecu_Password;
        } else {
            Configuration_Access = false;
            show = true;
        }
    } else {
        show = settings_.CheckPassword;
    }
    // A new connection starts afresh: no result is pending.
    Timer_PSW_OK.Set_Enabled(false);
    // A result panel left over from the previous connection is replaced by the panel that matches
    // the new access.
    if (panel_ == Panel::Ok)
        panel_ = Configuration_Access ? Panel::Warning : Panel::Check;
    Apply_Access();
    Q_EMIT Changed();
    if (show) {
        Dialog_Activated();
        Q_EMIT Show_Dialog();
    }
}

// ---------------------------------------------------------------- the dialog

void Password_Control::Dialog_Activated()
{
    // A result stays until the dialog closes by itself.
    if (panel_ == Panel::Ok && (Timer_PSW_OK.Enabled() || Writing()))
        return;
    // With access, a device without a password gets the warning panel and one with a password gets
    // the setting panel. Without access, the input is emptied and the check panel comes first.
    if (Configuration_Access) {
        counter_ = counter_base_ = Text("Label_PSW_Input");
        panel_ = Ecu_Password.isEmpty() ? Panel::Warning : Panel::Set;
    } else {
        Box.Input.clear();
        prompt_ = Text("Label_PSW_Input") + QLatin1Char(' ') + Text("Label_PSW_Recom2");
        prompt_colour_ = Blue;
        panel_ = Panel::Check;
        Q_EMIT Show_First_Tab();
    }
    Q_EMIT Changed();
}

void Password_Control::Dialog_Closed()
{
    // A result shown is done with; the tabs follow access (locked stays locked).
    Timer_PSW_OK.Set_Enabled(false);
    // While a write is pending the result panel stays, so the write's outcome can still show.
    if (panel_ == Panel::Ok && !Writing())
        panel_ = Configuration_Access ? (Ecu_Password.isEmpty() ? Panel::Warning : Panel::Set) : Panel::Check;
    Apply_Access();
}

bool Password_Control::Check()
{
    // An ECU without a password never matches, not even an empty input.
    const bool right = !Ecu_Password.isEmpty() && Box.Input == Ecu_Password;
    if (right) {
        Configuration_Access = true;
        Box.Pass1 = Box.Pass2 = Ecu_Password;
        // The password is remembered only when Box.Save is set.
        if (Box.Save)
            Store_Remembered(Ecu_Password);
        Show_Result(Text("Label_PSW_Ok"));
    } else {
        Configuration_Access = false;
        Box.Input.clear();
        prompt_ = Text("Label_PSW_Incorrect") + QLatin1Char(' ') + Text("Label_PSW_Recom1");
        prompt_colour_ = Red;
    }
    Apply_Access();
    Q_EMIT Changed();
    return right;
}

void Password_Control::Show_Result(const QString& text, quint32 colour)
{
    result_ = text;
    result_colour_ = colour;
    panel_ = Panel::Ok;
    // Disabling and then enabling restarts the countdown, so a new result gets the full Result_Ms.
    Timer_PSW_OK.Set_Enabled(false);
    Timer_PSW_OK.Set_Enabled(true);
    Q_EMIT Changed();
}

void Password_Control::Start_Write(Write kind, int request)
{
    // Without a link nothing is posted and pending_ stays as it was; the failure shows at once.
    if (!link_.ECU_Connected) {
        Show_Result(Text("Label_PSW_Fail"), Red);
        return;
    }
    pending_ = kind;
    // The send limit restarts with each request. Timer_PSW_OK is stopped so that the wait text
    // stays up until an outcome arrives.
    link_.Post_Request(request);
    Timer_PSW_Send.Set_Enabled(false);
    Timer_PSW_Send.Set_Enabled(true);
    result_ = Text("Label_PSW_Wait");
    result_colour_ = Blue;
    panel_ = Panel::Ok;
    Timer_PSW_OK.Set_Enabled(false);
    Q_EMIT Changed();
}

void Password_Control::Establish()
{
    if (!Establish_Enabled())
        return;
    // The date of this setting goes with the new password.
    const QString date = Password_Date_Text(QDate::currentDate());
    written_password_ = Box.Pass1;
    // The owner text begins with the 10-character date, which Block_Acknowledged reads back into
    // Box.Date.
    written_owner_ = Compose_Owner_Text(date, Box.Name, Box.Phone, Box.Comment);
    Start_Write(Write::Establish, Request::Password_Write);
}

void Password_Control::Delete()
{
    if (Writing())
        return;
    // Empty members give a block of 64 0xFF bytes, which decodes as no password.
    written_password_.clear();
    written_owner_.clear();
    Start_Write(Write::Delete, Request::Password_Write);
}

void Password_Control::Factory_Reset()
{
    if (Writing())
        return;
    if (!link_.ECU_Connected) {
        Show_Result(Text("Label_PSW_Fail"), Red);
        Apply_Access();
        return;
    }
    // The defaults must be in the record before the list sends them.
    Factory_Defaults.Run();
    written_password_.clear();
    written_owner_.clear();
    // After the password block is acknowledged, pending_ becomes Factory_Values and waits for
    // Configuration_Written.
    Start_Write(Write::Factory_Reset, Request::Password_Factory_Reset);
    Apply_Access();
}

// Starts a new password on this side. The ECU password is forgotten locally, access opens, and the
// Pass1 box is entered, so its counter shows 8.
void Password_Control::Setting()
{
    Clear_Boxes();
    Ecu_Password.clear();
    Password_Owner_Text.clear();
    Configuration_Access = true;
    panel_ = Panel::Set;
    Box_Entered(Box_Id::Pass1);
    Apply_Access();
    Q_EMIT Changed();
}

void Password_Control::Clear_Boxes()
{
    Box.Pass1.clear();
    Box.Pass2.clear();
    Box.Name.clear();
    Box.Phone.clear();
    Box.Comment.clear();
    Box.Date = Password_Date_Text(QDate::currentDate());
}

void Password_Control::Block_Acknowledged()
{
    const Write kind = pending_;
    // An acknowledgement that arrives with nothing pending is ignored.
    if (kind == Write::None)
        return;
    // The password's own list has no after-write step: its transmission
    // note leaves the status line here.
    Q_EMIT link_.Events.Drop_Status(Text("Error_Transmission"));
    // The ECU now holds what was written, so the local copies follow it and access opens.
    Ecu_Password = written_password_;
    Password_Owner_Text = written_owner_;
    Configuration_Access = true;
    if (kind == Write::Establish) {
        Box.Date = written_owner_.left(Password_Date_Length);
        Box.Pass1 = Box.Pass2 = Ecu_Password;
        // With CheckPassword on, the dialog also opens at a later connection to a device without a
        // password.
        settings_.CheckPassword = true;
        // Remembered on this computer whatever the remember box says.
        Store_Remembered(Ecu_Password);
        pending_ = Write::None;
        Show_Result(Text("Label_PSW_Set"));
    } else {
        Clear_Boxes();
        if (kind == Write::Delete) {
            pending_ = Write::None;
            Show_Result(Text("Label_PSW_Clr"));
        } else {
            // A factory reset is not finished at this point. The send timer leaves Factory_Values
            // alone, and Values_Written completes the reset once the configuration is written.
            pending_ = Write::Factory_Values;
        }
    }
    Apply_Access();
    Q_EMIT Changed();
}

void Password_Control::Values_Written()
{
    pending_ = Write::None;
    Show_Result(Text("Label_PSW_Def"));
}

void Password_Control::Write_Failed()
{
    // pending_ is read before it is reset, so the message can tell a failed value write from a
    // failed password write.
    const Write kind = pending_;
    pending_ = Write::None;
    Timer_PSW_Send.Set_Enabled(false);
    // The ECU never confirmed: access stays as it was. After a factory
    // reset whose password part was confirmed, the values are what failed.
    Show_Result(Text(kind == Write::Factory_Values ? QStringLiteral("Label_PSW_Def_Fail") : QStringLiteral("Label_PSW_Fail")),
                Red);
    Apply_Access();
}

void Password_Control::Store_Remembered(const QString& password)
{
    // One the file's keys cannot hold is asked for at every connection.
    if (!Remembered_Passwords::Key_Storable(password))
        return;
    // The remark is the same owner text the ECU gets, built from the current boxes.
    const QString remark = Compose_Owner_Text(Box.Date, Box.Name, Box.Phone, Box.Comment);
    QString error;
    // A failed store leaves access unchanged. The path and the reason go to a message window, and
    // Remembered() is built once more to get the path.
    if (!Remembered().Store(password, remark, QDateTime::currentDateTime(), &error))
        Q_EMIT link_.Events.Show_Message(4, Remembered().Path() + QStringLiteral(": ") + error, Message_Red);
}

// ---------------------------------------------------------------- boxes

QString Password_Control::Box_Caption(Box_Id box) const
{
    switch (box) {
    case Box_Id::Pass1: return Text("Label_PSW_Input");
    case Box_Id::Pass2: return Text("Label_PSW_pass2");
    case Box_Id::Name: return Text("Label_PSW_Name");
    case Box_Id::Phone: return Text("Label_PSW_Phone");
    case Box_Id::Comment: return Text("Label_PSW_Comm");
    }
    return QString();
}

void Password_Control::Box_Entered(Box_Id box)
{
    // The counter text is the box caption, a prompt and the number of characters left. Box_Changed
    // reuses this base.
    counter_base_ = Box_Caption(box) + QStringLiteral(".\n") + Text("Label_PSW_Prompt") + QStringLiteral(" : ");
    const bool password = box == Box_Id::Pass1 || box == Box_Id::Pass2;
    // The two password boxes each count against 8 characters, while the owner boxes take Free().
    const int left = password ? Password_Max_Length - int((box == Box_Id::Pass1 ? Box.Pass1 : Box.Pass2).size())
                              : Free();
    counter_ = counter_base_ + QString::number(left);
    Q_EMIT Changed();
}

void Password_Control::Box_Changed(Box_Id box, const QString& text)
{
    int left = 0;
    switch (box) {
    case Box_Id::Pass1: Box.Pass1 = text; left = Password_Max_Length - int(text.size()); break;
    case Box_Id::Pass2: Box.Pass2 = text; left = Password_Max_Length - int(text.size()); break;
    case Box_Id::Name: Box.Name = text; left = Free(); break;
    case Box_Id::Phone: Box.Phone = text; left = Free(); break;
    case Box_Id::Comment: Box.Comment = text; left = Free(); break;
    }
    // The counter updates only after Box_Entered or Dialog_Activated has set counter_base_, which
    // is empty before that.
    if (!counter_base_.isEmpty())
        counter_ = counter_base_ + QString::number(left);
    // Only the name appears in the caption suffix.
    if (box == Box_Id::Name)
        Q_EMIT Caption_Changed();
    Q_EMIT Changed();
}

int Password_Control::Box_Limit(Box_Id box) const
{
    const int free = Free();
    switch (box) {
    case Box_Id::Pass1:
    case Box_Id::Pass2: return Password_Max_Length;
    case Box_Id::Name: return Owner_Box_Limit(int(Box.Name.size()), free, 1);
    case Box_Id::Phone: return Owner_Box_Limit(int(Box.Phone.size()), free, 2);
    // The comment is measured in its wire form, as Owner_Free counts it, so each line break counts
    // twice.
    case Box_Id::Comment: return Owner_Box_Limit(int(Comment_On_Wire(Box.Comment).size()), free, 3);
    }
    return 0;
}
