// The main window run offscreen on the virtual clock: its start, the clock's run and key events.

#include "Quorel_Offscreen_Window.h"

#include "app/Quorel_Main_Form.h"
#include "core/Quorel_Clock.h"

#include <QApplication>
#include <QKeyEvent>

// Drives the main window offscreen: it starts the window, steps the virtual clock while handling
// the events each step releases, and delivers made-up key events straight to a widget.
void Start_Offscreen_Window(TForm_QuorelGAS& window)
{
    window.Create_Dialogs();
    window.Start_Up();
    window.show();
    QApplication::setActiveWindow(&window);
}

bool Run_Virtual_Until(Virtual_Clock& clock, const std::function<bool()>& done, qint64 limit_ms)
{
    // The deadline is fixed on entry and counts virtual time only; done() is tested first, so a
    // condition already true returns true even when limit_ms is zero.
    const qint64 end = clock.Now_Ms() + limit_ms;
    while (!done()) {
        if (clock.Now_Ms() >= end)
            return false;
        // With limit_ms 50, steps reach 20, 40 and 60; done() gets one last check at 60 before the
        // deadline ends the loop.
        clock.Advance(20);
        QApplication::processEvents();
    }
    return true;
}

void Send_Key(QWidget* target, QEvent::Type type, int key, const QString& text, quint64 time, bool repeat)
{
    QKeyEvent event(type, key, Qt::NoModifier, text, repeat);
    // sendEvent delivers at once, so the event can live on the stack, and the key timing follows
    // the caller's time rather than the wall clock.
    event.setTimestamp(time);
    QApplication::sendEvent(target, &event);
}
