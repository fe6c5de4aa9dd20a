#pragma once

// The composed program as the installer meets it: the main window with its
// dialogs, started as the program starts, on a virtual line whose far end
// is the simulated ECU, on the virtual clock. A journey is operated only by
// keys, clicks and the ECU's answers; what reached the ECU is read from the
// simulator.

#include "link/Connect_Rig.h"

#include "Quorel_Offscreen_Window.h"

#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Main_Form.h"
#include "Replace_Owner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinter>
#include <QSpinBox>
#include <QTabWidget>

#include <functional>
#include <memory>

namespace {

struct Journey_Rig : Connect_Rig
{
    std::unique_ptr<TForm_QuorelGAS> window;
    QStringList opened;           // documents the desktop's open action got
    int file_dialogs = 0;         // open-file dialogs shown (none answered)
    QStringList save_proposals;   // the report's save dialogs shown, with the path each proposed
    QString save_answer;          // the path they answer; empty: cancelled
    int print_dialogs = 0;        // print dialogs shown
    QString print_to;             // the printer they choose prints into this PDF; empty: cancelled
    QStringList errors_shown;     // the report's error messages
    quint64 key_time = 0;         // every key event its own time, as from the keyboard

    // before_start: puts files into the program folder before the program starts.
    explicit Journey_Rig(const QByteArray& extra_ini = {}, const Sim_Ecu_Config& config = {},
                         const std::function<void(const QString& program_folder)>& before_start = {})
        : Connect_Rig(config, "Full_Screen False\r\n" + extra_ini)
    {
        if (before_start)
            before_start(dir.path());
        window = std::make_unique<TForm_QuorelGAS>(*context);
        Replace_Owner(window->Open_Url, [this](const QUrl& url) {
            opened.append(url.toLocalFile());
            return true;
        });
        Replace_Owner(window->Open_File_Dialog, [this](QWidget*, const QString&, const QString&, const QString&) {
            ++file_dialogs;
            return QString();
        });
        Replace_Owner(window->Report_Dialogs.Save_File,
                      [this](QWidget*, const QString&, const QString& proposal, const QString&) {
                          save_proposals.append(proposal);
                          return save_answer;
                      });
        Replace_Owner(window->Report_Dialogs.Choose_Printer, [this](QPrinter& printer, QWidget*) {
            ++print_dialogs;
            if (print_to.isEmpty())
                return false;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(print_to);
            return true;
        });
        Replace_Owner(window->Report_Dialogs.Show_Error,
                      [this](QWidget*, const QString& text) { errors_shown.append(text); });
        Start_Offscreen_Window(*window);
        Settle();
    }
    ~Journey_Rig() { window.reset(); }

    // Events handled and a few clock steps taken.
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.Advance(10);
        }
    }

    // Advances in short slices, handling events, until pred holds; false
    // after limit_ms.
    bool Run_Until(const std::function<bool()>& pred, qint64 limit_ms = 10000)
    {
        return Run_Virtual_Until(clock, pred, limit_ms);
    }
    void Run(qint64 ms) { Run_Until([] { return false; }, ms); }

    // Connected, the whole ECU read and the polling list running.
    bool Connected_And_Polling(qint64 limit_ms = 20000)
    {
        return Run_Until([this] { return context->Link.ECU_Connected; }, limit_ms) && Idle(limit_ms);
    }
    // Nothing waits, not even an edit's immediate transmission, and the
    // polling list runs.
    bool Idle(qint64 limit_ms = 20000)
    {
        const bool idle = Run_Until(
            [this] {
                return !context->Editor.Timer_Transmit_Now.Enabled() && context->Link.Pending_Request() == 0
                       && context->Link.Sequence.Polling();
            },
            limit_ms);
        Run(300);
        return idle;
    }

    // ---- the keyboard

    QWidget* Key_Target() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus : window.get();
    }
    void Key_Down(int key, const QString& text = QString(), bool repeat = false)
    {
        Send_Key(Key_Target(), QEvent::KeyPress, key, text, ++key_time, repeat);
    }
    void Key_Up(int key, const QString& text = QString())
    {
        Send_Key(Key_Target(), QEvent::KeyRelease, key, text, ++key_time);
    }
    void Key(int key, const QString& text = QString())
    {
        Key_Down(key, text);
        Key_Up(key, text);
        QApplication::processEvents();
    }
    // Each character as its key, into whatever has the focus.
    void Type(const QString& text)
    {
        for (const QChar c : text) {
            int key = c.toUpper().unicode();
            if (c == QChar('.'))
                key = Qt::Key_Period;
            else if (c == QChar(','))
                key = Qt::Key_Comma;
            else if (c == QChar('-'))
                key = Qt::Key_Minus;
            Key(key, QString(c));
        }
    }
    // F1 .. F8: the tabs.
    void Tab(Tab_Id tab) { Key(Qt::Key_F1 + Tab_Index(tab)); Settle(); }
    Tab_Id Shown_Tab() const { return Tab_At(Find<QTabWidget>("PageControl_QuorelGAS")->currentIndex()); }

    // A click into a box, and all its text selected, as a double click does.
    void Into(const char* name)
    {
        QWidget* box = Find(name);
        ASSERT_NE(box, nullptr) << name;
        ASSERT_TRUE(box->isVisible() && box->isEnabled()) << name;
        box->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        if (auto* spin = qobject_cast<QAbstractSpinBox*>(box))
            spin->selectAll();
        else if (auto* edit = qobject_cast<QLineEdit*>(box))
            edit->selectAll();
    }

    // ---- the mouse

    void Click(const char* name)
    {
        auto* button = Find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name;
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name;
        button->click();
        Settle();
    }
    // An entry of the Configuration tab's option list, by its row.
    void Option(int row)
    {
        auto* list = Find<QListWidget>("ListBox_CFG_Options");
        ASSERT_NE(list, nullptr);
        list->setCurrentRow(row);
        Settle();
    }

    template <class T = QWidget> T* Find(const QString& name) const
    {
        if (T* found = window->findChild<T*>(name))
            return found;
        // The dialogs are windows of their own.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != window.get())
                if (T* found = top->findChild<T*>(name))
                    return found;
        return nullptr;
    }

    // ---- the ECU's side

    // Writes of a command since index from.
    int Count(int command, size_t from = 0) const
    {
        int n = 0;
        for (int c : Commands(from))
            n += c == command;
        return n;
    }
    quint16 ECU_Parameter(char code) const
    {
        const auto& parameters = ecu->Store().Parameters;
        const auto it = parameters.find(quint8(code));
        return it == parameters.end() ? 0xFFFF : it->second;
    }
};

} // namespace
