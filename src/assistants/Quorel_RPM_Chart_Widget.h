#pragma once

#include <QWidget>

class RPM_Sweep_Chart;

// The sweep chart: measured speed against the threshold's index.
class RPM_Chart_Widget : public QWidget
{
public:
    RPM_Chart_Widget(const RPM_Sweep_Chart& chart, QWidget* parent = nullptr);

    // Plot corners and the x of an index, for a widget of this size.
    struct Plot
    {
        int Left, Right, Top, Bottom;
        int X(int index) const { return int(index * double(Right - Left) / 64.0) + Left; }
    };
    static Plot Plot_Of(int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const RPM_Sweep_Chart& chart_;
};
