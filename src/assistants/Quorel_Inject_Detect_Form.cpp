// TForm_Inject_Detect: the injection type detection dialog.
#include "assistants/Quorel_Inject_Detect_Form.h"

#include "assistants/Quorel_Inject_Detect.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QCloseEvent>
#include <QEvent>
#include <QLabel>

namespace {

// The busy picture's steps.
const QString Busy_Steps[] = {QStringLiteral("|"), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("\\"),
                              QStringLiteral("|"), QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("\\")};

enum class Face { Window, Yellow, Red, Green };

// Window clears the style sheet back to the dialog's own look; the face is also kept as the "Face"
// property.
void Paint(QLabel* panel, Face face)
{
    switch (face) {
    case Face::Window: panel->setStyleSheet(QString()); break;
    case Face::Yellow: panel->setStyleSheet(QStringLiteral("background-color: rgb(255,255,0); color: black;")); break;
    case Face::Red: panel->setStyleSheet(QStringLiteral("background-color: rgb(255,0,0); color: black;")); break;
    case Face::Green: panel->setStyleSheet(QStringLiteral("background-color: rgb(0,255,0); color: black;")); break;
    }
    panel->setProperty("Face", int(face));
}

// The accessible name follows the shown text.
void Show_Value(QLabel* label, const QString& text)
{
    label->setText(text);
    label->setAccessibleName(text);
}

} // namespace

TForm_Inject_Detect::TForm_Inject_Detect(Inject_Detection& detection, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint),
      detection_(detection)
{
    setObjectName(QStringLiteral("TForm_Inject_Detect"));
    setModal(false);
    Build();
    Apply_Texts();
    Refresh();
    // Every change redraws; Closed hides the dialog, so the result countdown's own Close hides it
    // too.
    connect(&detection_, &Inject_Detection::Changed, this, &TForm_Inject_Detect::Refresh);
    connect(&detection_, &Inject_Detection::Closed, this, &QDialog::hide);
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
    // The main window's next activation after closing asks for a fresh read.
    if (parent)
        parent->installEventFilter(this);
}

TForm_Inject_Detect::~TForm_Inject_Detect() = default;

void TForm_Inject_Detect::Build()
{
    setFixedSize(360, 170);
    Panel_WID_Sequent = Make_Value_Panel(this, "Panel_WID_Sequent", QRect(12, 12, 240, 30));
    Panel_WID_NoSequent = Make_Value_Panel(this, "Panel_WID_NoSequent", QRect(12, 50, 240, 30));
    Panel_WID_Mono = Make_Value_Panel(this, "Panel_WID_Mono", QRect(12, 88, 240, 30));
    // Background filling lets the painted faces cover each panel.
    for (QLabel* panel : {Panel_WID_Sequent, Panel_WID_NoSequent, Panel_WID_Mono}) {
        panel->setAutoFillBackground(true);
        Set_Font(panel, 11, true);
    }
    Image_Wait_Inject_Detect = Make_Value_Panel(this, "Image_Wait_Inject_Detect", QRect(268, 12, 80, 60));
    Set_Font(Image_Wait_Inject_Detect, 20, true);
    Label_Wait_Inject_Detect = Make_Value_Panel(this, "Label_Wait_Inject_Detect", QRect(268, 80, 80, 38));
    Set_Font(Label_Wait_Inject_Detect, 16, true);
    Label_Inject_Detect = Make_Label(this, "Label_Inject_Detect", QRect(12, 126, 336, 36));
    Label_Inject_Detect->setWordWrap(true);
}

void TForm_Inject_Detect::Apply_Texts()
{
    Set_Window_Title(this, Caption_Text(QStringLiteral("Form_Inject_Detect"), Text("Button_Inject_Detect"), true));
    Set_Caption(Panel_WID_Sequent, Text("Label_CFG_SequentInjection"));
    Set_Caption(Panel_WID_NoSequent, Text("Label_CFG_NoSequentInjection"));
    Set_Caption(Panel_WID_Mono, Text("Label_CFG_MonoInjection"));
    // Apply_Texts always ends with a redraw, so the constructor's Refresh runs twice.
    Refresh();
}

void TForm_Inject_Detect::Refresh()
{
    using Phase = Inject_Detection::Phase;
    const Phase phase = detection_.Current_Phase();
    QLabel* panels[3] = {Panel_WID_Sequent, Panel_WID_NoSequent, Panel_WID_Mono};
    // Panel index equals int(Found()), so panels stay in the order Sequent, Non-sequent, Mono:
    // found 1 paints Non-sequent green and the others plain.
    if (phase == Phase::Result) {
        const int found = int(detection_.Found());
        for (int i = 0; i < 3; ++i)
            Paint(panels[i], i == found ? Face::Green : Face::Window);
        Show_Value(Label_Wait_Inject_Detect, QString::number(detection_.Countdown()));
        Label_Wait_Inject_Detect->setVisible(true);
    } else {
        // Cycle -1 leaves all plain; cycle 2 paints the second panel red and the other two yellow.
        const int cycle = detection_.Cycle_Position();
        for (int i = 0; i < 3; ++i)
            Paint(panels[i], cycle < 1 ? Face::Window : (i + 1 == cycle ? Face::Red : Face::Yellow));
        Label_Wait_Inject_Detect->setVisible(false);
    }
    const int busy = detection_.Busy_Phase();
    // Busy -1 shows nothing; the modulo keeps the index within the eight steps.
    Show_Value(Image_Wait_Inject_Detect, busy < 0 ? QString() : Busy_Steps[busy % 8]);
    Image_Wait_Inject_Detect->setVisible(phase == Phase::Detecting || phase == Phase::Result);
    // The idle-speed prompt belongs to a waiting state that opening skips.
    Show_Value(Label_Inject_Detect, detection_.Prompt());
    Label_Inject_Detect->setVisible(false);
    // Close emits Changed, so Refresh runs again inside this call; the phase is then Closed and it
    // does not come back here.
    if (phase == Phase::Stopped && isVisible()) {
        // The message window tells why.
        detection_.Close();
    }
}

void TForm_Inject_Detect::Toggle(QWidget* caller)
{
    // Shown already: the button closes the detection and the dialog.
    if (isVisible()) {
        detection_.Close();
        hide();
        return;
    }
    Apply_Texts();
    if (caller) {
        // Centred over the top-level window of the button pressed, frame included.
        const QRect area = caller->window()->frameGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    show();
    raise();
    // Open returns at once while a detection or its result runs.
    detection_.Open();
    // With no ECU connected Open stops at once; closing then hides the dialog again.
    if (detection_.Current_Phase() == Inject_Detection::Phase::Stopped)
        detection_.Close();
}

void TForm_Inject_Detect::closeEvent(QCloseEvent* event)
{
    // The title bar's close also closes the detection, which asks for a fresh read on the next
    // activation.
    detection_.Close();
    QDialog::closeEvent(event);
}

bool TForm_Inject_Detect::eventFilter(QObject* watched, QEvent* event)
{
    // Only an activation change of the parent that leaves it active counts; a fresh read is asked
    // for at most once per closing.
    if (watched == parent() && event->type() == QEvent::ActivationChange && parentWidget()->isActiveWindow())
        detection_.Main_Window_Activated();
    return QDialog::eventFilter(watched, event);
}

void Toggle_Inject_Detect(QDialog* dialog, QWidget* caller)
{
    // Any other dialog, or a null one, is left as it is.
    if (auto* detect = qobject_cast<TForm_Inject_Detect*>(dialog))
        detect->Toggle(caller);
}
