#pragma once

#include "config/Quorel_Password.h"
#include "core/Quorel_Owner.h"
#include "core/Quorel_Timer.h"

#include <QObject>
#include <QString>

class Link_Services;
class Settings_Class;

// The configuration password behind its dialog: the block read at each
// connection, the lock of the main window's tabs while the password is
// unknown, and the check, set, delete and factory-reset paths. A new
// password, a deletion or a factory reset takes effect only once the ECU has
// acknowledged the written block; a write that breaks off says so and leaves
// access as it was.
class Password_Control : public QObject
{
    Q_OBJECT
public:
    // The password file lives in the settings' program folder.
    Password_Control(Link_Services& link, Settings_Class& settings);
    ~Password_Control() override;

    // Owns the decode instructions (52, 76), the store instruction (86) and
    // the payload of the password write; Uninstall hands them back.
    void Install();
    void Uninstall();

    // Read from or last acknowledged by the ECU; empty: none.
    QString Ecu_Password;
    // Date of setting and owner parts as the block holds them.
    QString Password_Owner_Text;
    // False while the ECU has a password this program was not given.
    bool Configuration_Access = true;

    // What the dialog's boxes hold.
    struct Boxes
    {
        QString Pass1, Pass2, Input, Name, Phone, Comment, Date;
        bool Save = true;   // CheckBox_PSW_Save
    };
    Boxes Box;

    enum class Panel
    {
        Check,     // enter the password
        Set,       // change or delete
        Warning,   // no password set
        Ok,        // a result
    };
    Panel Visible_Panel() const { return panel_; }
    bool Establish_Enabled() const;
    // The input prompt of the check panel and its colour (0xRRGGBB).
    const QString& Prompt() const { return prompt_; }
    quint32 Prompt_Colour() const { return prompt_colour_; }
    // Label_PSW_Cnt.
    const QString& Counter() const { return counter_; }
    // The ok panel's message and its colour.
    const QString& Result() const { return result_; }
    quint32 Result_Colour() const { return result_colour_; }
    // A write waits for the ECU's acknowledgement.
    bool Writing() const { return pending_ != Write::None; }

    // Memo_PSW's lines.
    QStringList Owner_Display() const;
    // What follows the main window's caption: blanks, "By setting - " and
    // the name; empty without a name.
    QString Caption_Suffix() const;
    Remembered_Passwords Remembered() const;

    // The password block just read (instructions 52 and 76): frame with
    // class, command and checksum.
    void Decode_Password_Block(const QByteArray& frame);

    // The dialog was shown or activated; it was closed.
    void Dialog_Activated();
    void Dialog_Closed();
    // Check button or Enter in the input box; true when it matched.
    bool Check();
    // After "Are you sure" was answered Yes.
    void Establish();
    void Delete();
    void Factory_Reset();
    // The factory reset's question answered No.
    void Factory_Reset_Refused() { Apply_Access(); }
    // Warning panel: go to setting a password.
    void Setting();

    // Box edits (text already limited by the dialog).
    enum class Box_Id
    {
        Pass1,
        Pass2,
        Name,
        Phone,
        Comment,
    };
    void Box_Entered(Box_Id box);
    void Box_Changed(Box_Id box, const QString& text);
    // The length the box may take now; 0 with text: read-only.
    int Box_Limit(Box_Id box) const;
    int Free() const { return Owner_Free(Box.Name, Box.Phone, Box.Comment); }

    // The configuration's and the map's factory defaults, set and shown;
    // owned by the program.
    Owner_Slot<void()> Factory_Defaults;

    // Closes the dialog 2 s after a result.
    Quorel_Timer Timer_PSW_OK;
    // A write whose block has not gone out within this time was lost
    // (another request took its place): it is reported as failed.
    static constexpr int Send_Limit_Ms = 15000;
    Quorel_Timer Timer_PSW_Send;

Q_SIGNALS:
    void Changed();                 // anything the dialog shows
    void Show_Dialog();
    void Close_Dialog();
    void Access_Applied(bool on);   // the tabs and "Step by step" follow
    void Caption_Changed();
    void Show_First_Tab();

private:
    enum class Write
    {
        None,
        Establish,
        Delete,
        Factory_Reset,        // waiting for the password's acknowledgement
        Factory_Values,       // the password is gone; the values are on their way
    };

    void Apply_Access();
    void Show_Result(const QString& text, quint32 colour = 0x000000);
    void Start_Write(Write kind, int request);
    void Block_Acknowledged();   // instruction 86
    void Values_Written();
    void Write_Failed();
    void Store_Remembered(const QString& password);
    void Clear_Boxes();
    QString Box_Caption(Box_Id box) const;

    Link_Services& link_;
    Settings_Class& settings_;
    Panel panel_ = Panel::Warning;
    QString prompt_;
    quint32 prompt_colour_ = 0x0000FF;
    QString counter_;
    QString counter_base_;
    QString result_;
    quint32 result_colour_ = 0;
    Write pending_ = Write::None;
    QString written_password_, written_owner_;
    bool installed_ = false;
};
