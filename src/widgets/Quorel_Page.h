#pragma once

#include "core/Quorel_Owner.h"

#include <QStringList>

// A hot key as the pages see it.
struct Hot_Key
{
    int Key = 0;
    bool Keypad = false;
    bool Auto_Repeat = false;
};

// One tab of the main window. The main window makes the tab (its caption
// from the registered tab name), asks the pages in turn and knows nothing of
// their content: a new tab is a new page and one registration line. A page
// keeps its own texts in the selected language.
class Quorel_Page
{
public:
    virtual ~Quorel_Page() = default;

    // A key pressed while this page is shown; true when the page took it.
    virtual bool Page_Key(const Hot_Key& key) { return (void)key, false; }
    // A key of the whole window that this page acts on whichever tab is
    // shown; asked after the window's own keys.
    virtual bool Window_Key(const Hot_Key& key) { return (void)key, false; }
    virtual void Key_Released(const Hot_Key& key) { (void)key; }
    // Hot keys are off while one of the page's text boxes is being edited.
    virtual bool Keys_Blocked() const { return false; }
    // Names of the page's controls that need a connected ECU.
    virtual QStringList ECU_Controls() const { return {}; }
    virtual void Page_Shown() {}
    // A live sample was decoded while the page is shown.
    virtual void Show_Live() {}
};

// The commands of a page's R, T, S, L and D keys and buttons, each owned
// once by the program's wiring; unowned, a command does nothing.
struct Page_Commands
{
    Owner_Slot<void()> Defaults, Load, Save, Receive, Transmit;

    // D, L, S, R and T; false for any other key.
    bool Run_Key(int key) const
    {
        switch (key) {
        case Qt::Key_D: Defaults.Run(); return true;
        case Qt::Key_L: Load.Run(); return true;
        case Qt::Key_S: Save.Run(); return true;
        case Qt::Key_R: Receive.Run(); return true;
        case Qt::Key_T: Transmit.Run(); return true;
        default: return false;
        }
    }
};
