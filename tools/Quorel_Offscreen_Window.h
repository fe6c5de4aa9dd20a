#pragma once

// The main window run offscreen on the virtual clock, as the help pictures and the journey tests run it.

#include <QEvent>
#include <QString>
#include <QtGlobal>

#include <functional>

class QWidget;
class TForm_QuorelGAS;
class Virtual_Clock;

// Starts the window as the program starts it: its dialogs made, the
// start-up run, shown and the active window.
void Start_Offscreen_Window(TForm_QuorelGAS& window);

// Advances the virtual clock in 20 ms steps, handling the events after
// each, until done() holds; false once limit_ms have passed without it.
bool Run_Virtual_Until(Virtual_Clock& clock, const std::function<bool()>& done, qint64 limit_ms);

// One key event sent to target, stamped with time as the keyboard would.
void Send_Key(QWidget* target, QEvent::Type type, int key, const QString& text, quint64 time, bool repeat = false);
