// Oscilloscope benchmark, on the Oscilloscope tab without a window system:
//  - opening a one-hour recording (45,000 samples at the live polling
//    rate) and showing it: bound 300 ms;
//  - a full redraw of a full screen of seven channels: bound 5 ms;
//  - adding one live sample to a full, scrolling screen: bound 1 ms (it
//    should stay well under it);
//  - the cost of recording while polling, as a share of one core: bound 1 %.
// Each at the designed size and maximised.
//
//   QuorelOscilloscopeBench [repeats]
//
// Exit status 0 when every figure is within its bound.

#include "Bench_Process.h"
#include "Bench_Result.h"

#include "app/Quorel_Program.h"
#include "core/Quorel_Clock.h"
#include "link/Quorel_Serial_Virtual.h"
#include "scope/Quorel_Osc_CSV.h"
#include "scope/Quorel_Osc_Plot_Widget.h"
#include "scope/Quorel_Osc_Recorder.h"
#include "scope/Quorel_Oscilloscope.h"
#include "scope/Quorel_Oscilloscope_Form.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <vector>

namespace {

constexpr double Open_Bound_Ms = 300.0;
constexpr double Redraw_Bound_Ms = 5.0;
constexpr double Sample_Bound_Ms = 1.0;
constexpr double Recording_Bound_Share = 0.01;
// An hour at 12.5 samples a second: more than the line delivers, so the
// figures are on the safe side.
constexpr int Bench_Period_Ms = 80;
constexpr int Hour_Samples = 3600 * 1000 / Bench_Period_Ms;   // 45,000

double Ms_Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double Cpu_Seconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// An engine's hour: every channel moving.
void Drive(Live_Data_Record& live, int n)
{
    const double t = n * Bench_Period_Ms / 1000.0;
    live.RPM = 800 + int(2500 * (1 + std::sin(t / 20)));
    live.Gas_Mean10 = quint16(300 + int(250 * (1 + std::sin(t / 7))));
    live.Petrol_Mean10 = quint16(280 + int(240 * (1 + std::sin(t / 7 + 0.3))));
    live.TempAUX1 = 200 + n % 600;
    live.PressInject = 1100 + int(150 * std::sin(t / 3));
    live.Power = 1380 + int(40 * std::sin(t));
    live.Lambda = 10 + (n * 7) % 80;
}

QString size_name;

bool Report(const char* what, double figure, double bound, const char* unit)
{
    std::printf("  %-44s %9.4f %s  (bound %.2f %s, ratio %.4f)\n", what, figure, unit, bound, unit, figure / bound);
    const QByteArray measure = QByteArray("oscilloscope: ") + what + size_name.toLatin1();
    return Bench_Result(measure.constData(), figure, unit, bound);
}

} // namespace

int main(int argc, char** argv)
{
    Offscreen_Unless_Set();
    QApplication app(argc, argv);
    const int repeats = Repeats(argc, argv, 5, 50);

    QTemporaryDir dir;
    Virtual_Clock clock;
    auto line = std::make_unique<Virtual_Serial_Port>(clock);
    Quorel_Program program(clock, std::move(line), dir.path(), QStringLiteral("QuorelGAS"));
    Oscilloscope& scope = program.Scope;
    QWidget tab;
    Oscilloscope_Page page(&tab, scope);
    Osc_Plot_Widget* plot = page.Plot();

    // The hour's recording, written by the recorder itself; its cost is the
    // recording figure.
    const QString hour = dir.filePath(QStringLiteral("hour.osc"));
    double recording_share = 0;
    {
        Osc_Recorder recorder(clock);
        recorder.Begin(hour, false);
        const double cpu = Cpu_Seconds();
        for (int n = 0; n < Hour_Samples; ++n) {
            Drive(program.Live_Data, n);
            recorder.Record_Sample(Osc_Sample::From_Live(program.Live_Data));
            clock.Advance(Bench_Period_Ms);
        }
        recorder.End();
        recording_share = (Cpu_Seconds() - cpu) / (Hour_Samples * Bench_Period_Ms / 1000.0);
    }
    const qint64 bytes = QFile(hour).size();
    std::printf("oscilloscope: %d samples (%lld bytes) recorded, median of %d runs\n", Hour_Samples,
                static_cast<long long>(bytes), repeats);
    bool within = Report("recording while polling, share of a core", recording_share * 100,
                         Recording_Bound_Share * 100, "%");

    scope.Dialogs.Choose_OSC_File.Release();   // the bench answers in place of the page
    const auto answer = [&](const QString&, const QString&, bool) { return std::optional(hour); };
    Must_Own(scope.Dialogs.Choose_OSC_File.Own(answer), "recording file");
    const QSize sizes[] = {{747, 303}, {1240, 503}};
    for (const QSize& size : sizes) {
        std::printf(" image %dx%d\n", size.width(), size.height());
        size_name = QStringLiteral(" (%1x%2)").arg(size.width()).arg(size.height());
        plot->resize(size);
        QImage screen(size, QImage::Format_RGB32);

        // Open and show: the file chosen, read, mapped, drawn and painted,
        // a screen of 1001 points.
        scope.Set_Step_Grid(Osc_Time_Base::Position_Max);
        std::vector<double> open;
        for (int i = 0; i < repeats; ++i) {
            scope.Clear_All();
            const auto start = std::chrono::steady_clock::now();
            scope.From_File();
            plot->render(&screen);
            open.push_back(Ms_Since(start));
        }
        within &= Report("open and show a one-hour recording", Median(open), Open_Bound_Ms, "ms");
        if (scope.Slot(1).Samples != Hour_Samples)
            std::printf("  (the file showed %lld samples)\n", static_cast<long long>(scope.Slot(1).Samples));

        // A full screen: the longest time base, every channel on, live.
        scope.Clear_All();
        scope.Set_Link_Up(true);
        for (int c = 0; c < Osc_Channel_Count; ++c)
            scope.Set_View(c, true);
        scope.Start_Stop(true);
        int n = 0;
        for (; n <= scope.Time().C + 10; ++n) {
            Drive(program.Live_Data, n);
            scope.Osc_Add_Sample();
        }
        std::vector<double> redraw, sample;
        for (int i = 0; i < repeats; ++i) {
            auto start = std::chrono::steady_clock::now();
            plot->Redraw_Plot();
            plot->render(&screen);
            redraw.push_back(Ms_Since(start));
            for (int j = 0; j < 10; ++j) {
                Drive(program.Live_Data, n++);
                start = std::chrono::steady_clock::now();
                scope.Osc_Add_Sample();
                const QRect dirty = plot->Last_Update();
                plot->render(&screen, dirty.topLeft(), QRegion(dirty));
                sample.push_back(Ms_Since(start));
            }
        }
        within &= Report("full redraw, seven channels of 1001 points", Median(redraw), Redraw_Bound_Ms, "ms");
        within &= Report("one live sample on a full screen", Median(sample), Sample_Bound_Ms, "ms");
        std::sort(sample.begin(), sample.end());
        std::printf("  %-44s %9.4f ms, the slowest %.4f ms\n", "  99th percentile of the live samples",
                    sample[sample.size() * 99 / 100], sample.back());
        scope.Start_Stop(false);
        scope.Set_Step_Grid(Osc_Time_Base::Position_Default);
    }
    return within ? 0 : 1;
}
