/*
 * Paints the scope in three layers, each scaled from design coordinates by Fx and Fy (widget size
 * over the geometry's image size). frame_ covers the whole widget and holds the scale columns and
 * captions. grid_ is opaque white and plot-sized. traces_ is transparent and plot-sized. The
 * Oscilloscope's signals drive the redraws: Scales_Changed redraws the frame, Plot_Changed redraws
 * grid and traces, and Point_Added adds one live segment. paintEvent composites the three layers
 * in that order.
 */
#include "scope/Quorel_Osc_Plot_Widget.h"

#include "language/Quorel_Text.h"
#include "scope/Quorel_Oscilloscope.h"

#include <QPaintEvent>
#include <QPainter>

#include <cstring>

namespace {

QFont Scale_Font(double f)
{
    QFont font;
    // The font is never smaller than 6 pixels.
    font.setPixelSize(qMax(6, int(10 * f)));
    font.setBold(true);
    return font;
}

} // namespace

Osc_Plot_Widget::Osc_Plot_Widget(Oscilloscope& scope, QWidget* parent) : QWidget(parent), scope_(scope)
{
    setObjectName(QStringLiteral("Image_OSC"));
    // paintEvent covers its whole area from frame_, which has the widget's size, so Qt need not
    // clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // The widget starts at the geometry's image size, so Fx and Fy are 1 until it is resized.
    resize(scope_.Geometry().Image_Width, scope_.Geometry().Image_Height);
    connect(&scope_, &Oscilloscope::Scales_Changed, this, &Osc_Plot_Widget::Redraw_Frame);
    connect(&scope_, &Oscilloscope::Plot_Changed, this, &Osc_Plot_Widget::Redraw_Plot);
    connect(&scope_, &Oscilloscope::Point_Added, this, &Osc_Plot_Widget::Add_Point);
    Redraw_Frame();
    Redraw_Plot();
}

double Osc_Plot_Widget::Fx() const { return double(width()) / scope_.Geometry().Image_Width; }
double Osc_Plot_Widget::Fy() const { return double(height()) / scope_.Geometry().Image_Height; }

QPoint Osc_Plot_Widget::Plot_Origin() const
{
    return {int(Osc_Geometry::Plot_Left * Fx()), int(Osc_Geometry::Plot_Top * Fy())};
}

QSize Osc_Plot_Widget::Plot_Size() const
{
    const Osc_Geometry& g = scope_.Geometry();
    // Hp + 1 rows keep the bottom line at y = Hp inside the layer. The size is at least 1 x 1.
    return {qMax(1, int(g.W * Fx())), qMax(1, int((g.Hp + 1) * Fy()))};
}

int Osc_Plot_Widget::Point_X(int k, qint64 first) const
{
    // Every point at its place in the run, so that a scroll moves the
    // picture by whole pixels and a full redraw puts it at the same place.
    const double s = scope_.Time().s, f = Fx();
    // Both positions are rounded in run coordinates before subtracting. With s = 6.22, f = 1,
    // first = 3 and k = 1: 24 - 18 = 6.
    const qint64 x = qint64((first + k) * s), x0 = qint64(first * s);
    return int(qint64(x * f) - qint64(x0 * f));
}

int Osc_Plot_Widget::Point_Y(int y) const { return int(y * Fy()); }

void Osc_Plot_Widget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Redraw_Frame();
    Redraw_Plot();
}

void Osc_Plot_Widget::Redraw_Frame()
{
    const Osc_Geometry& g = scope_.Geometry();
    const double fx = Fx(), fy = Fy();
    // The frame layer is as large as the widget and is painted in design coordinates through
    // scale().
    frame_ = QImage(size(), QImage::Format_RGB32);
    frame_.fill(palette().color(QPalette::Window));
    QPainter p(&frame_);
    p.scale(fx, fy);
    p.setFont(Scale_Font(1.0));
    // The frame around plot and scales.
    p.setPen(QPen(Qt::black, 2));
    // The frame is open at the top: a left edge, the bottom and a right edge.
    p.drawPolyline(QPolygon({QPoint(20, 20), QPoint(20, g.Hp + 30), QPoint(g.W + 90, g.Hp + 30),
                             QPoint(g.W + 90, 20)}));
    const QFontMetrics metrics(p.font());
    const auto text_at = [&](int x, int y, const QString& text, const QColor& colour) {
        p.setPen(colour);
        p.drawText(QRect(x, y, metrics.horizontalAdvance(text) + 2, metrics.height()), Qt::AlignLeft | Qt::AlignTop,
                   text);
    };
    text_at(1, 1, Menu_Text("Dim_MS_Short"), Osc_Injection_Colour);
    text_at(24, 1, Menu_Text("Dim_RPM_Short"), Channel_Info(Osc_Channel::RPM).Colour);
    text_at(g.W + 57, 1, Menu_Text("Dim_Bar_Long"), Channel_Info(Osc_Channel::Pressure).Colour);
    text_at(g.W + 90, 1, Menu_Text("Dim_Degree_Short"), Channel_Info(Osc_Channel::AUX1).Colour);
    text_at(g.W + 108, 1, QStringLiteral(",") + Menu_Text("Dim_Volt_Short"), Channel_Info(Osc_Channel::Power).Colour);
    p.setPen(QPen(Qt::black, 1));
    // Tick marks on both sides at every division line.
    for (int i = 0; i <= g.D; ++i) {
        const int y = g.Hp + 20 - 15 * i;
        p.drawLine(17, y, 23, y);
        p.drawLine(g.W + 87, y, g.W + 93, y);
    }
    for (const Osc_Scale_Label& label : Scale_Labels(g, scope_.Scales()))
        text_at(label.X, label.Y, label.Text, label.Colour);
    p.end();
    // The accessible name is set again with each frame, so it follows Text().
    setAccessibleName(Text("Oscilloscope"));
    update();
}

void Osc_Plot_Widget::Redraw_Grid()
{
    const Osc_Geometry& g = scope_.Geometry();
    // The grid changes with the size and its check box only.
    if (grid_.size() == Plot_Size() && grid_shown_ == scope_.Grid() && grid_d_ == g.D)
        return;
    grid_shown_ = scope_.Grid();
    grid_d_ = g.D;
    grid_ = QImage(Plot_Size(), QImage::Format_RGB32);
    grid_.fill(Qt::white);
    // With the grid off, the layer stays plain white.
    if (!scope_.Grid())
        return;
    QPainter p(&grid_);
    p.scale(Fx(), Fy());
    // A pen width of 0 is cosmetic: the dotted lines stay one pixel wide after scaling.
    p.setPen(QPen(Qt::black, 0, Qt::DotLine));
    for (int j = 0; j <= g.D; ++j)
        p.drawLine(0, g.Hp - 15 * j, g.W, g.Hp - 15 * j);
    std::vector<int> xs = scope_.Time().Grid_X(g.W);
    // The plot edges x = 0 and x = W - 1 are added to the nine inner lines.
    xs.insert(xs.begin(), 0);
    xs.push_back(g.W - 1);
    for (int x : xs)
        p.drawLine(x, 0, x, g.Hp);
}

void Osc_Plot_Widget::Draw_Segment(QPainter& p, int channel, int k)
{
    // Only set 0, the live trace, gets single segments.
    const Osc_Trace& trace = scope_.Trace(0);
    const qint64 first = trace.First();
    p.drawLine(Point_X(k - 1, first), Point_Y(trace.Y(channel, k - 1)), Point_X(k, first),
               Point_Y(trace.Y(channel, k)));
}

namespace {

QPen Trace_Pen(int channel, bool dash_dot, double f)
{
    return dash_dot ? QPen(Channel_Info(channel).Colour, qMax(1, int(f)), Qt::DashDotLine)
                    : QPen(Channel_Info(channel).Colour, qMax(2, int(2 * f + 0.5)), Qt::SolidLine, Qt::RoundCap);
}

} // namespace

void Osc_Plot_Widget::Redraw_Traces()
{
    // The layer is transparent, so the grid shows through wherever no trace lies.
    traces_ = QImage(Plot_Size(), QImage::Format_ARGB32_Premultiplied);
    traces_.fill(Qt::transparent);
    QPainter p(&traces_);
    for (const Oscilloscope::Drawn_Set& drawn : scope_.Drawn_Sets()) {
        const Osc_Trace& trace = scope_.Trace(drawn.Set);
        // A line needs at least two points.
        if (trace.Last() < 1)
            continue;
        const qint64 first = trace.First();
        QPolygon line(trace.Count());
        for (int c = 0; c < Osc_Channel_Count; ++c) {
            if (!drawn.View[size_t(c)])
                continue;
            for (int k = 0; k <= trace.Last(); ++k)
                line.setPoint(k, Point_X(k, first), Point_Y(trace.Y(c, k)));
            p.setPen(Trace_Pen(c, drawn.Dash_Dot, Fx()));
            p.drawPolyline(line);
        }
    }
}

void Osc_Plot_Widget::Redraw_Plot()
{
    Redraw_Grid();
    Redraw_Traces();
    last_update_ = QRect(Plot_Origin(), Plot_Size());
    update(last_update_);
}

void Osc_Plot_Widget::Add_Point(bool scrolled)
{
    const Osc_Trace& trace = scope_.Trace(0);
    const int k = trace.Last();
    if (k < 1)
        return;
    // After a resize the old layer no longer fits, so it is rebuilt in full rather than shifted.
    if (traces_.size() != Plot_Size())
        return Redraw_Plot();
    const qint64 first = trace.First();
    QRect dirty;
    if (scrolled) {
        // Everything moves left by the width the oldest point took; the
        // strip that comes free on the right is cleared.
        const int dx = qBound(0, Point_X(1, first - 1), traces_.width());
        const int keep = traces_.width() - dx;
        constexpr int Pixel_Bytes = 4;
        for (int y = 0; y < traces_.height(); ++y) {
            uchar* row = traces_.scanLine(y);
            // Source and target overlap, so memmove is used. Each ARGB32 pixel is 4 bytes, and
            // each row is addressed through scanLine.
            std::memmove(row, row + dx * Pixel_Bytes, size_t(keep) * Pixel_Bytes);
            // Zero is transparent in premultiplied ARGB, so the freed strip shows the grid again.
            std::memset(row + keep * Pixel_Bytes, 0, size_t(dx) * Pixel_Bytes);
        }
        dirty = QRect(Plot_Origin(), Plot_Size());
    }
    QPainter p(&traces_);
    const std::vector<Oscilloscope::Drawn_Set> drawn = scope_.Drawn_Sets();
    // The new segments use the first drawn set's channel flags. With no drawn set, no channel is
    // drawn.
    const std::array<bool, Osc_Channel_Count> view = drawn.empty() ? std::array<bool, Osc_Channel_Count>{} : drawn.front().View;
    int top = traces_.height(), bottom = 0;
    for (int c = 0; c < Osc_Channel_Count; ++c) {
        if (!view[size_t(c)])
            continue;
        p.setPen(Trace_Pen(c, false, Fx()));
        Draw_Segment(p, c, k);
        // top and bottom collect the vertical extent of the new segments for the dirty rectangle.
        top = qMin(top, qMin(Point_Y(trace.Y(c, k - 1)), Point_Y(trace.Y(c, k))));
        bottom = qMax(bottom, qMax(Point_Y(trace.Y(c, k - 1)), Point_Y(trace.Y(c, k))));
    }
    p.end();
    if (!scrolled) {
        // The margin covers the pen's width and its round caps.
        const int pen = int(2 * Fx()) + 3;
        // Plot coordinates move into widget coordinates and are clipped to the plot.
        dirty = QRect(QPoint(Point_X(k - 1, first) - pen, top - pen), QPoint(Point_X(k, first) + pen, bottom + pen))
                    .translated(Plot_Origin())
                    .intersected(QRect(Plot_Origin(), Plot_Size()));
    }
    last_update_ = dirty;
    if (!dirty.isEmpty())
        update(dirty);
}

void Osc_Plot_Widget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect area = event->rect();
    // frame_ has the widget's size, so the same rectangle serves as source.
    p.drawImage(area, frame_, area);
    const QRect plot(Plot_Origin(), Plot_Size());
    const QRect inside = area.intersected(plot);
    if (inside.isEmpty())
        return;
    // Layer coordinates start at the plot origin. The traces are drawn over the grid.
    const QRect source = inside.translated(-plot.topLeft());
    p.drawImage(inside, grid_, source);
    p.drawImage(inside, traces_, source);
}
