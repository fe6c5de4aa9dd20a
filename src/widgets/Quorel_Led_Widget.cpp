/*
 * Draws one lamp as a filled circle and keeps its on/off state in the accessible name.
 * Build_Led_Mimic lays seven lamps out in a row with their object names.
 */
#include "widgets/Quorel_Led_Widget.h"

#include "language/Quorel_Text.h"

#include <QPainter>

Led_Widget::Led_Widget(const QString& lamp_name, QWidget* parent) : QWidget(parent), lamp_name_(lamp_name)
{
    // Starts as Off, matching the grey default colour.
    setAccessibleName(lamp_name_ + ' ' + Text("Off"));
}

bool Led_Widget::Set_Lit(bool lit, const QColor& colour)
{
    // lit_ always follows the call, but the accessible name and repaint change only with the
    // colour; a lit change alone, with the same colour, leaves the name as it was.
    lit_ = lit;
    if (colour == colour_)
        return false;
    colour_ = colour;
    setAccessibleName(lamp_name_ + ' ' + (lit ? Text("On") : Text("Off")));
    // Counts the updates asked for, as Repaints_Asked reports.
    ++repaints_asked_;
    update();
    return true;
}

void Led_Widget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(colour_);
    // The diameter is the smaller side minus 2, centred, so the 1-pixel outline stays inside the
    // widget.
    const int d = qMin(width(), height()) - 2;
    painter.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
}

std::array<Led_Widget*, 7> Build_Led_Mimic(QWidget* parent, QPoint origin, int size)
{
    static const char* const lamps[7] = {"Red", "Green 1", "Green 2", "Green 3", "Green 4", "Green 5", "Yellow"};
    std::array<Led_Widget*, 7> leds{};
    for (int i = 0; i < 7; ++i) {
        leds[size_t(i)] = new Led_Widget(QLatin1String(lamps[i]), parent);
        leds[size_t(i)]->setObjectName(QLatin1String(Led_Names[size_t(i)]));
        // Lamps sit 4 px apart; for size 16, x offsets are 0, 20, 40 and so on.
        leds[size_t(i)]->setGeometry(origin.x() + i * (size + 4), origin.y(), size, size);
    }
    return leds;
}
