/*
 * Sets a widget's text colour through its own palette. An invalid colour falls back to the
 * parent's window-text colour, or to the application's when there is no parent.
 */
#include "widgets/Quorel_Text_Colour_Widget.h"

#include <QApplication>
#include <QPalette>
#include <QWidget>

void Set_Text_Colour(QWidget* widget, const QColor& colour)
{
    const QWidget* parent = widget->parentWidget();
    const QColor shown = colour.isValid() ? colour
                         : parent         ? parent->palette().color(QPalette::WindowText)
                                          : QApplication::palette().color(QPalette::WindowText);
    QPalette palette = widget->palette();
    // Returns before setPalette when the colour is already shown, so an unchanged colour applies
    // no palette change.
    if (palette.color(QPalette::WindowText) == shown)
        return;
    palette.setColor(QPalette::WindowText, shown);
    widget->setPalette(palette);
}
