/*
 * Draws the sweep chart from an RPM_Sweep_Chart held by reference, reading it afresh on each
 * repaint, so an owner that changes the chart must call update() to show it. Plot_Of turns the
 * widget size into the plot corners, and Plot::X places a sample index between them. paintEvent
 * draws both axes first, scales the vertical axis so the largest sample reaches the top, then
 * joins samples 1 to Current with a line. If nothing has been measured yet, only the axes are
 * drawn.
 */
#include "assistants/Quorel_RPM_Chart_Widget.h"

#include "assistants/Quorel_RPM_Sweep.h"

#include <QPainter>

RPM_Chart_Widget::RPM_Chart_Widget(const RPM_Sweep_Chart& chart, QWidget* parent) : QWidget(parent), chart_(chart)
{
    setObjectName(QStringLiteral("Image_RPM"));
    setAccessibleName(QStringLiteral("R.P.M."));
}

RPM_Chart_Widget::Plot RPM_Chart_Widget::Plot_Of(int w, int h)
{
    // The margins are 7% left, 3% right and 7% at the top and bottom. At 536 x 282: Left 37, Right
    // 520, Top 19, Bottom 263. X(64) then lands exactly on Right, and X(32) lands at 278.
    return {w * 7 / 100, w - w * 3 / 100, h * 7 / 100, h - h * 7 / 100};
}

void RPM_Chart_Widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    const Plot plot = Plot_Of(width(), height());
    p.setPen(Qt::black);
    p.drawLine(plot.Left, plot.Bottom, plot.Right, plot.Bottom);
    p.drawLine(plot.Left, plot.Bottom, plot.Left, plot.Top);
    QFont small = font();
    small.setPointSize(7);
    p.setFont(small);

    // Horizontal axis: a tick at every index, long ones at the labelled volts.
    const struct
    {
        int index;
        const char* text;
    } labels[] = {{10, "1"}, {20, "2"}, {30, "3"}, {34, "5"}, {44, "10"}, {54, "15"}, {64, "20"}};
    // Indices start at 1, so index 0 sits on the vertical axis and gets its own "0" label below.
    for (int i = 1; i <= RPM_Sweep_Chart::Samples; ++i) {
        const int x = plot.X(i);
        int length = 3;
        for (const auto& l : labels)
            if (l.index == i) {
                length = 7;
                p.drawText(QRect(x - 12, plot.Bottom + 6, 24, 12), Qt::AlignCenter, QString::fromLatin1(l.text));
            }
        p.drawLine(x, plot.Bottom, x, plot.Bottom + length);
    }
    p.drawText(QRect(plot.Left - 12, plot.Bottom + 6, 24, 12), Qt::AlignCenter, QStringLiteral("0"));
    p.drawText(QRect(plot.Right + 6, plot.Bottom - 6, 12, 12), Qt::AlignCenter, QStringLiteral("V"));

    // Vertical axis: the largest sample reaches the top.
    const int current = std::min(chart_.Current(), int(RPM_Sweep_Chart::Samples));
    const int largest_index = chart_.Largest_Index();
    // Largest_Index 0 is taken as no sample, which gives a flat scale of zeros.
    const int largest = largest_index > 0 ? chart_.Sample(largest_index) : 0;
    const int span = plot.Bottom - plot.Top;
    for (int k = 1; k <= 10; ++k) {
        const int y = plot.Bottom - span * k / 10;
        p.drawLine(plot.Left - 4, y, plot.Left, y);
        // The label uses integer division before multiplying. For a largest sample of 2345, the
        // steps are 234 and the top label reads 2340, not 2345.
        p.drawText(QRect(0, y - 6, plot.Left - 5, 12), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(largest / 10 * k));
    }
    p.drawText(QRect(plot.Left + 4, 0, 80, plot.Top), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("R.P.M."));
    // Returning here keeps the axes and labels but draws no curve or dotted guides.
    if (current < 1)
        return;
    // With largest 0 every point sits on the bottom axis, which avoids dividing by zero.
    auto y_of = [&](int value) { return largest > 0 ? plot.Bottom - int(double(value) * span / largest) : plot.Bottom; };
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::blue, 2));
    QPoint previous;
    for (int i = 1; i <= current; ++i) {
        const QPoint point(plot.X(i), y_of(chart_.Sample(i)));
        if (i > 1)
            p.drawLine(previous, point);
        p.drawEllipse(point, 2, 2);
        previous = point;
    }
    // The current sample joined to both axes.
    p.setPen(QPen(Qt::gray, 1, Qt::DotLine));
    p.drawLine(previous, QPoint(previous.x(), plot.Bottom));
    p.drawLine(previous, QPoint(plot.Left, previous.y()));
}
