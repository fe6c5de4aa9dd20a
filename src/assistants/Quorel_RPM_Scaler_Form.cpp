// TForm_RPM_Scaler: the RPM scaler dialog.
#include "assistants/Quorel_RPM_Scaler_Form.h"

#include "assistants/Quorel_RPM_Assistants.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QLabel>
#include <QPushButton>

namespace {

// Mirrors the text into the accessible name so screen readers read the value.
void Show_Text(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

// The colour becomes six zero-padded hex digits, for example 0xFF00 gives "#00ff00". The text
// colour is fixed to black.
void Colour(QLabel* panel, quint32 rgb)
{
    panel->setStyleSheet(QStringLiteral("background-color: #%1; color: black;").arg(rgb, 6, 16, QLatin1Char('0')));
}

// The busy picture: a hand that moves on by one eighth at each receive event.
const QString Busy_Steps[] = {QStringLiteral("\u2191"), QStringLiteral("\u2197"), QStringLiteral("\u2192"),
                              QStringLiteral("\u2198"), QStringLiteral("\u2193"), QStringLiteral("\u2199"),
                              QStringLiteral("\u2190"), QStringLiteral("\u2196")};

}   // namespace

TForm_RPM_Scaler::TForm_RPM_Scaler(RPM_Assistants& rpm, const Configuration_Class& config,
                                   const Live_Data_Record& live, QWidget* parent)
    : RPM_Dialog(rpm, RPM_Assistants::Mode::Search, parent),
      config_(config),
      live_(live)
{
    setObjectName(QStringLiteral("TForm_RPM_Scaler"));
    // Application-modal, so the main window takes no input while the dialog is open.
    setWindowModality(Qt::ApplicationModal);
    Build();
    Apply_Texts();
    Refresh();
    connect(&rpm_, &RPM_Assistants::Changed, this, &TForm_RPM_Scaler::Refresh);
    connect(&rpm_, &RPM_Assistants::Run_Ended, this, &TForm_RPM_Scaler::Refresh);
    connect(&rpm_, &RPM_Assistants::Receive_Event, this, &TForm_RPM_Scaler::Receive_Event);
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

TForm_RPM_Scaler::~TForm_RPM_Scaler() = default;

void TForm_RPM_Scaler::Build()
{
    setFixedSize(420, 250);
    // Each row names three member pointers to fill. The data label is a child of its panel, so its
    // rectangle is inside the panel.
    const struct
    {
        QLabel** caption;
        const char* caption_name;
        QLabel** panel;
        const char* panel_name;
        QLabel** data;
        const char* data_name;
    } rows[] = {
        {&Label_RPM_RPM, "Label_RPM_RPM", &Panel_RPM_RPM, "Panel_RPM_RPM", &Label_RPM_RPM_Data, "Label_RPM_RPM_Data"},
        {&Label_RPM_Scaler, "Label_RPM_Scaler", &Panel_RPM_Scaler, "Panel_RPM_Scaler", &Label_RPM_Scaler_Data,
         "Label_RPM_Scaler_Data"},
        {&Label_RPM_Sensitiv, "Label_RPM_Sensitiv", &Panel_RPM_Sensitiv, "Panel_RPM_Sensitiv",
         &Label_RPM_Sensitiv_Data, "Label_RPM_Sensitiv_Data"},
    };
    int y = 12;
    for (const auto& r : rows) {
        *r.caption = Make_Label(this, r.caption_name, QRect(12, y + 6, 160, 22));
        *r.panel = Make_Value_Panel(this, r.panel_name, QRect(180, y, 150, 34));
        *r.data = Make_Label(*r.panel, r.data_name, QRect(2, 2, 146, 30));
        (*r.data)->setAlignment(Qt::AlignCenter);
        Set_Font(*r.data, 13, true);
        // The rows sit at y 12, 54 and 96, each 42 pixels apart.
        y += 42;
    }
    Image_RPM_Scaler_Time = Make_Label(this, "Image_RPM_Scaler_Time", QRect(346, 12, 60, 60));
    Image_RPM_Scaler_Time->setAlignment(Qt::AlignCenter);
    Set_Font(Image_RPM_Scaler_Time, 28, true);
    // Shown by Refresh only while the search runs.
    Image_RPM_Scaler_Time->hide();

    Panel_RPM_Comments = Make_Value_Panel(this, "Panel_RPM_Comments", QRect(12, 140, 396, 56));
    Label_RPM_Comments = Make_Label(Panel_RPM_Comments, "Label_RPM_Comments", QRect(4, 2, 388, 52));
    Label_RPM_Comments->setWordWrap(true);
    Label_RPM_Comments->setAlignment(Qt::AlignCenter);

    Button_RPM_StartStop = Make_Button(this, "Button_RPM_StartStop", QRect(150, 206, 120, 34));
    Button_RPM_StartStop->setCheckable(true);
    Button_RPM_StartStop->setAutoDefault(false);
    connect(Button_RPM_StartStop, &QPushButton::clicked, this, &TForm_RPM_Scaler::Start_Stop);
}

void TForm_RPM_Scaler::Apply_Texts()
{
    for (QLabel* label : {Label_RPM_RPM, Label_RPM_Scaler, Label_RPM_Sensitiv})
        Show_Text(label, Text(label->objectName()));
    Refresh();
}

void TForm_RPM_Scaler::Refresh()
{
    const RPM_Scaler_Search& search = rpm_.Search();
    const bool running = rpm_.Running() == RPM_Assistants::Mode::Search;
    // ran stays true after a run until the next Open. Before that, the pre-start comment and Face
    // colours are shown instead of the search's colours.
    const bool ran = running || shown_result_;
    Show_Text(Label_RPM_Scaler_Data, config_.RPM_Divider);
    Show_Text(Label_RPM_Sensitiv_Data, RPM_Assistants::Threshold_Text(config_.RPM_Sensitiv));
    Show_Text(Label_RPM_RPM_Data, QString::number(live_.RPM));
    QString comment = Text(search.Comment_Key());
    if (!ran)
        comment = Text(config_.RPM_Virtual_ON ? "Label_RPM_Comment_Set_PreStart_S" : "Label_RPM_Comment_Set_PreStart");
    Show_Text(Label_RPM_Comments, comment);
    Colour(Panel_RPM_RPM, ran ? search.RPM_Panel : RPM_Colour::Face);
    Colour(Panel_RPM_Scaler, ran ? search.Scaler_Panel : RPM_Colour::Face);
    Colour(Panel_RPM_Sensitiv, ran ? search.Sensitiv_Panel : RPM_Colour::Face);
    // The comment panel takes the result colour only once the run has ended, not while it goes.
    Colour(Panel_RPM_Comments, ran && !running ? search.Result_Colour() : RPM_Colour::Face);
    Button_RPM_StartStop->setChecked(running);
    const QString caption = Text(running ? "Stop" : "Start");
    Button_RPM_StartStop->setText(caption);
    Button_RPM_StartStop->setAccessibleName(caption);
    Image_RPM_Scaler_Time->setVisible(running);
    Show_Running(running);
}

// shown_result_ is set only when Start_Search succeeds. A refused start keeps the pre-start
// comment and colours.
void TForm_RPM_Scaler::Start_Stop(bool down)
{
    if (down) {
        if (rpm_.Start_Search())
            shown_result_ = true;
    } else {
        rpm_.Stop_Search();
    }
    Refresh();
    // Released, the button stays down until the starting values are back.
    if (!down && rpm_.Busy())
        Button_RPM_StartStop->setChecked(true);
}

void TForm_RPM_Scaler::Receive_Event()
{
    // The busy mark advances only while visible, which is only while the search runs.
    if (Image_RPM_Scaler_Time->isVisible()) {
        busy_step_ = (busy_step_ + 1) % int(std::size(Busy_Steps));
        Image_RPM_Scaler_Time->setText(Busy_Steps[busy_step_]);
    }
    Show_Text(Label_RPM_RPM_Data, QString::number(live_.RPM));
}

void TForm_RPM_Scaler::Open()
{
    // Reset before show(), because showEvent calls Refresh, which must already see the new state.
    shown_result_ = false;
    show();
    raise();
    activateWindow();
}

void Open_RPM_Scaler(QDialog* dialog)
{
    // Any other dialog type is ignored.
    if (auto* scaler = qobject_cast<TForm_RPM_Scaler*>(dialog))
        scaler->Open();
}
