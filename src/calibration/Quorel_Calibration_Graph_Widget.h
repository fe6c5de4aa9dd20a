#pragma once

#include <QImage>
#include <QWidget>

#include <array>
#include <memory>

class Calibration_Editor;
class Calibration_Map;
class Texts_Listener;
struct Live_Data_Record;

// Image_CLB: the calibration map as a graph. The frame (title and scales)
// and the plot (grid, curve, points) are kept as pictures at the shown
// size; the engine's live point is painted over the plot, so a live
// sample repaints only the few pixels around the old and new point.
// When the window is maximised the picture is stretched from its design
// size, and mouse positions are scaled back before the editor sees them.
class Calibration_Graph_Widget : public QWidget
{
    Q_OBJECT
public:
    Calibration_Graph_Widget(const Calibration_Map& map, Calibration_Editor& editor, const Live_Data_Record& live,
                             QWidget* parent = nullptr);
    ~Calibration_Graph_Widget() override;

    void Set_Grid(bool on);
    bool Grid() const { return grid_; }
    // The frame in the language selected now.
    void Redraw_Frame();
    // Grid, curve and points: after every change of the map or the selection.
    void Redraw_Map();
    // The live point alone, from the last live sample.
    void Update_Live_Point();
    // A live sample was shown: the live point moves, and a map changed
    // meanwhile (received, loaded) is drawn again.
    void Live_Sample();

    const QImage& Frame_Picture() const { return frame_; }
    const QImage& Plot_Picture() const { return plot_; }
    // The live point's place on the design-size image.
    QPoint Live_Point() const { return live_point_; }
    // The last area repainted for the live point, in widget pixels.
    QRect Last_Live_Update() const { return last_live_update_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QPoint Design_Point(const QPoint& widget_pos) const;
    QRect Widget_Rect(const QRect& design_rect) const;
    QRect Live_Rect(const QPoint& design_point) const;
    QPoint Compute_Live_Point() const;
    void Show_Display();

    const Calibration_Map& map_;
    Calibration_Editor& editor_;
    const Live_Data_Record& live_;
    bool grid_ = true;
    QImage frame_;
    QImage plot_;
    QPoint live_point_;
    QRect last_live_update_;
    // The map as last drawn.
    std::array<qint32, 9> drawn_petrol_{};
    std::array<qint32, 9> drawn_factor_{};
    QPoint last_mouse_{-1, -1};
    // The title is drawn in the frame: drawn again in a new language.
    std::unique_ptr<Texts_Listener> texts_listener_;
};
