/*
 * Paints the calibration map as a graph from two cached images and passes mouse input to the
 * calibration editor. Redraw_Frame renders the title and scales into frame_, and Redraw_Map
 * renders grid, selection, curve and points into plot_, both at the widget's current pixel size by
 * scaling the painter from the design size. paintEvent only copies those images and draws the live
 * point on top. The editor's Redraw_Needed and Display_Changed signals drive Redraw_Map and
 * Show_Display, a language change redraws both images, and so does a resize, because their pixel
 * size follows the widget's.
 */
#include "calibration/Quorel_Calibration_Graph_Widget.h"

#include "calibration/Quorel_Calibration_Colours.h"
#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "core/Quorel_Live_Data.h"
#include "language/Quorel_Apply_Texts.h"
#include "language/Quorel_Text.h"

#include <QLocale>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

namespace {

using Editor = Calibration_Editor;

using Calibration_Colours::Face;
using Calibration_Colours::Magenta;
using Calibration_Colours::Mint;
using Calibration_Colours::Point_Yellow;
using Calibration_Colours::Yellow;
const QColor Blue{0x00, 0x00, 0xFF};
const QColor Live_Green{0x00, 0x80, 0x00};

// The plot's place in design coordinates of the whole image; Widget_Rect turns it into widget
// pixels, and the plot-relative scene points are offset by its top-left.
constexpr QRect Plot_Rect{Editor::Plot_Left, Editor::Plot_Top, Editor::Plot_Width, Editor::Plot_Height};

// A dot or circle as the graph draws them: an ellipse of the radius with a
// pen of the width.
void Ring(QPainter& p, const QPoint& centre, int radius, int pen_width, const QColor& colour)
{
    // With no brush only the outline is stroked, so a small radius with a wide pen reads as a
    // filled dot.
    p.setPen(QPen(colour, pen_width));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, radius, radius);
}

QFont Title_Font()
{
    QFont font;
    font.setPointSize(10);
    font.setBold(true);
    return font;
}

QFont Scale_Font()
{
    QFont font;
    font.setPixelSize(11);
    return font;
}

} // namespace

Calibration_Graph_Widget::Calibration_Graph_Widget(const Calibration_Map& map, Calibration_Editor& editor,
                                                   const Live_Data_Record& live, QWidget* parent)
    : QWidget(parent), map_(map), editor_(editor), live_(live)
{
    setObjectName(QStringLiteral("Image_CLB"));
    // paintEvent covers every pixel of its region, from frame_ outside the plot and plot_ inside
    // it, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Moves are delivered with no button held too, so the editor sees the pointer while hovering.
    setMouseTracking(true);
    resize(Editor::Image_Width, Editor::Image_Height);
    connect(&editor_, &Calibration_Editor::Redraw_Needed, this, &Calibration_Graph_Widget::Redraw_Map);
    connect(&editor_, &Calibration_Editor::Display_Changed, this, &Calibration_Graph_Widget::Show_Display);
    live_point_ = Compute_Live_Point();
    Redraw_Frame();
    Redraw_Map();
    // The title's words come from Text, so a language change repaints the frame, and the plot with
    // it.
    texts_listener_ = std::make_unique<Texts_Listener>([this]() {
        Redraw_Frame();
        Redraw_Map();
    });
}

Calibration_Graph_Widget::~Calibration_Graph_Widget() = default;

void Calibration_Graph_Widget::Set_Grid(bool on)
{
    // An unchanged setting skips the redraw.
    if (grid_ == on)
        return;
    grid_ = on;
    Redraw_Map();
}

void Calibration_Graph_Widget::Redraw_Frame()
{
    const int W = Editor::Image_Width, H = Editor::Image_Height;
    const int plot_w = Editor::Plot_Width, plot_h = Editor::Plot_Height;
    // The image is made at the widget's size and the painter scaled from the design size, so
    // everything below is written in design coordinates.
    frame_ = QImage(size(), QImage::Format_RGB32);
    QPainter p(&frame_);
    p.scale(double(width()) / W, double(height()) / H);
    p.fillRect(0, 0, W, H, Face);
    // The yellow band under the plot, starting 20 design pixels below it, holds the petrol scale.
    p.fillRect(0, plot_h + 20, W, H - (plot_h + 20), Yellow);

    // Title: Diagram Petrol - Factor, each word on its colour.
    p.setFont(Title_Font());
    const QFontMetrics title(p.font());
    const std::pair<QString, QColor> parts[] = {
        {Text("Diagram") + QLatin1Char(' '), Face},
        {Text("Petrol"), Yellow},
        {QStringLiteral(" - "), Face},
        {Text("Factor"), Mint},
    };
    int title_width = 0;
    for (const auto& [text, colour] : parts)
        title_width += title.horizontalAdvance(text);
    // Centred on the whole image width, then shifted 10 design pixels right.
    int x = (W - title_width) / 2 + 10;
    QString title_text;
    for (const auto& [text, colour] : parts)
        title_text += text;
    setAccessibleName(title_text);
    p.setPen(Qt::black);
    // Each word's box is exactly as wide as its text, so the coloured boxes join into one strip.
    for (const auto& [text, colour] : parts) {
        const QRect box(x, 3, title.horizontalAdvance(text), title.height());
        p.fillRect(box, colour);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, text);
        x += box.width();
    }

    // Petrol scale under the plot, in ms.
    p.setFont(Scale_Font());
    const QFontMetrics scale(p.font());
    for (int ms = 0; ms <= 25; ms += 5) {
        const QString text = QString::number(ms);
        // Two-digit labels start 4 pixels further left than one-digit ones, for their wider text:
        // 5 ms sits at X_Of(5000) + 26, 10 ms at X_Of(10000) + 22.
        const int left = Editor::X_Of(ms * 1000) + (ms < 10 ? 26 : 22);
        p.drawText(QRect(left, plot_h + 23, scale.horizontalAdvance(text) + 2, scale.height()),
                   Qt::AlignLeft | Qt::AlignTop, text);
    }
    // Factor scale on both sides.
    p.fillRect(0, Editor::Plot_Top, Editor::Plot_Left, plot_h, Mint);
    p.fillRect(plot_w + Editor::Plot_Left, Editor::Plot_Top, W - (plot_w + Editor::Plot_Left), plot_h, Mint);
    const QLocale locale;
    // Labels 0.20 to 1.80 in steps of 0.20, factors being in 1/10000; the locale picks the decimal
    // separator.
    for (int f = 2000; f <= 18000; f += 2000) {
        const QString text = locale.toString(f / 10000.0, 'f', 2);
        const int top = Editor::Y_Of(f) + 12;
        for (int left : {1, plot_w + 31})
            p.drawText(QRect(left, top, Editor::Plot_Left - 1, scale.height()), Qt::AlignLeft | Qt::AlignTop, text);
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(Qt::NoBrush);
    p.drawRect(0, 0, W - 1, H - 1);
    p.end();
    // The whole widget is invalidated, since the frame surrounds the plot.
    update();
}

void Calibration_Graph_Widget::Redraw_Map()
{
    const QRect target = Widget_Rect(Plot_Rect);
    // plot_ is reallocated only when the plot's pixel size changes; otherwise it is fully
    // overpainted below.
    if (plot_.size() != target.size())
        plot_ = QImage(target.size(), QImage::Format_RGB32);
    // The scene holds grid lines, curve, markers and live point in plot-relative design
    // coordinates; gas mode comes from the live work mode.
    const Graph_Scene scene = Make_Graph_Scene(map_, editor_, live_.Petrol_Mean, live_.Factor,
                                               live_.Work_Mode == Live_Data_Record::Mode_Gas);
    QPainter p(&plot_);
    p.scale(double(target.width()) / Editor::Plot_Width, double(target.height()) / Editor::Plot_Height);
    p.fillRect(0, 0, Editor::Plot_Width, Editor::Plot_Height, Face);
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(0, 0, Editor::Plot_Width - 1, Editor::Plot_Height - 1);
    if (grid_) {
        // Width 0 is a cosmetic pen, one pixel at any scale; antialiasing is turned on only after
        // the grid.
        p.setPen(QPen(Qt::black, 0, Qt::DotLine));
        for (int x : scene.Grid_X)
            p.drawLine(x, 0, x, Editor::Plot_Height);
        for (int y : scene.Grid_Y)
            p.drawLine(0, y, Editor::Plot_Width, y);
    }
    p.setRenderHint(QPainter::Antialiasing);
    if (scene.Has_Selection_Rect) {
        p.setPen(QPen(Blue, 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(scene.Selection_Rect);
    }
    p.setPen(QPen(Magenta, 2));
    p.drawPolyline(scene.Curve);
    for (int k = 0; k < int(scene.Markers.size()); ++k) {
        const QPoint centre = scene.Markers[size_t(k)];
        // Highlights are drawn first as thick dots so the point's ring and yellow centre lie on
        // top; a break point at index 0 gets no mark.
        if (k == scene.Break_Point && k > 0)
            Ring(p, centre, 2, 12, Qt::black);
        if (k == scene.Selected)
            Ring(p, centre, 2, 12, Blue);
        Ring(p, centre, 6, 2, Qt::black);
        Ring(p, centre, 2, 4, Point_Yellow);
    }
    p.end();
    // Stored in whole-image design coordinates, the ones paintEvent scales from.
    live_point_ = scene.Live_Point + Plot_Rect.topLeft();
    // The values drawn are remembered so Live_Sample can spot a map changed without a
    // Redraw_Needed.
    drawn_petrol_ = map_.Petrol_Time;
    drawn_factor_ = map_.Factor;
    // Only the plot is repainted; the live point lies inside it and is redrawn by paintEvent.
    update(target);
}

void Calibration_Graph_Widget::Live_Sample()
{
    // Any difference in either array redraws the whole plot, which also places the live point.
    if (drawn_petrol_ != map_.Petrol_Time || drawn_factor_ != map_.Factor)
        Redraw_Map();
    else
        Update_Live_Point();
}

QPoint Calibration_Graph_Widget::Compute_Live_Point() const
{
    const Graph_Scene scene = Make_Graph_Scene(map_, editor_, live_.Petrol_Mean, live_.Factor,
                                               live_.Work_Mode == Live_Data_Record::Mode_Gas);
    return scene.Live_Point + Plot_Rect.topLeft();
}

void Calibration_Graph_Widget::Update_Live_Point()
{
    const QPoint now = Compute_Live_Point();
    if (now == live_point_)
        return;
    // Both spots are repainted, the old one so plot_ erases it, clipped to the plot because the
    // live point is drawn only there.
    const QRect area = (Live_Rect(live_point_) | Live_Rect(now)) & Widget_Rect(Plot_Rect);
    live_point_ = now;
    last_live_update_ = area;
    update(area);
}

QRect Calibration_Graph_Widget::Live_Rect(const QPoint& design_point) const
{
    // The white circle (radius 7, pen 2) and a pixel for rounding.
    constexpr int Reach = 10;
    return Widget_Rect(QRect(design_point - QPoint(Reach, Reach), QSize(2 * Reach + 1, 2 * Reach + 1)));
}

QRect Calibration_Graph_Widget::Widget_Rect(const QRect& design_rect) const
{
    const double sx = double(width()) / Editor::Image_Width, sy = double(height()) / Editor::Image_Height;
    // Left and top are truncated and right and bottom rounded up, so the rect covers every pixel
    // the design rect touches: at scale 1.25 a rect at left 4, width 542 maps to 5 .. 683, width
    // 678.
    const int left = int(design_rect.left() * sx), top = int(design_rect.top() * sy);
    const int right = int((design_rect.left() + design_rect.width()) * sx + 0.999);
    const int bottom = int((design_rect.top() + design_rect.height()) * sy + 0.999);
    return QRect(left, top, right - left, bottom - top);
}

QPoint Calibration_Graph_Widget::Design_Point(const QPoint& widget_pos) const
{
    // The scaling back is left to the editor, given the widget's size.
    return Editor::Scale_Back(widget_pos, size());
}

void Calibration_Graph_Widget::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRect plot = Widget_Rect(Plot_Rect);
    // The part of the region outside the plot comes from frame_, drawn whole at 0,0 and clipped.
    const QRegion outside = event->region().subtracted(QRegion(plot));
    if (!outside.isEmpty()) {
        p.setClipRegion(outside);
        p.drawImage(0, 0, frame_);
        p.setClipping(false);
    }
    // Inside the plot the dirty region's bounding rect is copied from plot_, which also erases any
    // earlier live point there.
    const QRect dirty = event->region().boundingRect() & plot;
    if (dirty.isEmpty())
        return;
    p.drawImage(dirty.topLeft(), plot_, dirty.translated(-plot.topLeft()));
    // The live point over the plot, clipped to it.
    p.setClipRect(plot);
    // Scaled to the design size because live_point_ is in design coordinates.
    p.scale(double(width()) / Editor::Image_Width, double(height()) / Editor::Image_Height);
    p.setRenderHint(QPainter::Antialiasing);
    Ring(p, live_point_, 2, 6, Live_Green);
    Ring(p, live_point_, 7, 2, Qt::white);
}

void Calibration_Graph_Widget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Both images are sized to the widget, so both are drawn again.
    Redraw_Frame();
    Redraw_Map();
}

void Calibration_Graph_Widget::mousePressEvent(QMouseEvent* event)
{
    // A press where the pointer has not been seen yet is seen there first.
    const QPoint pos = event->position().toPoint();
    if (pos != last_mouse_) {
        last_mouse_ = pos;
        editor_.Mouse_Move(Design_Point(pos));
    }
    // Mouse_Down takes only the button, so the editor acts at the last position Mouse_Move gave
    // it.
    editor_.Mouse_Down(event->button());
}

void Calibration_Graph_Widget::mouseMoveEvent(QMouseEvent* event)
{
    // Kept so a later press at the same place does not repeat the move.
    last_mouse_ = event->position().toPoint();
    editor_.Mouse_Move(Design_Point(last_mouse_));
}

void Calibration_Graph_Widget::mouseReleaseEvent(QMouseEvent* event)
{
    editor_.Mouse_Up(Design_Point(event->position().toPoint()));
}

void Calibration_Graph_Widget::Show_Display()
{
    const Editor_Display& display = editor_.Display();
    switch (display.Cursor_Shape) {
    // Default removes the widget's own cursor, so the parent's applies.
    case Editor_Display::Cursor::Default: unsetCursor(); break;
    case Editor_Display::Cursor::Vertical_Resize: setCursor(Qt::SizeVerCursor); break;
    case Editor_Display::Cursor::Vertical_Split: setCursor(Qt::SplitVCursor); break;
    case Editor_Display::Cursor::Move_All: setCursor(Qt::SizeAllCursor); break;
    }
    // The tooltip is set only when the hint differs.
    if (toolTip() != display.Hint)
        setToolTip(display.Hint);
}
