// Client archive benchmark: the main window over a configuration folder of
// many client files, on a local disk or on a slow share, measured the way
// the installer meets it:
//   - the first scan of the folder (nothing kept, no index), per file;
//   - a full rescan that finds nothing changed, per file (goal: one
//     file-system call's time per file; a file's stamp is all it asks for);
//   - the clients database shown from what is kept, listed and sorted
//     (goal 300 ms), and the clients shown from the kept index at the next
//     start of the program (goal 1 s);
//   - keystrokes typed into the Configuration tab's search box and Again
//     (goal 5 ms each, also when nothing matches), typed while a rescan
//     runs, with the file-system calls they make (goal none);
//   - the window's longest stall while a rescan runs with the database
//     open and keys pressed (goal 50 ms).
//
//   QuorelClientArchiveBench [--files N] [--write DIR] [--read DIR]
//                            [--label TEXT] [--call-delay-us N] [--simulated]
//
// Without --write the files go to a temporary folder, which is also read.
// --write DIR writes them there (kept for a later run when the number
// matches); --read DIR reads them through another path, such as a mount of
// DIR whose calls are delayed. --call-delay-us names that delay for the
// per-file goal; with --simulated the benchmark delays every call of the
// archive's file-system seam by it itself.

#include "Bench_Process.h"
#include "Bench_Result.h"

#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Dialog_Shells_Form.h"
#include "app/Quorel_Program.h"
#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_CFG_Editor_Form.h"
#include "config/Quorel_Configuration.h"
#include "core/Quorel_Clock.h"
#include "files/Quorel_CFG_Save.h"
#include "files/Quorel_Client_Database_Form.h"
#include "files/Quorel_Client_File_System.h"
#include "files/Quorel_Client_List.h"
#include "files/Quorel_Client_Search.h"
#include "core/Quorel_Atomic_Save.h"
#include "link/Quorel_Serial_Qt.h"
#include "settings/Quorel_Ini.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>
#include <thread>

namespace {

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
    ini.Ini_Set(QStringLiteral("User_Phone"), QStringLiteral("555-%1").arg(n, 6, 10, QChar('0')), QString());
    ini.Ini_Set(QStringLiteral("User_Address"), QStringLiteral("Street %1").arg(n % 500), QString());
    ini.Ini_Set(QStringLiteral("Car_Comments"), QStringLiteral("Serviced"), QString());
    ini.Ini_Set(QStringLiteral("Date_Save"), date, QString());
    return ini.Serialise();
}

QString Client_Name(int n) { return QStringLiteral("C%1.cfg").arg(n, 6, 10, QChar('0')); }

bool Write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The archive's seam over the system's calls: counted, the window's thread
// noted, and each call delayed when the share is simulated.
struct Bench_File_System : Client_File_System
{
    std::shared_ptr<Client_File_System> real = Local_Client_File_System();
    long delay_us = 0;
    std::atomic<long> calls{0};
    std::atomic<long> window_calls{0};
    QThread* window_thread = QThread::currentThread();

    void Call()
    {
        ++calls;
        if (QThread::currentThread() == window_thread)
            ++window_calls;
        if (delay_us > 0)
            QThread::usleep(unsigned(delay_us));
    }
    bool List_Names(const QString& folder, QStringList& names) override
    {
        Call();
        return real->List_Names(folder, names);
    }
    bool Stat(const QString& path, Client_File_Stamp& stamp) override
    {
        Call();
        return real->Stat(path, stamp);
    }
    std::unique_ptr<QIODevice> Open_Read(const QString& path) override
    {
        Call();
        return real->Open_Read(path);
    }
    bool Save_Whole(const QString& path, const QByteArray& bytes) override
    {
        Call();
        return real->Save_Whole(path, bytes);
    }
    bool Watchable(const QString& folder) override
    {
        Call();
        return delay_us == 0 && real->Watchable(folder);
    }
};

bool all_hold = true;
QString label;

void Print(const char* what, double figure, const char* unit, double goal)
{
    if (goal > 0)
        std::printf("%-58s %10.3f %-2s  goal %9.3f %-2s  ratio %.3f\n", what, figure, unit, goal, unit, figure / goal);
    else
        std::printf("%-58s %10.0f %-2s  goal %9.0f %-2s\n", what, figure, unit, goal, unit);
    const QByteArray measure = (label + QStringLiteral(": ")).toUtf8() + what;
    all_hold = Bench_Result(measure.constData(), figure, unit, goal) && all_hold;
}

double Ms(const QElapsedTimer& timer) { return double(timer.nsecsElapsed()) / 1e6; }

// The window's event loop run until done() holds, with the longest time
// the loop was kept from its events (a 1 ms timer that could not fire).
// Every `key_ms` a key is pressed in `box` meanwhile; its time counts apart.
struct Loop_Probe
{
    double longest_stall_ms = 0;
    double longest_key_ms = 0;
    int keys = 0;

    bool Run(const std::function<bool()>& done, QLineEdit* box, int key_ms, int limit_ms)
    {
        QEventLoop loop;
        QElapsedTimer since;
        since.start();
        QElapsedTimer all;
        all.start();
        QTimer tick;
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [&]() {
            longest_stall_ms = std::max(longest_stall_ms, Ms(since) - 1.0);
            if (done() || all.elapsed() > limit_ms)
                loop.quit();
            since.restart();
        });
        QTimer key;
        const QString keys_typed = QStringLiteral("owner 1");
        QObject::connect(&key, &QTimer::timeout, [&]() {
            if (!box)
                return;
            QElapsedTimer t;
            t.start();
            if (keys % 8 == 7) {
                QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                for (int i = 0; i < 7; ++i)
                    QApplication::sendEvent(box, &back);
            } else {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, keys_typed.mid(keys % 8, 1));
                QApplication::sendEvent(box, &press);
            }
            ++keys;
            longest_key_ms = std::max(longest_key_ms, Ms(t));
            since.restart();   // the key's own time is counted apart
        });
        tick.start(1);
        if (box)
            key.start(key_ms);
        loop.exec();
        return done();
    }
};

// Keys typed one by one into the search box: the worst time of one.
double Type(QLineEdit* box, const QString& text)
{
    double worst = 0;
    for (const QChar c : text) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        worst = std::max(worst, Ms(t));
    }
    return worst;
}

void Clear(QLineEdit* box)
{
    QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    while (!box->text().isEmpty())
        QApplication::sendEvent(box, &back);
}

// The program with its window, over the configuration folder.
struct Station
{
    QTemporaryDir program_folder;
    Real_Clock clock;
    std::unique_ptr<Quorel_Program> program;
    std::unique_ptr<TForm_QuorelGAS> window;
    std::shared_ptr<Bench_File_System> files = std::make_shared<Bench_File_System>();

    Station(const QString& folder, long delay_us)
    {
        files->delay_us = delay_us;
        program = std::make_unique<Quorel_Program>(clock, std::make_unique<Qt_Serial_Port>(clock),
                                                   program_folder.path(), QStringLiteral("QuorelGAS"));
        program->CFG_Files.Clients.Set_File_System(files);
        window = std::make_unique<TForm_QuorelGAS>(*program);
        program->App_Settings.CFG_File_Path = folder;
        window->Create_Dialogs();
        window->resize(1024, 740);
        window->show();
        QApplication::processEvents();
    }
    Client_Archive& Archive() { return program->CFG_Files.Clients; }
    TForm_DTB* Database() { return qobject_cast<TForm_DTB*>(window->Dialogs()->Dialog("TForm_DTB")); }
    template <class T> T* Find(const char* name) { return window->findChild<T*>(QLatin1String(name)); }
    void Show_Client_Rows()
    {
        Find<QTabWidget>("PageControl_QuorelGAS")->setCurrentWidget(Find<QWidget>("TabSheet_Configuration"));
        window->findChild<Configuration_Page*>()->Select_Option(13);
        QApplication::processEvents();
    }
    // Archive pressed: the time until every client is listed, sorted by the
    // owner's name and drawn.
    double Open_Database(int expected)
    {
        TForm_DTB* dialog = Database();
        QElapsedTimer t;
        t.start();
        Find<QPushButton>("Button_CFG_User_Archive")->click();
        QApplication::setActiveWindow(dialog);
        auto* view = dialog->findChild<QTableView*>("ListView_DTB");
        while (view->model()->rowCount() < expected && t.elapsed() < 600000)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        Q_EMIT view->horizontalHeader()->sectionClicked(5);
        view->viewport()->repaint();
        return Ms(t);
    }
    void Close_Database()
    {
        Database()->close();
        QApplication::setActiveWindow(window.get());
        QApplication::processEvents();
    }
};

// What the command line asks for.
struct Bench_Options
{
    int files = 10000;
    QString write_folder, read_folder;
    long delay_us = 0;
    bool simulated = false;
};

bool Parse_Options(const QStringList& args, Bench_Options& options)
{
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == "--files" && i + 1 < args.size())
            options.files = std::max(1, args[++i].toInt());
        else if (a == "--write" && i + 1 < args.size())
            options.write_folder = args[++i];
        else if (a == "--read" && i + 1 < args.size())
            options.read_folder = args[++i];
        else if (a == "--label" && i + 1 < args.size())
            label = args[++i];
        else if (a == "--call-delay-us" && i + 1 < args.size())
            options.delay_us = args[++i].toLong();
        else if (a == "--simulated")
            options.simulated = true;
        else {
            std::fprintf(stderr, "usage: QuorelClientArchiveBench [--files N] [--write DIR] [--read DIR] "
                                 "[--label TEXT] [--call-delay-us N] [--simulated]\n");
            return false;
        }
    }
    return true;
}

// The client files, kept from an earlier run when they are all there.
bool Make_Client_Files(const QString& folder, int files)
{
    QElapsedTimer made;
    made.start();
    const QStringList present = QDir(folder).entryList({QStringLiteral("*.cfg")}, QDir::Files);
    if (present.size() != files || !present.contains(Client_Name(files - 1))) {
        for (const QString& name : present)
            QFile::remove(folder + QLatin1Char('/') + name);
        for (int n = 0; n < files; ++n)
            if (!Write(folder + QLatin1Char('/') + Client_Name(n), Client_File(n))) {
                std::fprintf(stderr, "cannot write into %s\n", qPrintable(folder));
                return false;
            }
        std::printf("%d client files of %lld bytes written in %.0f ms\n", files, (long long)Client_File(0).size(),
                    double(made.elapsed()));
    }
    return true;
}

// First scan, with the database open and following it: the window's
// longest stall meanwhile.
double Measure_First_Scan(Station& station, int files)
{
    Client_Archive& archive = station.Archive();
    station.Find<QPushButton>("Button_CFG_User_Archive")->click();
    QApplication::setActiveWindow(station.Database());
    Loop_Probe first;
    QElapsedTimer t;
    t.start();
    first.Run([&]() { return archive.Entries().size() >= size_t(files) && !archive.Scanning(); }, nullptr, 0,
              1200000);
    std::printf("first scan: %d files in %.0f ms, %d read, %ld calls; window's longest stall %.1f ms; "
                "memory in use %.0f MB\n",
                archive.Last_Scan().Total, archive.Last_Scan().Elapsed_Ms, archive.Last_Scan().Files_Read,
                station.files->calls.load(), first.longest_stall_ms, Resident_MB());
    station.Close_Database();
    return first.longest_stall_ms;
}

// A full rescan that finds nothing changed.
void Measure_Rescan(Station& station, const QString& read_folder, int files, double per_file_goal)
{
    Client_Archive& archive = station.Archive();
    const long calls_before = station.files->calls;
    archive.Refresh(read_folder);
    Loop_Probe rescan;
    rescan.Run([&]() { return !archive.Scanning(); }, nullptr, 0, 1200000);
    const double rescan_ms = archive.Last_Scan().Elapsed_Ms;
    std::printf("rescan, nothing changed: %.0f ms, %d read, %.2f calls a file\n", rescan_ms,
                archive.Last_Scan().Files_Read, double(station.files->calls - calls_before) / files);
    Print("full rescan, nothing changed, per file", rescan_ms / files, "ms", per_file_goal);
}

// Keys typed into the search box (while the rescan Find started runs), and
// Again pressed: the worst of each.
void Measure_Keystrokes(Station& station, QLineEdit* box, int files)
{
    double none = 0, last = 0, again = 0;
    const bool rescanning = station.Archive().Scanning();
    for (int round = 0; round < 5; ++round) {
        Clear(box);
        none = std::max(none, Type(box, QStringLiteral("zq9")));
        Clear(box);
        last = std::max(last, Type(box, QStringLiteral("Owner %1").arg(files - 1)));
        for (int i = 0; i < 4; ++i) {
            QElapsedTimer a;
            a.start();
            station.Find<QPushButton>("Button_CFG_User_Again")->click();
            again = std::max(again, Ms(a));
        }
    }
    const bool found_last = station.program->App_Settings.CFG_File_Name == Client_Name(files - 1);
    Clear(box);
    std::printf("(keys typed while %s)\n", rescanning ? "the rescan Find started ran" : "no rescan ran");
    Print("keystroke, no match (worst)", none, "ms", 5);
    Print("keystroke, match in the last file (worst)", last, "ms", 5);
    Print("Again, wrapping around (worst)", again, "ms", 5);
    if (!found_last)
        std::printf("the search did not find the last client\n");
    all_hold = all_hold && found_last;
}

// The search alone, without the editor it fills: its share of a keystroke.
void Measure_Search_Walk(Client_Archive& archive, const QString& read_folder, int files)
{
    Client_Search alone(archive);
    alone.Start(QString(), read_folder);
    double walk = 0;
    for (const QString& text : {QStringLiteral("zq9"), QStringLiteral("Owner %1").arg(files - 1)}) {
        QElapsedTimer w;
        w.start();
        alone.Text_Changed(read_folder, text);
        walk = std::max(walk, Ms(w));
    }
    std::printf("(of which the walk over the kept clients: at most %.2f ms)\n", walk);
}

// Another station saves a tenth of the clients anew (whole files renamed
// into place) while the database is open and keys are pressed here; the
// probe ends once every change is kept. Returns the window's longest stall.
double Measure_Other_Station(Station& station, QLineEdit* box, const QString& write_folder, int files,
                             long window_calls)
{
    Client_Archive& archive = station.Archive();
    Loop_Probe before;
    before.Run([&]() { return !archive.Scanning(); }, nullptr, 0, 1200000);
    station.Find<QPushButton>("Button_CFG_User_Archive")->click();
    QApplication::setActiveWindow(station.Database());
    QApplication::processEvents();
    const QByteArray marker = "Changed " + QByteArray::number(QDateTime::currentMSecsSinceEpoch());
    std::atomic<bool> written{false};
    std::thread other_station([&]() {
        for (int n = 0; n < files; n += 10) {
            QByteArray bytes = Client_File(n);
            bytes.replace("Serviced", marker);
            Atomic_Save(write_folder + QLatin1Char('/') + Client_Name(n), bytes);
        }
        written = true;
    });
    const QString last_changed = Client_Name((files - 1) / 10 * 10);
    const QString wanted = QString::fromLatin1(marker);
    Loop_Probe changed;
    QElapsedTimer seen;
    seen.start();
    changed.Run(
        [&]() {
            const Client_Entry_Ptr last = archive.Find(last_changed);
            return written && !archive.Scanning() && last && last->Value_View(Client_Car_Comments) == wanted;
        },
        box, 40, 1200000);
    other_station.join();
    int kept_changes = 0;
    for (int n = 0; n < files; n += 10)
        if (const Client_Entry_Ptr entry = archive.Find(Client_Name(n)))
            kept_changes += entry->Value_View(Client_Car_Comments) == wanted;
    std::printf("another station saved %d clients: all kept after %.0f ms (%d of them); %d keys pressed "
                "meanwhile, the longest %.2f ms\n",
                (files + 9) / 10, Ms(seen), kept_changes, changed.keys, changed.longest_key_ms);
    Print("keystroke while a rescan runs (worst)", changed.longest_key_ms, "ms", 5);
    Print("file-system calls made in the window's thread", double(station.files->window_calls - window_calls),
          "", 0);
    station.Close_Database();
    return changed.longest_stall_ms;
}

// The program running over the folder: scans, rescans, the database and
// the search. Returns the window's longest stall while a rescan ran.
double Measure_Running(const Bench_Options& options, long seam_delay, double per_file_goal)
{
    const int files = options.files;
    Station station(options.read_folder, seam_delay);
    station.Show_Client_Rows();
    double longest_stall = Measure_First_Scan(station, files);
    Measure_Rescan(station, options.read_folder, files, per_file_goal);

    // The database from what is kept.
    Print("clients database shown, sorted (Archive to full list)", station.Open_Database(files), "ms", 300);
    station.Close_Database();

    // Keys typed into the search box while a rescan runs.
    station.Find<QPushButton>("Button_CFG_User_Find")->click();
    auto* box = station.Find<QLineEdit>("Edit_CFG_User_Find");
    QApplication::processEvents();
    const long window_calls = station.files->window_calls;
    Measure_Keystrokes(station, box, files);
    Measure_Search_Walk(station.Archive(), options.read_folder, files);
    longest_stall = std::max(longest_stall,
                             Measure_Other_Station(station, box, options.write_folder, files, window_calls));
    return longest_stall;
}

// The program started again: the kept index shows every client.
void Measure_Next_Start(const QString& read_folder, long seam_delay, int files)
{
    Station station(read_folder, seam_delay);
    QElapsedTimer t;
    t.start();
    station.Archive().Refresh(read_folder);
    while (station.Archive().Entries().size() < size_t(files) && t.elapsed() < 600000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    const double index_ms = Ms(t);
    station.Show_Client_Rows();
    Print("next start: clients shown from the kept index", index_ms, "ms", 1000);
    Print("next start: clients database shown, sorted", station.Open_Database(files), "ms", 300);
    station.Close_Database();
    // The rescan that checks the index is not waited for.
}

}   // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    QApplication app(argc, argv);
    Bench_Options options;
    if (!Parse_Options(app.arguments(), options))
        return 2;
    QTemporaryDir temporary;
    if (options.write_folder.isEmpty())
        options.write_folder = temporary.path();
    if (options.read_folder.isEmpty())
        options.read_folder = options.write_folder;
    if (label.isEmpty())
        label = QStringLiteral("%1 clients").arg(options.files);
    QDir().mkpath(options.write_folder);

    if (!Make_Client_Files(options.write_folder, options.files))
        return 1;
    QFile::remove(options.write_folder + QLatin1Char('/') + QLatin1String(Client_Archive::Index_Name));
    const long seam_delay = options.simulated ? options.delay_us : 0;
    std::printf("== %s: reading %s%s\n", qPrintable(label), qPrintable(options.read_folder),
                options.simulated
                    ? qPrintable(QStringLiteral(" (every call delayed by %1 us in the seam)").arg(options.delay_us))
                    : "");
    std::fflush(stdout);
    // One file-system call's time, and the least a check of each file costs.
    const double per_file_goal = double(options.delay_us) / 1000.0 + 0.05;

    const double longest_stall = Measure_Running(options, seam_delay, per_file_goal);
    Print("window's longest stall while a rescan runs", longest_stall, "ms", 50);
    Measure_Next_Start(options.read_folder, seam_delay, options.files);
    return all_hold ? 0 : 1;
}
