// TForm_PSW: the configuration password dialog.
#include "config/Quorel_Password_Form.h"

#include "config/Quorel_Password_Control.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QCheckBox>
#include <QFontDatabase>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QTextBlock>

namespace {

// Every panel is built at this fixed size at the dialog's origin, so the four panels stack on top
// of each other, and Refresh makes exactly one of them visible.
constexpr int Width = 460;
constexpr int Height = 330;

using Box_Id = Password_Control::Box_Id;

// Characters 0x01 .. 0xFE: what the ECU's code page carries without a
// 0x00 or 0xFF byte.
QValidator* ECU_Text_Validator(QObject* parent)
{
    // The validator must match the whole text. Any character outside U+0001..U+00FE, including
    // anything beyond Latin-1, makes the box refuse the keystroke or paste. Empty text still
    // matches, so a box can always be cleared.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x{01}-\\x{FE}]*")), parent);
}

// Panels share one geometry; which one the user sees depends only on the visibility Refresh sets
// from Control's Visible_Panel.
QFrame* Make_Panel(QWidget* parent, const char* name)
{
    auto* panel = new QFrame(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(0, 0, Width, Height);
    return panel;
}

// The validator is parented to the edit and is destroyed with it; max_length is only the starting
// limit, which Limit_Owner_Box may later narrow for the owner boxes.
QLineEdit* Make_Edit(QWidget* parent, const char* name, const QRect& geometry, int max_length)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setMaxLength(max_length);
    edit->setValidator(ECU_Text_Validator(edit));
    return edit;
}

} // namespace

// Build must run before Apply_Texts, because Apply_Texts captions every widget and ends in
// Refresh. The listener re-runs Apply_Texts whenever it fires. Control's Changed, Show_Dialog and
// Close_Dialog are the only way the dialog learns of state changes.
TForm_PSW::TForm_PSW(Password_Control& control, QWidget* parent) : QDialog(parent), control_(control)
{
    // Only a title and close button are asked for, together with the fixed-size hint, so the
    // dialog keeps the Width × Height that every panel assumes.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    setFixedSize(Width, Height);
    Build();
    Apply_Texts();
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    connect(&control_, &Password_Control::Changed, this, &TForm_PSW::Refresh);
    connect(&control_, &Password_Control::Show_Dialog, this, &TForm_PSW::Open_Centred);
    connect(&control_, &Password_Control::Close_Dialog, this, &QDialog::hide);
    Refresh();
}

TForm_PSW::~TForm_PSW() = default;

void TForm_PSW::Build()
{
    // Check: the prompt, the input box, Check, remember, factory reset, owner.
    Panel_PSW_Check = Make_Panel(this, "Panel_PSW_Check");
    Label_PSW_Check = Make_Label(Panel_PSW_Check, "Label_PSW_Check", QRect(10, 8, Width - 20, 40));
    Label_PSW_Check->setWordWrap(true);
    Label_PSW_Check->setAlignment(Qt::AlignCenter);
    // The event filter lets each keystroke other than Enter switch this box back to masked echo.
    Edit_PSW_Input = Make_Edit(Panel_PSW_Check, "Edit_PSW_Input", QRect(130, 54, 120, 24), Password_Max_Length);
    Edit_PSW_Input->installEventFilter(this);
    // textEdited fires only on user edits, so the setText calls in Refresh do not write back into
    // Box.Input.
    connect(Edit_PSW_Input, &QLineEdit::textEdited, this, [this](const QString& text) { control_.Box.Input = text; });
    // Enter and the Check button take the same path; the result reaches the dialog through
    // Changed, not through the return value.
    connect(Edit_PSW_Input, &QLineEdit::returnPressed, this, [this]() { control_.Check(); });
    Button_PSW_Check = Make_Button(Panel_PSW_Check, "Button_PSW_Check", QRect(260, 53, 90, 26));
    connect(Button_PSW_Check, &QPushButton::clicked, this, [this]() { control_.Check(); });
    CheckBox_PSW_Save = new QCheckBox(Panel_PSW_Check);
    CheckBox_PSW_Save->setObjectName(QStringLiteral("CheckBox_PSW_Save"));
    CheckBox_PSW_Save->setGeometry(40, 86, Width - 80, 22);
    connect(CheckBox_PSW_Save, &QCheckBox::toggled, this, [this](bool on) { control_.Box.Save = on; });
    Button_PSW_Default = Make_Button(Panel_PSW_Check, "Button_PSW_Default", QRect(40, 114, Width - 80, 28));
    // A No answer still calls back, so Control re-applies the access state it had before the
    // question.
    connect(Button_PSW_Default, &QPushButton::clicked, this, [this]() {
        if (Confirmed())
            control_.Factory_Reset();
        else
            control_.Factory_Reset_Refused();
    });
    Memo_PSW = new QPlainTextEdit(Panel_PSW_Check);
    Memo_PSW->setObjectName(QStringLiteral("Memo_PSW"));
    // The memo fills the rest of the panel: from y 150 with height 330 − 160 = 170, it ends 10 px
    // above the bottom.
    Memo_PSW->setGeometry(10, 150, Width - 20, Height - 160);
    Memo_PSW->setReadOnly(true);
    Memo_PSW->setFocusPolicy(Qt::NoFocus);
    Memo_PSW->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));

    // Set, change or delete.
    Panel_PSW_Set = Make_Panel(this, "Panel_PSW_Set");
    // Label column: x 10, width 140; edit column from x 156, leaving a 6 px gap.
    const int lx = 10, lw = 140, ex = 156;
    auto row_label = [&](const char* name, int y) { return Make_Label(Panel_PSW_Set, name, QRect(lx, y, lw, 24)); };
    Label_PSW_Input = row_label("Label_PSW_Input", 10);
    Edit_PSW_pass1 = Make_Edit(Panel_PSW_Set, "Edit_PSW_pass1", QRect(ex, 10, 120, 24), Password_Max_Length);
    Label_PSW_pass2 = row_label("Label_PSW_pass2", 40);
    Edit_PSW_pass2 = Make_Edit(Panel_PSW_Set, "Edit_PSW_pass2", QRect(ex, 40, 120, 24), Password_Max_Length);
    for (QLineEdit* edit : {Edit_PSW_pass1, Edit_PSW_pass2})
        edit->setEchoMode(QLineEdit::Password);
    Label_PSW_Date = row_label("Label_PSW_Date", 70);
    Label_PSW_Date_Set = Make_Label(Panel_PSW_Set, "Label_PSW_Date_Set", QRect(ex, 70, 120, 24));
    Label_PSW_Name = row_label("Label_PSW_Name", 100);
    // Owner_Text_Max is the upper bound; on focus, Limit_Owner_Box narrows it to the room the
    // other owner boxes leave.
    Edit_PSW_Name = Make_Edit(Panel_PSW_Set, "Edit_PSW_Name", QRect(ex, 100, Width - ex - 10, 24), Owner_Text_Max);
    Label_PSW_Phone = row_label("Label_PSW_Phone", 130);
    Edit_PSW_Phone = Make_Edit(Panel_PSW_Set, "Edit_PSW_Phone", QRect(ex, 130, Width - ex - 10, 24), Owner_Text_Max);
    Label_PSW_Comm = row_label("Label_PSW_Comm", 160);
    Memo_PSW_Comm = new QPlainTextEdit(Panel_PSW_Set);
    Memo_PSW_Comm->setObjectName(QStringLiteral("Memo_PSW_Comm"));
    Memo_PSW_Comm->setGeometry(ex, 160, Width - ex - 10, 60);
    // Tab moves focus instead of inserting a tab character, keeping the comment inside the
    // keyboard chain of the other boxes.
    Memo_PSW_Comm->setTabChangesFocus(true);
    Label_PSW_Cnt = Make_Label(Panel_PSW_Set, "Label_PSW_Cnt", QRect(lx, 226, Width - 20, 40));
    Label_PSW_Cnt->setWordWrap(true);
    Button_PSW_Set = Make_Button(Panel_PSW_Set, "Button_PSW_Set", QRect(60, 280, 150, 30));
    Button_PSW_Clr = Make_Button(Panel_PSW_Set, "Button_PSW_Clr", QRect(250, 280, 150, 30));
    // Establish_Enabled is asked again here, not only through the button's enabled state, so the
    // question is never shown when Control would refuse.
    connect(Button_PSW_Set, &QPushButton::clicked, this, [this]() {
        if (control_.Establish_Enabled() && Confirmed())
            control_.Establish();
    });
    connect(Button_PSW_Clr, &QPushButton::clicked, this, [this]() {
        if (Confirmed())
            control_.Delete();
    });
    // Each line edit forwards focus and keys through eventFilter and user edits to Box_Changed;
    // the id is captured by value for each lambda.
    const std::pair<QLineEdit*, Box_Id> edits[] = {
        {Edit_PSW_pass1, Box_Id::Pass1}, {Edit_PSW_pass2, Box_Id::Pass2},
        {Edit_PSW_Name, Box_Id::Name},   {Edit_PSW_Phone, Box_Id::Phone}};
    for (const auto& [edit, id] : edits) {
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [this, id](const QString& text) { control_.Box_Changed(id, text); });
    }
    Memo_PSW_Comm->installEventFilter(this);
    // QPlainTextEdit has no textEdited, so textChanged is used, and every programmatic
    // setPlainText is wrapped in a QSignalBlocker to avoid a loop.
    connect(Memo_PSW_Comm, &QPlainTextEdit::textChanged, this, &TForm_PSW::Comment_Changed);

    // No password set.
    Panel_PSW_Warning = Make_Panel(this, "Panel_PSW_Warning");
    Label_PSW_Warning = Make_Label(Panel_PSW_Warning, "Label_PSW_Warning", QRect(20, 80, Width - 40, 60));
    Label_PSW_Warning->setAlignment(Qt::AlignCenter);
    Label_PSW_Warning->setWordWrap(true);
    Button_PSW_Setting = Make_Button(Panel_PSW_Warning, "Button_PSW_Setting", QRect(70, 170, 140, 30));
    Button_PSW_Cancel = Make_Button(Panel_PSW_Warning, "Button_PSW_Cancel", QRect(250, 170, 140, 30));
    // Focus is set after Setting, because Refresh only moves focus itself for the check panel.
    connect(Button_PSW_Setting, &QPushButton::clicked, this, [this]() {
        control_.Setting();
        Edit_PSW_pass1->setFocus(Qt::OtherFocusReason);
    });
    // Closing hides the dialog, so hideEvent reports Dialog_Closed to Control.
    connect(Button_PSW_Cancel, &QPushButton::clicked, this, &QDialog::close);

    // A result.
    Panel_PSW_Ok = Make_Panel(this, "Panel_PSW_Ok");
    Label_PSW_Result = Make_Label(Panel_PSW_Ok, "Label_PSW_Result", QRect(20, 60, Width - 40, 140));
    Label_PSW_Result->setAlignment(Qt::AlignCenter);
    Label_PSW_Result->setWordWrap(true);
    QFont big = Label_PSW_Result->font();
    big.setPointSize(16);
    big.setBold(true);
    Label_PSW_Result->setFont(big);
}

void TForm_PSW::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_PSW"), QStringLiteral("Setting password and control"), true));
    // Each of these controls uses its own object name as its text key.
    for (QObject* control : std::initializer_list<QObject*>{
             Button_PSW_Check, Button_PSW_Default, Label_PSW_Input, Label_PSW_pass2, Label_PSW_Date, Label_PSW_Name,
             Label_PSW_Phone, Label_PSW_Comm, Button_PSW_Set, Button_PSW_Clr, Label_PSW_Warning, Button_PSW_Setting,
             Button_PSW_Cancel})
        Set_Caption(control, Text(control->objectName()));
    // The check box's key is the label name, not its object name.
    Set_Caption(CheckBox_PSW_Save, Text("Label_PSW_Save"));
    // Boxes are named after their captions.
    Edit_PSW_Input->setAccessibleName(Text("Label_PSW_Input"));
    // Label_PSW_Input captions the first row of the set panel, so pass1 shares the check panel's
    // input name.
    Edit_PSW_pass1->setAccessibleName(Text("Label_PSW_Input"));
    Edit_PSW_pass2->setAccessibleName(Text("Label_PSW_pass2"));
    Edit_PSW_Name->setAccessibleName(Text("Label_PSW_Name"));
    Edit_PSW_Phone->setAccessibleName(Text("Label_PSW_Phone"));
    Memo_PSW_Comm->setAccessibleName(Text("Label_PSW_Comm"));
    // Refresh re-sets the captions that come from Control (prompt, counter, result), overriding
    // anything set above.
    Refresh();
}

void TForm_PSW::Refresh()
{
    // Focus changes or Box edits made during a refresh can make Control emit Changed again. That
    // nested call is dropped, not queued.
    if (refreshing_)
        return;
    refreshing_ = true;
    const Password_Control::Boxes& box = control_.Box;
    const Password_Control::Panel panel = control_.Visible_Panel();
    Panel_PSW_Check->setVisible(panel == Password_Control::Panel::Check);
    Panel_PSW_Set->setVisible(panel == Password_Control::Panel::Set);
    Panel_PSW_Warning->setVisible(panel == Password_Control::Panel::Warning);
    Panel_PSW_Ok->setVisible(panel == Password_Control::Panel::Ok);

    Set_Caption(Label_PSW_Check, control_.Prompt());
    Set_Text_Colour(Label_PSW_Check, QColor(QRgb(control_.Prompt_Colour())));
    // setText only when the text differs, so the cursor and selection of a box being typed into
    // are left alone. Signals are blocked so Control is not told of its own values.
    auto show_text = [](QLineEdit* edit, const QString& text) {
        if (edit->text() != text) {
            const QSignalBlocker blocker(edit);
            edit->setText(text);
        }
    };
    show_text(Edit_PSW_Input, box.Input);
    show_text(Edit_PSW_pass1, box.Pass1);
    show_text(Edit_PSW_pass2, box.Pass2);
    show_text(Edit_PSW_Name, box.Name);
    show_text(Edit_PSW_Phone, box.Phone);
    if (Memo_PSW_Comm->toPlainText() != box.Comment) {
        const QSignalBlocker blocker(Memo_PSW_Comm);
        Memo_PSW_Comm->setPlainText(box.Comment);
    }
    {
        // Blocked so the toggled handler does not copy the value straight back into Box.Save.
        const QSignalBlocker blocker(CheckBox_PSW_Save);
        CheckBox_PSW_Save->setChecked(box.Save);
    }
    Set_Caption(Label_PSW_Date_Set, box.Date);
    Set_Caption(Label_PSW_Cnt, control_.Counter());
    Button_PSW_Set->setEnabled(control_.Establish_Enabled());
    // Delete stays unavailable while a write waits for the ECU's acknowledgement.
    Button_PSW_Clr->setEnabled(!control_.Writing());
    const QString owner = control_.Owner_Display().join(QLatin1Char('\n'));
    if (Memo_PSW->toPlainText() != owner)
        Memo_PSW->setPlainText(owner);
    Memo_PSW->setAccessibleName(owner);
    Set_Caption(Label_PSW_Result, control_.Result());
    Set_Text_Colour(Label_PSW_Result, QColor(QRgb(control_.Result_Colour())));
    // Focus goes to the input box only on the check panel while shown, and only if the box does
    // not already have it.
    if (panel == Password_Control::Panel::Check && isVisible() && !Edit_PSW_Input->hasFocus())
        Edit_PSW_Input->setFocus(Qt::OtherFocusReason);
    refreshing_ = false;
}

bool TForm_PSW::Confirmed()
{
    // An owned Confirm slot replaces the message box entirely and receives this dialog as the
    // widget to place over.
    if (Confirm.Owned())
        return Confirm(this);
    QMessageBox box(QMessageBox::Warning, windowTitle(), QStringLiteral("Are you sure"),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setAccessibleName(QStringLiteral("Are you sure"));
    // adjustSize first, so box.rect() has its final size when it is centred on the dialog.
    box.adjustSize();
    box.move(geometry().center() - box.rect().center());
    return box.exec() == QMessageBox::Yes;
}

void TForm_PSW::Open_Centred()
{
    // Centred on the owner's top-level frame. Example: a frame at 0,0 sized 1000×800 has centre
    // (499, 399), so the dialog moves to (499 − 230, 399 − 165) = (269, 234). Without a parent,
    // the position is left to the window system.
    if (QWidget* owner = parentWidget()) {
        const QRect frame = owner->window()->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    activateWindow();
}

void TForm_PSW::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Control hears of the activation first, so the Refresh that follows shows the panel it chose.
    control_.Dialog_Activated();
    Refresh();
}

void TForm_PSW::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Every way of hiding the dialog reaches here: Cancel, the close button and Control's
    // Close_Dialog alike.
    control_.Dialog_Closed();
}

void TForm_PSW::Limit_Owner_Box(QWidget* box)
{
    // Any widget other than the name or phone box is taken to be the comment memo.
    const Box_Id id = box == Edit_PSW_Name ? Box_Id::Name : box == Edit_PSW_Phone ? Box_Id::Phone : Box_Id::Comment;
    const int limit = control_.Box_Limit(id);
    if (auto* edit = qobject_cast<QLineEdit*>(box)) {
        // The limit never drops below the current length, because QLineEdit would cut longer text.
        // Example: with room 5 and a 12-character name, the maximum stays 12, and nothing more can
        // be typed.
        edit->setMaxLength(std::max(limit, int(edit->text().size())));
        edit->setReadOnly(limit == 0);
    } else {
        // The memo has no maxLength; the limit is stored here and enforced in Comment_Changed.
        comment_limit_ = limit;
        Memo_PSW_Comm->setReadOnly(limit == 0);
    }
}

void TForm_PSW::Comment_Changed()
{
    QString text = Password_Acceptable_Part(Memo_PSW_Comm->toPlainText());
    // Within the room the owner text has left.
    const int limit = std::max(comment_limit_, int(Comment_On_Wire(control_.Box.Comment).size()));
    // Trailing characters are removed one at a time. Example: with limit 10, a paste whose wire
    // form is 13 is chopped until its wire form is at most 10.
    while (!text.isEmpty() && Comment_On_Wire(text).size() > limit)
        text.chop(1);
    if (text != Memo_PSW_Comm->toPlainText()) {
        const QSignalBlocker blocker(Memo_PSW_Comm);
        Memo_PSW_Comm->setPlainText(text);
        // setPlainText puts the cursor at the start, so it is moved to the end where the user was
        // typing.
        QTextCursor cursor = Memo_PSW_Comm->textCursor();
        cursor.movePosition(QTextCursor::End);
        Memo_PSW_Comm->setTextCursor(cursor);
    }
    // Control is always told, even when nothing was trimmed.
    control_.Box_Changed(Box_Id::Comment, text);
}

bool TForm_PSW::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        if (watched == Edit_PSW_pass1)
            control_.Box_Entered(Box_Id::Pass1);
        else if (watched == Edit_PSW_pass2)
            control_.Box_Entered(Box_Id::Pass2);
        else if (watched == Edit_PSW_Name || watched == Edit_PSW_Phone || watched == Memo_PSW_Comm) {
            control_.Box_Entered(watched == Edit_PSW_Name    ? Box_Id::Name
                                 : watched == Edit_PSW_Phone ? Box_Id::Phone
                                                             : Box_Id::Comment);
            // Limits are recomputed on each entry, because the room for one owner box depends on
            // what the other two hold.
            Limit_Owner_Box(static_cast<QWidget*>(watched));
        }
        // Focus events are never consumed; the widget still gets its focus.
        return false;
    }
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == Edit_PSW_Input) {
        // Any key other than Enter masks the input again, whatever echo mode the box had before.
        if (!enter)
            Edit_PSW_Input->setEchoMode(QLineEdit::Password);
        // The key still reaches the box; Enter then fires returnPressed, which runs Check.
        return false;
    }
    auto go = [](QWidget* to) {
        to->setFocus(Qt::OtherFocusReason);
        return true;
    };
    // Enter or Down moves forward and Up moves back; a handled move returns true, so the key does
    // not reach the box.
    const bool forward = enter || key == Qt::Key_Down;
    if (watched == Edit_PSW_pass1 && forward)
        return go(Edit_PSW_pass2);
    if (watched == Edit_PSW_pass2) {
        if (forward) {
            // Only a non-empty, matching pair moves on to Name. Example: "abc" then "abd" sends
            // focus back to pass1.
            const bool agree = !Edit_PSW_pass1->text().isEmpty() && Edit_PSW_pass1->text() == Edit_PSW_pass2->text();
            return go(agree ? static_cast<QWidget*>(Edit_PSW_Name) : Edit_PSW_pass1);
        }
        if (key == Qt::Key_Up)
            return go(Edit_PSW_pass1);
    }
    if (watched == Edit_PSW_Name) {
        if (forward)
            return go(Edit_PSW_Phone);
        if (key == Qt::Key_Up)
            return go(Edit_PSW_pass2);
    }
    if (watched == Edit_PSW_Phone) {
        if (forward)
            return go(Memo_PSW_Comm);
        if (key == Qt::Key_Up)
            return go(Edit_PSW_Name);
    }
    // Up leaves the comment only from its first paragraph; on later lines it moves the cursor
    // within the memo.
    if (watched == Memo_PSW_Comm && key == Qt::Key_Up && Memo_PSW_Comm->textCursor().blockNumber() == 0)
        return go(Edit_PSW_Phone);
    return false;
}

void Open_Password_Dialog(QDialog* dialog)
{
    // qobject_cast yields null for a null pointer or any other dialog, so nothing happens for
    // those.
    if (auto* form = qobject_cast<TForm_PSW*>(dialog))
        form->Open_Centred();
}
