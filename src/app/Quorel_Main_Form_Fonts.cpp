// TForm_QuorelGAS: the main window's fonts.

#include "app/Quorel_Main_Form.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Program.h"
#include "language/Quorel_Language_State.h"
#include "monitor/Quorel_General_Form.h"
#include "settings/Quorel_Font_Form.h"
#include "settings/Quorel_Font_Settings.h"

#include <QApplication>
#include <QDialog>
#include <QStackedWidget>

#include <array>

// The common font and the size offsets of the live-data displays on the
// main window and its dialogs.

namespace {

// Object names of the live-data captions, looked up through Control; names with no widget are
// skipped both when sizes are recorded and when fonts are applied, and these take the
// Graph_Text_Size offset.
constexpr std::array<const char*, 30> Caption_Labels = {
    "Label_GEN_Pump_OK", "Label_GEN_RPM", "Label_GEN_Power", "Label_GEN_Lambda", "Label_GEN_Pressure",
    "Label_GEN_PressInject", "Label_GEN_Temp", "Label_GEN_TempAUX1", "Label_GEN_GAS", "Label_GEN_PETROL",
    "Label_CLB_Lambda", "Label_CLB_Pressure", "Label_CLB_Power", "Label_CLB_Pump_Status", "Label_CLB_RPM",
    "Label_CLB_Gas", "Label_CLB_Petrol", "Label_CLB_Factor", "Label_ACB_Pet_Pet", "Label_ACB_Pet_Gas",
    "Label_ACB_Gas", "Label_ACB_Lambda", "Label_ACB_RPM", "Label_ACB_SCR_Type_Name", "Label_ACB_SCR_Type",
    "Label_ACB_SCR_Order_Name", "Label_ACB_SCR_Order", "Label_ACB_Process", "Label_ACB_Prompt", "Label_ACB_SCR"};

// The live-data value displays, found the same way; they take the Graph_Data_Size offset instead
// of the caption one.
constexpr std::array<const char*, 19> Value_Displays = {
    "Panel_GEN_Pump_Status", "Panel_GEN_RPM", "Panel_GEN_Power", "Panel_GEN_Lambda", "Panel_GEN_PressInject",
    "Panel_GEN_TempAUX1", "Panel_CLB_Lambda", "Panel_CLB_Pressure", "Panel_CLB_Power",
    "Panel_CLB_Pump_Status", "Panel_CLB_RPM", "Panel_CLB_Gas", "Panel_CLB_Petrol", "Panel_CLB_Factor",
    "Panel_ACB_Pet_Pet", "Panel_ACB_Pet_Gas", "Panel_ACB_Gas", "Panel_ACB_Lambda", "Panel_ACB_RPM"};

// The control bar, with its fixed treatment while "Tools_Bar" is off:
// point size, and the text colour (invalid: the panel keeps its own).
struct Bar_Control
{
    const char* name;
    int size;
    QColor colour;
};
// With Tools_Bar on, these are sized like the captions and their palette is left as it is; with it
// off, each gets its fixed point size, bold, and its colour when the colour is valid.
const std::array<Bar_Control, 15> Control_Bar = {{
    {"Panel_PortStatus", 8, {}},
    {"Panel_ConnectStatus", 8, {}},
    {"Panel_ConnectStatus_PerCent", 8, {}},
    {"Panel_ErrorStatus", 8, {}},
    {"Panel_WorkMode", 8, QColor(0, 0, 0)},
    {"Button_Gas_Fors1", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors2", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors3", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors4", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors5", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors6", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors7", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors8", 14, QColor(0, 128, 0)},
    {"Button_Gas_Fors_All", 14, QColor(0, 128, 0)},
    {"Button_Step_by_Step", 8, QColor(0, 0, 128)},
}};

} // namespace

// Keeps one base point size per name, falling back to 9 when the widget's font has no point size
// (a pixel-sized font reports -1). Apply_Fonts reads these, so without a recorded entry every
// control is sized from 9.
void TForm_QuorelGAS::Record_Styled_Sizes()
{
    // The designed sizes, taken once at the designed scale, are what the
    // offsets are added to.
    const auto record = [this](const char* name) {
        if (QWidget* widget = Control(QLatin1String(name)))
            styled_sizes_.insert(QLatin1String(name),
                                 widget->font().pointSize() > 0 ? widget->font().pointSize() : 9);
    };
    for (const char* name : Caption_Labels)
        record(name);
    for (const char* name : Value_Displays)
        record(name);
    for (const Bar_Control& control : Control_Bar)
        record(control.name);
}

// Entries in designed_ are only created at Scale_One, so the stored geometry and size are the
// unscaled ones; at any other scale an unknown widget just gets the given font unscaled.
void TForm_QuorelGAS::Set_Designed_Font(QWidget* widget, const QFont& designed)
{
    // The rescaling keeps the designed sizes and scales from them.
    auto found = designed_.find(widget);
    // An entry whose QPointer no longer matches (its widget is gone, and a new one may sit at the
    // same address) is treated as missing.
    if (found == designed_.end() || found->widget != widget) {
        if (scale_ == Scale_One) {
            const QString name = widget->objectName();
            QWidget* parent = widget->parentWidget();
            // Only named, non-internal widgets whose parent is neither a stacked widget nor has a
            // layout keep a geometry; the others get an empty QRect.
            const bool placed = !name.isEmpty() && !name.startsWith(QLatin1String("qt_"))
                                && !qobject_cast<QStackedWidget*>(parent) && !(parent && parent->layout());
            Designed d;
            d.widget = widget;
            d.geometry = placed ? widget->geometry() : QRect();
            found = designed_.insert(widget, d);
        }
    }
    QFont shown = designed;
    if (found != designed_.end() && found->widget == widget) {
        found->point_size = designed.pointSizeF();
        found->pixel_size = designed.pixelSize();
        // Example: a designed 9 pt font at scale_ 15000 is shown at 9 * 15000 / 10000 = 13.5 pt.
        // Pixel-sized fonts have pointSizeF -1 and stay unscaled.
        if (scale_ != Scale_One && designed.pointSizeF() > 0)
            shown.setPointSizeF(designed.pointSizeF() * scale_ / Scale_One);
    }
    widget->setFont(shown);
}

void TForm_QuorelGAS::Apply_Fonts()
{
    const Settings_Class& settings = program_.App_Settings;
    const Font_Settings& f = settings.Font;
    const QString face = Language().Font_Name;

    // The content: face, common size and style.
    const QFont content = Common_Font(settings, face);
    // The content font goes through Set_Designed_Font so that a later rescale scales from it.
    Set_Designed_Font(Panel_QuorelGAS, content);
    // Text colours for enabled controls only: disabled ones stay grey.
    const auto text_colour = [](QPalette& palette, QPalette::ColorRole role, const QColor& colour) {
        palette.setColor(QPalette::Active, role, colour);
        palette.setColor(QPalette::Inactive, role, colour);
    };
    QPalette palette = Panel_QuorelGAS->palette();
    text_colour(palette, QPalette::WindowText, f.Font_Color);
    text_colour(palette, QPalette::ButtonText, f.Font_Color);
    text_colour(palette, QPalette::Text, f.Font_Color);
    Panel_QuorelGAS->setPalette(palette);

    const auto sized = [this](const char* name, int offset, std::optional<bool> bold = std::nullopt) {
        QWidget* widget = Control(QLatin1String(name));
        if (!widget)
            return;
        QFont font = widget->font();
        // The size comes from the recorded base size plus the offset via Offset_Size, never from
        // the current font, so repeated calls do not add the offset twice.
        font.setPointSize(Offset_Size(styled_sizes_.value(QLatin1String(name), 9), offset));
        if (bold)
            font.setBold(*bold);
        Set_Designed_Font(widget, font);
    };
    for (const char* name : Caption_Labels)
        sized(name, f.Graph_Text_Size);
    for (const char* name : Value_Displays)
        sized(name, f.Graph_Data_Size);
    for (const Bar_Control& control : Control_Bar) {
        QWidget* widget = Control(QLatin1String(control.name));
        if (!widget)
            continue;
        if (f.Tools_Bar) {
            sized(control.name, f.Graph_Text_Size);
            continue;
        }
        QFont font = widget->font();
        // Starting from the widget's own font keeps its face and other attributes; only size and
        // weight are forced, e.g. Button_Gas_Fors1 becomes 14 pt bold in dark green.
        font.setPointSize(control.size);
        font.setBold(true);
        Set_Designed_Font(widget, font);
        if (control.colour.isValid()) {
            QPalette p = widget->palette();
            text_colour(p, QPalette::WindowText, control.colour);
            text_colour(p, QPalette::ButtonText, control.colour);
            widget->setPalette(p);
        }
    }

    // The injector rows' numbers follow the value displays.
    if (auto* general = Page<General_Page>()) {
        // The General page is optional; when present it gets the data offset and lays out its
        // injector rows again.
        general->Graph_Data_Size = f.Graph_Data_Size;
        general->Layout_Injector_Rows();
    }

    // Runs after the content font is set, so the tab captions are fitted against the new font.
    Fit_Tab_Captions();

    // Every dialog takes the face; the font dialog the whole common font.
    if (dialogs_)
        for (QDialog* dialog : dialogs_->All()) {
            // Null entries in the dialog list are skipped.
            if (!dialog)
                continue;
            // Only the family is replaced: each dialog keeps its own point size and style.
            QFont font = dialog->font();
            font.setFamily(face);
            dialog->setFont(font);
        }
}
