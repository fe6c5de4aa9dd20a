#pragma once

// The whole main window over the simulated ECU on the virtual line and
// the virtual clock, shown and active, for tests of a tab in its place.

#include "link/Connect_Rig.h"

#include "app/Quorel_Main_Form.h"

#include <QApplication>
#include <QTabWidget>

#include <memory>

namespace {

struct Window_Rig : Connect_Rig
{
    std::unique_ptr<TForm_QuorelGAS> window;

    explicit Window_Rig(const QByteArray& extra_ini = {}) : Connect_Rig({}, "Full_Screen False\r\n" + extra_ini)
    {
        window = std::make_unique<TForm_QuorelGAS>(*context);
        window->show();
        QApplication::setActiveWindow(window.get());
        Settle();
    }
    ~Window_Rig() { window.reset(); }

    // Events handled and a few clock steps taken.
    void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            QApplication::processEvents();
            clock.Advance(10);
        }
    }

    template <class T = QWidget> T* Find(const QString& name) const { return window->findChild<T*>(name); }
    QTabWidget* Pages() const { return Find<QTabWidget>("PageControl_QuorelGAS"); }
};

} // namespace
