// Client archive benchmark: 10,000 client files in a temporary folder, the
// clients database listed and sorted from its opening (goal 1 s), and the
// client search's keystrokes and Again over the same files (goal 50 ms
// each, also when nothing matches).
//
//   QuorelClientArchiveBench [files]

#include "Bench_Result.h"

#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Atomic_Save.h"
#include "files/Quorel_CFG_Save.h"
#include "files/Quorel_Client_Database_Form.h"
#include "files/Quorel_Client_List.h"
#include "files/Quorel_Client_Search.h"
#include "settings/Quorel_Ini.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms_Since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A client file as the program writes it: every parameter, the car and
// owner texts, 192 grid cells and the map; only the car and owner texts
// change from file to file.
QByteArray Client_File(int n)
{
    static const Ini_File base = []() {
        CFG_Save_Options options;
        for (int c = 1; c <= 12; ++c)
            for (int r = 1; r <= 16; ++r)
                options.Grids.push_back({QStringLiteral("Cor_Factor_%1_%2").arg(c).arg(r), QStringLiteral("1.00")});
        Ini_File ini;
        Write_CFG_Keys(ini, Configuration_Class(), Calibration_Map(), options);
        return ini;
    }();
    Ini_File ini = base;
    const QString date = QStringLiteral("%1.%2.20%3")
                             .arg(1 + n % 28, 2, 10, QChar('0'))
                             .arg(1 + n % 12, 2, 10, QChar('0'))
                             .arg(10 + n % 15);
    ini.Ini_Set(QStringLiteral("Car_Model"), QStringLiteral("Model %1").arg(n % 97), QString());
    ini.Ini_Set(QStringLiteral("Car_Engine"), QStringLiteral("%1.%2").arg(1 + n % 3).arg(n % 10), QString());
    ini.Ini_Set(QStringLiteral("Date_Mounting"), date, QString());
    ini.Ini_Set(QStringLiteral("User_Name"), QStringLiteral("Owner %1").arg(n), QString());
    ini.Ini_Set(QStringLiteral("User_Phone"), QStringLiteral("555-%1").arg(n, 5, 10, QChar('0')), QString());
    ini.Ini_Set(QStringLiteral("User_Address"), QStringLiteral("Street %1").arg(n % 500), QString());
    ini.Ini_Set(QStringLiteral("Car_Comments"), QStringLiteral("Serviced"), QString());
    ini.Ini_Set(QStringLiteral("Date_Save"), date, QString());
    return ini.Serialise();
}

struct Figures
{
    double Max = 0;
    double Sum = 0;
    int Count = 0;
    void Add(double ms)
    {
        Max = std::max(Max, ms);
        Sum += ms;
        ++Count;
    }
};

bool all_hold = true;

void Print(const char* what, double ms, double goal)
{
    std::printf("%-40s %8.1f ms   goal %6.0f ms   ratio %.3f\n", what, ms, goal, ms / goal);
    const QByteArray measure = QByteArray("10,000 clients: ") + what;
    all_hold = Bench_Result(measure.constData(), ms, "ms", goal) && all_hold;
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int files = argc > 1 ? std::max(1, std::atoi(argv[1])) : 10000;
    QTemporaryDir dir;
    const auto made = Clock::now();
    for (int n = 0; n < files; ++n)
        Atomic_Save(dir.path() + QStringLiteral("/C%1.cfg").arg(n, 5, 10, QChar('0')), Client_File(n));
    std::printf("%d client files of %lld bytes written in %.0f ms\n", files, (long long)Client_File(0).size(),
                Ms_Since(made));

    // The dialog from its opening: every file read (nothing kept yet), the
    // rows built, sorted by a header and laid out.
    Client_Archive archive;
    TForm_DTB dialog(archive, [&dir]() { return dir.path(); });
    dialog.resize(780, 520);
    const auto open = Clock::now();
    dialog.show();
    dialog.Rebuild();
    dialog.List().Sort_By(5);
    app.processEvents();
    const double listed = Ms_Since(open);
    std::printf("rows listed: %d\n", dialog.List().rowCount());
    Print("clients database listed and sorted", listed, 1000);
    // Opened again: only changed files are read.
    const auto again = Clock::now();
    dialog.Rebuild();
    dialog.List().Sort_By(1);
    app.processEvents();
    Print("clients database opened again", Ms_Since(again), 1000);

    // The search: keystrokes that match nothing walk every file.
    Client_Archive search_archive;
    Client_Search search(search_archive);
    // Find pressed: every file read once (the same work as the dialog's
    // first opening, so held to its bound).
    const auto find = Clock::now();
    search.Start(QStringLiteral("C00000.cfg"));
    search_archive.List(dir.path());
    Print("Find pressed (every file read once)", Ms_Since(find), 1000);
    Figures none, found, walk_again;
    const QString last_owner = QStringLiteral("Owner %1").arg(files - 1);
    for (int round = 0; round < 20; ++round) {
        const QString texts[] = {QStringLiteral("z"), QStringLiteral("zq"), QStringLiteral("zq9")};
        for (const QString& text : texts) {
            const auto t = Clock::now();
            search.Text_Changed(dir.path(), text);
            none.Add(Ms_Since(t));
        }
        const auto t = Clock::now();
        search.Text_Changed(dir.path(), last_owner);
        found.Add(Ms_Since(t));
        const auto a = Clock::now();
        search.Again(dir.path());
        walk_again.Add(Ms_Since(a));
    }
    Print("keystroke, no match (worst)", none.Max, 50);
    Print("keystroke, match in the last file (worst)", found.Max, 50);
    Print("Again, wrapping around (worst)", walk_again.Max, 50);
    std::printf("(means: %.1f, %.1f, %.1f ms)\n", none.Sum / none.Count, found.Sum / found.Count,
                walk_again.Sum / walk_again.Count);
    return all_hold ? 0 : 1;
}
