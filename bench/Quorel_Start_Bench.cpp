// Start-up benchmark: the main window built and started the way the
// program starts it (fresh program folder, no port to find), and the time
// from the process's start to the window's first paint, with the memory in
// use then and after two seconds of running (the port search going on).
// Goals: 150 ms and 60 MB.
//
//   QuorelStartBench
//
// Runs without a display (offscreen platform unless QT_QPA_PLATFORM is set).

#include "Bench_Process.h"
#include "Bench_Result.h"

#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "core/Quorel_Clock.h"
#include "link/Quorel_Serial_Qt.h"

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>
#include <unistd.h>

namespace {

constexpr double Start_Goal_Ms = 150;
constexpr double Memory_Goal_MB = 60;

// Milliseconds since boot, the clock /proc gives the process's start in.
double Boot_Ms()
{
    timespec t{};
    clock_gettime(CLOCK_BOOTTIME, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

double Process_Start_Ms()
{
    QFile stat(QStringLiteral("/proc/self/stat"));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray text = stat.readAll();
    // The fields after the command's closing parenthesis; the start time is
    // the 22nd field of the line, the 20th after it.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 20)
        return -1;
    return fields[19].toDouble() * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

struct First_Paint : QObject
{
    double at_ms = -1;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && at_ms < 0)
            at_ms = Boot_Ms();
        return false;
    }
};

}   // namespace

int main(int argc, char** argv)
{
    Offscreen_Unless_Set();
    const double started = Process_Start_Ms();
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!folder.isValid() || started < 0) {
        std::fprintf(stderr, "QuorelStartBench: no temporary folder or no /proc\n");
        return 1;
    }
    QDir::setCurrent(folder.path());

    Real_Clock clock;
    auto port = std::make_unique<Qt_Serial_Port>(clock);
    Quorel_Program program(clock, std::move(port), folder.path(), QStringLiteral("QuorelGAS"));
    auto* window = new TForm_QuorelGAS(program);
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    First_Paint paint;
    window->installEventFilter(&paint);
    window->Create_Dialogs();
    window->Start_Up();
    window->show();

    double shown_mb = -1;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (paint.at_ms >= 0 && shown_mb < 0)
            shown_mb = Resident_MB();
    });
    poll.start(1);
    QTimer::singleShot(2000, &app, &QApplication::quit);
    app.exec();
    const double settled_mb = Resident_MB();
    delete window;

    if (paint.at_ms < 0) {
        std::fprintf(stderr, "QuorelStartBench: the window was never painted\n");
        return 1;
    }
    const double start_ms = paint.at_ms - started;
    std::printf("start to the window's first paint  %.0f ms (goal %.0f ms, ratio %.3f)\n", start_ms, Start_Goal_Ms,
                start_ms / Start_Goal_Ms);
    std::printf("memory in use when shown          %.1f MB; after 2 s %.1f MB (goal %.0f MB, ratio %.3f)\n", shown_mb,
                settled_mb, Memory_Goal_MB, std::max(shown_mb, settled_mb) / Memory_Goal_MB);
    const bool fast = Bench_Result("start to the window shown", start_ms, "ms", Start_Goal_Ms);
    const bool small = Bench_Result("memory in use", std::max(shown_mb, settled_mb), "MB", Memory_Goal_MB);
    return fast && small ? 0 : 1;
}
