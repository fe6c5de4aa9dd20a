#pragma once

#include <QImage>
#include <QWidget>

class Oscilloscope;

// Image_OSC: the scale columns around the plot, the grid and the traces.
// The frame is drawn on rescale only; the grid lies under a transparent
// trace layer. A live point draws its new segments alone, and when the
// screen is full the trace layer moves left by whole pixels and only what
// scrolled in is drawn.
class Osc_Plot_Widget : public QWidget
{
    Q_OBJECT
public:
    explicit Osc_Plot_Widget(Oscilloscope& scope, QWidget* parent = nullptr);

    // The frame (scale columns, captions) in the language selected now.
    void Redraw_Frame();
    // Grid and every trace.
    void Redraw_Plot();
    // The newest live point.
    void Add_Point(bool scrolled);

    const QImage& Frame_Picture() const { return frame_; }
    const QImage& Trace_Picture() const { return traces_; }
    // The plot's top-left corner and the horizontal place of a point, in
    // widget pixels.
    QPoint Plot_Origin() const;
    int Point_X(int k, qint64 first) const;
    int Point_Y(int y) const;
    QRect Last_Update() const { return last_update_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void Redraw_Grid();
    void Redraw_Traces();
    // The live set's segment from point k - 1 to point k.
    void Draw_Segment(class QPainter& p, int channel, int k);
    double Fx() const;
    double Fy() const;
    QSize Plot_Size() const;

    Oscilloscope& scope_;
    QImage frame_;
    QImage grid_;
    bool grid_shown_ = false;
    int grid_d_ = 0;
    QImage traces_;
    QRect last_update_;
};
