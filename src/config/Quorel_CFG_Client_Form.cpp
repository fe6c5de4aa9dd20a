// TabSheet_Configuration: the Configuration tab, its car, owner and comments groups.
#include "config/Quorel_CFG_Form_Parts.h"

#include "config/Quorel_Config_Texts.h"
#include "language/Quorel_Apply_Texts.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

using namespace CFG_Form_Parts;

using C = Configuration_Class;

QWidget* Configuration_Page::Build_Client_Groups()
{
    // 14 car, dates and service time
    auto* car_page = new QWidget(options_area_);
    car_page->setObjectName(QStringLiteral("Panel_CFG_Car"));
    // The car page fills the whole options area; the car, dates and service time groups are placed
    // on it.
    car_page->setGeometry(0, 0, Options_Area_Rect.width(), Options_Area_Rect.height());
    car_group_ = &Build_Car_Group(car_page);
    dates_group_ = &Build_Dates_Group(car_page);
    service_group_ = &Build_Service_Time_Group(car_page);
    // 15 owner, 16 comments
    centred_groups_.push_back(&Build_Owner_Group());
    Build_Comments_Group();
    return car_page;
}

void Configuration_Page::Layout_Groups()
{
    for (Group* group : centred_groups_)
        Layout_Group(*group, options_area_);
    // The car page's groups exist only after Build_Client_Groups, so until then only the centred
    // groups are laid out.
    if (!car_group_)
        return;
    // The car over the whole width (its injector line grows with the type),
    // dates and service time side by side below.
    QWidget* car_page = car_group_->Box->parentWidget();
    // The car group's height must be final before the other two are placed, since both sit 4
    // pixels below it. Service time goes 4 pixels right of the dates.
    Layout_Group(*car_group_, car_page, QPoint(0, 0));
    car_group_->Box->resize(car_page->width(), car_group_->Box->height());
    Layout_Group(*dates_group_, car_page, QPoint(0, car_group_->Box->height() + 4));
    Layout_Group(*service_group_, car_page,
                 QPoint(dates_group_->Box->width() + 4, car_group_->Box->height() + 4));
}

// The car: its number with the file status, model, engine and injectors.
Configuration_Page::Group& Configuration_Page::Build_Car_Group(QWidget* car_page)
{
    Group& g = New_Group(13, "GroupBox_CFG_Car");
    // Moved onto the car page so the group follows that page, not the options area.
    g.Box->setParent(car_page);
    // With no member pointer, the number is not bound to a config field; edits go through editor_.
    car_num_ = Text_Box("Edit_CFG_Car_Num", nullptr, 80);
    car_num_->setMaxLength(Car_Num_Max_Length);
    file_status_ = new QLabel(page_);
    file_status_->setObjectName(QStringLiteral("Label_CFG_File_Status"));
    file_status_->resize(80, Row_Height);
    connect(car_num_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // The editor may cut the typed text. It is written back only when it differs, and setText
        // does not emit textEdited again.
        const QString cut = editor_.Edit_Car_Num(text);
        if (cut != text)
            car_num_->setText(cut);
        car_num_->setAccessibleName(car_num_->text());
        Refresh_File_Status();
        Refresh_Car_Enabled();
    });
    Add_Row(g, "Label_CFG_Car_Num", "Car_Num_Hint", {car_num_, file_status_});
    QLineEdit* model = Text_Box("Edit_CFG_Car_Model", &C::Car_Model, 140);
    QLineEdit* engine = Text_Box("Edit_CFG_Car_Engine", &C::Car_Engine, 140);
    Add_Row(g, "Label_CFG_Car_Model", "Car_Model_Hint", {model});
    Add_Row(g, "Label_CFG_Car_Engine", "Car_Engine_Hint", {engine});
    Add_Row(g, "Label_CFG_Car_Injectors", "Car_Injectors_Hint", {});
    // The injectors row has no widget; its label is kept to show the injector text.
    car_injectors_ = g.Rows.back().Label;
    // Assignment replaces the list, so this group must be built before the others that append to
    // car_dependent_.
    car_dependent_ = {model, engine};
    return g;
}

// Today, the date saved, the mounting date and the password button.
Configuration_Page::Group& Configuration_Page::Build_Dates_Group(QWidget* car_page)
{
    Group& g = New_Group(13, "GroupBox_CFG_Car_Date");
    g.Box->setParent(car_page);
    Add_Row(g, "Label_CFG_Car_Date_Current", "Car_Date_Save_Hint", {});
    // The label of this row shows a date and takes no input.
    date_today_ = g.Rows.back().Label;
    Add_Row(g, "Label_CFG_Car_Date_Save", "Car_Date_Save_Hint", {});
    date_save_ = g.Rows.back().Label;
    QLineEdit* mounting = Text_Box("Edit_CFG_Car_Date_Mounting_set", &C::Date_Mounting, 90);
    Add_Row(g, "Label_CFG_Car_Date_Mounting", "Car_Date_Mounting_Hint", {mounting});
    QPushButton* password = Button("Button_CFG_Car_Password", "Password", 90);
    // The button only runs the password command; it changes nothing here.
    connect(password, &QPushButton::clicked, this, [this]() { Commands.Password.Run(); });
    Add_Row(g, "Label_CFG_Car_Password_Row", "Car_Password_Hint", {password}, " ");
    car_dependent_.push_back(mounting);
    return g;
}

Configuration_Page::Group& Configuration_Page::Build_Service_Time_Group(QWidget* car_page)
{
    Group& g = New_Group(13, "GroupBox_CFG_Service_Time");
    g.Box->setParent(car_page);
    st_set_ = Int_Spin("UpDown_CFG_ST_Set", nullptr);
    st_set_->setRange(0, 32000);
    st_speed_ = Int_Spin("UpDown_CFG_ST_Speed", nullptr);
    st_speed_->setRange(0, 200);
    st_mileage_ = Int_Spin("UpDown_CFG_ST_Mileage", nullptr, 1, 0, false, 80);
    // The mileage range is the product of the set and speed maxima, 32000 times 200, which is
    // 6,400,000.
    st_mileage_->setRange(0, 32000 * 200);
    st_mileage_->setSingleStep(100);
    st_mileage_->Show_As({}, {});
    connect(st_set_, &QSpinBox::valueChanged, this, [this](int value) {
        // Each change goes to the editor first; After_Edit then gets the widget that changed.
        editor_.Edit_ST_Set(value);
        After_Edit(st_set_);
    });
    connect(st_speed_, &QSpinBox::valueChanged, this, [this](int value) {
        editor_.Edit_ST_Speed(value);
        After_Edit(st_speed_);
    });
    connect(st_mileage_, &QSpinBox::valueChanged, this, [this](int value) {
        editor_.Edit_ST_Mileage(value);
        After_Edit(st_mileage_);
    });
    Bind(st_set_, 0, [this](bool) {
        // Blocking the other widgets keeps the values loaded here from feeding back into the
        // editor through their change signals. The lambda reads st_block_ and st_remains_, which
        // are assigned further down, so it must not run before this method has finished.
        const QSignalBlocker speed(st_speed_), mileage(st_mileage_), block(st_block_);
        st_set_->setValue(config_.ST_Set);
        st_speed_->setValue(config_.ST_Speed);
        st_mileage_->setValue(editor_.ST_Mileage());
        st_block_->setChecked(config_.ST_Block_Gas);
        // The remaining time is ST_Remains divided by 60, with two decimals in the system locale.
        // Example: 150 shows as 2.50, or 2,50 with a comma locale.
        st_remains_->setText(Caption_Text(QStringLiteral("Label_CFG_ST_Remains"), QStringLiteral("Remains")) +
                             QChar(' ') +
                             QLocale::system().toString(config_.ST_Remains / 60.0, 'f', 2));
    });
    Bind(st_speed_, 0);
    Bind(st_mileage_, 0);
    Add_Row(g, "Label_CFG_ST_Set", "ST_Hour_Hint", {st_set_});
    Add_Row(g, "Label_CFG_ST_Speed", "ST_Calc_Hint", {st_speed_});
    Add_Row(g, "Label_CFG_ST_Mileage", "ST_Calc_Hint", {st_mileage_});
    Add_Row(g, "Label_CFG_ST_Remains", "ST_Remains_Hint", {});
    st_remains_ = g.Rows.back().Label;
    st_block_ = new QCheckBox(page_);
    st_block_->setObjectName(QStringLiteral("CheckBox_CFG_ST_Block_Gas"));
    st_block_->resize(22, Row_Height);
    // clicked fires only for user clicks, not for the setChecked call in the refresher.
    connect(st_block_, &QCheckBox::clicked, this, [this](bool on) {
        editor_.Edit_ST_Block_Gas(on);
        After_Edit(st_block_);
    });
    Add_Row(g, "Label_CFG_ST_Block_Gas", "ST_Block_Hint", {st_block_});
    QPushButton* set = Button("Button_CFG_ST_Set", "Set", 50);
    QPushButton* clear = Button("Button_CFG_ST_Clr", "Clear", 50);
    QPushButton* refresh = Button("Button_CFG_ST_Refresh", "Refresh", 50);
    connect(set, &QPushButton::clicked, this, [this, set]() {
        editor_.ST_Set();
        After_Edit(set);
    });
    connect(clear, &QPushButton::clicked, this, [this, clear]() {
        editor_.ST_Clear();
        After_Edit(clear);
    });
    // Refresh goes to the editor without After_Edit, unlike Set and Clear.
    connect(refresh, &QPushButton::clicked, this, [this]() { editor_.ST_Refresh(); });
    Add_Row(g, "Label_CFG_ST_Buttons", "ST_Set_Hint", {set}, " ");
    Add_Row(g, "Label_CFG_ST_Buttons_Clr", "ST_Clr_Hint", {clear}, " ");
    Add_Row(g, "Label_CFG_ST_Buttons_Refresh", "ST_Refresh_Hint", {refresh}, " ");
    return g;
}

Configuration_Page::Group& Configuration_Page::Build_Owner_Group()
{
    Group& g = New_Group(14, "GroupBox_CFG_Owner");
    QLineEdit* name = Text_Box("Edit_CFG_Owner_Name", &C::User_Name, 300);
    QLineEdit* phone = Text_Box("Edit_CFG_Owner_Phone", &C::User_Phone, 200);
    QLineEdit* address = Text_Box("Edit_CFG_Owner_Address", &C::User_Address, 300);
    Add_Row(g, "Label_CFG_Owner_Name", "Owner_Name_Hint", {name});
    Add_Row(g, "Label_CFG_Owner_Phone", "Owner_Phone_Hint", {phone});
    Add_Row(g, "Label_CFG_Owner_Address", "Owner_Address_Hint", {address});
    // Appends to the list the car group began.
    car_dependent_.insert(car_dependent_.end(), {name, phone, address});
    return g;
}

void Configuration_Page::Build_Comments_Group()
{
    Group& g = New_Group(15, "GroupBox_CFG_Comments");
    comments_ = new QPlainTextEdit(g.Box);
    comments_->setObjectName(QStringLiteral("Memo_CFG_Comments"));
    comments_->setGeometry(8, Group_Top, 460, 250);
    comments_->setProperty("cfg_hint", QStringLiteral("Comments_Hint"));
    comments_->installEventFilter(this);
    // textChanged also fires for the refresher's setPlainText. A load therefore stores
    // Comments_Stored of Comments_Shown back into Car_Comments.
    connect(comments_, &QPlainTextEdit::textChanged, this, [this]() {
        config_.Car_Comments = Comments_Stored(comments_->toPlainText());
    });
    Bind_Car_Data(comments_, [this](bool) { comments_->setPlainText(Comments_Shown(config_.Car_Comments)); });
    QPushButton* clear = new QPushButton(g.Box);
    comments_clear_ = clear;
    clear->setObjectName(QStringLiteral("Button_CFG_Comments_Clr"));
    clear->setText(Caption_Text(clear->objectName(), QStringLiteral("Clear")));
    clear->setProperty("cfg_hint", QStringLiteral("Comments_Clr_Hint"));
    clear->installEventFilter(this);
    const QFontMetrics metrics(clear->font());
    // The width follows the caption text plus 16 pixels; it is measured after the text is set.
    clear->setGeometry(8, Group_Top + 256, metrics.horizontalAdvance(clear->text()) + 16, 26);
    // Clearing the editor empties Car_Comments through the textChanged handler.
    connect(clear, &QPushButton::clicked, this, [this]() { comments_->clear(); });
    // The group gets a fixed position and size rather than the centred layout.
    g.Box->setGeometry(15, 10, 480, Group_Top + 290);
    car_dependent_.insert(car_dependent_.end(), {comments_, clear});
}
