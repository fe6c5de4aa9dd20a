// TForm_QuorelGAS, TabSheet_Configuration: the dashboard's displays on the tab.

#include "monitor/Quorel_Dashboard_Views_Form.h"

#include "config/Quorel_CFG_Editor_Form.h"
#include "core/Quorel_Must_Find.h"
#include "monitor/Quorel_Live_Monitor.h"
#include "widgets/Quorel_Led_Widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPixmap>

// Looks up the Configuration page's LEDs and level controls by object name, then connects signals.
// The page's Live_Shown drives Level_Display, whose Level_Changed comes back to Show_Level. The
// dashboard's Leds_Changed and Pump_Changed drive the other Show_ methods.
Dashboard_Views::Dashboard_Views(Live_Monitor& monitor, Configuration_Page& configuration,
                                 QWidget* configuration_tab)
    : QObject(configuration_tab), monitor_(monitor), tab_(configuration_tab)
{
    // The Configuration page's displays, made by the page before this.
    for (size_t i = 0; i < leds_.size(); ++i)
        leds_[i] = Must_Find<Led_Widget>(configuration_tab, Led_Names[i]);
    level_current_ = Must_Find<QLineEdit>(configuration_tab, "Edit_CFG_Level_Current");
    level0_ = Must_Find<QLineEdit>(configuration_tab, "Edit_CFG_Level0");
    level_picture_ = Must_Find<QLabel>(configuration_tab, "Image_CFG_Level_Sensor_Current");
    Dashboard* board = &monitor_.Board;
    // A pointer copy, so the lambda below still reaches the page after the reference parameter
    // goes out of scope.
    Configuration_Page* page = &configuration;
    // The level section reads the sample before the page shows its own values.
    connect(page, &Configuration_Page::Live_Shown, this, [this]() { monitor_.Board.Level_Display(); });
    // Mode, text and hint go straight to the page, which draws the level mode itself.
    connect(board, &Dashboard::Level_Mode_Changed, this, [this, page]() {
        const Dashboard& b = monitor_.Board;
        page->Show_Level_Mode(b.Level_Mode(), b.Level_Mode_Text(), b.Level_Mode_Hint());
    });
    connect(board, &Dashboard::Level_Changed, this, &Dashboard_Views::Show_Level);
    connect(board, &Dashboard::Leds_Changed, this, &Dashboard_Views::Show_Leds);
    connect(board, &Dashboard::Pump_Changed, this, &Dashboard_Views::Show_Pump_Copies);
    connect(&monitor_, &Live_Monitor::Threshold_Set, page, &Configuration_Page::Mark_Threshold_Set);
}

void Dashboard_Views::Show_Pump_Copies()
{
    // tab_ is a QPointer and reads null once the Configuration tab is destroyed, so each Show_
    // method returns here from then on.
    if (!tab_)
        return;
    // Other pages carry copies of the panel (the Calibration page one).
    const Dashboard::Pump_Display& pump = monitor_.Board.Pump();
    // Each copy is a QPointer, so a label whose page has been deleted reads null and is skipped.
    for (QLabel* copy : pump_copies_)
        if (copy) {
            copy->setText(pump.OK_Text);
            copy->setAccessibleName(pump.OK_Text);
            QPalette palette = copy->palette();
            // An invalid Panel_Colour means the window face, and the copy's own Button colour is
            // used for it.
            palette.setColor(QPalette::Window,
                             pump.Panel_Colour.isValid() ? pump.Panel_Colour : palette.color(QPalette::Button));
            palette.setColor(QPalette::WindowText, pump.Panel_Text_Colour);
            copy->setPalette(palette);
        }
}

void Dashboard_Views::Show_Leds()
{
    if (!tab_)
        return;
    const Dashboard& board = monitor_.Board;
    for (int i = 0; i < Dashboard::Led_Count; ++i)
        leds_[size_t(i)]->Set_Lit(board.Led_On(Dashboard::Led(i)),
                         Dashboard::Led_Colour(Dashboard::Led(i), board.Led_On(Dashboard::Led(i))));
}

void Dashboard_Views::Show_Level()
{
    if (!tab_)
        return;
    const Dashboard::Level_View& view = monitor_.Board.Level();
    level_current_->setText(view.Current_Text);
    level0_->setText(view.Level0_Text);
    if (QLabel* image = level_picture_) {
        image->setVisible(view.Picture_Visible);
        // Rendered only while visible, at the label's current size and on its Window colour, so a
        // resized label gets a matching image on the next Level_Changed.
        if (view.Picture_Visible)
            image->setPixmap(QPixmap::fromImage(Dashboard::Level_Picture(image->size(), view.Level, view.Full_Scale,
                                                                         image->palette().color(QPalette::Window))));
    }
}

// Copies are never removed; a deleted one stays as a null entry that Show_Pump_Copies passes over.
void Dashboard_Views::Add_Pump_Copy(QLabel* copy) { pump_copies_.push_back(copy); }
