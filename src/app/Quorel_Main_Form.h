// TForm_QuorelGAS: the main window.

#pragma once

#include "core/Quorel_Owner.h"
#include "core/Quorel_Tab_Id.h"
#include "core/Quorel_Timer.h"
#include "files/Quorel_CFG_Dialog.h"
#include "report/Quorel_Report_Dialog.h"

#include <optional>

#include <QEvent>
#include <QHash>
#include <QImage>
#include <QMainWindow>
#include <QPointer>
#include <QRect>
#include <QUrl>

#include <array>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

class Dialog_Shells;
class QKeyEvent;
class QLabel;
class QPushButton;
class QTabWidget;
class Quorel_Page;
class Quorel_Program;
class Scaled_Style;
class Texts_Listener;
struct Hot_Key;
class TForm_QuorelGAS;

// A tab as the program registers it: its id (which gives its place and its
// name, also its caption's text key) and how its page is made on it.
using Page_Maker = Quorel_Page* (*)(Quorel_Program& program, TForm_QuorelGAS& window, QWidget* tab);
struct Page_Registration
{
    Tab_Id Tab;
    Page_Maker Make;
};
// One registration a tab, in the order of the ids.
using Page_Registry = std::array<Page_Registration, Tab_Count>;

// The main window: page control with the registered tabs, the button row
// below it, the status panels and the logo. All content sits on
// Panel_QuorelGAS, placed by absolute geometry and scaled as a whole when
// the window size changes. The pages bring their own content, keys and
// ECU-dependent controls.
class TForm_QuorelGAS : public QMainWindow
{
    Q_OBJECT
public:
    static constexpr int Designed_Client_Width = 780;
    static constexpr int Designed_Client_Height = 520;
    static constexpr int Scale_One = 10000;

    explicit TForm_QuorelGAS(Quorel_Program& program, QWidget* parent = nullptr);
    ~TForm_QuorelGAS() override;

    Quorel_Program& Program() { return program_; }

    // The page of a type, or nullptr.
    template <class T> T* Page() const
    {
        for (const Page_Entry& entry : pages_)
            if (auto* page = dynamic_cast<T*>(entry.page))
                return page;
        return nullptr;
    }
    // The page of a type that one of the registered tabs must have.
    template <class T> T& Must_Page() const
    {
        T* page = Page<T>();
        if (!page)
            qFatal("No tab has the page %s", typeid(T).name());
        return *page;
    }
    Tab_Id Current_Tab() const;
    // Brings a tab to the front (its page is told when it was not shown).
    void Show_Tab(Tab_Id tab);
    // The widget a tab's page is made on.
    QWidget* Tab_Widget(Tab_Id tab) const;

    // The dialogs, created hidden after the main window.
    void Create_Dialogs();
    Dialog_Shells* Dialogs() const { return dialogs_.get(); }

    // Start-up after creation: branding, then the first serial action.
    void Start_Up();
    void Apply_Branding();
    // The window's place (when not maximised) and the tab shown, into the
    // settings record: at exit and before the Settings tab's Save.
    void Window_State_To_Settings();
    // The caption: title text (or program name), version and date, and the
    // password's setter.
    void Refresh_Caption();
    void Serial_First_Action();

    void Enable_ECU_Controls(bool on);
    // The window's own captions, titles and hints; runs at creation and after
    // each change of language or "English_Menu". The pages keep their own.
    void Apply_Texts();
    // Apply_Fonts: the common font on the content and the dialogs, the size
    // offsets on the live-data captions and values, and the control bar.
    // Sizes are the designed ones plus the offsets, never below 1 point.
    void Apply_Fonts();
    // Opens the font dialog (the Settings tab's "Setup font").
    void Button_Setup_FontClick();
    // Panel_ErrorStatus: shown with text, hidden when text is empty.
    void Show_Error_Status(const QString& text);

    // FormDestroy's work; runs once (F10, window close or destruction).
    void Exit_Sequence();

    // Current content scale, Scale_One = designed size.
    int Scale_Factor() const { return scale_; }

    // The platform's "open" action and the open-file dialog, owned by the
    // window from its creation; tests replace them.
    Owner_Slot<bool(const QUrl&)> Open_Url;
    Owner_Slot<QString(QWidget*, const QString& caption, const QString& folder, const QString& filter)>
        Open_File_Dialog;
    // The Load and Save dialogs of the configuration files; tests replace them.
    CFG_Dialog_Shell CFG_Dialogs;
    // The report's save and print dialogs; a written PDF opens through Open_Url.
    Report_Shell Report_Dialogs = Default_Report_Shell();
    // Port_Setup_Dialog; tests replace it.
    Owner_Slot<std::optional<QString>(QWidget*, const QString&)> Port_Setup;

    // What the button row and the About tab's buttons start in the modules.
    struct Window_Actions
    {
        Owner_Slot<void(int)> Gas_Fors;   // injector 0..7: the button's new state is checked
        Owner_Slot<void()> Gas_Fors_All, WorkMode, Step_by_Step, HEX_Loader, About_Help;
    };
    Window_Actions Actions;

    // Hot keys are handled before the focused control sees them.
    bool FormKeyDown(QKeyEvent* event);
    void FormKeyUp(QKeyEvent* event);

    void Button_About_DiagramClick();
    void Button_Setup_PortClick();
    void Apply_Form_Style(bool on_top);
    void Open_Help();
    void Toggle_Maximised();
    bool Is_Maximised() const;
    // An assistant's run holds the page control (and with it the hot keys).
    void Set_Pages_Enabled(bool on);

    Quorel_Timer Timer_Resize;

    // An auto-calibration run locks the work mode, the wizard and the
    // Configuration and Calibration tabs' controls (the tabs can still be
    // looked at).
    void Hold_For_Run(bool running);

Q_SIGNALS:
    // At exit, just before the settings file is written.
    void Settings_Writing();
    // Every tab's page is made: wiring that needs a control of a page made
    // after its own finds it now.
    void Pages_Made();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Designed
    {
        QPointer<QWidget> widget;
        QRect geometry;
        qreal point_size = -1;
        int pixel_size = -1;
    };
    struct Page_Entry
    {
        const char* name;
        QWidget* tab;
        Quorel_Page* page;
    };

    void FormCreate();
    void FormShow();
    void FormCanResize();
    void Timer_ResizeTimer();
    void PageControl_QuorelGASChange(int index);

    void Build_Content();
    void Build_Pages();
    void Build_Button_Row();
    void Build_Status_Panels();
    // The link's, the search's and the dashboard's displays on this window.
    void Wire_Link();
    void Wire_Dashboard();
    void Show_Gas_Buttons();
    void Show_Live();
    void Apply_Window_Position();
    void Paint_Panels();
    // Shows a tab and tells its page even when it is shown already.
    void Select_Tab(Tab_Id tab);
    bool Keys_Blocked() const;
    bool Window_Key(const Hot_Key& key);
    void Rescale(int factor);
    // Captions that outgrow their boxes at a scaled size are set smaller,
    // never below their designed size; the next rescale gives them back.
    void Fit_Scaled_Captions(const QList<QWidget*>& widgets);
    void Unfit_Captions();
    // The tab captions in one row: their font is set smaller when they
    // would not fit the tab control's width.
    void Fit_Tab_Captions();
    void Drop_Scaled_Style();
    void Place_Logo();
    void Record_Styled_Sizes();
    void Set_Designed_Font(QWidget* widget, const QFont& designed);
    void Open_Document(const QString& path);
    QWidget* Control(const QString& name) const;

    Quorel_Program& program_;
    std::vector<Page_Entry> pages_;
    std::unique_ptr<Dialog_Shells> dialogs_;
    std::unique_ptr<Texts_Listener> texts_listener_;

    QWidget* Panel_QuorelGAS = nullptr;
    QTabWidget* PageControl_QuorelGAS = nullptr;
    QLabel* Panel_PortStatus = nullptr;
    QLabel* Panel_ConnectStatus = nullptr;
    QLabel* Panel_ProtokolStatus = nullptr;
    QLabel* Panel_ConnectStatus_PerCent = nullptr;
    QLabel* Panel_ErrorStatus = nullptr;
    QLabel* Panel_WorkMode = nullptr;
    QLabel* Label_GEN_Info = nullptr;
    QLabel* Panel_LOGO = nullptr;
    QPushButton* Button_Gas_Fors[8] = {};
    QPushButton* Button_Gas_Fors_All = nullptr;
    QPushButton* Button_WorkMode = nullptr;
    QPushButton* Button_Step_by_Step = nullptr;
    QPushButton* Button_Select_ComPort = nullptr;

    bool created_ = false;
    bool window_shown_ = false;
    bool exit_done_ = false;
    QSize remembered_outer_;
    QRect normal_geometry_;
    // Maximised by filling the screen (no window manager to do it).
    bool screen_filled_ = false;
    static constexpr int Maximise_Check_Ms = 300;
    void Fill_Screen_If_Unmanaged();
    int resize_idle_checks_ = 0;
    int scale_ = Scale_One;
    Scaled_Style* scaled_style_ = nullptr;
    QHash<QWidget*, Designed> designed_;
    // Captions set smaller by Fit_Scaled_Captions, and whether their font was their own.
    QList<std::pair<QPointer<QWidget>, bool>> fitted_;
    QHash<QString, int> styled_sizes_;
    QImage logo_picture_;
    bool logo_keep_proportion_ = false;
    QSize logo_designed_size_;
    int logo_top_offset_ = 2;
    // The key event last seen, to act once while it travels up the parents.
    // Qt may build successive events at one address, so the type, key and
    // time tell them apart.
    const QEvent* last_key_event_ = nullptr;
    QEvent::Type last_key_type_ = QEvent::None;
    int last_key_code_ = 0;
    quint64 last_key_time_ = 0;
    QPointer<QWidget> last_key_receiver_;
};

// The tabs in their order, each made by its own module: one line a tab.
const Page_Registry& Registered_Pages();
// The dialogs that have a real window; the others stay plain shells.
QDialog* Make_Dialog(Quorel_Program& program, const char* name, QWidget* owner);
