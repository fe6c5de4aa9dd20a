// TForm_Loader (class TForm_Boot_Loader): the firmware loader window.

#include "loader/Quorel_Loader_Form.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Link_Quality.h"
#include "loader/Quorel_Loader.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>

namespace
{
// Fixed window size in pixels. Build places every control at absolute coordinates against it: each
// full-width row is Width - 24 = 496 pixels wide, leaving a 12-pixel margin on each side.
constexpr int Width = 520;
constexpr int Height = 330;

// Builds the style sheet for a status panel from two colours, written through QColor::name() as
// "#rrggbb". Refresh uses it both for the connection panel and for the link-quality percent panel.
QString Panel_Style(const QColor& background, const QColor& text)
{
    return QStringLiteral("QLabel { background: %1; color: %2; border: 1px inset gray; }")
        .arg(background.name(), text.name());
}

// Read-only line edit at a fixed geometry. The window only displays the chosen file's details
// here, so the user never types into it.
QLineEdit* Make_Read_Only(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    return edit;
}
}

// The session and link-quality objects are held by reference, so both must outlive the dialog. The
// order matters: controls are built before texts are applied, and the final Refresh runs only
// after the session signals are connected, so the first painting already matches the session.
TForm_Boot_Loader::TForm_Boot_Loader(Loader_Session& session, Link_Quality& quality, const QString& program_folder,
                                     QWidget* main_window)
    : QDialog(main_window), session_(session), quality_(quality), program_folder_(program_folder), main_window_(main_window)
{
    setObjectName(QStringLiteral("TForm_Loader"));
    // No close box: Exit is the way out.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(Width, Height);
    Build();
    Apply_Texts();
    // Re-applies all captions whenever the language texts change. The callback captures this, so
    // the listener is kept in a member and destroyed together with the dialog.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    // Default file dialog for the replaceable Choose_File slot. The "*_.hex" filter is listed
    // first, so loader files are the ones offered at first, with all HEX files and all files as
    // fallbacks.
    Must_Own(Choose_File.Own([](QWidget* over, const QString& folder) {
        return QFileDialog::getOpenFileName(over, QStringLiteral("Open HEX file"), folder,
                                            QStringLiteral("Loader HEX files (*_.hex);;All HEX files (*.hex);;"
                                                           "All files (*)"));
    }), "loader file dialog");
    // Default information box. It is modal, titled like the window it covers, and sized with
    // adjustSize before it is centred, so that its rect is final when the offset from the window's
    // centre is worked out.
    Must_Own(Inform.Own([](QWidget* over, const QString& text) {
        QMessageBox box(QMessageBox::Information, over->windowTitle(), text, QMessageBox::Ok, over);
        box.setAccessibleName(text);
        box.adjustSize();
        box.move(over->geometry().center() - box.rect().center());
        box.exec();
    }), "loader information box");
    // Any session change repaints the whole window through Refresh. Show_Window opens the window;
    // Closed gives the main window its controls back and hides this one.
    connect(&session_, &Loader_Session::Changed, this, &TForm_Boot_Loader::Refresh);
    connect(&session_, &Loader_Session::Show_Window, this, &TForm_Boot_Loader::Open_Centred);
    connect(&session_, &Loader_Session::Closed, this, &TForm_Boot_Loader::Closed);
    // Refusal and error texts from the session both reach the user through the same replaceable
    // Inform slot.
    connect(&session_, &Loader_Session::File_Refused, this, [this](const QString& text) { Inform(this, text); });
    connect(&session_, &Loader_Session::File_Error, this, [this](const QString& text) { Inform(this, text); });
    Refresh();
}

TForm_Boot_Loader::~TForm_Boot_Loader() = default;

// Creates every control with a fixed geometry. The progress gauge (y 46) and the prompt label (y
// 42) share the same area; Refresh shows each one according to the session's Gauge_Visible and
// Prompt_Visible.
void TForm_Boot_Loader::Build()
{
    Label_Connect_Loader = Make_Label(this, "Label_Connect_Loader", QRect(12, 12, 170, 24));
    Panel_Connect_Loader = Make_Value_Panel(this, "Panel_Connect_Loader", QRect(186, 10, 250, 26));
    Panel_Connect_Loader_PerCent = Make_Value_Panel(this, "Panel_Connect_Loader_PerCent", QRect(442, 10, 66, 26));
    Gauge_Loader_Transmit = new QProgressBar(this);
    Gauge_Loader_Transmit->setObjectName(QStringLiteral("Gauge_Loader_Transmit"));
    Gauge_Loader_Transmit->setGeometry(12, 46, Width - 24, 26);
    Gauge_Loader_Transmit->setTextVisible(true);
    Gauge_Loader_Transmit->setAlignment(Qt::AlignCenter);
    Label_Loader_Prompt = Make_Label(this, "Label_Loader_Prompt", QRect(12, 42, Width - 24, 56));
    Label_Loader_Prompt->setWordWrap(true);
    Label_Loader_Prompt->setAlignment(Qt::AlignCenter);
    Edit_Loader_File = Make_Read_Only(this, "Edit_Loader_File", QRect(12, 104, Width - 24, 24));

    GroupBox_Loader = new QGroupBox(this);
    GroupBox_Loader->setObjectName(QStringLiteral("GroupBox_Loader"));
    GroupBox_Loader->setGeometry(12, 134, Width - 24, 110);
    Label_Loader_File_Name = Make_Label(GroupBox_Loader, "Label_Loader_File_Name", QRect(10, 22, 90, 22));
    Edit_Loader_File_Name = Make_Read_Only(GroupBox_Loader, "Edit_Loader_File_Name", QRect(104, 22, 240, 22));
    Label_Loader_File_Data = Make_Label(GroupBox_Loader, "Label_Loader_File_Data", QRect(10, 50, 90, 22));
    Edit_Loader_File_Data = Make_Read_Only(GroupBox_Loader, "Edit_Loader_File_Data", QRect(104, 50, 120, 22));
    Label_Loader_File_Ver = Make_Label(GroupBox_Loader, "Label_Loader_File_Ver", QRect(10, 78, 90, 22));
    Edit_Loader_File_Ver = Make_Read_Only(GroupBox_Loader, "Edit_Loader_File_Ver", QRect(104, 78, 60, 22));

    CheckBox_Loader_Check_Version = new QCheckBox(this);
    CheckBox_Loader_Check_Version->setObjectName(QStringLiteral("CheckBox_Loader_Check_Version"));
    CheckBox_Loader_Check_Version->setGeometry(12, 254, 22, 22);
    CheckBox_Loader_Check_Version->setChecked(true);
    // Every user toggle goes straight to the session, which stays the owner of the flag. Refresh
    // copies the session's value back into the box.
    connect(CheckBox_Loader_Check_Version, &QCheckBox::toggled, this, [this](bool on) { session_.Set_Check_Version(on); });
    Label_Loader_Check_Version = Make_Label(this, "Label_Loader_Check_Version", QRect(36, 254, 300, 22));
    // The caption is a separate label next to the small checkbox. The event filter makes a click
    // on the label toggle the box.
    Label_Loader_Check_Version->installEventFilter(this);

    Button_Loader_Browse = Make_Button(this, "Button_Loader_Browse", QRect(12, 288, 150, 30));
    Button_Loader_Load = Make_Button(this, "Button_Loader_Load", QRect(185, 288, 150, 30));
    Button_Loader_Exit = Make_Button(this, "Button_Loader_Exit", QRect(358, 288, 150, 30));
    // StrongFocus lets the buttons take focus by Tab as well as by click.
    for (QPushButton* b : {Button_Loader_Browse, Button_Loader_Load, Button_Loader_Exit})
        b->setFocusPolicy(Qt::StrongFocus);
    connect(Button_Loader_Browse, &QPushButton::clicked, this, &TForm_Boot_Loader::Browse_Click);
    // A failed load is reported only when the session supplies an error text. A false result with
    // an empty text shows nothing.
    connect(Button_Loader_Load, &QPushButton::clicked, this, [this]() {
        if (!session_.Load() && !session_.Error_Text().isEmpty())
            Inform(this, session_.Error_Text());
    });
    connect(Button_Loader_Exit, &QPushButton::clicked, this, [this]() { session_.Exit(); });
}

// Captions of the listed controls are looked up by each control's object name, so renaming an
// object in Build changes which text it gets. The read-only edits and the checkbox borrow their
// labels' texts as accessible names. Refresh runs last because the panel and prompt texts are also
// read from the texts, and they are composed there.
void TForm_Boot_Loader::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_Loader"), QStringLiteral("Loader"), true));
    for (QObject* control : std::initializer_list<QObject*>{
             Label_Connect_Loader, Label_Loader_File_Name, Label_Loader_File_Data, Label_Loader_File_Ver,
             Label_Loader_Check_Version, Button_Loader_Browse, Button_Loader_Load, Button_Loader_Exit})
        Set_Caption(control, Text(control->objectName()));
    GroupBox_Loader->setTitle(Text(QStringLiteral("GroupBox_Loader")));
    GroupBox_Loader->setAccessibleName(GroupBox_Loader->title());
    CheckBox_Loader_Check_Version->setAccessibleName(Text(QStringLiteral("Label_Loader_Check_Version")));
    Edit_Loader_File_Name->setAccessibleName(Text(QStringLiteral("Label_Loader_File_Name")));
    Edit_Loader_File_Data->setAccessibleName(Text(QStringLiteral("Label_Loader_File_Data")));
    Edit_Loader_File_Ver->setAccessibleName(Text(QStringLiteral("Label_Loader_File_Ver")));
    Refresh();
}

// Rebuilds the whole view from session and link-quality state and writes only to the controls, so
// it can be called any number of times.
void TForm_Boot_Loader::Refresh()
{
    const Loader_Session& s = session_;
    // When connected, the panel is lime with blue text and reads "<text> : <version>". When not
    // connected, it is red with white text.
    if (s.Loader_Connected()) {
        Panel_Connect_Loader->setText(Text(QStringLiteral("Panel_Connect_Loader")) + QStringLiteral(" : ")
                                      + s.Version_Text());
        Panel_Connect_Loader->setStyleSheet(Panel_Style(Panel_Colours::Lime, Panel_Colours::Blue));
    } else {
        Panel_Connect_Loader->setText(Text(QStringLiteral("Panel_Desconnect_Loader")));
        Panel_Connect_Loader->setStyleSheet(Panel_Style(Panel_Colours::Red, Panel_Colours::White));
    }
    Panel_Connect_Loader->setAccessibleName(Panel_Connect_Loader->text());
    const Panel_State& percent = quality_.Panel_Connect_Loader_PerCent;
    Panel_Connect_Loader_PerCent->setText(percent.caption);
    Panel_Connect_Loader_PerCent->setAccessibleName(percent.caption);
    Panel_Connect_Loader_PerCent->setStyleSheet(Panel_Style(percent.background, percent.text));

    Gauge_Loader_Transmit->setVisible(s.Gauge_Visible());
    // The maximum is at least 1, so a zero session maximum never gives the bar an empty range. The
    // value is clamped to 0..Progress_Maximum before the int cast: progress 1200 with maximum 1000
    // shows 1000.
    Gauge_Loader_Transmit->setMaximum(int(qMax<qint64>(1, s.Progress_Maximum())));
    Gauge_Loader_Transmit->setValue(int(qBound<qint64>(0, s.Progress(), s.Progress_Maximum())));
    Gauge_Loader_Transmit->setStyleSheet(
        QStringLiteral("QProgressBar::chunk { background: %1; }")
            .arg((s.Gauge_Complete() ? Panel_Colours::Lime : Panel_Colours::Blue).name()));
    // Uses the bar's own formatted text, such as its percentage, as the accessible name.
    Gauge_Loader_Transmit->setAccessibleName(Gauge_Loader_Transmit->text());

    Label_Loader_Prompt->setVisible(s.Prompt_Visible());
    QFont font = Label_Loader_Prompt->font();
    font.setBold(true);
    // Only the ignition-off prompt is underlined, and it is red or green depending on Prompt_Red.
    // The ignition-on and default prompts stay blue.
    font.setUnderline(s.Prompt_Shown() == Loader_Session::Prompt::Ignition_Off);
    Label_Loader_Prompt->setFont(font);
    QColor colour = Panel_Colours::Blue;
    QString prompt = Text(QStringLiteral("Label_Loader_Prompt"));
    if (s.Prompt_Shown() == Loader_Session::Prompt::Ignition_Off) {
        colour = s.Prompt_Red() ? Panel_Colours::Red : QColor(0x00, 0x80, 0x00);
        prompt = Text(QStringLiteral("Label_Loader_Prompt_off"));
    } else if (s.Prompt_Shown() == Loader_Session::Prompt::Ignition_On) {
        prompt = Text(QStringLiteral("Label_Loader_Prompt_on"));
    }
    Label_Loader_Prompt->setText(prompt);
    Label_Loader_Prompt->setAccessibleName(prompt);
    Label_Loader_Prompt->setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(colour.name()));

    // The file line and the details group appear and disappear together, following File_Shown.
    Edit_Loader_File->setVisible(s.File_Shown());
    GroupBox_Loader->setVisible(s.File_Shown());
    Edit_Loader_File->setText(s.File_Name());
    Edit_Loader_File->setAccessibleName(s.File_Name());
    Edit_Loader_File_Name->setText(s.File_Info().Name);
    Edit_Loader_File_Data->setText(s.File_Info().Date);
    Edit_Loader_File_Ver->setText(s.File_Info().Version_Text);
    // Writes back only when the box differs from the session. The toggled signal this raises hands
    // the same value back to Set_Check_Version.
    if (CheckBox_Loader_Check_Version->isChecked() != s.Check_Version())
        CheckBox_Loader_Check_Version->setChecked(s.Check_Version());

    Button_Loader_Browse->setEnabled(s.Browse_Enabled());
    Button_Loader_Load->setEnabled(s.Load_Enabled());
}

// Centres the window on the main window's frame and takes the main window's font. It then tells
// the session the window is shown, disables the main window's controls, and repaints.
void TForm_Boot_Loader::Open_Centred()
{
    if (main_window_) {
        const QRect frame = main_window_->frameGeometry();
        move(frame.center() - QPoint(width() / 2, height() / 2));
    }
    // The program's font settings.
    if (main_window_)
        setFont(main_window_->font());
    show();
    raise();
    activateWindow();
    session_.Window_Shown();
    Enable_Main_Window(false);
    Refresh();
}

void TForm_Boot_Loader::Enable_Main_Window(bool on)
{
    // The main window waits while the loader works: everything in it, but
    // not the windows it owns (this one, the message window).
    if (!main_window_)
        return;
    // Disables only the direct children that are not windows and are currently enabled, and
    // remembers them. Re-enabling later restores exactly those, so a control that was already
    // disabled stays disabled. A QPointer entry that has become null, because its widget was
    // destroyed meanwhile, is skipped.
    if (!on) {
        disabled_.clear();
        for (QWidget* child : main_window_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (!child->isWindow() && child->isEnabled()) {
                child->setEnabled(false);
                disabled_.append(child);
            }
        return;
    }
    for (const QPointer<QWidget>& child : std::as_const(disabled_))
        if (child)
            child->setEnabled(true);
    disabled_.clear();
}

bool TForm_Boot_Loader::Main_Window_Enabled() const
{
    // Reads as enabled whenever nothing waits to be re-enabled, including when disabling found no
    // enabled children.
    return disabled_.isEmpty();
}

void TForm_Boot_Loader::Closed()
{
    // Gives the main window its controls back before hiding this window.
    Enable_Main_Window(true);
    hide();
}

void TForm_Boot_Loader::Browse_Click()
{
    // Starts in the HEX folder under the program folder. An empty path, which is what a cancelled
    // dialog returns, leaves the session unchanged.
    const QString path = Choose_File(this, program_folder_ + QStringLiteral("/HEX"));
    if (path.isEmpty())
        return;
    session_.Browse(path);
}

void TForm_Boot_Loader::keyPressEvent(QKeyEvent* event)
{
    // Escape does not close it: Exit does.
    if (event->key() == Qt::Key_Escape) {
        // Accepting and returning here keeps QDialog's Escape handling, which would reject the
        // dialog, from running.
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TForm_Boot_Loader::eventFilter(QObject* watched, QEvent* event)
{
    // A mouse release on the check-version caption toggles the box, and through toggled updates
    // the session. The event still goes on to QDialog's filter unchanged.
    if (watched == Label_Loader_Check_Version && event->type() == QEvent::MouseButtonRelease)
        CheckBox_Loader_Check_Version->toggle();
    return QDialog::eventFilter(watched, event);
}
