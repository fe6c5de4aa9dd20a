// TForm_QuorelGAS, TabSheet_Oscilloscope: the Oscilloscope tab.

#include "scope/Quorel_Oscilloscope_Form.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "scope/Quorel_Osc_Plot_Widget.h"
#include "scope/Quorel_Oscilloscope.h"
#include "widgets/Quorel_Make_Controls_Form.h"
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QCheckBox>
#include <QEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Index order is the channel index order; the names build the object names, such as
// CheckBox_OSC_RPM.
constexpr const char* Channel_Names[Osc_Channel_Count] = {"RPM", "Gas", "Petrol", "TempAUX1",
                                                          "PressInject", "Power", "Lambda"};
// Caption keys of the channel labels, with English beside them.
constexpr const char* Channel_Captions[Osc_Channel_Count][2] = {
    {"RPM", "RPM"},           {"Gas", "Gas"},     {"Petrol", "Petrol"},      {"Label_OSC_TempAUX1", "AUX-1"},
    {"Pressure", "Pressure"}, {"Power", "Power"}, {"Lambda", "Lambda"},
};
// Index i is cast to Oscilloscope::Scale, so this order must match that enum: mls, RPM, degrees,
// bar, volt.
const char* const Scale_Names[5] = {"UpDown_OSC_Scale_mls", "UpDown_OSC_Scale_RPM", "UpDown_OSC_Scale_Degree",
                                    "UpDown_OSC_Scale_Bar", "UpDown_OSC_Scale_Volt"};
const char* const Scale_Hints[5] = {"OSC_Max_Mls_Hint", "OSC_Max_RPM_Hint", "OSC_Max_Deg_Hint", "OSC_Max_Bar_Hint",
                                    "OSC_Max_Bar_Hint"};
// Same order as Channel_Names.
const char* const View_Hints[Osc_Channel_Count] = {"OSC_View_RPM_Hint",         "OSC_View_Gas_Hint",
                                                   "OSC_View_Petrol_Hint",      "OSC_View_DegAUX1_Hint",
                                                   "OSC_View_PressInject_Hint", "OSC_View_Power_Hint",
                                                   "OSC_View_Lambda_Hint"};
// Background of the active slot's name field.
const QColor Active_Slot_Colour(0, 255, 0);
// The rows under the plot: channels, time base and buttons, file slots.
constexpr int Row1 = 309, Row3 = 357, Row4 = 389;

// The channel row: per channel its check box, caption and value, each
// caption as wide as its text in the language shown; the full scales
// under the channels they belong to. Captions that do not all fit share
// the room by their lengths (a fitting caption then draws smaller).
class Channel_Row_Layout : public QLayout
{
public:
    // Every distance in setGeometry is a designed pixel count scaled by the row's real width over
    // this width.
    static constexpr int Designed_Width = 768;
    static constexpr int Designed_Height = 44;

    using QLayout::QLayout;
    ~Channel_Row_Layout() override
    {
        // Only the layout items are deleted here; the widgets stay with their parent.
        while (QLayoutItem* item = takeAt(0))
            delete item;
    }

    // The three widgets become layout items and are also kept by channel so setGeometry can place
    // them.
    void Set_Channel(int c, QWidget* box, QLabel* label, QWidget* value)
    {
        for (QWidget* widget : {box, static_cast<QWidget*>(label), value})
            addWidget(widget);
        channels_[size_t(c)] = {box, label, value};
    }
    // channel is the index of the channel the scale sits under.
    void Set_Scale(int i, QWidget* scale, int channel)
    {
        addWidget(scale);
        scales_[size_t(i)] = {scale, channel};
    }

    // The item list below is the minimum QLayout needs to own and hand back items.
    void addItem(QLayoutItem* item) override { items_.push_back(item); }
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override
    {
        return index >= 0 && index < count() ? items_[size_t(index)] : nullptr;
    }
    QLayoutItem* takeAt(int index) override
    {
        if (index < 0 || index >= count())
            return nullptr;
        QLayoutItem* item = items_[size_t(index)];
        items_.erase(items_.begin() + index);
        return item;
    }
    QSize sizeHint() const override { return QSize(Designed_Width, Designed_Height); }

    // Worked at the designed width: box 16, before_value 2, value 40, gap 2 give fixed = 7 * 60 +
    // 6 * 2 = 432, leaving room = 336 for the seven captions.
    void setGeometry(const QRect& rect) override
    {
        QLayout::setGeometry(rect);
        const double scale = double(rect.width()) / Designed_Width;
        const auto at = [scale](int designed) { return int(designed * scale + 0.5); };
        const int box = at(16), before_value = at(2), value = at(40), gap = at(2), row = at(20);
        const int scale_top = at(22), scale_width = at(88), scale_height = rect.height() - scale_top;
        const int fixed = Osc_Channel_Count * (box + 2 + before_value + value) + (Osc_Channel_Count - 1) * gap;
        const int room = std::max(0, rect.width() - fixed);
        std::array<int, Osc_Channel_Count> width{};
        int wanted = 0;
        for (int c = 0; c < Osc_Channel_Count; ++c) {
            const QLabel* label = channels_[size_t(c)].label;
            // A caption wants its text's advance plus 4 pixels in its own font.
            width[size_t(c)] = label ? label->fontMetrics().horizontalAdvance(label->text()) + 4 : 0;
            wanted += width[size_t(c)];
        }
        for (int c = 0; c < Osc_Channel_Count; ++c) {
            // Too little room shrinks each caption in proportion, so 60 wanted of 420 with room
            // 336 gives 48. Spare room is split evenly, and the integer remainder stays unused.
            if (wanted > room)
                width[size_t(c)] = width[size_t(c)] * room / std::max(1, wanted);
            else
                width[size_t(c)] += (room - wanted) / Osc_Channel_Count;
        }
        // A channel whose scale sits under it is as wide as the scale; the
        // others give up what that takes.
        const int least = scale_width + gap - (box + 2 + before_value + value + gap);
        std::array<bool, Osc_Channel_Count> held{};
        int taken = 0;
        for (const Scale& s : scales_)
            if (s.widget && width[size_t(s.channel)] < least) {
                taken += least - width[size_t(s.channel)];
                width[size_t(s.channel)] = least;
                held[size_t(s.channel)] = true;
            }
        int free_width = 0;
        for (int c = 0; c < Osc_Channel_Count; ++c)
            if (!held[size_t(c)])
                free_width += width[size_t(c)];
        // Each caption that was not widened gives up its share of taken, rounded up, in proportion
        // to its width.
        for (int c = 0; c < Osc_Channel_Count && taken > 0; ++c)
            if (!held[size_t(c)])
                width[size_t(c)] -= (taken * width[size_t(c)] + free_width - 1) / std::max(1, free_width);
        std::array<int, Osc_Channel_Count> block{};
        // Channels go left to right, and block keeps each channel's left edge for the scales.
        for (int c = 0, x = rect.x(); c < Osc_Channel_Count; ++c) {
            block[size_t(c)] = x;
            const Channel& channel = channels_[size_t(c)];
            if (channel.box)
                channel.box->setGeometry(x, rect.y(), box + 2, row);
            if (channel.label)
                channel.label->setGeometry(x + box + 2, rect.y(), width[size_t(c)], row);
            if (channel.value)
                channel.value->setGeometry(x + box + 2 + width[size_t(c)] + before_value, rect.y(), value, row);
            x += box + 2 + width[size_t(c)] + before_value + value + gap;
        }
        for (const Scale& s : scales_)
            if (s.widget)
                s.widget->setGeometry(block[size_t(s.channel)] + box, rect.y() + scale_top, scale_width, scale_height);
    }

private:
    struct Channel
    {
        QWidget* box = nullptr;
        QLabel* label = nullptr;
        QWidget* value = nullptr;
    };
    struct Scale
    {
        QWidget* widget = nullptr;
        int channel = 0;
    };
    std::vector<QLayoutItem*> items_;
    std::array<Channel, Osc_Channel_Count> channels_{};
    std::array<Scale, 5> scales_{};
};

// A full scale: the value kept in the settings' unit, shown divided.
class Scale_Box : public QSpinBox
{
public:
    // The text cannot be typed: values change only through the spin arrows, and the box takes no
    // focus.
    Scale_Box(QWidget* parent, int divisor, int decimals) : QSpinBox(parent), divisor_(divisor), decimals_(decimals)
    {
        lineEdit()->setReadOnly(true);
        setFocusPolicy(Qt::NoFocus);
        setAlignment(Qt::AlignCenter);
    }
    QLineEdit* Edit() const { return lineEdit(); }

protected:
    QString textFromValue(int value) const override
    {
        // For example, the bar scale (divisor 100, one decimal) shows 250 as 2.5 in the current
        // locale.
        return divisor_ == 1 ? QString::number(value) : QLocale().toString(double(value) / divisor_, 'f', decimals_);
    }
    int valueFromText(const QString& text) const override
    {
        // Multiplied back and rounded half up, so 2.5 becomes 250.
        return int(QLocale().toDouble(text) * divisor_ + 0.5);
    }

private:
    int divisor_, decimals_;
};

// A display field: read-only, centred and without focus.
QLineEdit* Make_Field(QWidget* parent, const QString& name, const QRect& geometry)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setGeometry(geometry);
    edit->setReadOnly(true);
    edit->setFocusPolicy(Qt::NoFocus);
    edit->setAlignment(Qt::AlignCenter);
    return edit;
}

void Set_Field(QLineEdit* edit, const QString& text)
{
    // The text is set only when it differs, so unchanged fields emit no change; the accessible
    // name is always brought up to date.
    if (edit->text() != text)
        edit->setText(text);
    edit->setAccessibleName(text);
}

void Set_Base(QLineEdit* edit, const QColor& colour)
{
    QPalette palette = edit->palette();
    // An invalid colour puts back the style's standard base colour.
    palette.setColor(QPalette::Base, colour.isValid() ? colour : edit->style()->standardPalette().color(QPalette::Base));
    edit->setPalette(palette);
}

// Drops mnemonic markers, so "&Gas" becomes "Gas".
QString Shown(QString caption) { return caption.remove(QLatin1Char('&')); }

} // namespace

Oscilloscope_Page::Oscilloscope_Page(QWidget* tab, Oscilloscope& scope) : QWidget(tab), scope_(scope)
{
    setObjectName(QStringLiteral("Oscilloscope_Page"));
    // Osc_Init runs with the designed image size, so the plot built next gets the geometry it
    // reads.
    setGeometry(0, 0, Designed_Width, Designed_Height);
    // The settings file has been read by now: scales, time base and the
    // channel flags of both slots come from it.
    scope_.Osc_Init();
    // The real dialogs, unless someone owns them already.
    (void)scope_.Dialogs.Choose_OSC_File.Own([this](const QString& folder, const QString& name,
                                                bool save) -> std::optional<QString> {
            const QString filter = QStringLiteral("oscilloscope files (*.osc)");
            const QString start = QDir(folder).filePath(name);
            QString chosen;
            if (save) {
                // A dialog object is used so the default suffix can be set: a name typed without
                // extension gets ".osc".
                QFileDialog dialog(this, QString(), start, filter);
                dialog.setAcceptMode(QFileDialog::AcceptSave);
                dialog.setDefaultSuffix(QStringLiteral("osc"));
                if (dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty())
                    chosen = dialog.selectedFiles().first();
            } else {
                chosen = QFileDialog::getOpenFileName(this, QString(), start, filter);
            }
            // An empty choice becomes nothing, which the oscilloscope treats as cancelled.
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        });
    (void)scope_.Dialogs.Ask_Yes_No_Cancel.Own([this](const QString& question) {
            const auto answer = QMessageBox::question(this, QString(), question,
                                                      QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            // Any answer other than Yes or No counts as Cancel.
            return answer == QMessageBox::Yes  ? Osc_Dialogs::Answer::Yes
                   : answer == QMessageBox::No ? Osc_Dialogs::Answer::No
                                               : Osc_Dialogs::Answer::Cancel;
        });
    (void)scope_.Dialogs.Choose_CSV_File.Own([this](const QString& proposal) -> std::optional<QString> {
            const QString chosen =
                QFileDialog::getSaveFileName(this, QString(), proposal, QStringLiteral("CSV files (*.csv)"));
            if (chosen.isEmpty())
                return std::nullopt;
            return chosen;
        });
    // The widgets must exist before the connections and the Show calls below touch them.
    Build();
    connect(&scope_, &Oscilloscope::State_Changed, this, &Oscilloscope_Page::Show_State);
    connect(&scope_, &Oscilloscope::Values_Changed, this, &Oscilloscope_Page::Show_Values);
    connect(&scope_, &Oscilloscope::Scales_Changed, this, &Oscilloscope_Page::Show_Scales);
    connect(&scope_, &Oscilloscope::Recording_Changed, this, &Oscilloscope_Page::Show_State);
    Apply_Texts();
    Show_Scales();
    Show_State();
    Show_Values();
    // Captions are applied again whenever the language's texts change.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

// Empty slots drop the lambdas that capture this page, so a later Record or From_File sees no
// dialog and cancels.
Oscilloscope_Page::~Oscilloscope_Page()
{
    // The dialogs belonged to this page.
    scope_.Dialogs = Osc_Dialogs{};
}

void Oscilloscope_Page::Build()
{
    plot_ = new Osc_Plot_Widget(scope_, this);
    // The plot takes the geometry's image size, so Osc_Init must have run first.
    plot_->setGeometry(4, 2, scope_.Geometry().Image_Width, scope_.Geometry().Image_Height);

    // The split of the temperature and voltage bands, beside the plot's rows.
    TrackBar_OSC_Degree_Volt = new QSlider(Qt::Vertical, this);
    TrackBar_OSC_Degree_Volt->setObjectName(QStringLiteral("TrackBar_OSC_Degree_Volt"));
    // Inverted, so the slider's minimum sits at the top.
    TrackBar_OSC_Degree_Volt->setInvertedAppearance(true);
    TrackBar_OSC_Degree_Volt->setFocusPolicy(Qt::NoFocus);
    TrackBar_OSC_Degree_Volt->setGeometry(752, 2 + Osc_Geometry::Plot_Top + 15 - 8, 14,
                                          scope_.Geometry().Hp - 15 + 16);
    // showing_ is set while Show_Scales moves the slider, so that move does not come back as a
    // user change and rescale again.
    connect(TrackBar_OSC_Degree_Volt, &QSlider::valueChanged, this, [this](int v) {
        if (!showing_)
            scope_.Set_Degree_Volt_Position(v);
    });

    Build_Channel_Row();
    Build_Time_Base();
    Build_File_Slots();
}

// Channels: check box, caption, value; the full scales under them.
void Oscilloscope_Page::Build_Channel_Row()
{
    auto* channel_row = new QWidget(this);
    channel_row->setObjectName(QStringLiteral("Panel_OSC_Channels"));
    channel_row->setGeometry(4, Row1, Channel_Row_Layout::Designed_Width, Channel_Row_Layout::Designed_Height);
    auto* row_layout = new Channel_Row_Layout(channel_row);
    for (int c = 0; c < Osc_Channel_Count; ++c) {
        const QColor colour = Channel_Info(c).Colour;
        auto* box = Make_Check_Box(channel_row, (QByteArray("CheckBox_OSC_") + Channel_Names[c]).constData(),
                                   QRect(0, 0, 18, 20));
        // clicked reports only user clicks, so Show_State can set the boxes without calling
        // Set_View.
        connect(box, &QCheckBox::clicked, this, [this, c](bool on) { scope_.Set_View(c, on); });
        channel_boxes_[size_t(c)] = box;
        QLabel* label = Make_Fitting_Label(channel_row, "", QRect(0, 0, 40, 20));
        label->setObjectName(QStringLiteral("Label_OSC_") + QLatin1String(Channel_Names[c]));
        label->setProperty("help_cursor", true);   // explains the channel's value and scale
        Set_Text_Colour(label, colour);
        // A press on the caption clicks its check box (see eventFilter).
        label->installEventFilter(this);
        channel_labels_[size_t(c)] = label;
        QLineEdit* edit = Make_Field(channel_row, QStringLiteral("Edit_OSC_") + QLatin1String(Channel_Names[c]),
                                     QRect(0, 0, 40, 20));
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Text, colour);
        edit->setPalette(palette);
        // A press on the value field gives the focus back to the page.
        edit->installEventFilter(this);
        value_edits_[size_t(c)] = edit;
        row_layout->Set_Channel(c, box, label, edit);
    }

    // Full scales under their channels.
    const struct
    {
        // Rows follow Oscilloscope::Scale; channel is where the scale sits. Degrees are shown
        // divided by 10 with no decimals, so 1200 reads 120.
        int divisor, decimals, min, max, step, channel;
    } scales[5] = {
        {1, 0, Osc_Scales::Mls_Min, Osc_Scales::Mls_Max, 1, 1},
        {1, 0, Osc_Scales::RPM_Min, Osc_Scales::RPM_Max, Osc_Scales::RPM_Step, 0},
        {10, 0, Osc_Scales::Deg_Min, Osc_Scales::Deg_Max, Osc_Scales::Deg_Step, 3},
        {100, 1, Osc_Scales::Bar_Min, Osc_Scales::Bar_Max, Osc_Scales::Bar_Step, 4},
        {100, 1, Osc_Scales::Volt_Min, Osc_Scales::Volt_Max, Osc_Scales::Volt_Step, 5},
    };
    // Each scale takes its channel's colour, except mls, which takes the injection colour.
    const QColor scale_colours[5] = {Osc_Injection_Colour, Channel_Info(Osc_Channel::RPM).Colour,
                                     Channel_Info(Osc_Channel::AUX1).Colour,
                                     Channel_Info(Osc_Channel::Pressure).Colour,
                                     Channel_Info(Osc_Channel::Power).Colour};
    for (int i = 0; i < 5; ++i) {
        auto* box = new Scale_Box(channel_row, scales[i].divisor, scales[i].decimals);
        box->setObjectName(QLatin1String(Scale_Names[i]));
        box->setRange(scales[i].min, scales[i].max);
        box->setSingleStep(scales[i].step);
        row_layout->Set_Scale(i, box, scales[i].channel);
        QPalette palette = box->palette();
        palette.setColor(QPalette::Text, scale_colours[i]);
        box->setPalette(palette);
        // The scale's text field hands clicks to the event filter, which gives the focus back to
        // the page.
        box->Edit()->installEventFilter(this);
        // setValue in Show_Scales also emits valueChanged, which showing_ keeps from reaching the
        // oscilloscope.
        connect(box, &QSpinBox::valueChanged, this, [this, i](int v) {
            if (!showing_)
                scope_.Set_Scale(Oscilloscope::Scale(i), v);
        });
        scale_boxes_[size_t(i)] = box;
    }
}

// Time base and grid, the recording's buttons.
void Oscilloscope_Page::Build_Time_Base()
{
    TrackBar_OSC_Step_Grid = new QSlider(Qt::Horizontal, this);
    TrackBar_OSC_Step_Grid->setObjectName(QStringLiteral("TrackBar_OSC_Step_Grid"));
    TrackBar_OSC_Step_Grid->setRange(Osc_Time_Base::Position_Min, Osc_Time_Base::Position_Max);
    // A page step of 1 makes a click beside the handle move one time-base position.
    TrackBar_OSC_Step_Grid->setPageStep(1);
    TrackBar_OSC_Step_Grid->setTickPosition(QSlider::TicksBelow);
    TrackBar_OSC_Step_Grid->setFocusPolicy(Qt::NoFocus);
    TrackBar_OSC_Step_Grid->setGeometry(4, Row3, 110, 26);
    connect(TrackBar_OSC_Step_Grid, &QSlider::valueChanged, this, [this](int v) {
        if (!showing_)
            scope_.Set_Step_Grid(v);
    });
    Edit_OSC_One_Pixel = Make_Field(this, QStringLiteral("Edit_OSC_One_Pixel"), QRect(116, Row3 + 2, 36, 22));
    Edit_OSC_One_Pixel->installEventFilter(this);
    Label_OSC_Sec = Make_Label(this, "Label_OSC_Sec", QRect(154, Row3 + 2, 30, 22));
    CheckBox_OSC_View_Grid = Make_Check_Box(this, "CheckBox_OSC_View_Grid", QRect(186, Row3 + 2, 18, 22));
    connect(CheckBox_OSC_View_Grid, &QCheckBox::clicked, this, [this](bool on) { scope_.Set_Grid(on); });
    Label_OSC_View_Grid = Make_Label(this, "Label_OSC_View_Grid", QRect(204, Row3 + 2, 50, 22));
    Label_OSC_View_Grid->installEventFilter(this);

    // Buttons.
    Button_OSC_StartStop = Make_Button(this, "Button_OSC_StartStop", QRect(258, Row3, 92, 26));
    Button_OSC_StartStop->setCheckable(true);
    Button_OSC_StartStop->installEventFilter(this);
    // down is the button's new checked state; Show_State then sets it from Running(), so a refused
    // Start pops back up.
    connect(Button_OSC_StartStop, &QPushButton::clicked, this, [this](bool down) { scope_.Start_Stop(down); });
    Button_OSC_Record = Make_Button(this, "Button_OSC_Record", QRect(354, Row3, 84, 26));
    Button_OSC_Record->setCheckable(true);
    connect(Button_OSC_Record, &QPushButton::clicked, this, [this](bool down) {
        scope_.Record(down);
        // The focus returns to the page after the file dialogs.
        setFocus();
    });
    Label_OSC_Record = Make_Label(this, "Label_OSC_Record", QRect(440, Row3, 30, 26));
    Label_OSC_Record->setAlignment(Qt::AlignCenter);
    Set_Font(Label_OSC_Record, 9, true);
    Button_OSC_Test_Drive = Make_Button(this, "Button_OSC_Test_Drive", QRect(472, Row3, 92, 26));
    connect(Button_OSC_Test_Drive, &QPushButton::clicked, this, [this]() { Open_Test_Drive.Run(); });
    Button_OSC_Export_CSV = Make_Button(this, "Button_OSC_Export_CSV", QRect(568, Row3, 92, 26));
    connect(Button_OSC_Export_CSV, &QPushButton::clicked, this, [this]() { scope_.Export_CSV(); });
    Button_OSC_Clear = Make_Button(this, "Button_OSC_Clear", QRect(664, Row3, 100, 26));
    connect(Button_OSC_Clear, &QPushButton::clicked, this, [this]() { scope_.Clear_All(); });
}

// The two file slots: name, position slider, sample steps; both together.
void Oscilloscope_Page::Build_File_Slots()
{
    for (int i = 0; i < 2; ++i) {
        // Slot 2's controls sit 300 pixels right of slot 1's.
        const int x = 4 + i * 300;
        const QString n = QString::number(i + 1);
        QLineEdit* name = Make_Field(this, QStringLiteral("Edit_OSC_FileName_") + n, QRect(x, Row4, 104, 24));
        name->installEventFilter(this);
        name_edits_[size_t(i)] = name;
        auto* slider = new QSlider(Qt::Horizontal, this);
        slider->setObjectName(QStringLiteral("TrackBar_OSC_") + n);
        slider->setGeometry(x + 106, Row4, 160, 24);
        slider->setFocusPolicy(Qt::NoFocus);
        // A user drag calls Set_Slider, which makes the slot active and reads the file window at
        // the new position.
        connect(slider, &QSlider::valueChanged, this, [this, i](int v) {
            if (!showing_)
                scope_.Set_Slider(i + 1, v);
        });
        sliders_[size_t(i)] = slider;
        auto* up_down = new QWidget(this);
        up_down->setObjectName(QStringLiteral("UpDown_OSC_FromFile_") + n);
        up_down->setGeometry(x + 268, Row4, 18, 24);
        auto* column = new QVBoxLayout(up_down);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        // Up steps to the next sample, down to the previous one, repeating while held.
        for (const int delta : {+1, -1}) {
            auto* arrow = new QToolButton(up_down);
            arrow->setObjectName(delta > 0 ? QStringLiteral("Up") : QStringLiteral("Down"));
            arrow->setArrowType(delta > 0 ? Qt::UpArrow : Qt::DownArrow);
            arrow->setAccessibleName(delta > 0 ? QStringLiteral("Next sample") : QStringLiteral("Previous sample"));
            arrow->setFocusPolicy(Qt::NoFocus);
            arrow->setAutoRepeat(true);
            arrow->setFixedSize(18, 12);
            column->addWidget(arrow);
            connect(arrow, &QToolButton::clicked, this, [this, i, delta]() { scope_.Step_Slider(i + 1, delta); });
        }
        up_downs_[size_t(i)] = up_down;
    }
    CheckBox_OSC_File_Both = Make_Check_Box(this, "CheckBox_OSC_File_Both", QRect(600, Row4, 18, 24));
    connect(CheckBox_OSC_File_Both, &QCheckBox::clicked, this, [this](bool on) { scope_.Set_Both(on); });
    Label_OSC_File_Both = Make_Label(this, "Label_OSC_File_Both", QRect(618, Row4, 44, 24));
    Label_OSC_File_Both->installEventFilter(this);
    Button_OSC_FromFile = Make_Button(this, "Button_OSC_FromFile", QRect(664, Row4, 100, 26));
    connect(Button_OSC_FromFile, &QPushButton::clicked, this, [this]() { scope_.From_File(); });
}

void Oscilloscope_Page::Apply_Texts()
{
    for (int c = 0; c < Osc_Channel_Count; ++c) {
        Set_Caption(channel_labels_[size_t(c)],
                    Caption_Text(QLatin1String(Channel_Captions[c][0]), QLatin1String(Channel_Captions[c][1])));
        // The accessible name is taken after the caption is set, with its mnemonic markers
        // removed.
        channel_boxes_[size_t(c)]->setAccessibleName(Shown(channel_labels_[size_t(c)]->text()));
        channel_boxes_[size_t(c)]->setToolTip(Hint_Text(QLatin1String(View_Hints[c])));
    }
    for (int i = 0; i < 5; ++i)
        scale_boxes_[size_t(i)]->setToolTip(Hint_Text(QLatin1String(Scale_Hints[i])));
    Set_Caption(Label_OSC_Sec, Caption_Text(QStringLiteral("Label_OSC_Sec"), QStringLiteral("Sec")));
    Set_Caption(Label_OSC_View_Grid, Text("Grid"));
    CheckBox_OSC_View_Grid->setAccessibleName(Text("Grid"));
    CheckBox_OSC_View_Grid->setToolTip(Hint_Text(QStringLiteral("OSC_View_Grid_Hint")));
    TrackBar_OSC_Step_Grid->setToolTip(Hint_Text(QStringLiteral("OSC_Step_Grid_Hint")));
    Set_Caption(Button_OSC_Record, Text("Button_OSC_Record"));
    Button_OSC_Record->setToolTip(Hint_Text(QStringLiteral("Button_OSC_Record_Hint")));
    Set_Caption(Label_OSC_Record, Caption_Text(QStringLiteral("Label_OSC_Record"), QStringLiteral("rec")));
    Set_Caption(Button_OSC_FromFile, Text("Button_OSC_FromFile"));
    Button_OSC_FromFile->setToolTip(Hint_Text(QStringLiteral("Button_OSC_FromFile_Hint")));
    Set_Caption(Button_OSC_Clear, Caption_Text(QStringLiteral("Button_OSC_Clear"), QStringLiteral("Clear All")));
    Button_OSC_Clear->setToolTip(Hint_Text(QStringLiteral("Button_OSC_Clear_Hint")));
    Set_Caption(Button_OSC_Test_Drive, Text("Button_OSC_Test_Drive"));
    Button_OSC_Test_Drive->setToolTip(Hint_Text(QStringLiteral("Button_OSC_Test_Drive_Hint")));
    Set_Caption(Button_OSC_Export_CSV,
                Caption_Text(QStringLiteral("Button_OSC_Export_CSV"), QStringLiteral("Export CSV")));
    Set_Caption(Label_OSC_File_Both, Caption_Text(QStringLiteral("Label_OSC_File_Both"), QStringLiteral("Both")));
    CheckBox_OSC_File_Both->setAccessibleName(Label_OSC_File_Both->text());
    // The hint is prefixed with the "S" key that Page_Key handles.
    Button_OSC_StartStop->setToolTip(Hint_Text(QStringLiteral("Button_OSC_StartStop_Hint"), QStringLiteral("\"S\" - ")));
    for (int i = 0; i < 2; ++i)
        sliders_[size_t(i)]->setToolTip(Hint_Text(QStringLiteral("Button_OSC_FromFile_Hint")));
    // The frame and the Start/Stop caption contain translated text too.
    plot_->Redraw_Frame();
    Show_State();
}

void Oscilloscope_Page::Show_Scales()
{
    // Everything set below would otherwise emit a change back into the oscilloscope.
    const QScopedValueRollback<bool> quiet(showing_, true);
    const Osc_Scales s = scope_.Scales();
    const int values[5] = {s.Max_mls, s.Max_RPM, s.Max_Deg, s.Max_Bar, s.Max_Volt};
    for (int i = 0; i < 5; ++i) {
        scale_boxes_[size_t(i)]->setValue(values[i]);
        scale_boxes_[size_t(i)]->setAccessibleName(scale_boxes_[size_t(i)]->text());
    }
    const Osc_Geometry& g = scope_.Geometry();
    TrackBar_OSC_Degree_Volt->setRange(g.Degree_Volt_Min(), g.Degree_Volt_Max());
    TrackBar_OSC_Degree_Volt->setValue(g.D - s.P);
    TrackBar_OSC_Degree_Volt->setAccessibleName(QString::number(s.P));
    int position = Osc_Time_Base::Position_Min;
    // Linear search for the position whose step equals the current one; with no match it ends at
    // Position_Max.
    while (position < Osc_Time_Base::Position_Max && Osc_Time_Base::Step_Of(position) != scope_.Time().S)
        ++position;
    TrackBar_OSC_Step_Grid->setValue(position);
    TrackBar_OSC_Step_Grid->setAccessibleName(scope_.Time().Seconds_Text());
    Set_Field(Edit_OSC_One_Pixel, scope_.Time().Seconds_Text());
}

void Oscilloscope_Page::Show_State()
{
    // Apply_Texts can run before Build has made the buttons.
    if (!Button_OSC_StartStop)
        return;
    const QScopedValueRollback<bool> quiet(showing_, true);
    // The old enabled state is kept so listeners hear when Start turns on or off.
    const bool start_was = Button_OSC_StartStop->isEnabled();
    Button_OSC_StartStop->setChecked(scope_.Running());
    Set_Caption(Button_OSC_StartStop, scope_.Running() ? Text("Stop") : Text("Start"));
    Button_OSC_StartStop->setEnabled(scope_.Start_Enabled());
    Button_OSC_Record->setChecked(scope_.Record_Armed());
    Button_OSC_Record->setEnabled(scope_.Record_Enabled());
    const bool recording = scope_.Recording();
    // Red while recording; green for 2 s after each block written.
    const bool block = recording && scope_.Block_Mark();
    // An invalid colour gives the label back its default text colour.
    Set_Text_Colour(Label_OSC_Record, block ? QColor(0, 255, 0) : recording ? QColor(255, 0, 0) : QColor());
    Label_OSC_Record->setVisible(recording);
    Button_OSC_Export_CSV->setEnabled(scope_.Export_Enabled());
    const auto view = scope_.View();
    for (int c = 0; c < Osc_Channel_Count; ++c)
        channel_boxes_[size_t(c)]->setChecked(view[size_t(c)]);
    CheckBox_OSC_View_Grid->setChecked(scope_.Grid());
    for (int i = 0; i < 2; ++i) {
        const int slot = i + 1;
        const Osc_File_Slot& s = scope_.Slot(slot);
        Set_Field(name_edits_[size_t(i)], scope_.Name_Field(slot));
        Set_Base(name_edits_[size_t(i)], scope_.Active_Slot() == slot ? Active_Slot_Colour : QColor());
        QSlider* slider = sliders_[size_t(i)];
        // QSlider works in int, so the range is capped at INT_MAX.
        slider->setRange(0, int(qMin<qint64>(s.Slider_Max(), INT_MAX)));
        slider->setValue(int(s.Position));
        slider->setEnabled(scope_.Slot_Enabled(slot));
        slider->setAccessibleName(QString::number(s.Position));
        up_downs_[size_t(i)]->setEnabled(scope_.Slot_Enabled(slot));
    }
    CheckBox_OSC_File_Both->setEnabled(scope_.Both_Enabled());
    CheckBox_OSC_File_Both->setChecked(scope_.Both());
    // Start's enabled state is part of what listeners of Value_Texts_Changed read.
    if (start_was != Button_OSC_StartStop->isEnabled())
        Q_EMIT Value_Texts_Changed();
}

void Oscilloscope_Page::Show_Values()
{
    const auto& values = scope_.Value_Texts();
    for (int c = 0; c < Osc_Channel_Count; ++c)
        Set_Field(value_edits_[size_t(c)], values[size_t(c)]);
    Q_EMIT Value_Texts_Changed();
}

// Read from the button, which eventFilter keeps equal to the oscilloscope's rule.
bool Oscilloscope_Page::Start_Enabled() const { return Button_OSC_StartStop->isEnabled(); }

std::array<QString, Osc_Channel_Count> Oscilloscope_Page::Value_Texts() const
{
    std::array<QString, Osc_Channel_Count> texts;
    for (int c = 0; c < Osc_Channel_Count; ++c)
        texts[size_t(c)] = value_edits_[size_t(c)]->text();
    return texts;
}

bool Oscilloscope_Page::Page_Key(const Hot_Key& key)
{
    // Only "S" is handled; it is consumed even while Start is disabled.
    if (key.Key != Qt::Key_S)
        return false;
    if (Button_OSC_StartStop->isEnabled())
        scope_.Start_Stop(!scope_.Running());
    return true;
}

QStringList Oscilloscope_Page::ECU_Controls() const
{
    // The controls that depend on a connected ECU.
    return {QStringLiteral("Button_OSC_StartStop"), QStringLiteral("Button_OSC_Test_Drive")};
}

void Oscilloscope_Page::Show_Live() { scope_.Show_Live_Values(); }

void Oscilloscope_Page::Page_Shown()
{
    Show_State();
    Show_Values();
}

bool Oscilloscope_Page::eventFilter(QObject* watched, QEvent* event)
{
    // Start/Stop follows the oscilloscope's own rule (a shown recording
    // keeps it off), whoever switched it.
    if (watched == Button_OSC_StartStop && event->type() == QEvent::EnabledChange
        && Button_OSC_StartStop->isEnabled() != scope_.Start_Enabled()) {
        Button_OSC_StartStop->setEnabled(scope_.Start_Enabled());
        Q_EMIT Value_Texts_Changed();
        return false;
    }
    if (event->type() != QEvent::MouseButtonPress)
        return QWidget::eventFilter(watched, event);
    // A press on a caption clicks its check box and is consumed.
    for (int c = 0; c < Osc_Channel_Count; ++c)
        if (watched == channel_labels_[size_t(c)]) {
            channel_boxes_[size_t(c)]->click();
            return true;
        }
    if (watched == Label_OSC_View_Grid) {
        CheckBox_OSC_View_Grid->click();
        return true;
    }
    if (watched == Label_OSC_File_Both) {
        // The Both caption is consumed even while its box is disabled.
        if (CheckBox_OSC_File_Both->isEnabled())
            CheckBox_OSC_File_Both->click();
        return true;
    }
    for (int i = 0; i < 2; ++i)
        if (watched == name_edits_[size_t(i)]) {
            // An empty slot too: the next file goes there.
            scope_.Select_Slot(i + 1);
            setFocus();
            return true;
        }
    // The value and scale fields only show values: a click gives the keys
    // back to the page.
    if (qobject_cast<QLineEdit*>(watched)) {
        setFocus();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Oscilloscope_Page::Set_AUX1_Sensor(bool valid)
{
    // Index 3 is TempAUX1 in Channel_Names.
    constexpr size_t AUX1_Channel = 3;
    QCheckBox* box = channel_boxes_[AUX1_Channel];
    // A sensor that goes invalid also takes its channel off the plot through Set_View before the
    // controls are disabled.
    if (!valid && box->isChecked()) {
        box->setChecked(false);
        scope_.Set_View(int(AUX1_Channel), false);
    }
    box->setEnabled(valid);
    channel_labels_[AUX1_Channel]->setEnabled(valid);
    value_edits_[AUX1_Channel]->setEnabled(valid);
}
