// TForm_QuorelGAS: the main window's hot keys.

#include "app/Quorel_Main_Form.h"

#include "widgets/Quorel_Page.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTextEdit>

// The window's hot keys: the shown page first, then the window's own keys,
// then the keys a page takes whichever tab is shown.

namespace {

// Z X C V B N M , : the injector buttons 1 .. 8.
int Injector_Key(int key)
{
    switch (key) {
    case Qt::Key_Z: return 0;
    case Qt::Key_X: return 1;
    case Qt::Key_C: return 2;
    case Qt::Key_V: return 3;
    case Qt::Key_B: return 4;
    case Qt::Key_N: return 5;
    case Qt::Key_M: return 6;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 7;
    default: return -1;
    }
}

bool Is_Text_Input(const QWidget* widget)
{
    if (!widget)
        return false;
    if (auto* edit = qobject_cast<const QLineEdit*>(widget))
        return !edit->isReadOnly();
    if (auto* combo = qobject_cast<const QComboBox*>(widget))
        return combo->isEditable();
    return qobject_cast<const QAbstractSpinBox*>(widget) || qobject_cast<const QTextEdit*>(widget)
           || qobject_cast<const QPlainTextEdit*>(widget);
}

// The keys a number box edits with: digits, the decimal separator, minus.
bool Is_Edit_Key(int key)
{
    return (key >= Qt::Key_0 && key <= Qt::Key_9) || key == Qt::Key_Period || key == Qt::Key_Comma
           || key == Qt::Key_Minus;
}

} // namespace

// ---------------------------------------------------------------- keys

bool TForm_QuorelGAS::Keys_Blocked() const
{
    if (!PageControl_QuorelGAS->isEnabled())
        return true;
    for (const Page_Entry& entry : pages_)
        if (entry.page->Keys_Blocked())
            return true;
    return false;
}

bool TForm_QuorelGAS::FormKeyDown(QKeyEvent* event)
{
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (Keys_Blocked())
        return false;
    const int key = event->key();
    // A box that has the focus keeps the keys it edits with, on every tab.
    if (Is_Edit_Key(key) && Is_Text_Input(QApplication::focusWidget()))
        return false;
    const bool repeat = event->isAutoRepeat();
    // A number typed into a box counts before the key acts on the
    // configuration: T sends, S saves what the box shows.
    if (key == Qt::Key_T || key == Qt::Key_S || key == Qt::Key_R || key == Qt::Key_L || key == Qt::Key_D
        || (key >= Qt::Key_F1 && key <= Qt::Key_F10))
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(QApplication::focusWidget()))
            spin->interpretText();
    const bool arrow = key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
    if (repeat && !arrow)
        return true;   // held keys act once

    const Hot_Key page_key{key, bool(event->modifiers() & Qt::KeypadModifier), repeat};
    // The visible page first, then the window's own keys, then the keys that
    // a page takes whichever tab is shown.
    const int tab = Tab_Index(Current_Tab());
    if (tab < int(pages_.size()) && pages_[size_t(tab)].page->Page_Key(page_key))
        return true;
    if (Window_Key(page_key))
        return true;
    for (const Page_Entry& entry : pages_)
        if (entry.page->Window_Key(page_key))
            return true;
    return false;
}

bool TForm_QuorelGAS::Window_Key(const Hot_Key& key)
{
    if (key.Key >= Qt::Key_F1 && key.Key < Qt::Key_F1 + Tab_Count) {
        Select_Tab(Tab_At(key.Key - Qt::Key_F1));
        return true;
    }
    if (key.Key == Qt::Key_F10) {
        close();
        return true;
    }
    if (const int injector = Injector_Key(key.Key); injector >= 0) {
        if (Button_Gas_Fors[injector]->isEnabled())
            Button_Gas_Fors[injector]->click();
        return true;
    }
    if (key.Key == Qt::Key_A || (key.Key == Qt::Key_Asterisk && key.Keypad)) {
        if (Button_Gas_Fors_All->isEnabled())
            Button_Gas_Fors_All->click();
        return true;
    }
    switch (key.Key) {
    case Qt::Key_F: Toggle_Maximised(); return true;
    case Qt::Key_H: Open_Help(); return true;
    case Qt::Key_I: Button_About_DiagramClick(); return true;
    default: return false;
    }
}

void TForm_QuorelGAS::FormKeyUp(QKeyEvent* event)
{
    if (event->isAutoRepeat())
        return;
    const Hot_Key key{event->key(), bool(event->modifiers() & Qt::KeypadModifier), false};
    for (const Page_Entry& entry : pages_)
        entry.page->Key_Released(key);
}

bool TForm_QuorelGAS::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Panel_ConnectStatus && event->type() == QEvent::MouseButtonPress) {
        Actions.HEX_Loader.Run();
        return true;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return QMainWindow::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    // A key event travels up the parents when a control ignores it; act
    // only once, on the widget it was sent to first.
    auto* key = static_cast<QKeyEvent*>(event);
    if (event == last_key_event_ && type == last_key_type_ && key->key() == last_key_code_
        && key->timestamp() == last_key_time_ && last_key_receiver_ && widget->isAncestorOf(last_key_receiver_))
        return false;
    last_key_event_ = event;
    last_key_type_ = type;
    last_key_code_ = key->key();
    last_key_time_ = key->timestamp();
    last_key_receiver_ = widget;
    if (type == QEvent::KeyRelease) {
        FormKeyUp(key);
        return false;
    }
    if (!FormKeyDown(key))
        return false;
    // Letters and digits still reach a text input, as typed characters.
    const bool printable = !key->text().isEmpty() && key->text().at(0).isPrint();
    return !(printable && Is_Text_Input(QApplication::focusWidget()));
}

