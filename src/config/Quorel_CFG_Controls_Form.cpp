// TabSheet_Configuration: the Configuration tab, its controls and groups from the row table.
#include "config/Quorel_CFG_Form_Parts.h"

#include "config/Quorel_CFG_Rows.h"
#include "config/Quorel_Config_Fields.h"
#include "config/Quorel_Config_Layout.h"
#include "language/Quorel_Apply_Texts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

using namespace CFG_Form_Parts;

using C = Configuration_Class;

// Text the system locale rejects is tried again in the C locale with each comma turned into a
// point, so "2,5" still reaches 2.5 on a system whose decimal sign is a point. Infinite and NaN
// results count as failures, so callers only ever get a finite number or nothing.
std::optional<double> CFG_Form_Parts::Parse_Decimal(QString text)
{
    text = text.trimmed();
    bool ok = false;
    double value = QLocale::system().toDouble(text, &ok);
    if (!ok)
        value = QLocale::c().toDouble(QString(text).replace(QChar(','), QChar('.')), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// ---------------------------------------------------------------- spin box

CFG_Spin_Box::CFG_Spin_Box(QWidget* parent) : QSpinBox(parent)
{
    // With keyboard tracking off, valueChanged fires only when typing ends (Enter or focus loss),
    // not on each keystroke. Int_Spin connects valueChanged to an editor edit, so each digit would
    // otherwise be written and scheduled on its own.
    setKeyboardTracking(false);
    setAccelerated(true);
}

// While no format or parse function is set, the base QSpinBox text handling applies in
// textFromValue, valueFromText and validate.
void CFG_Spin_Box::Show_As(Format_Function format, Parse_Function parse)
{
    format_ = std::move(format);
    parse_ = std::move(parse);
}

// A step function set through Step_By decides the next value; its result is clamped into the box's
// range, so it may overshoot without harm. Without one, the plain single-step behaviour of
// QSpinBox applies.
void CFG_Spin_Box::stepBy(int steps)
{
    if (!step_)
        return QSpinBox::stepBy(steps);
    const int next = std::clamp(step_(value(), steps), minimum(), maximum());
    if (next != value())
        setValue(next);
}

// The Shortest member is set by the show callback bound in Int_Spin, so the same value can be
// shown in shortest or full form depending on the last refresh.
QString CFG_Spin_Box::textFromValue(int value) const
{
    return format_ ? format_(value, Shortest) : QSpinBox::textFromValue(value);
}

// Text the parse function rejects leaves the current value in place rather than jumping to zero;
// accepted values are clamped into the range.
int CFG_Spin_Box::valueFromText(const QString& text) const
{
    if (!parse_)
        return QSpinBox::valueFromText(text);
    const std::optional<int> parsed = parse_(text);
    return std::clamp(parsed ? *parsed : value(), minimum(), maximum());
}

// A failed parse is only Intermediate, never Invalid, so a half-typed number such as "1," stays in
// the box while the user keeps typing.
QValidator::State CFG_Spin_Box::validate(QString& input, int& pos) const
{
    if (!parse_)
        return QSpinBox::validate(input, pos);
    return parse_(input) ? QValidator::Acceptable : QValidator::Intermediate;
}

// ---------------------------------------------------------------- groups and rows

Configuration_Page::Group& Configuration_Page::New_Group(int option_row, const char* name)
{
    // The group name is both the object name and the caption key, with the name itself as fallback
    // text. Groups live behind unique_ptr in groups_, so the returned reference stays valid when
    // later groups are pushed.
    auto group = std::make_unique<Group>();
    group->Box = new QGroupBox(options_area_);
    group->Box->setObjectName(QLatin1String(name));
    group->Box->setTitle(Caption_Text(QLatin1String(name), QLatin1String(name)));
    group->Option_Row = option_row;
    groups_.push_back(std::move(group));
    return *groups_.back();
}

// same_slot_as is the index of an earlier row in this group whose vertical slot this row reuses;
// -1 takes a new slot. Example: rows 0 and 1 hold slots 0 and 1, a row with same_slot_as 1 also
// gets slot 1 and Slots stays 2, so both rows sit at the same height.
void Configuration_Page::Add_Row(Group& group, const char* label, const char* hint, std::vector<QWidget*> controls,
                                     const char* fallback, int same_slot_as)
{
    Row row;
    row.Label = new QLabel(group.Box);
    row.Label->setObjectName(QLatin1String(label));
    // With no fallback given, the label key doubles as the fallback caption.
    row.Label_Fallback = QLatin1String(fallback ? fallback : label);
    row.Label->setText(Caption_Text(row.Label->objectName(), row.Label_Fallback));
    row.Hint = QLatin1String(hint);
    row.Label->setProperty("cfg_hint", row.Hint);
    row.Label->setProperty("help_cursor", true);   // explains a value
    row.Label->installEventFilter(this);
    for (QWidget* control : controls) {
        // Controls are made on page_ and only moved into the group box here, so Make_Control need
        // not know the group.
        control->setParent(group.Box);
        control->setProperty("cfg_hint", row.Hint);
        control->setProperty("cfg_label", QVariant::fromValue<QObject*>(row.Label));
        control->installEventFilter(this);
        Set_Hint(control, row.Hint, {}, false);
    }
    row.Controls = std::move(controls);
    // same_slot_as must index a row already added to this group; it is not range-checked.
    row.Slot = same_slot_as >= 0 ? group.Rows[size_t(same_slot_as)].Slot : group.Slots++;
    group.Rows.push_back(std::move(row));
}

// The label column is as wide as the widest caption any row may show, including its
// Other_Caption_Keys, so swapping a caption later does not push its controls. Rows are placed by
// slot, not by order. A negative at.x centres the box in area.
void Configuration_Page::Layout_Group(Group& group, QWidget* area, QPoint at)
{
    const QFontMetrics metrics(group.Box->font());
    int label_width = 0;
    for (const Row& row : group.Rows) {
        // Example: captions measuring 90 and 120 pixels give a column of 128, and controls start
        // at 8 + 128 + 4 = 140.
        label_width = std::max(label_width, metrics.horizontalAdvance(row.Label->text()) + 8);
        for (const QString& key : row.Other_Caption_Keys)
            label_width = std::max(label_width, metrics.horizontalAdvance(Caption_Text(key, key)) + 8);
    }
    int width = metrics.horizontalAdvance(group.Box->title()) + 24;
    for (Row& row : group.Rows) {
        const int y = Group_Top + row.Slot * Row_Pitch;
        row.Label->setGeometry(8, y, label_width, Row_Height);
        // A row without a caption starts its controls at the left edge.
        int x = row.Label->text().trimmed().isEmpty() ? 8 : 8 + label_width + 4;
        for (QWidget* control : row.Controls) {
            int w = control->width();
            if (auto* button = qobject_cast<QPushButton*>(control))
                w = std::max(w, metrics.horizontalAdvance(button->text()) + 16);
            control->setGeometry(x, y, w, Row_Height);
            x += w + 4;
        }
        width = std::max(width, x + 4);
    }
    // Height counts slots, not rows, so rows sharing a slot add no height.
    const int height = Group_Top + group.Slots * Row_Pitch + 4;
    // Example: an area 600 wide and a group 400 wide give x = 100; a group wider than the area is
    // pinned at 0.
    if (at.x() < 0)
        at = QPoint(std::max(0, (area->width() - width) / 2), std::max(0, (area->height() - height) / 2));
    group.Box->setGeometry(at.x(), at.y(), width, height);
}

// ---------------------------------------------------------------- controls

CFG_Spin_Box* Configuration_Page::Int_Spin(const char* name, int Configuration_Class::*member, int divisor,
                                               int decimals, bool whole_tenths, int width)
{
    auto* spin = new CFG_Spin_Box(page_);
    spin->setObjectName(QLatin1String(name));
    // Its text box carries the edit's name: "UpDown_CFG_X" types into "Edit_CFG_X".
    if (QString edit_name = QLatin1String(name); edit_name.startsWith(QLatin1String("UpDown_"))) {
        // Seven is the length of "UpDown_", so the prefix is swapped for "Edit_" and the rest of
        // the name kept.
        spin->Line_Edit()->setObjectName(edit_name.replace(0, 7, QStringLiteral("Edit_")));
    }
    spin->resize(width, Row_Height);
    // With no member the box gets no range, step or binding; only its look is set.
    const Int_Field_Description* field = member ? Find_Int_Field(member) : nullptr;
    if (field) {
        spin->setRange(field->Min, field->Max);
        // A step of zero in the field description still gives a step of one.
        spin->setSingleStep(std::max(1, field->Step));
        // A step that grows above a value (the RPM threshold).
        if (field->Step_Above != 0)
            spin->Step_By([this, member](int value, int steps) { return editor_.Step_Value(member, value, steps); });
    }
    // Custom text is used only when the value is scaled, has decimals or drops its units digit;
    // otherwise QSpinBox shows the plain integer.
    if (divisor != 1 || decimals != 0 || whole_tenths) {
        // The RPM threshold and filter show their shortest form always.
        const bool always_shortest = member == &C::RPM_Sensitiv || member == &C::RPM_Filter;
        spin->Show_As(
            [divisor, decimals, whole_tenths, always_shortest](int value, bool shortest) {
                // whole_tenths drops the units digit for display only: a stored 1234 is shown as
                // 1230, and the stored value is untouched.
                const int shown = whole_tenths ? value / 10 * 10 : value;
                return Decimal_Text(double(shown) / divisor, decimals, shortest || always_shortest);
            },
            [divisor](const QString& text) -> std::optional<int> {
                const std::optional<double> value = Parse_Decimal(text);
                if (!value)
                    return std::nullopt;
                // The typed number is scaled back to the stored integer and rounded: with divisor
                // 10, "2.5" gives 25. The clamp to ±2^30 keeps huge input from overflowing the int
                // before the box clamps it to its range.
                return int(std::clamp(std::llround(*value * divisor), -(1LL << 30), 1LL << 30));
            });
    }
    if (member) {
        // The editor applies the value and its linked rules first, then After_Edit runs for the
        // widget.
        connect(spin, &QSpinBox::valueChanged, this, [this, spin, member](int value) {
            editor_.Edit_Int(member, value);
            After_Edit(spin);
        });
        // The show callback sets Shortest before setValue, so the text drawn for the reloaded
        // value already uses the requested form.
        Bind(spin, Parameter_Code_Of(member), [this, spin, member](bool shortest) {
            spin->Shortest = shortest;
            spin->setValue(config_.*member);
        });
    }
    return spin;
}

QCheckBox* Configuration_Page::Flag_Box(const char* name, bool Configuration_Class::*member)
{
    auto* box = new QCheckBox(page_);
    box->setObjectName(QLatin1String(name));
    box->resize(22, Row_Height);
    // clicked fires only on user action, not on setChecked, so the refresh bound below does not
    // write the flag back into the editor.
    connect(box, &QCheckBox::clicked, this, [this, box, member](bool on) {
        editor_.Edit_Flag(member, on);
        // Besides the flag, the Pairs_In_Parallel command runs with the new state.
        if (member == &C::Petrol_Pass_ON)
            Commands.Pairs_In_Parallel.Run(on);
        After_Edit(box);
    });
    Bind(box, Parameter_Code_Of(member), [this, box, member](bool) { box->setChecked(config_.*member); });
    return box;
}

QComboBox* Configuration_Page::List_Box(const char* name, Option_List list, int width)
{
    auto* combo = new QComboBox(page_);
    combo->setObjectName(QLatin1String(name));
    combo->resize(width, Row_Height);
    // Editable with NoInsert: the user may type an entry, but typed text is never added to the
    // list.
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItems(Option_Texts(list));
    const Option_Field field = Option_Field_Of(list);
    QString Configuration_Class::*member = field.Member;
    // findText gives -1 for a stored text not in the list, which clears the selection; setEditText
    // then puts the stored text back in the edit field either way.
    auto show = [this, combo, member](bool) {
        const QString& stored = config_.*member;
        const int index = combo->findText(stored, Qt::MatchExactly);
        combo->setCurrentIndex(index);
        combo->setEditText(stored);
    };
    // Text equal to the stored value is ignored, which also stops the second of activated and
    // editingFinished from editing twice. A text the editor refuses is replaced by the stored one
    // with signals blocked, so the revert raises no further edit.
    auto take = [this, combo, list, member, show](const QString& text) {
        if (text == config_.*member)
            return;
        if (!editor_.Edit_List(list, text)) {
            const QSignalBlocker blocker(combo);
            show(false);
            return;
        }
        After_Edit(combo);
    };
    // Picking from the list and finishing typing both go through take.
    connect(combo, &QComboBox::activated, this, [combo, take](int index) { take(combo->itemText(index)); });
    connect(combo->lineEdit(), &QLineEdit::editingFinished, this, [combo, take]() { take(combo->currentText()); });
    Bind(combo, field.Code, show);
    return combo;
}

QPushButton* Configuration_Page::Button(const char* name, const char* fallback, int width)
{
    auto* button = new QPushButton(page_);
    button->setObjectName(QLatin1String(name));
    button->setText(Caption_Text(button->objectName(), QLatin1String(fallback)));
    // The fallback caption is kept on the button for later caption refreshes.
    button->setProperty("cfg_fallback", QLatin1String(fallback));
    const QFontMetrics metrics(button->font());
    button->resize(std::max(width, metrics.horizontalAdvance(button->text()) + 16), Row_Height);
    return button;
}

QLineEdit* Configuration_Page::Text_Box(const char* name, QString Configuration_Class::*member, int width)
{
    auto* edit = new QLineEdit(page_);
    edit->setObjectName(QLatin1String(name));
    edit->resize(width, Row_Height);
    if (member) {
        // textEdited fires only on user typing; the text is written straight into the record with
        // no transmission scheduled.
        connect(edit, &QLineEdit::textEdited, this, [this, member](const QString& text) {
            config_.*member = text;
        });
        // The text is only reset when it differs, so a refresh does not disturb the cursor of a
        // box already showing the stored value.
        Bind_Car_Data(edit, [this, edit, member](bool) {
            if (edit->text() != config_.*member)
                edit->setText(config_.*member);
        });
    }
    // Each text box joins text_order_ in creation order.
    text_order_.push_back(edit);
    edit->installEventFilter(this);
    return edit;
}

void Configuration_Page::Bind(QWidget* widget, int code, Show_Value show, bool CFG_Enabling::*rule)
{
    // Each entry holds the widget, its parameter code, its refresh callback, an optional enabling
    // rule and whether it shows car data.
    bound_.emplace_back(widget, code, std::move(show), rule, false);
}

void Configuration_Page::Bind_Car_Data(QWidget* widget, Show_Value show)
{
    // Car-data bindings carry code 0 and no enabling rule.
    bound_.emplace_back(widget, 0, std::move(show), nullptr, true);
}

// ---------------------------------------------------------------- option rows from the row table

void Configuration_Page::Build_Groups()
{
    // Option rows 1 to 10 from the row table.
    const std::vector<Special> specials = Special_Controls();
    // Each table group becomes one group box; its rows are added in table order, so a Software row
    // can only share the slot of a Sensor row listed before it.
    for (const CFG_Group& table_group : CFG_Groups()) {
        Group& g = New_Group(table_group.Option_Row, table_group.Name);
        int sensor_row = -1;
        for (const CFG_Row& row : table_group.Rows) {
            // Only controls whose kind is not None are counted and made.
            const auto count = size_t(std::count_if(row.Controls.begin(), row.Controls.end(), [](const CFG_Control& c) {
                return c.Kind != CFG_Control_Kind::None;
            }));
            std::vector<QWidget*> controls(count);
            for (size_t i = 0; i < count; ++i) {
                // With Value_First, the first two controls are made in reverse order: i = 0 makes
                // index 1 and i = 1 makes index 0, each still landing at its own index.
                const size_t k = row.Value_First && i < 2 ? 1 - i : i;
                controls[k] = Make_Control(row.Controls[k], specials);
            }
            const bool software = row.Level == CFG_Row_Level::Software;
            // A Software row takes the slot of the group's last Sensor row, so the two occupy the
            // same line; with no Sensor row yet it gets a new slot.
            Add_Row(g, row.Label, row.Hint, controls, row.Fallback, software ? sensor_row : -1);
            Row& added = g.Rows.back();
            if (row.Other_Caption)
                added.Other_Caption_Keys = {QLatin1String(row.Other_Caption)};
            std::vector<QWidget*> shown = {added.Label};
            shown.insert(shown.end(), controls.begin(), controls.end());
            if (row.Level == CFG_Row_Level::Sensor) {
                sensor_row = int(g.Rows.size()) - 1;
                // The label and controls of the Sensor and Software rows are kept as lists so each
                // whole row can be switched together later.
                level_sensor_row_ = shown;
            }
            if (software)
                level_software_row_ = shown;
            // Rows whose caption the version layout and the rules change.
            const QLatin1String label(row.Label);
            // These widgets are kept by pointer because their captions change later; the check
            // after the loop stops the program if any is missing.
            if (label == QLatin1String("Label_CFG_GP_PressInit")) {
                press_init_label_ = added.Label;
                press_init_ = controls.front();
            } else if (label == QLatin1String("Label_CFG_GPG_2Fuel_Temp")) {
                two_fuel_temperature_label_ = added.Label;
            } else if (label == QLatin1String("Label_CFG_RPM_Sensitiv")) {
                threshold_label_ = added.Label;
            }
        }
        centred_groups_.push_back(&g);
    }
    // A special the row table no longer names, or a row the tab handles
    // by itself that is gone, stops the program as it starts.
    if (specials_used_ != specials.size())
        qFatal("Configuration tab: %zu special controls not in the row table", specials.size() - specials_used_);
    // threshold_ is not set in this loop; it has to come from a special control's Make.
    if (!press_init_label_ || !press_init_ || !two_fuel_temperature_label_ || !threshold_label_ || !threshold_)
        qFatal("Configuration tab: a row the version layout or the threshold mark needs is missing");

    // Rows 14 to 16.
    QWidget* car_page = Build_Client_Groups();

    // Rows 11 to 13: the correction grids' area.
    auto* factors = new QFrame(options_area_);
    factors->setObjectName(QStringLiteral("Panel_CFG_Factors"));
    factors->setFrameShape(QFrame::StyledPanel);
    factors->setGeometry(0, 0, Options_Area_Rect.width(), Options_Area_Rect.height());
    // The range of the grid shown, above its value box.
    factors_range_ = new QLabel(page_);
    factors_range_->setObjectName(QStringLiteral("Label_CFG_Factors"));
    factors_range_->setGeometry(Factor_Controls_Rect().left(), Factor_Controls_Rect().top(),
                                Factor_Controls_Rect().width(), Row_Height);
    factors_range_->setAlignment(Qt::AlignCenter);
    Set_Caption(factors_range_, Caption_Text(QStringLiteral("Range"), QStringLiteral("Range")));
    factors_range_->hide();

    // option_pages_ is indexed by option row. A group whose box has been moved out of
    // options_area_ is left out.
    option_pages_.assign(Option_Rows, nullptr);
    for (auto& group : groups_)
        if (group->Box->parentWidget() == options_area_)
            option_pages_[size_t(group->Option_Row)] = group->Box;
    // Index 13 is the car page, and indices 10 to 12 share the one factors frame.
    option_pages_[13] = car_page;
    for (int row = 10; row <= 12; ++row)
        option_pages_[size_t(row)] = factors;
    // Every option row must have a page by now, since each entry is dereferenced here.
    for (QWidget* widget : option_pages_)
        widget->hide();
    // user_find_ is taken out of text_order_.
    text_order_.erase(std::remove(text_order_.begin(), text_order_.end(), user_find_), text_order_.end());
}

QWidget* Configuration_Page::Make_Control(const CFG_Control& control, const std::vector<Special>& specials)
{
    using K = CFG_Control_Kind;
    QWidget* made = nullptr;
    switch (control.Kind) {
    case K::Number:
        made = Int_Spin(control.Name, control.Number, control.Divisor, control.Decimals, control.Whole_Tenths,
                        control.Width > 0 ? control.Width : 70);
        break;
    case K::Flag: made = Flag_Box(control.Name, control.Flag); break;
    case K::List: made = List_Box(control.Name, control.List, control.Width > 0 ? control.Width : 190); break;
    case K::Display: made = Display_Box(control); break;
    // Form and None make nothing here; only a matching special can supply a widget for them.
    case K::Form:
    case K::None: break;
    }
    // A special is matched by control name and receives whatever was made, which it may wrap or
    // replace. Each match is counted, and Build_Groups compares the count with the number of
    // specials.
    const auto special = std::find_if(specials.begin(), specials.end(),
                                      [&control](const Special& s) { return s.Name == control.Name; });
    if (special != specials.end()) {
        made = special->Make(control, made);
        ++specials_used_;
    }
    Q_ASSERT_X(made, "Make_Control", control.Name);
    // A rule is attached to the widget's existing binding if there is one; otherwise a binding
    // with code 0 and no refresh callback is added just to carry the rule.
    if (control.Rule) {
        const auto bound =
            std::find_if(bound_.begin(), bound_.end(), [made](const Bound& b) { return b.Widget == made; });
        if (bound != bound_.end())
            bound->Rule = control.Rule;
        else
            Bind(made, 0, nullptr, control.Rule);
    }
    return made;
}

QLineEdit* Configuration_Page::Display_Box(const CFG_Control& control)
{
    auto* box = new QLineEdit(page_);
    box->setObjectName(QLatin1String(control.Name));
    box->setReadOnly(true);
    // Read-only with no focus, so it only displays a value.
    box->setFocusPolicy(Qt::NoFocus);
    box->resize(control.Width > 0 ? control.Width : 70, Row_Height);
    // The accessible name follows the text, so the shown value is also what accessibility tools
    // read.
    connect(box, &QLineEdit::textChanged, box, [box](const QString& text) { box->setAccessibleName(text); });
    // Only a display tied to an int field gets a refresh binding; it shows the raw stored number.
    if (int Configuration_Class::*member = control.Number) {
        Bind(box, 0, [this, box, member](bool) { box->setText(QString::number(config_.*member)); });
    }
    return box;
}
