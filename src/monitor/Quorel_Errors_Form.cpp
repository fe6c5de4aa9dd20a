// TForm_QuorelGAS, TabSheet_Errors: the Errors tab.

#include "monitor/Quorel_Errors_Form.h"

#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"
#include "monitor/Quorel_Live_Monitor.h"
#include "widgets/Quorel_Make_Controls_Form.h"

#include <QEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

// Labels and push buttons get their text, and any widget gets the accessible name. Each is written
// only when it differs, so a repeat call with the same text leaves the widget untouched.
void Set_Text(QWidget* widget, const QString& text)
{
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->text() != text)
            label->setText(text);
    } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (button->text() != text)
            button->setText(text);
    }
    if (widget->accessibleName() != text)
        widget->setAccessibleName(text);
}

QString Text_Or(const char* key, const char* fallback)
{
    const QString text = Text(QLatin1String(key));
    // Uses the fallback when the lookup gives nothing or echoes the key. For example, if
    // Text("Key") returns "" or "Key", Text_Or("Key", "Word") gives "Word".
    return text.isEmpty() || text == QLatin1String(key) ? QString::fromUtf8(fallback) : text;
}

} // namespace

// Builds every control at fixed geometry, fills texts, lists and clock once, and then follows the
// monitor's Errors_Changed and CPU_Freq_Changed signals.
Errors_Page::Errors_Page(QWidget* page, Live_Monitor& monitor) : QWidget(page), monitor_(monitor)
{
    setObjectName(QStringLiteral("Errors_Tab_Form"));
    setGeometry(0, 0, 770, 420);

    // Both lists are read-only: a click only moves the focus to the page.
    auto make_memo = [this](const char* name, const QRect& geometry) {
        auto* memo = new QPlainTextEdit(this);
        memo->setObjectName(QLatin1String(name));
        memo->setGeometry(geometry);
        memo->setReadOnly(true);
        // NoFocus keeps keyboard focus off the lists as well.
        memo->setFocusPolicy(Qt::NoFocus);
        // The filter goes on the viewport because that widget, not the edit itself, receives the
        // mouse presses; eventFilter consumes them.
        memo->viewport()->installEventFilter(this);
        return memo;
    };
    Label_ERR_Current = Make_Label(this, "Label_ERR_Current", QRect(12, 10, 360, 20));
    Memo_ERR_Current = make_memo("Memo_ERR_Current", QRect(12, 32, 360, 150));
    Label_ERR_History = Make_Label(this, "Label_ERR_History", QRect(12, 192, 360, 20));
    Memo_ERR_History = make_memo("Memo_ERR_History", QRect(12, 214, 360, 150));
    Button_ERR_Clear = Make_Button(this, "Button_ERR_Clear", QRect(12, 378, 120, 28));
    connect(Button_ERR_Clear, &QPushButton::clicked, this, [this]() { monitor_.Button_ERR_ClearClick(); });

    // Caption, clock value in its frame, unit: side by side with a gap. The
    // frame is drawn as a whole outline: a bevel's light edges vanish on the
    // page.
    Label_ERR_CPU_Freq = Make_Label(this, "Label_ERR_CPU_Freq", QRect(400, 32, 150, 22));
    Label_ERR_CPU_Freq_MHz = Make_Label(this, "Label_ERR_CPU_Freq_MHz", QRect(554, 32, 44, 22));
    Label_ERR_CPU_Freq_MHz->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // A whole StyledPanel outline with right alignment and a 4 px indent keeps the digits off the
    // frame's right edge.
    Label_ERR_CPU_Freq_MHz->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    Label_ERR_CPU_Freq_MHz->setIndent(4);
    Label_ERR_CPU_Freq_Dim = Make_Label(this, "Label_ERR_CPU_Freq_Dim", QRect(606, 32, 156, 22));
    Button_ERR_Change_Freq = Make_Button(this, "Button_ERR_Change_Freq", QRect(400, 62, 120, 28));
    connect(Button_ERR_Change_Freq, &QPushButton::clicked, this,
            [this]() { monitor_.Button_ERR_Change_FreqClick(); });

    // Apply_Texts also fills both lists through Show_Errors, so the page is complete before any
    // monitor signal arrives.
    Apply_Texts();
    Show_CPU_Freq();
    connect(&monitor_, &Live_Monitor::Errors_Changed, this, &Errors_Page::Show_Errors);
    connect(&monitor_, &Live_Monitor::CPU_Freq_Changed, this, &Errors_Page::Show_CPU_Freq);
    // Held by the page, so the listener and its callback, which uses this, are destroyed together
    // with the page.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() { Apply_Texts(); });
}

Errors_Page::~Errors_Page() = default;

void Errors_Page::Apply_Texts()
{
    Set_Text(Label_ERR_History, Text("Label_ERR_History"));
    Set_Text(Label_ERR_Current, Text("Label_ERR_Current"));
    Set_Text(Button_ERR_Clear, Text("Button_ERR_Clear"));
    Set_Text(Label_ERR_CPU_Freq, Text("Label_ERR_CPU_Freq"));
    Set_Text(Label_ERR_CPU_Freq_Dim, Text("Label_ERR_CPU_Freq_Dim"));
    Set_Text(Button_ERR_Change_Freq, Text_Or("Button_ERR_Change_Freq", "Chahge"));
    // Show_Errors comes last because Show_List builds each list's accessible name from its
    // caption, which must already hold the new language's text.
    Show_Errors();
}

void Errors_Page::Show_Errors()
{
    Show_List(Memo_ERR_Current, Label_ERR_Current, monitor_.Status.Error_Lines());
    Show_List(Memo_ERR_History, Label_ERR_History, monitor_.Status.History_Lines());
}

void Errors_Page::Show_List(QPlainTextEdit* memo, const QLabel* caption, const QStringList& lines)
{
    // setPlainText replaces the whole document, so it runs only when the joined text really
    // differs.
    const QString text = lines.join(QChar('\n'));
    if (memo->toPlainText() != text)
        memo->setPlainText(text);
    // The accessible name is the caption alone for an empty list; otherwise, for example, caption
    // "Current" with lines E1 and E2 gives "Current: E1, E2".
    QString name = caption->text();
    if (!lines.isEmpty())
        name += QStringLiteral(": ") + lines.join(QStringLiteral(", "));
    if (memo->accessibleName() != name)
        memo->setAccessibleName(name);
}

void Errors_Page::Show_CPU_Freq()
{
    // Goes through Set_Text, so the label's accessible name follows the number too.
    Set_Text(Label_ERR_CPU_Freq_MHz, QString::number(monitor_.CPU_Freq_MHz()));
}

bool Errors_Page::eventFilter(QObject* watched, QEvent* event)
{
    // Any mouse button press on either list's viewport is swallowed. The press never reaches the
    // edit, so no cursor or selection appears there.
    if ((watched == Memo_ERR_Current->viewport() || watched == Memo_ERR_History->viewport())
        && event->type() == QEvent::MouseButtonPress) {
        // The parent is the page widget passed to the constructor; focus moves to it when it
        // exists.
        if (parentWidget())
            parentWidget()->setFocus(Qt::MouseFocusReason);
        return true;
    }
    // Every other event and watched object takes the normal path.
    return QWidget::eventFilter(watched, event);
}
