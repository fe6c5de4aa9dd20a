// Calibration graph benchmark: one full redraw of the graph (grid, curve,
// points and the repaint of the plot) and one live-point update (the few
// pixels around the old and new point), at the designed size and at two
// maximised sizes. The full redraw's bound is 5 ms.
//
//   QuorelCalibrationGraphBench [repeats]
//
// Runs without a display (offscreen platform unless QT_QPA_PLATFORM is set).

#include "Bench_Process.h"
#include "Bench_Result.h"

#include "calibration/Quorel_Calibration_Editor.h"
#include "calibration/Quorel_Calibration_Graph_Widget.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Live_Data.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

constexpr double Full_Redraw_Bound_Ms = 5.0;

} // namespace

int main(int argc, char** argv)
{
    Offscreen_Unless_Set();
    QApplication app(argc, argv);
    const int repeats = Repeats(argc, argv, 10, 300);

    Virtual_Clock clock;
    Calibration_Map map;
    // A bent curve with a break point and a selected point: every part drawn.
    const int factors[9] = {10000, 10400, 11000, 11800, 12500, 12000, 11200, 10600, 10100};
    for (int k = 0; k < 9; ++k)
        map.Factor[size_t(k)] = factors[k];
    Calibration_Editor editor(map, clock);
    editor.Key_P();
    editor.Select_By_Number(4);
    editor.Select_By_Number(2);
    Live_Data_Record live;
    live.Work_Mode = Live_Data_Record::Mode_Gas;
    live.Factor = 140;

    std::printf("calibration graph: median of %d runs each\n", repeats);
    bool within = true;
    const QSize sizes[] = {{542, 360}, {867, 576}, {1247, 829}};
    for (const QSize& size : sizes) {
        Calibration_Graph_Widget graph(map, editor, live);
        graph.resize(size);
        QImage screen(size, QImage::Format_RGB32);
        const QRect plot = QRect(QPoint(0, 0), size);

        std::vector<double> full, point;
        for (int i = 0; i < repeats; ++i) {
            live.Petrol_Mean = 2000 + (i * 137) % 20000;
            const auto start = std::chrono::steady_clock::now();
            graph.Redraw_Map();
            graph.render(&screen, QPoint(), QRegion(plot));
            const auto mid = std::chrono::steady_clock::now();
            live.Petrol_Mean += 310;
            graph.Update_Live_Point();
            graph.render(&screen, graph.Last_Live_Update().topLeft(), QRegion(graph.Last_Live_Update()));
            const auto stop = std::chrono::steady_clock::now();
            full.push_back(std::chrono::duration<double, std::milli>(mid - start).count());
            point.push_back(std::chrono::duration<double, std::milli>(stop - mid).count());
        }
        const double full_ms = Median(full), point_ms = Median(point);
        const QByteArray measure =
            QStringLiteral("calibration graph: full redraw (%1x%2)").arg(size.width()).arg(size.height()).toLatin1();
        within = Bench_Result(measure.constData(), full_ms, "ms", Full_Redraw_Bound_Ms) && within;
        std::printf("%4dx%-4d full redraw %.3f ms (bound %.1f ms, ratio %.3f)   live point %.3f ms\n", size.width(),
                    size.height(), full_ms, Full_Redraw_Bound_Ms, full_ms / Full_Redraw_Bound_Ms, point_ms);
    }
    return within ? 0 : 1;
}
