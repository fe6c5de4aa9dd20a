// TForm_QuorelGAS, TabSheet_Configuration: the client search.

#include "files/Quorel_Client_Search_Form.h"

#include "config/Quorel_Configuration.h"
#include "core/Quorel_Must_Find.h"
#include "files/Quorel_CFG_Current.h"
#include "files/Quorel_CFG_Load.h"
#include "language/Quorel_Language_State.h"
#include "settings/Quorel_Settings.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>

namespace {

// The labels the search colours: the car number first.
constexpr const char* Marked_Labels[8] = {"Label_CFG_Car_Num",        "Label_CFG_Car_Model",
                                          "Label_CFG_Car_Engine",     "Label_CFG_Car_Date_Save",
                                          "Label_CFG_Car_Date_Mounting", "Label_CFG_Owner_Name",
                                          "Label_CFG_Owner_Phone",    "Label_CFG_Owner_Address"};

// Unmarked labels get these colours: red for the car number label and black for the rest. Any
// matched label turns blue.
const QColor Car_Num_Colour(255, 0, 0);
const QColor Label_Colour(0, 0, 0);
const QColor Match_Colour(0, 0, 255);

}   // namespace

Client_Search_Form::Client_Search_Form(QWidget* page, Client_Archive& archive, Settings_Class& settings,
                                       Configuration_Class& config, std::function<void()> show,
                                       std::function<void()> show_car_data)
    : QObject(page), search_(archive), settings_(settings), config_(config), show_(std::move(show)),
      show_car_data_(std::move(show_car_data)), page_(page)
{
    // The Configuration page's controls of the client search.
    box_ = Must_Find<QLineEdit>(page, "Edit_CFG_User_Find");
    car_num_ = Must_Find<QLineEdit>(page, "Edit_CFG_Car_Num");
    find_ = Must_Find<QPushButton>(page, "Button_CFG_User_Find");
    again_ = Must_Find<QPushButton>(page, "Button_CFG_User_Again");
    new_ = Must_Find<QPushButton>(page, "Button_CFG_User_New");
    for (size_t i = 0; i < labels_.size(); ++i)
        labels_[i] = Must_Find<QLabel>(page, Marked_Labels[i]);
    // Checkable, so Find stays down during a search and toggled reports down and up.
    find_->setCheckable(true);
    // The accessible name follows the box text (see Text_Changed). It starts empty.
    box_->setAccessibleName(QString());
    // Again is usable only while Find is down; Find_Toggled switches it.
    again_->setEnabled(false);
    Controls_Shown();
    connect(find_, &QPushButton::toggled, this, &Client_Search_Form::Find_Toggled);
    connect(box_, &QLineEdit::textChanged, this, &Client_Search_Form::Text_Changed);
    // A click is ignored unless a search is running.
    connect(again_, &QPushButton::clicked, this, [this]() {
        if (search_.Active())
            Take(search_.Again(settings_.CFG_File_Path));
    });
    connect(new_, &QPushButton::clicked, this, &Client_Search_Form::New_Client);
    Reset_Colours();
}

void Client_Search_Form::Controls_Shown()
{
    // This only hides the box. It is shown again only by pressing Find.
    if (!find_->isChecked())
        box_->hide();
}

void Client_Search_Form::Find_Toggled(bool down)
{
    again_->setEnabled(down);
    // New is disabled during a search, so it cannot clear the client that is being searched for.
    new_->setEnabled(!down);
    if (down) {
        // The box appears only if the Find button itself is visible.
        box_->setVisible(find_->isVisible());
        {
            // Blocked so the clearing does not reach Text_Changed, which would clear the current
            // client before the search has started.
            const QSignalBlocker blocker(box_);
            box_->clear();
        }
        // The archive is brought up to date in the background; keystrokes
        // search what it keeps.
        search_.Start(settings_.CFG_File_Name, settings_.CFG_File_Path);
        // Start runs first, so the first keystroke searches an archive that is already refreshing.
        box_->setFocus();
        return;
    }
    box_->hide();
    const QString remembered = search_.Stop();
    // An empty car number means no client was taken, or it was cleared. In that case the file name
    // from before the search is restored and its car data is read from disk again. A found client
    // stays current.
    if (car_num_->text().isEmpty()) {
        settings_.CFG_File_Name = remembered;
        Load_CFG_Car_Data(Current_CFG_Path(settings_), config_, Language().Font_Charset);
        show_();
    }
    {
        // Blocked so clearing does not fire Text_Changed; the accessible name is reset by hand
        // below.
        const QSignalBlocker blocker(box_);
        box_->clear();
    }
    box_->setAccessibleName(QString());
    Reset_Colours();
}

void Client_Search_Form::Text_Changed(const QString& text)
{
    // Set even while Find is up, so the accessible name always follows the box.
    box_->setAccessibleName(text);
    if (!find_->isChecked())
        return;
    Take(search_.Text_Changed(settings_.CFG_File_Path, text));
}

void Client_Search_Form::Take(const Client_Search::Result& result)
{
    switch (result.What) {
    case Client_Search::Outcome::Unchanged:
        return;
    case Client_Search::Outcome::Cleared:
        Clear_Client();
        return;
    case Client_Search::Outcome::Found:
        break;
    }
    // The kept car and owner texts are taken; the file is not read again.
    Take_Client_Texts(*result.Entry, config_);
    // The found file becomes the current file name.
    settings_.CFG_File_Name = result.File_Name;
    show_car_data_();
    // Read back from config after Take_Client_Texts, so the marks test the texts as taken from the
    // file. The order matches label entries 1 to 7.
    const std::array<QString, 7> fields = {config_.Car_Model,     config_.Car_Engine, config_.Date_Save,
                                           config_.Date_Mounting, config_.User_Name,  config_.User_Phone,
                                           config_.User_Address};
    Mark(Client_Search_Marks(result.Car_Num, fields, search_.Search_Text()));
}

void Client_Search_Form::Clear_Client()
{
    // Shared by the Cleared outcome and the New button.
    Clear_CFG_Car_Data(config_);
    settings_.CFG_File_Name.clear();
    show_car_data_();
    Reset_Colours();
}

void Client_Search_Form::New_Client()
{
    Clear_Client();
    // New leaves the car number box focused, ready for typing the new client.
    car_num_->setFocus();
}

// All-false marks restore the default colours.
void Client_Search_Form::Reset_Colours() { Mark({}); }

void Client_Search_Form::Mark(const std::array<bool, 8>& marks)
{
    for (size_t i = 0; i < marks.size(); ++i)
        if (QLabel* label = labels_[i])
            Set_Text_Colour(label, marks[i] ? Match_Colour : i == 0 ? Car_Num_Colour : Label_Colour);
}
