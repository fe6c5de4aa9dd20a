// TForm_Font: the font settings.

#include "settings/Quorel_Font_Form.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Settings.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>

namespace {

// A click on the caption toggles its check box.
class Toggle_Label : public QLabel
{
public:
    Toggle_Label(QCheckBox* box, QWidget* parent) : QLabel(parent), box_(box) {}

protected:
    // click() rather than setChecked, so that the box's clicked signal fires and the setting
    // follows; a disabled box ignores the caption.
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        QLabel::mouseReleaseEvent(event);
        if (event->button() == Qt::LeftButton && box_->isEnabled())
            box_->click();
    }

private:
    QCheckBox* box_;
};

} // namespace

QFont Common_Font(const Settings_Class& settings, const QString& face)
{
    QFont font;
    font.setFamily(face);
    // A stored size of zero or below becomes 1.
    font.setPointSize(std::max(1, settings.Font.Font_Size));
    font.setBold(settings.Font.Bold);
    font.setItalic(settings.Font.Italic);
    font.setUnderline(settings.Font.Underline);
    font.setStrikeOut(settings.Font.Strike_Out);
    return font;
}

TForm_Font::TForm_Font(Settings_Class& settings, QWidget* owner) : QDialog(owner), settings_(settings)
{
    setObjectName(QStringLiteral("TForm_Font"));
    setFixedSize(340, 212);
    Must_Own(Choose_Font.Own([](QWidget* parent, const QFont& current) -> std::optional<QFont> {
        bool ok = false;
        // ok stays false when the dialog is cancelled, which gives no font.
        const QFont chosen = QFontDialog::getFont(&ok, current, parent);
        return ok ? std::optional<QFont>(chosen) : std::nullopt;
    }),
             "font dialog");
    Must_Own(Choose_Colour.Own([](QWidget* parent, const QColor& current) -> std::optional<QColor> {
        const QString caption =
            Caption_Text(QStringLiteral("Form_FONT"), QStringLiteral("Font, Size, Style, Color"), true);
        const QColor chosen = QColorDialog::getColor(current, parent, caption);
        // QColorDialog returns an invalid colour when cancelled, which gives no colour.
        return chosen.isValid() ? std::optional<QColor>(chosen) : std::nullopt;
    }),
             "font colour dialog");

    Button_FONT_Setting = Make_Button(this, "Button_FONT_Setting", QStringLiteral("Font"), QRect(10, 10, 320, 30),
                                      Qt::StrongFocus);
    connect(Button_FONT_Setting, &QPushButton::clicked, this, &TForm_Font::Button_FONT_SettingClick);

    // One row per value: caption, "-" button, value panel, "+" button. value_label says where to
    // keep the value panel, and step is the member that the buttons call with -1 or +1.
    struct Row
    {
        const char* caption;
        const char* minus;
        const char* plus;
        const char* value;
        QLabel** value_label;
        void (TForm_Font::*step)(int);
    };
    const Row rows[] = {
        {"Label_FONT_Text_Size", "Button_FONT_Text_Size_M", "Button_FONT_Text_Size_P", "Label_FONT_Text_Size_Data",
         &Label_FONT_Text_Size_Data, &TForm_Font::Text_Size_Step},
        {"Label_FONT_Data_Size", "Button_FONT_Data_Size_M", "Button_FONT_Data_Size_P", "Label_FONT_Data_Size_Data",
         &Label_FONT_Data_Size_Data, &TForm_Font::Data_Size_Step},
        {"Label_FONT_ICO_OffSet", "Button_FONT_ICO_OffSet_M", "Button_FONT_ICO_OffSet_P",
         "Label_FONT_ICO_OffSet_Data", &Label_FONT_ICO_OffSet_Data, &TForm_Font::ICO_OffSet_Step},
    };
    // The rows sit at y 48, 80 and 112; the check box row follows at 144 and the Default button at
    // 178, inside the fixed 212 px height.
    int y = 48;
    for (const Row& row : rows) {
        Make_Label(this, row.caption, QRect(10, y, 200, 26), Qt::AlignLeft | Qt::AlignVCenter);
        auto* minus = Make_Button(this, row.minus, QStringLiteral("-"), QRect(214, y, 30, 26), Qt::StrongFocus);
        *row.value_label = Make_Label(this, row.value, QRect(246, y, 50, 26), Qt::AlignCenter);
        (*row.value_label)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        auto* plus = Make_Button(this, row.plus, QStringLiteral("+"), QRect(300, y, 30, 26), Qt::StrongFocus);
        const auto step = row.step;
        connect(minus, &QPushButton::clicked, this, [this, step]() { (this->*step)(-1); });
        connect(plus, &QPushButton::clicked, this, [this, step]() { (this->*step)(+1); });
        y += 32;
    }
    CheckBox_FONT_Tools_Bar = new QCheckBox(this);
    CheckBox_FONT_Tools_Bar->setObjectName(QStringLiteral("CheckBox_FONT_Tools_Bar"));
    CheckBox_FONT_Tools_Bar->setGeometry(10, y + 4, 20, 20);
    connect(CheckBox_FONT_Tools_Bar, &QCheckBox::clicked, this, &TForm_Font::CheckBox_FONT_Tools_BarClick);
    auto* tools_caption = new Toggle_Label(CheckBox_FONT_Tools_Bar, this);
    tools_caption->setObjectName(QStringLiteral("Label_FONT_Tools_Bar"));
    tools_caption->setGeometry(34, y, 296, 28);
    tools_caption->setWordWrap(true);
    y += 34;
    Button_FONT_Default = Make_Button(this, "Button_FONT_Default", QStringLiteral("Default"), QRect(120, y, 100, 28),
                                      Qt::StrongFocus);
    connect(Button_FONT_Default, &QPushButton::clicked, this, &TForm_Font::Button_FONT_DefaultClick);

    // Apply_Texts finds controls by object name, so it must run after all of them exist.
    Apply_Texts();
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    Show_Values();
}

TForm_Font::~TForm_Font() = default;

void TForm_Font::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_FONT"), QStringLiteral("Font, Size, Style, Color"), true));
    // Each control is looked up by its object name, which also serves as its text key.
    for (const char* name : {"Button_FONT_Setting", "Label_FONT_Text_Size", "Label_FONT_Data_Size",
                             "Label_FONT_ICO_OffSet", "Label_FONT_Tools_Bar"})
        Set_Caption(findChild<QWidget*>(QLatin1String(name)), Text(QLatin1String(name)));
    Set_Caption(Button_FONT_Default, Caption_Text(QStringLiteral("Default"), QStringLiteral("Default")));
    // The check box is named after its caption for the accessibility tree.
    CheckBox_FONT_Tools_Bar->setAccessibleName(Text(QStringLiteral("Label_FONT_Tools_Bar")));
}

// Copies the settings into the three value panels and the check box; setChecked emits no clicked
// signal, so this writes nothing back to the settings.
void TForm_Font::Show_Values()
{
    const auto show = [](QLabel* label, int value) {
        label->setText(QString::number(value));
        label->setAccessibleName(label->text());
    };
    show(Label_FONT_Text_Size_Data, settings_.Font.Graph_Text_Size);
    show(Label_FONT_Data_Size_Data, settings_.Font.Graph_Data_Size);
    show(Label_FONT_ICO_OffSet_Data, settings_.ICO_Disp_OffSet);
    CheckBox_FONT_Tools_Bar->setChecked(settings_.Font.Tools_Bar);
}

void TForm_Font::showEvent(QShowEvent* event)
{
    // Font, texts and values are brought up to date each time the dialog is shown.
    QDialog::showEvent(event);
    Apply_Own_Font();
    Apply_Texts();
    Show_Values();
}

void TForm_Font::Apply_Own_Font()
{
    // Without a Font_Name callback the dialog keeps its current family and only size and style
    // follow the settings.
    setFont(Common_Font(settings_, Font_Name ? Font_Name() : font().family()));
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, settings_.Font.Font_Color);
    setPalette(palette);
}

void TForm_Font::Button_FONT_SettingClick()
{
    // Without a font chooser the button does nothing.
    if (!Choose_Font)
        return;
    const QString face = Font_Name ? Font_Name() : font().family();
    const std::optional<QFont> chosen = Choose_Font(this, Common_Font(settings_, face));
    if (!chosen)
        return;
    Font_Settings& f = settings_.Font;
    if (Set_Font_Name)
        Set_Font_Name(chosen->family());
    // pointSize() is -1 for a font sized in pixels; the stored size is then kept, and at least 1
    // either way.
    f.Font_Size = std::max(1, chosen->pointSize() > 0 ? chosen->pointSize() : f.Font_Size);
    f.Bold = chosen->bold();
    f.Italic = chosen->italic();
    f.Underline = chosen->underline();
    f.Strike_Out = chosen->strikeOut();
    // The system's font dialog has no colour: it is chosen right after;
    // cancelled, the colour stays.
    if (Choose_Colour)
        if (const std::optional<QColor> colour = Choose_Colour(this, f.Font_Color))
            f.Font_Color = *colour;
    // Written first, so that receivers of Fonts_Changed and Apply_Own_Font see the new settings.
    settings_.Font_Settings_Write();
    Q_EMIT Fonts_Changed();
    Apply_Own_Font();
}

void TForm_Font::Button_FONT_DefaultClick()
{
    // Both signals follow, because the defaults change the fonts and the margin offset.
    if (Set_Font_Name)
        Set_Font_Name(QStringLiteral("Tahoma"));
    settings_.Font.Defaults();
    settings_.ICO_Disp_OffSet = 4;
    Show_Values();
    settings_.Font_Settings_Write();
    Q_EMIT Fonts_Changed();
    Q_EMIT Margin_Changed();
    Apply_Own_Font();
}

void TForm_Font::Text_Size_Step(int step)
{
    // No range is applied to the size and nothing is written to the file here; receivers of
    // Fonts_Changed see the new size at once.
    settings_.Font.Graph_Text_Size += step;
    Show_Values();
    Q_EMIT Fonts_Changed();
}

void TForm_Font::Data_Size_Step(int step)
{
    settings_.Font.Graph_Data_Size += step;
    Show_Values();
    Q_EMIT Fonts_Changed();
}

void TForm_Font::ICO_OffSet_Step(int step)
{
    // Held between the settings' limits: a +1 at ICO_Disp_OffSet_Max leaves it there, and
    // Margin_Changed is still emitted.
    settings_.ICO_Disp_OffSet = std::clamp(settings_.ICO_Disp_OffSet + step, Settings_Class::ICO_Disp_OffSet_Min,
                                           Settings_Class::ICO_Disp_OffSet_Max);
    Show_Values();
    Q_EMIT Margin_Changed();
}

void TForm_Font::CheckBox_FONT_Tools_BarClick(bool on)
{
    // Reached from clicked, by the user or through the caption label, never from Show_Values.
    settings_.Font.Tools_Bar = on;
    Q_EMIT Fonts_Changed();
}
