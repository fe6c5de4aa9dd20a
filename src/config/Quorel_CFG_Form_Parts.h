#pragma once

// What the source files of the Configuration tab share: the group geometry,
// the decimal texts of the spin boxes and the tab's private records.
// Included by those files only.

#include "config/Quorel_CFG_Editor_Form.h"
#include "config/Quorel_Config_Texts.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace CFG_Form_Parts
{

constexpr int Row_Height = 22;
constexpr int Row_Pitch = 24;
constexpr int Group_Top = 20;
constexpr QRect Options_Area_Rect(158, 4, 510, 340);

// Typed text as a finite number: the system's form, or the C form with a
// point or a comma.
std::optional<double> Parse_Decimal(QString text);

} // namespace CFG_Form_Parts

struct Configuration_Page::Row
{
    QLabel* Label = nullptr;
    // Keys of the captions the label takes for other firmware versions:
    // the caption column is wide enough for each of them.
    QStringList Other_Caption_Keys;
    QString Label_Fallback;
    QString Hint;
    std::vector<QWidget*> Controls;
    int Slot = 0;
};

struct Configuration_Page::Group
{
    QGroupBox* Box = nullptr;
    QString Fallback;
    int Option_Row = 0;
    std::vector<Row> Rows;
    int Slots = 0;
};

// A control showing a value of the record: Show(shortest) writes the value
// into it (shortest: the edited box keeps the form the installer typed).
class Configuration_Page::Bound
{
public:
    Bound(QWidget* widget, int code, Show_Value show, bool CFG_Enabling::*rule, bool car_data)
        : Widget(widget), Code(code), Rule(rule), Car_Data(car_data), show_(std::move(show))
    {
    }
    bool Shows() const { return bool(show_); }
    void Show(bool shortest) const { show_(shortest); }

    QWidget* Widget = nullptr;
    int Code = 0;
    bool CFG_Enabling::*Rule = nullptr;
    bool Car_Data = false;   // one of the car and owner texts

private:
    Show_Value show_;
};

// A control the row table leaves to the tab (kind Form), or a control of the
// table that the tab finishes by hand: Make gets the control the table made
// (nullptr for kind Form) and returns the control the row shows.
class Configuration_Page::Special
{
public:
    using Make_Function = std::function<QWidget*(const CFG_Control& control, QWidget* made)>;
    Special(QByteArray name, Make_Function make) : Name(std::move(name)), make_(std::move(make)) {}
    QWidget* Make(const CFG_Control& control, QWidget* made) const { return make_(control, made); }

    QByteArray Name;

private:
    Make_Function make_;
};
