// TForm_QuorelGAS: the main window.

#include "app/Quorel_Main_Form.h"

#include "settings/Quorel_Font_Settings.h"

#include "widgets/Quorel_Accessible_Button_Widget.h"

#include "app/Quorel_About_Form.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Help_Files.h"
#include "app/Quorel_Launcher_Replace.h"
#include "app/Quorel_Logo.h"
#include "app/Quorel_Program.h"
#include "core/Quorel_Jpeg.h"
#include "core/Quorel_Must_Find.h"
#include "core/Quorel_Program_Info.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Port_Setup_Dialog.h"
#include "link/Quorel_Serial_Qt.h"
#include "settings/Quorel_Font_Form.h"
#include "settings/Quorel_Font_Keys.h"
#include "settings/Quorel_Ini.h"
#include "settings/Quorel_Settings_Form.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Page.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>

#include <array>

namespace {

// The masks actually applied are *.jpg and *, because Qt_File_Filter reads every second part as a
// mask and turns "*.*" into "*".
constexpr const char* Diagram_Filter = "Scheme (Diagram) files (*.ipg)|*.jpg|All files (*.*)|*.*";

// Falls back to the given text when the language has no entry for the key.
QString Caption_Of(const char* key, const QString& fallback)
{
    const QString text = Text(QLatin1String(key));
    return text.isEmpty() ? fallback : text;
}

// Drops every '&' mnemonic marker, e.g. "&Diagram" becomes "Diagram".
QString Shown_Text(QString caption) { return caption.remove(QChar('&')); }

QLabel* Make_Panel(QWidget* parent, const char* name, const QRect& geometry)
{
    auto* panel = new QLabel(parent);
    panel->setObjectName(QLatin1String(name));
    panel->setGeometry(geometry);
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setAlignment(Qt::AlignCenter);
    // Without auto-fill the Window colour that Paint_Panel puts in the palette would never be
    // painted.
    panel->setAutoFillBackground(true);
    return panel;
}

void Paint_Panel(QLabel* panel, const Panel_State& state)
{
    panel->setText(state.caption);
    panel->setAccessibleName(state.caption);
    QPalette palette = panel->palette();
    // An invalid background keeps the colour already in the palette, while the text colour is
    // always replaced.
    if (state.background.isValid())
        palette.setColor(QPalette::Window, state.background);
    palette.setColor(QPalette::WindowText, state.text);
    panel->setPalette(palette);
    panel->setVisible(state.visible);
}

} // namespace



TForm_QuorelGAS::TForm_QuorelGAS(Quorel_Program& program, QWidget* parent)
    : QMainWindow(parent), Timer_Resize(program.Clock, "Timer_Resize", 10, false, this), program_(program)
{
    setObjectName(QStringLiteral("Form_QuorelGAS"));
    Install_Font_Substitutes();
    Install_Accessible_Buttons();
    // All hooks are owned before FormCreate runs, so anything built during creation can already
    // call them.
    Must_Own(Open_Url.Own([](const QUrl& url) { return QDesktopServices::openUrl(url); }), "open action");
    Must_Own(Open_File_Dialog.Own([](QWidget* owner, const QString& caption, const QString& folder,
                                     const QString& filter) {
        return QFileDialog::getOpenFileName(owner, caption, folder, filter);
    }),
             "open-file dialog");
    Must_Own(Report_Dialogs.Open_PDF.Own([this](const QString& path) { Open_Document(path); }), "report PDF viewer");
    Must_Own(Port_Setup.Own([this](QWidget* owner, const QString& current) -> std::optional<QString> {
        // Only the Qt serial implementation has line settings; they go into the dialog and are
        // written back only when a port is chosen. Any other port gets the dialog without line
        // settings.
        auto* real = dynamic_cast<Qt_Serial_Port*>(program_.ComPort.get());
        if (!real)
            return Port_Setup_Dialog(current, nullptr, owner);
        Serial_Line_Settings line = real->Line_Settings();
        std::optional<QString> chosen = Port_Setup_Dialog(current, &line, owner);
        if (chosen)
            real->Set_Line_Settings(line);
        return chosen;
    }),
             "port setup dialog");
    FormCreate();
}

// Exit_Sequence does nothing when closeEvent has already run it. The language listener goes first,
// then the hooks whose closures capture this window are released, and the resize timer loses its
// handler so it cannot call back into a destroyed window.
TForm_QuorelGAS::~TForm_QuorelGAS()
{
    Drop_Scaled_Style();
    Exit_Sequence();
    texts_listener_.reset();
    Language().Load_Font_Keys.Release();
    program_.App_Settings.Remark_Text.Release();
    program_.App_Settings.Write_Language_Font_Keys.Release();
    qApp->removeEventFilter(this);
    Timer_Resize.Set_Enabled(false);
    Timer_Resize.Set_Handler(nullptr);
}

void TForm_QuorelGAS::FormCreate()
{
    // While false, Refresh_Caption leaves out the password suffix; FormShow sets it on the first
    // show.
    window_shown_ = false;

    Settings_Class& settings = program_.App_Settings;
    QApplication::setApplicationDisplayName(QString());
    // The icon text is "<program name>  V<version>", and it is also stored as an application
    // property.
    setWindowIconText(settings.Program_Name() + QStringLiteral("  V") + Program_Info::Version);
    qApp->setProperty("Application_Title", windowIconText());

    // Link state
    Link_Services& link = program_.Link;
    // The link starts closed and idle, with no pending requests; work mode 2 matches the "Automat"
    // text the work mode panel starts with.
    program_.ComPort->Clear_Port_Error();
    link.Link_Open = false;
    link.ECU_Connected = false;
    link.Loader_Mode = false;
    link.Clear_Requests();
    link.Work_Mode = 2;

    // The folder is set and the remark-text hook owned before Settings_Create, so reading the
    // settings can already look up texts.
    Set_Program_Folder(settings.Program_Folder());
    Must_Own(settings.Remark_Text.Own([](const QString& key) { return Text(key); }), "remark texts");
    settings.Settings_Create();
    Language().Show_Hint = settings.Show_Hint;
    Language().Hint_Length = settings.Hint_Length;
    // The settings file path is captured by value here, so the hook always reads the font keys
    // from the path in effect at creation.
    Must_Own(Language().Load_Font_Keys.Own([path = settings.File_Path()](Language_State& state) {
                 Read_Font_Keys_File(state, path);
             }),
             "font keys of the selected language");
    // Languages are listed before one is selected, and the selection comes before the
    // configuration records are loaded.
    List_Languages();
    Select_Language(settings.Language);   // a missing language file leaves English
    Set_English_Menu(settings.English_Menu);
    // The last configuration file after the language: an old 8-bit file is
    // read in its code page.
    program_.Start_Up_Records();

    Must_Own(settings.Write_Language_Font_Keys.Own([](Ini_File& ini) { Write_Font_Keys(Language(), ini); }),
             "language font keys");

    // The order matters here: the widgets exist before their texts, and styled sizes are recorded
    // before the fonts are applied.
    Build_Content();
    Apply_Texts();
    Record_Styled_Sizes();
    Apply_Fonts();
    texts_listener_ = std::make_unique<Texts_Listener>([this]() {
        Apply_Texts();
        Apply_Fonts();   // the language brings its own face
    });
    // The window starts at its designed client size, and the outer frame size reached is
    // remembered as the starting point.
    resize(Designed_Client_Width, Designed_Client_Height);
    remembered_outer_ = frameGeometry().size();

    // Wiring comes after Build_Content because these handlers touch the panels, the buttons and
    // the pages; Wire_Link also needs the Settings page to exist.
    connect(&link.Events, &Link_Events::Panels_Changed, this, &TForm_QuorelGAS::Paint_Panels);
    connect(&link.Events, &Link_Events::ECU_Controls_Enabled, this, &TForm_QuorelGAS::Enable_ECU_Controls);
    connect(&program_.Monitor.Live, &Live_Decoder::Live_Sample_Decoded, this, &TForm_QuorelGAS::Show_Live);
    Wire_Link();
    Wire_Dashboard();
    Timer_Resize.Set_Handler([this]() { Timer_ResizeTimer(); });

    // The panels are painted once now, because Panels_Changed fires only on later changes.
    Paint_Panels();
    // One decode of the empty receive buffer puts consistent values on every
    // display; the first answer then shows the ECU's work mode whatever it is.
    program_.Monitor.Live.Decode_Live_Data({});
    // ECU controls stay off until the link enables them.
    Enable_ECU_Controls(false);
    Apply_Window_Position();
    Apply_Form_Style(settings.Form_Style);
    // The saved page is clamped to the valid tab range, e.g. a stored 12 with ten tabs opens index
    // 9 and -3 opens index 0; Select_Tab runs the page-shown step even when that tab is already
    // current.
    Select_Tab(Tab_At(qBound(0, settings.Page_Number, Tab_Count - 1)));

    // The application-wide event filter is installed last, after everything it may touch exists.
    qApp->installEventFilter(this);
    created_ = true;
}

void TForm_QuorelGAS::Build_Content()
{
    auto* client = new QWidget(this);
    setCentralWidget(client);
    // Panel_QuorelGAS keeps the designed client size and its children are placed at fixed
    // coordinates inside it.
    Panel_QuorelGAS = new QWidget(client);
    Panel_QuorelGAS->setObjectName(QStringLiteral("Panel_QuorelGAS"));
    Panel_QuorelGAS->setGeometry(0, 0, Designed_Client_Width, Designed_Client_Height);
    Panel_QuorelGAS->setFont(Panel_QuorelGAS->font());

    PageControl_QuorelGAS = new QTabWidget(Panel_QuorelGAS);
    PageControl_QuorelGAS->setObjectName(QStringLiteral("PageControl_QuorelGAS"));
    PageControl_QuorelGAS->setGeometry(2, 2, 776, 452);
    Build_Pages();
    // Connected only after Build_Pages: the first addTab emits currentChanged(0), which would
    // otherwise overwrite the saved Page_Number with 0 before Select_Tab reads it.
    connect(PageControl_QuorelGAS, &QTabWidget::currentChanged, this,
            &TForm_QuorelGAS::PageControl_QuorelGASChange);

    Build_Button_Row();
    Build_Status_Panels();

    Panel_LOGO = new QLabel(Panel_QuorelGAS);
    Panel_LOGO->setObjectName(QStringLiteral("Panel_LOGO"));
    Panel_LOGO->setAccessibleName(QStringLiteral("Logo"));
    Panel_LOGO->setAlignment(Qt::AlignCenter);
    // Hidden until Apply_Branding finds a picture to show.
    Panel_LOGO->hide();
}

void TForm_QuorelGAS::Build_Pages()
{
    // Every tab exists before any page is made: a page may look for another
    // page's controls by name.
    const Page_Registry& registered = Registered_Pages();
    // All tabs exist before any page is made; each registry slot must name the tab at the same
    // index, otherwise the program stops with qFatal.
    for (const Tab_Id id : All_Tabs()) {
        // A registration out of its place would put a page on another tab.
        if (registered[size_t(Tab_Index(id))].Tab != id)
            qFatal("Tab registered out of its place: %s", Tab_Name(id));
        auto* tab = new QWidget;
        tab->setObjectName(QLatin1String(Tab_Name(id)));
        // The key text with the tab name as fallback; Apply_Texts later adds the "F<n> " prefix.
        const QString caption = Caption_Of(Tab_Name(id), QLatin1String(Tab_Name(id)));
        tab->setAccessibleName(caption);
        PageControl_QuorelGAS->addTab(tab, caption);
    }
    PageControl_QuorelGAS->setAccessibleName(PageControl_QuorelGAS->tabText(0));
    for (const Tab_Id id : All_Tabs()) {
        QWidget* tab = Tab_Widget(id);
        // pages_ is filled in tab order, so an entry's index equals its tab index; Show_Live and
        // PageControl_QuorelGASChange rely on this.
        pages_.push_back({Tab_Name(id), tab, registered[size_t(Tab_Index(id))].Make(program_, *this, tab)});
    }
    // Pages_Made is emitted only once every page has been made.
    Q_EMIT Pages_Made();
}

void TForm_QuorelGAS::Build_Button_Row()
{
    constexpr int y = 458, h = 28;
    // Gas button i sits at x = 4 + 38·i and is 36 wide, so the eighth one ends at 306, just before
    // the "*" button at 308.
    for (int i = 0; i < 8; ++i) {
        const QByteArray name = "Button_Gas_Fors" + QByteArray::number(i + 1);
        Button_Gas_Fors[i] =
            Make_Button(Panel_QuorelGAS, name.constData(), QString::number(i + 1), QRect(4 + i * 38, y, 36, h));
        Button_Gas_Fors[i]->setCheckable(true);
        // i is captured by value, so each button runs Gas_Fors with its own index; the handler is
        // the hook owned in Wire_Dashboard.
        connect(Button_Gas_Fors[i], &QPushButton::clicked, this, [this, i]() { Actions.Gas_Fors.Run(i); });
    }
    Button_Gas_Fors_All = Make_Button(Panel_QuorelGAS, "Button_Gas_Fors_All", QStringLiteral("*"),
                                      QRect(308, y, 44, h));
    Button_Gas_Fors_All->setCheckable(true);
    connect(Button_Gas_Fors_All, &QPushButton::clicked, this, [this]() { Actions.Gas_Fors_All.Run(); });
    // "&Mode" gives an Alt+M mnemonic; Apply_Texts replaces it with the translated "Mode", keeping
    // the '&'.
    Button_WorkMode = Make_Button(Panel_QuorelGAS, "Button_WorkMode", QStringLiteral("&Mode"), QRect(360, y, 80, h));
    connect(Button_WorkMode, &QPushButton::clicked, this, [this]() { Actions.WorkMode.Run(); });
    Button_Step_by_Step = Make_Button(Panel_QuorelGAS, "Button_Step_by_Step",
                                      Caption_Of("Button_Step_by_Step", QStringLiteral("Step by step")),
                                      QRect(446, y, 110, h));
    connect(Button_Step_by_Step, &QPushButton::clicked, this, [this]() { Actions.Step_by_Step.Run(); });
    Button_Select_ComPort =
        Make_Button(Panel_QuorelGAS, "Button_Select_ComPort", QStringLiteral("I"), QRect(562, y, 28, h));
    connect(Button_Select_ComPort, &QPushButton::clicked, this,
            [this]() { program_.Supervisor.Start_Port_Search(); });
}

void TForm_QuorelGAS::Build_Status_Panels()
{
    constexpr int y = 490, h = 28;
    Panel_PortStatus = Make_Panel(Panel_QuorelGAS, "Panel_PortStatus", QRect(2, y, 110, h));
    Panel_ConnectStatus = Make_Panel(Panel_QuorelGAS, "Panel_ConnectStatus", QRect(114, y, 130, h));
    // The window filters this panel's events.
    Panel_ConnectStatus->installEventFilter(this);
    Panel_ProtokolStatus = Make_Panel(Panel_QuorelGAS, "Panel_ProtokolStatus", QRect(246, y, 20, h));
    Panel_ConnectStatus_PerCent = Make_Panel(Panel_QuorelGAS, "Panel_ConnectStatus_PerCent", QRect(268, y, 50, h));
    Panel_ErrorStatus = Make_Panel(Panel_QuorelGAS, "Panel_ErrorStatus", QRect(320, y, 270, h));
    // Stays hidden until Show_Error_Status gets a non-empty text.
    Panel_ErrorStatus->hide();
    Panel_WorkMode = Make_Panel(Panel_QuorelGAS, "Panel_WorkMode", QRect(592, y, 186, h));
    Panel_WorkMode->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    Panel_WorkMode->setIndent(6);
    Panel_WorkMode->setText(Text("Automat"));
    Panel_WorkMode->setAccessibleName(Panel_WorkMode->text());
    // The info label sits inside the work mode panel, in its right part, to the right of the mode
    // text.
    Label_GEN_Info = Make_Label(Panel_WorkMode, "Label_GEN_Info", QString(), QRect(80, 2, 104, h - 4));
    Label_GEN_Info->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // A running oscilloscope recording, seen from every tab: red, with the
    // time it has been recording.
    auto* recording = Make_Panel(Panel_QuorelGAS, "Panel_OSC_Recording", QRect(596, 458, 182, h));
    QFont bold = recording->font();
    bold.setBold(true);
    recording->setFont(bold);
    QPalette palette = recording->palette();
    palette.setColor(QPalette::Window, QColor(255, 0, 0));
    palette.setColor(QPalette::WindowText, QColor(255, 255, 255));
    recording->setPalette(palette);
    recording->hide();
    const Oscilloscope* scope = &program_.Scope;
    // Each Recording_Changed updates the text ("● REC  " plus the elapsed time) and sets the
    // tooltip to the recording file's path; the panel is visible only while recording.
    connect(scope, &Oscilloscope::Recording_Changed, recording, [recording, scope]() {
        const QString text = QStringLiteral("\u25CF REC  ") + scope->Recording_Elapsed_Text();
        recording->setText(text);
        recording->setAccessibleName(text);
        recording->setToolTip(scope->Recorder().Path());
        recording->setVisible(scope->Recording());
    });
}

void TForm_QuorelGAS::Wire_Dashboard()
{
    Live_Monitor& monitor = program_.Monitor;
    Dashboard& board = monitor.Board;
    // The buttons are checkable, so Qt has already toggled them when the hook runs; the board gets
    // that checked state and answers through Buttons_Changed, after which Show_Gas_Buttons sets
    // the check and enabled state to the board's, so the board's state wins.
    Must_Own(Actions.Gas_Fors.Own([this, &board](int i) { board.Gas_Button_Toggled(i, Button_Gas_Fors[i]->isChecked()); }),
             "gas buttons");
    Must_Own(Actions.Gas_Fors_All.Own([this, &board]() { board.Gas_All_Toggled(Button_Gas_Fors_All->isChecked()); }),
             "gas button all");
    Must_Own(Actions.WorkMode.Own([&board]() { board.Work_Mode_Click(); }), "work mode button");
    connect(&board, &Dashboard::Buttons_Changed, this, &TForm_QuorelGAS::Show_Gas_Buttons);
    connect(&board, &Dashboard::Work_Mode_Changed, this, [this, &board]() {
        QPalette palette = Panel_WorkMode->palette();
        palette.setColor(QPalette::Window, board.Work_Mode_Colour());
        Panel_WorkMode->setPalette(palette);
        Panel_WorkMode->setText(board.Work_Mode_Text());
        Panel_WorkMode->setAccessibleName(board.Work_Mode_Text());
    });
    connect(&board, &Dashboard::Info_Changed, this, [this, &board]() {
        Label_GEN_Info->setText(board.Info_Text());
        Label_GEN_Info->setAccessibleName(board.Info_Text());
        Label_GEN_Info->setVisible(board.Info_Visible());
    });
    connect(&monitor.Messages, &QuorelMSG_Class::Shown_Changed, this, [this, &monitor]() {
        const QuorelMSG_Class::Panel& shown = monitor.Messages.Shown();
        QPalette palette = Panel_ErrorStatus->palette();
        // Without a valid colour the panel takes the palette's Button colour; an invisible message
        // passes an empty text, which hides the panel.
        palette.setColor(QPalette::Window, shown.Colour.isValid() ? shown.Colour : palette.color(QPalette::Button));
        Panel_ErrorStatus->setPalette(palette);
        Show_Error_Status(shown.Visible ? shown.Text : QString());
    });
}

void TForm_QuorelGAS::Show_Gas_Buttons()
{
    const Dashboard& board = program_.Monitor.Board;
    for (int i = 0; i < 8; ++i) {
        Button_Gas_Fors[i]->setChecked(board.Button_Down(i));
        Button_Gas_Fors[i]->setEnabled(board.Button_Enabled(i));
    }
    Button_Gas_Fors_All->setChecked(board.All_Down());
    Button_Gas_Fors_All->setEnabled(board.All_Enabled());
}

void TForm_QuorelGAS::Show_Live()
{
    // Only the visible page shows the sample.
    const int tab = Tab_Index(Current_Tab());
    // Nothing is drawn when no tab is current or the page entry is empty.
    if (tab < int(pages_.size()) && pages_[size_t(tab)].page)
        pages_[size_t(tab)].page->Show_Live();
}

void TForm_QuorelGAS::Set_Pages_Enabled(bool on) { PageControl_QuorelGAS->setEnabled(on); }

// While running, the Configuration and Calibration tabs are locked. Step by step also needs
// configuration access, and the work mode button also needs a connected ECU.
void TForm_QuorelGAS::Hold_For_Run(bool running)
{
    for (const Tab_Id tab : {Tab_Id::Configuration, Tab_Id::Calibration})
        Tab_Widget(tab)->setEnabled(!running);
    // The wizard stays locked while the configuration password locks the tabs.
    Button_Step_by_Step->setEnabled(!running && program_.Password.Configuration_Access);
    Button_WorkMode->setEnabled(!running && program_.Link.ECU_Connected);
}

Tab_Id TForm_QuorelGAS::Current_Tab() const { return Tab_At(PageControl_QuorelGAS->currentIndex()); }

void TForm_QuorelGAS::Show_Tab(Tab_Id tab) { PageControl_QuorelGAS->setCurrentIndex(Tab_Index(tab)); }

QWidget* TForm_QuorelGAS::Tab_Widget(Tab_Id tab) const { return PageControl_QuorelGAS->widget(Tab_Index(tab)); }

void TForm_QuorelGAS::Create_Dialogs()
{
    // Runs only once; a second call keeps the existing dialogs.
    if (dialogs_)
        return;
    dialogs_ = std::make_unique<Dialog_Shells>(this, [this](const char* name, QWidget* owner) {
        return Make_Dialog(program_, name, owner);
    });
    // A message that the ECU needs a newer program leaves only the way out.
    // The window's content is disabled, not the window: the message is its
    // child and must stay usable.
    Message_Window* messages = &program_.Link.Messages;
    // The General tab is selected before the content is disabled, so the window is left on that
    // tab.
    connect(messages, &Message_Window::Program_Blocked, this, [this]() {
        Select_Tab(Tab_Id::General);
        centralWidget()->setEnabled(false);
    });
    connect(messages, &Message_Window::Program_End_Requested, this, [this]() { close(); });
    // Font wiring happens only when the maker returned a real TForm_Font; a plain shell is
    // skipped.
    if (auto* fonts = qobject_cast<TForm_Font*>(dialogs_->Dialog("TForm_Font"))) {
        Must_Own(fonts->Font_Name.Own([]() { return Language().Font_Name; }), "font face");
        Must_Own(fonts->Set_Font_Name.Own([](const QString& face) { Language().Font_Name = face; }),
                 "font face choice");
        connect(fonts, &TForm_Font::Fonts_Changed, this, &TForm_QuorelGAS::Apply_Fonts);
        connect(fonts, &TForm_Font::Margin_Changed, this, [this]() { program_.Indicators.Layout_All_Indicators(); });
    }
    // Fonts are applied again so the newly made dialogs get them too.
    Apply_Fonts();
}

void TForm_QuorelGAS::Button_Setup_FontClick()
{
    if (!dialogs_)
        return;
    if (QDialog* fonts = dialogs_->Dialog("TForm_Font")) {
        // The main window is normal while the dialog is open, and gets its
        // state back when the dialog closes.
        if (!fonts->isVisible()) {
            // Example: a maximised window is restored to normal while the dialog is open; on
            // finished it is maximised again unless the user already did so.
            const bool maximised = Is_Maximised();
            if (maximised)
                Toggle_Maximised();
            // The one-shot connection is made only when the dialog was hidden, so repeated clicks
            // while it is open add no handlers.
            connect(fonts, &QDialog::finished, this, [this, maximised]() {
                if (maximised && !Is_Maximised())
                    Toggle_Maximised();
            }, Qt::SingleShotConnection);
        }
        fonts->show();
        fonts->raise();
        fonts->activateWindow();
    }
}

void TForm_QuorelGAS::Wire_Link()
{
    Port_Search* search = &program_.Search;
    connect(search, &Port_Search::Button_Select_ComPort_Shown, this,
            [this](bool on) { Button_Select_ComPort->setVisible(on); });
    // Must_Page needs the Settings page, so Wire_Link must run after Build_Pages.
    Settings_Page* settings = &Must_Page<Settings_Page>();
    connect(search, &Port_Search::Edit_Port_Name_Changed, this,
            [settings](const QString& name) { settings->Port_Name_Edit()->setText(name); });
    connect(search, &Port_Search::Button_Setup_Port_Enabled, this,
            [settings](bool on) { settings->Setup_Port_Button()->setEnabled(on); });
    const Link_Events* events = &program_.Link.Events;
    connect(events, &Link_Events::Connected, this, [this]() {
        Button_Select_ComPort->hide();
        program_.Monitor.Board.Set_Gas_Buttons_Enabled(true);
    });
    connect(events, &Link_Events::Disconnected, this, [this]() {
        Button_Step_by_Step->show();
        Button_Select_ComPort->show();
        // In loader mode the content stays disabled after a disconnect.
        if (!program_.Link.Loader_Mode)
            centralWidget()->setEnabled(true);
    });
    // The password locks the tabs (and with them the hot keys) and names
    // its setter in the caption.
    const Password_Control* password = &program_.Password;
    connect(password, &Password_Control::Access_Applied, this, [this](bool on) {
        PageControl_QuorelGAS->setEnabled(on);
        // Step by step also stays off while the auto-calibration runs.
        Button_Step_by_Step->setEnabled(on && !program_.ACB.Running());
    });
    connect(password, &Password_Control::Caption_Changed, this, &TForm_QuorelGAS::Refresh_Caption);
    connect(password, &Password_Control::Show_First_Tab, this, [this]() { Select_Tab(Tab_Id::General); });
}

// ---------------------------------------------------------------- texts

void TForm_QuorelGAS::Apply_Texts()
{
    // Tab captions carry their function key; they are frame texts.
    for (int i = 0; i < int(pages_.size()); ++i) {
        const QString name = QLatin1String(pages_[size_t(i)].name);
        // Tab i gets "F<i+1> " before its text, e.g. "F3 Calibration" on the third tab.
        const QString caption = QStringLiteral("F%1 ").arg(i + 1) + Caption_Text(name, name, true);
        PageControl_QuorelGAS->setTabText(i, caption);
        PageControl_QuorelGAS->widget(i)->setAccessibleName(caption);
    }
    // The tab control's accessible name follows the current tab's caption.
    PageControl_QuorelGAS->setAccessibleName(PageControl_QuorelGAS->tabText(PageControl_QuorelGAS->currentIndex()));
    Refresh_Caption();

    // Button row.
    for (int i = 0; i < 8; ++i)
        Set_Hint(Button_Gas_Fors[i], QStringLiteral("Button_Gas_Fors%1_Hint").arg(i + 1));
    Set_Hint(Button_Gas_Fors_All, QStringLiteral("Button_Gas_Fors_All_Hint"));
    Set_Caption(Button_WorkMode, QChar('&') + Text("Mode"));
    Set_Hint(Button_WorkMode, QStringLiteral("Button_WorkMode_Hint"));
    Set_Caption(Button_Step_by_Step, Caption_Text(QStringLiteral("Button_Step_by_Step"), QStringLiteral("Step by step")));
    Set_Hint(Button_Step_by_Step, QStringLiteral("Button_StepbyStep_Hint"));
    Set_Hint(Button_Select_ComPort, QStringLiteral("Button_Select_ComPort_Hint"));

    // The labels that explain a value show the help cursor while hints are on.
    for (QWidget* label : findChildren<QWidget*>())
        if (label->property("help_cursor").toBool()) {
            // Only widgets marked with the help_cursor property are changed; the cursor follows
            // Show_Hint each time the texts are applied.
            if (Language().Show_Hint)
                label->setCursor(Qt::WhatsThisCursor);
            else
                label->unsetCursor();
        }
}

// ---------------------------------------------------------------- start-up

void TForm_QuorelGAS::Start_Up()
{
    // Branding first, then the serial port's first action, then the client archive refresh.
    Apply_Branding();
    Serial_First_Action();
    // The client archive is read in the background from the start, so that
    // the clients database and the search find it kept.
    program_.CFG_Files.Clients.Refresh(program_.App_Settings.CFG_File_Path);
}

void TForm_QuorelGAS::Apply_Branding()
{
    const Settings_Class& settings = program_.App_Settings;
    // Branding files sit next to the program: "<folder>/<name>.ico" and "<folder>/<name>.jpg".
    const QString base = settings.Program_Folder() + QChar('/') + settings.Program_Name();
    // When Is_Ambrisol holds, a built-in 64-pixel logo is used, shown at 21×21 with its
    // proportions kept and 2 pixels from the top, and no icon file is read.
    if (settings.Is_Ambrisol()) {
        logo_picture_ = Built_In_Logo(64);
        logo_keep_proportion_ = true;
        logo_designed_size_ = QSize(21, 21);
        logo_top_offset_ = 2;
    } else {
        const QString icon_file = base + QStringLiteral(".ico");
        if (QFileInfo(icon_file).isFile()) {
            const QIcon icon(icon_file);
            // The icon is used only if it loads with at least one size.
            if (!icon.isNull() && !icon.availableSizes().isEmpty()) {
                QApplication::setWindowIcon(icon);
                setWindowIcon(icon);
            }
        }
        logo_picture_ = Load_Jpeg(base + QStringLiteral(".jpg"));
        logo_keep_proportion_ = false;
        logo_designed_size_ = QSize(settings.Logo_Width, settings.Logo_Height);
        logo_top_offset_ = settings.Logo_Top;
    }
    // The logo is shown only with a picture and a non-empty size; for example a Logo_Width of 0
    // hides it.
    Panel_LOGO->setVisible(!logo_picture_.isNull() && !logo_designed_size_.isEmpty());
    Place_Logo();
}

void TForm_QuorelGAS::Serial_First_Action()
{
    Settings_Class& settings = program_.App_Settings;
    // The three starts are: a port search when the setting asks for one; opening the saved port
    // when the Port_Present hook is owned and reports that port; otherwise loading the connection
    // list.
    if (settings.Search_Port) {
        program_.Supervisor.Start_Port_Search();
    } else if (program_.Link.Frames.Port_Present.Owned() && program_.Link.Frames.Port_Present(settings.Port_Name)) {
        program_.ComPort->Set_Port(settings.Port_Name);
        program_.ComPort->Port_Open();
    } else {
        program_.Supervisor.Load_Connection_List();
    }
}

// ---------------------------------------------------------------- window

void TForm_QuorelGAS::Apply_Window_Position()
{
    const Settings_Class& settings = program_.App_Settings;
    if (settings.Full_Screen) {
        if (!Is_Maximised()) {
            // The saved position with the current size becomes the normal geometry before
            // maximising, so Window_State_To_Settings can save that position again later.
            normal_geometry_ = QRect(QPoint(settings.Position_Left, settings.Position_Top), geometry().size());
            setWindowState(windowState() | Qt::WindowMaximized);
            Fill_Screen_If_Unmanaged();
        }
    } else {
        // Clears both maximised and full screen before moving to the saved position.
        setWindowState(windowState() & ~(Qt::WindowMaximized | Qt::WindowFullScreen));
        move(settings.Position_Left, settings.Position_Top);
    }
}

void TForm_QuorelGAS::Apply_Form_Style(bool on_top)
{
    // Changing window flags hides a visible window in Qt, so the early return avoids that when
    // nothing changes, and a window that was shown is shown again.
    if (bool(windowFlags() & Qt::WindowStaysOnTopHint) == on_top)
        return;
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, on_top);
    if (shown)
        show();
}

void TForm_QuorelGAS::Refresh_Caption()
{
    const Settings_Class& settings = program_.App_Settings;
    // An empty Title_Text falls back to the program name; the password suffix appears only after
    // the first show.
    const QString title = settings.Title_Text.isEmpty() ? settings.Program_Name() : settings.Title_Text;
    setWindowTitle(title + QStringLiteral("  ") + Menu_Text("Version") + QChar(' ') + Program_Info::Version
                   + QStringLiteral("  ") + Menu_Text("Date") + QChar(' ') + Program_Info::Date
                   + (window_shown_ ? program_.Password.Caption_Suffix() : QString()));
    setAccessibleName(windowTitle());
}

void TForm_QuorelGAS::FormShow()
{
    window_shown_ = true;
    Refresh_Caption();
}

void TForm_QuorelGAS::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example when the window is restored
    // from minimised; only shows started by the program count as showing the form.
    if (!event->spontaneous())
        FormShow();
}

void TForm_QuorelGAS::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    FormCanResize();
}

void TForm_QuorelGAS::changeEvent(QEvent* event)
{
    QMainWindow::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        FormCanResize();
}

// ---------------------------------------------------------------- panels and controls

void TForm_QuorelGAS::Paint_Panels()
{
    Paint_Panel(Panel_PortStatus, program_.Link.Panel_PortStatus);
    Paint_Panel(Panel_ConnectStatus, program_.Link.Panel_ConnectStatus);
    Paint_Panel(Panel_ProtokolStatus, program_.Link.Panel_ProtokolStatus);
    // The traffic lamp has no caption: it is named after its colour.
    const QColor lamp = program_.Link.Panel_ProtokolStatus.background;
    Panel_ProtokolStatus->setAccessibleName(lamp == Frame_Exchange::Protokol_Color(Frame_Exchange::Protokol_Colour::Blue)
                                                ? QStringLiteral("Waiting for answer")
                                            : lamp == Frame_Exchange::Protokol_Color(Frame_Exchange::Protokol_Colour::Lime)
                                                ? QStringLiteral("Answer received")
                                                : QString());
    Paint_Panel(Panel_ConnectStatus_PerCent, program_.Link.Panel_ConnectStatus_PerCent);
    // The port selection button is visible only while no ECU is connected.
    Button_Select_ComPort->setVisible(!program_.Link.ECU_Connected);
}

void TForm_QuorelGAS::Show_Error_Status(const QString& text)
{
    Panel_ErrorStatus->setText(text);
    Panel_ErrorStatus->setAccessibleName(text);
    Panel_ErrorStatus->setVisible(!text.isEmpty());
}

QWidget* TForm_QuorelGAS::Control(const QString& name) const { return Must_Find<QWidget>(this, name); }

void TForm_QuorelGAS::Enable_ECU_Controls(bool on)
{
    Button_WorkMode->setEnabled(on);
    // Each page names its ECU controls, and they are looked up under that page's own tab.
    for (const Page_Entry& entry : pages_)
        for (const QString& name : entry.page->ECU_Controls())
            Must_Find<QWidget>(entry.tab, name)->setEnabled(on);
    program_.Monitor.Board.Set_Gas_Buttons_Enabled(on);
}

void TForm_QuorelGAS::Select_Tab(Tab_Id tab)
{
    const int index = Tab_Index(tab);
    // setCurrentIndex emits no signal when the index is unchanged, so the handler is called
    // directly to still run Page_Shown.
    if (PageControl_QuorelGAS->currentIndex() != index)
        PageControl_QuorelGAS->setCurrentIndex(index);   // runs the tab change through the signal
    else
        PageControl_QuorelGASChange(index);
}

void TForm_QuorelGAS::PageControl_QuorelGASChange(int index)
{
    program_.App_Settings.Page_Number = index;
    PageControl_QuorelGAS->setAccessibleName(PageControl_QuorelGAS->tabText(index));
    // Page_Number is saved even for index -1, which Qt reports when there is no current tab; that
    // index reaches no page.
    if (index >= 0 && index < int(pages_.size()))
        pages_[size_t(index)].page->Page_Shown();
}

void TForm_QuorelGAS::Button_Setup_PortClick()
{
    if (!Port_Setup.Owned())
        return;
    const std::optional<QString> chosen = Port_Setup(this, program_.App_Settings.Port_Name);
    if (!chosen)
        return;
    Settings_Class& settings = program_.App_Settings;
    // The choice becomes both the current and the preferred port; the port is reopened only when
    // it is present: close it, clear the error, show the new name on the panel, then open it.
    settings.Port_Name = *chosen;
    settings.Preferred_Port = *chosen;
    QLineEdit* edit = Must_Page<Settings_Page>().Port_Name_Edit();
    edit->setText(*chosen);
    edit->setAccessibleName(*chosen);
    const auto& present = program_.Link.Frames.Port_Present;
    if (present.Owned() && present(*chosen)) {
        Serial_Port& port = *program_.ComPort;
        port.Port_Close();
        port.Clear_Port_Error();
        program_.Link.Panel_PortStatus.caption = *chosen;
        program_.Link.Panels_Changed();
        port.Set_Port(*chosen);
        port.Port_Open();
    }
}

void TForm_QuorelGAS::Open_Document(const QString& path)
{
    if (Open_Url.Owned())
        Open_Url(QUrl::fromLocalFile(path));   // a missing document shows nothing
}

void TForm_QuorelGAS::Open_Help()
{
    // Example: the third tab in "English" gives help folder + "/F3_Eng.pdf"; a failure is reported
    // as a red message naming the file.
    const QString path = Help_Document_Path(program_.Help_Folder(), Current_Tab(),
                                            program_.App_Settings.Language);
    const Help_Failure failure =
        Open_Help_Document(path, [this](const QUrl& url) { return Open_Url.Owned() && Open_Url(url); });
    if (failure != Help_Failure::None)
        Q_EMIT program_.Link.Events.Show_Message(Message_Window::Kind_Text, Help_Failure_Text(failure, path),
                                                 Message_Window::Colour_Red);
}

void TForm_QuorelGAS::Button_About_DiagramClick()
{
    const QString folder = program_.Language_Folder();
    // The first existing picture is opened, in the selected language before English; if none
    // exists, a file dialog opens in the language folder.
    for (const QString& candidate : Diagram_Candidates(folder, program_.Config_Data.Program_Name, program_.App_Settings.Language)) {
        if (QFileInfo(candidate).isFile()) {
            Open_Document(candidate);
            return;
        }
    }
    if (!Open_File_Dialog.Owned())
        return;
    // The dialog is titled like the About tab's button.
    const QString caption = Shown_Text(Must_Page<About_Page>().Diagram_Button()->text());
    // The dialog's title is the About tab button's caption with its '&' removed.
    const QString chosen = Open_File_Dialog(this, caption, folder,
                                            Qt_File_Filter(QLatin1String(Diagram_Filter)));
    if (!chosen.isEmpty())
        Open_Document(chosen);
}

// ---------------------------------------------------------------- exit

void TForm_QuorelGAS::closeEvent(QCloseEvent* event)
{
    // The whole exit runs here, so the destructor's later call finds it done.
    Exit_Sequence();
    event->accept();
}

void TForm_QuorelGAS::Window_State_To_Settings()
{
    Settings_Class& settings = program_.App_Settings;
    // Example: a client area at (8,31) inside a frame at (0,0) gives an offset of (8,31), so a
    // normal geometry at (108,131) is saved as (100,100). A window that fills the screen saves the
    // normal_geometry_ it recorded.
    const bool maximised = windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    QPoint position = screen_filled_ ? normal_geometry_.topLeft() : pos();
    if (maximised) {
        const QPoint frame_offset = geometry().topLeft() - frameGeometry().topLeft();
        position = normalGeometry().topLeft() - frame_offset;
    }
    settings.Position_Top = position.y();
    settings.Position_Left = position.x();
    settings.Page_Number = PageControl_QuorelGAS->currentIndex();
}

void TForm_QuorelGAS::Exit_Sequence()
{
    // exit_done_ makes the exit run once, whether it starts from close or from the destructor.
    if (exit_done_)
        return;
    exit_done_ = true;
    auto timers_off = [this]() {
        program_.Link.Timer_Connect.Set_Enabled(false);
        program_.Link.Timer_Sending.Set_Enabled(false);
        program_.Monitor.Timer_Error.Set_Enabled(false);
        program_.ACB.Timer_ACB_View.Set_Enabled(false);
    };
    timers_off();
    if (program_.ComPort->Port_Is_Open()) {
        program_.ComPort->Port_Close();
        timers_off();   // closing switches the send timer back on
    }

    Settings_Class& settings = program_.App_Settings;
    Window_State_To_Settings();
    // Settings_Writing is emitted before the write, so receivers can put their values into the
    // settings first; the launcher is replaced only after the settings are written.
    Q_EMIT Settings_Writing();
    settings.Settings_Write();

    Replace_Launcher(settings.Program_Folder());
}
