// Firmware upload benchmark: the program's loader against the simulated
// boot loader on a virtual line, on the virtual clock. Uploads a generated
// image of the largest size the loader takes (64 KiB) and prints the wire
// time against the protocol's bound: for every request-answer exchange its
// frame and answer bytes at 1.04 ms a byte, plus "Reply_Delay".
//
//   QuorelLoaderBench [--reply-delay ms] [--size bytes]

#include "Bench_Result.h"

#include "app/Quorel_Program.h"
#include "link/Quorel_Serial_Virtual.h"
#include "loader/Quorel_Firmware_Image.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Virtual.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>

namespace
{
// The largest image the loader takes, and the size uploaded when no --size is given.
constexpr qint64 Largest_Image = 64 * 1024;
constexpr double Byte_Ms = 1.04;   // 10 bits at 9600 bit/s
constexpr double Goal = 1.05;

struct Options
{
    int reply_delay = 60;
    qint64 size = Largest_Image;
};

// Each option takes the next argument as its value; ok starts as whether that argument exists and
// the number conversion then overwrites it. A bare word, a missing or non-numeric value, a
// negative reply delay or a size under 2 all print the usage and fail. No arguments at all keeps
// the defaults.
bool Parse(const QStringList& args, Options& options)
{
    for (int i = 1; i < args.size(); ++i) {
        bool ok = i + 1 < args.size();
        if (args[i] == "--reply-delay" && ok)
            options.reply_delay = args[++i].toInt(&ok);
        else if (args[i] == "--size" && ok)
            options.size = args[++i].toLongLong(&ok);
        else
            ok = false;
        if (!ok || options.reply_delay < 0 || options.size < 2) {
            std::fputs("usage: QuorelLoaderBench [--reply-delay ms] [--size bytes]\n", stderr);
            return false;
        }
    }
    return true;
}

// Written before the program object is built with this same folder and name, with CRLF line ends,
// naming the virtual port and the reply delay.
bool Write_Settings(const QString& folder, int reply_delay)
{
    QFile ini(folder + "/QuorelGAS.ini");
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    ini.write(QByteArray("Port_Name ttyVIRT0\r\nReply_Delay ") + QByteArray::number(reply_delay) + "\r\n");
    ini.close();
    return true;
}

bool Write_Image(const QString& folder, const QString& path, const QByteArray& image)
{
    // The image path lies in the HEX subfolder, so that folder is made first; a short write counts
    // as failure.
    QDir(folder).mkpath("HEX");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
        return false;
    file.close();
    return true;
}

// Connects, takes the image and uploads it: the wire time from the end of
// the running query's exchange to the last record's answer.
bool Upload(Virtual_Clock& clock, Quorel_Program& program, const Virtual_Serial_Port& port, const QString& path,
            size_t& first_write, qint64& wire_ms)
{
    // Each wait runs on the virtual clock with its own limit: 20 s to connect, 5 s for the boot
    // loader, and a day for the upload.
    program.ComPort->Set_Port("ttyVIRT0");
    program.ComPort->Port_Open();
    if (!clock.Advance_Until([&]() { return program.Link.ECU_Connected; }, 20000)) {
        std::fputs("QuorelLoaderBench: no connection to the simulated ECU\n", stderr);
        return false;
    }
    Loader_Session& loader = program.Loader;
    loader.Window_Shown();
    if (!clock.Advance_Until([&]() { return loader.Loader_Connected(); }, 5000) || !loader.Browse(path)) {
        std::fputs("QuorelLoaderBench: the boot loader did not take the image\n", stderr);
        return false;
    }
    // Writes sent up to now belong to the connection and the running query; the bound counts only
    // those after this index.
    first_write = port.Writes().size();
    if (!loader.Load())
        return false;
    // Taken after Load returns, so wire_ms is virtual time from there to the gauge's completion.
    const qint64 start = clock.Now_Ms();
    if (!clock.Advance_Until([&]() { return loader.Gauge_Complete(); }, 24LL * 3600 * 1000)) {
        std::fputs("QuorelLoaderBench: the upload did not finish\n", stderr);
        return false;
    }
    wire_ms = clock.Now_Ms() - start;
    return true;
}

// The protocol's bound over the upload's request-answer exchanges.
struct Bound
{
    double ms = 0;
    int exchanges = 0, records = 0;
};

// Only writes starting with 0xFD and carrying command 0x83 or 0x86 count, each with a 3-byte
// answer. A 10-byte request at a reply delay of 60 ms adds (10 + 3) × 1.04 + 60 = 73.52 ms.
// Exchanges with command 0x86 are also counted as records.
template <class Writes> Bound Upload_Bound(const Writes& writes, size_t first_write, int reply_delay)
{
    Bound bound;
    for (size_t i = first_write; i < writes.size(); ++i) {
        const QByteArray& bytes = writes[i].bytes;
        if (bytes.size() < 2 || quint8(bytes[0]) != 0xFD)
            continue;
        const int command = quint8(bytes[1]);
        if (command != 0x83 && command != 0x86)
            continue;
        const int answer = 3;
        bound.ms += (bytes.size() + answer) * Byte_Ms + reply_delay;
        ++bound.exchanges;
        bound.records += command == 0x86;
    }
    return bound;
}

int Report(Ecu_Simulator& ecu, const QByteArray& image, const Bound& bound, qint64 wire_ms, int reply_delay)
{
    const auto tally = ecu.Boot_Loader().Tally();
    // Compares what the simulated boot loader assembled with the bytes written to the file.
    const bool same = ecu.Boot_Loader().Image() == image;
    const double ratio = bound.ms > 0 ? wire_ms / bound.ms : 0;
    std::printf("Image: %lld bytes, %d records, %d exchanges, reply delay %d ms\n", (long long)image.size(),
                bound.records, bound.exchanges, reply_delay);
    std::printf("Boot loader: %d records taken, %d bad, %d repeated, %d missing, image %s\n", tally.Records,
                tally.Bad, tally.Repeated, tally.Missing, same ? "equal to the file" : "DIFFERS from the file");
    std::printf("Wire time: %.1f s, bound %.1f s, ratio %.3f (goal at most %.2f): %s\n", wire_ms / 1000.0,
                bound.ms / 1000.0, ratio, Goal, ratio <= Goal && same ? "met" : "NOT met");
    Bench_Result("firmware upload, wire time to its bound", ratio, "x", Goal);
    // An extra result line marks a differing image, since the ratio line alone would not show it.
    if (!same)
        std::printf("RESULT\tfirmware upload, image arrived equal\tno\tyes\tno\n");
    // Exit 0 only when the ratio is within the goal and the image arrived equal.
    return ratio <= Goal && same ? 0 : 1;
}
}

// Exit status 2 for bad arguments, 1 for any setup, connection or upload failure or a missed goal.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options options;
    if (!Parse(app.arguments(), options))
        return 2;
    const int reply_delay = options.reply_delay;

    QTemporaryDir dir;
    if (!Write_Settings(dir.path(), reply_delay))
        return 1;

    Virtual_Clock clock;
    auto line = std::make_unique<Virtual_Serial_Port>(clock);
    Virtual_Serial_Port* port = line.get();
    port->Set_Device_Name("ttyVIRT0");
    Sim_Ecu_Config config;
    config.Latency_Ms = 0;   // the bound counts the wire and the reply delay only
    Ecu_Simulator ecu(clock, config);
    Sim_Attach_Virtual(ecu, *port);
    Quorel_Program program(clock, std::move(line), dir.path(), "QuorelGAS");
    program.App_Settings.Settings_Create();
    // The port-presence check is replaced so that only ttyVIRT0 is listed, and only while the
    // virtual port reports itself present.
    program.Link.Frames.Port_Present.Release();
    Must_Own(program.Link.Frames.Port_Present.Own([port](const QString& name) { return name == "ttyVIRT0" && port->Present(); }),
             "port list");

    // Whole records until the image has the size.
    QByteArray image = Firmware::Make_Image(0x56, "4.21", 0, 11, options.size);
    const QString path = dir.path() + "/HEX/Bench_.hex";
    if (!Write_Image(dir.path(), path, image))
        return 1;
    // The simulated boot loader is given the same bytes the file holds.
    ecu.Boot_Loader().Expected_Image = image;

    size_t first_write = 0;
    qint64 wire_ms = 0;
    if (!Upload(clock, program, *port, path, first_write, wire_ms))
        return 1;
    return Report(ecu, image, Upload_Bound(port->Writes(), first_write, reply_delay), wire_ms, reply_delay);
}
