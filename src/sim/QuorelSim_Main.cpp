// QuorelSim: a simulated gas ECU on a pseudo-terminal. Prints the device
// path on stdout and serves until SIGINT or SIGTERM.

#include "core/Quorel_Clock.h"
#include "core/Quorel_Command_Line.h"
#include "core/Quorel_Program_Info.h"
#include "core/Quorel_Signal_Quit.h"
#include "loader/Quorel_Firmware_Image.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Password.h"
#include "sim/Quorel_Sim_Profiles.h"
#include "sim/Quorel_Sim_Pty.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <optional>

namespace
{
// Appends a newline and flushes at once, so a program reading this process's stdout through a pipe
// gets each path or file name as soon as it is printed rather than when the buffer fills.
void Print_Line(const QString& text)
{
    std::fputs(qPrintable(text + '\n'), stdout);
    std::fflush(stdout);
}

// Leaves value untouched when the option is absent, so the caller's preset default stands. For
// example, --latency 20000 with max 10000 prints the range message and returns false. Callers
// chain calls with ||, so only the first bad option is reported.
bool Parse_Int(const QCommandLineParser& parser, const QString& name, int min, int max, int& value)
{
    if (!parser.isSet(name))
        return true;
    bool ok = false;
    // toInt reports failure through ok for empty, non-numeric or out-of-int text, which then gets
    // the same message as an out-of-range number.
    const int v = parser.value(name).toInt(&ok);
    if (!ok || v < min || v > max) {
        std::fprintf(stderr, "QuorelSim: --%s needs a number from %d to %d\n", qPrintable(name), min, max);
        return false;
    }
    value = v;
    return true;
}

// Every option with its help text.
QList<QCommandLineOption> Sim_Options(const Sim_Ecu_Config& defaults, const QString& profiles)
{
    // Each entry is name, help text, value name and default value. Entries without a value name
    // are plain flags. Entries with a default return it from parser.value() even when not given,
    // while isSet() stays false for them.
    return {
        {"version", "Firmware profile: " + profiles + ". Sets model name, parameter count and correction "
                    "table geometry together.", "profile", defaults.Program_Version},
        {"model", "ECU firmware name reported in the identification block (overrides the profile's).", "name"},
        {"firmware", "ECU firmware version text, for example 4.19 (overrides the profile's; the parameter "
                     "count follows it).", "version"},
        {"date", "ECU firmware date text (10 characters).", "date"},
        {"too-new", "Answer as an ECU that needs a newer program (identification code 7)."},
        {"password", "Configuration password held by the ECU (at most 8 characters; default none).", "text"},
        {"password-owner", "Date and owner text stored with the password, e.g. \"01.02.2024/Name//Phone\".",
         "text"},
        {"car", "Car number held by the ECU (at most 8 characters; default none).", "text"},
        {"password-unanswered", "Never keep nor acknowledge a password write."},
        {"vary", "Start with another installation's values instead of the factory ones: some configuration "
                 "words, the calibration map's factors and every correction table cell, made from this number "
                 "(the same number, the same values).", "seed"},
        {"id-code", "Identification code (0 to 255).", "code", QString::number(defaults.Ident_Code)},
        {"latency", "Answer latency in milliseconds.", "ms", QString::number(defaults.Latency_Ms)},
        {"no-w13", "Send the identification block without W13 (two bytes shorter)."},
        {"silence", "Never answer."},
        {"bad-checksum", "Answer with a checksum off by one."},
        {"wrong-echo", "Answer with a wrong command echo."},
        {"short-answer", "Cut n bytes from the end of every answer.", "n"},
        {"drop-every", "Lose every n-th answer byte.", "n"},
        {"answer-every", "Answer only every n-th request.", "n"},
        {"vanish-after", "The device vanishes after s seconds...", "s"},
        {"vanish-for", "...and comes back after s seconds as a new device (default 5).", "s"},
        {"drive-cycle", QString("Drive the engine through a slow cycle of %1 s instead of idling: speed from idle "
                                "to %2 rpm and back, petrol time about 2 to 14 ms, rail pressure and supply voltage "
                                "following.")
                            .arg(Sim_Engine::Drive_Cycle_Ms / 1000)
                            .arg(Sim_Engine::Top_Rpm)},
        {"warm", QString("Start with the engine at its operating temperature of %1 °C instead of warming it up "
                         "from 20 °C.").arg(Sim_Engine::Warm_Temperature_C)},
        {"injection", "Petrol injection the ECU finds when asked to detect it: sequential (default), "
                      "non-sequential or mono; \"none\" never finishes the search.", "type"},
        {"true-factor", "The gas injectors' true gas factor (gas time over petrol time for the same fuel), "
                        "0.50 to 2.00, instead of the built-in curve (about 1.31 at idle). The car's petrol "
                        "controller trims the petrol time on gas by this factor over the map's.", "factor"},
        {"rpm-pulses", "Signal pulses on the RPM wire per counted event: the prescaler (1 to 6) that reads the "
                       "engine's true speed.", "n", "1"},
        {"rpm-amplitude", "Height of the RPM signal's pulses, in 0.01 V.", "v", "1200"},
        {"rpm-noise", "Height of the noise on the RPM wire, in 0.01 V.", "v", "100"},
        {"rpm-no-confirm", "Never confirm a prescaler or threshold write (no data-saved or threshold-set flag)."},
        {"boot-loader-version", "Version byte of the boot loader (0 to 255; below 5 the ignition must go off and "
                                "on before it takes records).", "v", "5"},
        {"chip-id", "Chip identifier of the boot loader, hexadecimal.", "id", "56"},
        {"lose-ignition-at", "The ignition goes off once, when the data of this record of an upload arrives "
                             "(1 = the first), and the boot loader starts afresh when it comes back.", "n"},
        {"ignition-off-for", "How long the ignition stays off, in milliseconds.", "ms", "3000"},
        {"make-firmware", "Write a firmware image that this ECU's boot loader takes (its chip, the ECU's "
                          "version) to FILE and end.", "FILE"},
    };
}

// What the command line asks of the simulated ECU.
struct Sim_Setup
{
    // Starts as a default-constructed config and is overwritten by the chosen profile in
    // Read_Ecu_Options before any single option is applied.
    Sim_Ecu_Config Config;
    Sim_Faults Faults;
    Sim_RPM_Config RPM;
    Sim_Boot_Loader::Settings Boot;
    Sim_Inject::Settings Inject;
    // -1 is the "not asked for" marker. Serve tests Vanish_After >= 0, so --vanish-after 0 still
    // vanishes, at once.
    int Vanish_After = -1, Vanish_For = 5;
    // Stays -1 unless --vary is given. Serve varies the store only for a seed of 0 or more.
    int Vary_Seed = -1;
    // Empty keeps the engine's built-in factor curve.
    std::optional<double> True_Factor;
};

// The profile and what it reports, the faults' numbers, the RPM signal and
// the boot loader. An exit code after a message on a bad value.
std::optional<int> Read_Ecu_Options(const QCommandLineParser& parser, const QString& profiles, Sim_Setup& setup,
                                    int& id_code)
{
    // With no --version given, value() yields the option's default, the default config's
    // Program_Version. An unknown name gets no profile and exit code 2.
    const auto profile = Sim_Profiles::Profile(parser.value("version"));
    if (!profile) {
        std::fprintf(stderr, "QuorelSim: --version needs one of %s\n", qPrintable(profiles));
        return 2;
    }
    Sim_Ecu_Config& config = setup.Config;
    // The profile is copied first so that --model, --firmware and --date below override only their
    // own fields.
    config = *profile;
    if (parser.isSet("model"))
        config.Program_Name = parser.value("model");
    if (parser.isSet("firmware")) {
        config.Program_Version = parser.value("firmware");
        // Config_Length follows the new version text and is clamped to 255 because the field is a
        // quint8: a result of 300 would be stored as 255, not wrapped.
        config.Config_Length = quint8(qMin(255, Sim_Profiles::Config_Length_For(config.Program_Version)));
    }
    if (parser.isSet("date"))
        config.Program_Date = parser.value("date");
    // An absent --car gives an empty value, which passes this check and is stored as no car
    // number.
    if (parser.value("car").size() > 8) {
        std::fputs("QuorelSim: --car takes at most 8 characters\n", stderr);
        return 2;
    }
    // Password and owner text are checked together before either is stored, so a rejected pair
    // leaves the config without them.
    if (const QString problem = Sim_Password_Problem(parser.value("password"), parser.value("password-owner"));
        !problem.isEmpty()) {
        std::fprintf(stderr, "QuorelSim: --password, --password-owner: %s\n", qPrintable(problem));
        return 2;
    }
    config.Password = parser.value("password");
    config.Password_Owner = parser.value("password-owner");
    config.Car_Num = parser.value("car");
    config.Has_W13 = !parser.isSet("no-w13");
    // Seeded from the profile's code. Parse_Int replaces it only when --id-code is given; main
    // writes it back into the config later.
    id_code = config.Ident_Code;
    Sim_Faults& faults = setup.Faults;
    Sim_RPM_Config& rpm = setup.RPM;
    if (!Parse_Int(parser, "id-code", 0, 255, id_code) || !Parse_Int(parser, "latency", 0, 10000, config.Latency_Ms)
        || !Parse_Int(parser, "short-answer", 0, 1024, faults.Short_Answer)
        || !Parse_Int(parser, "drop-every", 0, 1024, faults.Drop_Every)
        || !Parse_Int(parser, "answer-every", 1, 1000000, faults.Answer_Every)
        || !Parse_Int(parser, "vanish-after", 0, 86400, setup.Vanish_After)
        || !Parse_Int(parser, "vanish-for", 0, 86400, setup.Vanish_For)
        || !Parse_Int(parser, "rpm-pulses", 1, 6, rpm.Pulses_Per_Event)
        || !Parse_Int(parser, "rpm-amplitude", 0, 2500, rpm.Amplitude)
        || !Parse_Int(parser, "rpm-noise", 0, 2500, rpm.Noise))
        return 2;
    // Confirmation is on unless the flag is given.
    rpm.Confirms = !parser.isSet("rpm-no-confirm");
    Sim_Boot_Loader::Settings& boot = setup.Boot;
    // Parse_Int needs an int, while boot.Version is a quint8, so the value goes through this
    // temporary and is narrowed after its 0–255 check.
    int boot_version = boot.Version;
    bool chip_ok = false;
    // --chip-id always has a value, its default. It is read in base 16, so text such as FF is
    // accepted and 100 fails the byte check below.
    const uint chip = parser.value("chip-id").toUInt(&chip_ok, 16);
    if (!chip_ok || chip > 0xFF) {
        std::fputs("QuorelSim: --chip-id needs a hexadecimal byte, e.g. 56\n", stderr);
        return 2;
    }
    boot.Chip_Id = quint8(chip);
    if (!Parse_Int(parser, "boot-loader-version", 0, 255, boot_version)
        || !Parse_Int(parser, "lose-ignition-at", 1, 1000000, boot.Lose_Ignition_At)
        || !Parse_Int(parser, "ignition-off-for", 0, 600000, boot.Ignition_Off_Ms))
        return 2;
    boot.Version = quint8(boot_version);
    // No exit code means the caller goes on.
    return std::nullopt;
}

// --make-firmware: the image this ECU's boot loader takes.
int Write_Firmware(const QString& path, const Sim_Setup& setup)
{
    // Uses only the boot loader's chip id and the config's version text, so the image matches
    // whatever --chip-id, --version or --firmware chose.
    const QByteArray image = Firmware::Make_Image(setup.Boot.Chip_Id, setup.Config.Program_Version, 120, 1);
    QFile file(path);
    // A short write counts as a failure like a failed open, and both print the file's error text.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(image) != image.size()) {
        std::fprintf(stderr, "QuorelSim: %s: %s\n", qPrintable(file.fileName()), qPrintable(file.errorString()));
        return 1;
    }
    // On success the file name goes to stdout, as the device path does when serving.
    Print_Line(file.fileName());
    return 0;
}

// The answer faults, the car's injection, the varied store and the true gas
// factor. An exit code after a message on a bad value.
std::optional<int> Read_Run_Options(const QCommandLineParser& parser, Sim_Setup& setup)
{
    // Runs after main has stored --id-code into the config, so any field it sets wins over the
    // command line's.
    if (parser.isSet("too-new"))
        Sim_Profiles::Make_Too_New(setup.Config);
    setup.Faults.Silence = parser.isSet("silence");
    setup.Faults.Bad_Checksum = parser.isSet("bad-checksum");
    setup.Faults.Wrong_Echo = parser.isSet("wrong-echo");
    setup.Faults.Password_Write_Unanswered = parser.isSet("password-unanswered");

    if (parser.isSet("injection")) {
        const QString type = parser.value("injection");
        // "none" is tested before Sim_Inject::Parse, so it never reaches the parser and keeps the
        // default injection type.
        if (type == QLatin1String("none")) {
            setup.Inject.Never_Answers = true;
        } else if (const auto found = Sim_Inject::Parse(type)) {
            setup.Inject.Car_Injection = *found;
        } else {
            std::fputs("QuorelSim: --injection needs sequential, non-sequential, mono or none\n", stderr);
            return 2;
        }
    }

    // Any seed from 0 up is accepted, and 0 is a real seed, not "off".
    if (!Parse_Int(parser, "vary", 0, 2147483647, setup.Vary_Seed))
        return 2;

    if (parser.isSet("true-factor")) {
        bool ok = false;
        const double factor = parser.value("true-factor").toDouble(&ok);
        if (!ok || factor < 0.5 || factor > 2.0) {
            std::fputs("QuorelSim: --true-factor needs a number from 0.50 to 2.00\n", stderr);
            return 2;
        }
        setup.True_Factor = factor;
    }
    return std::nullopt;
}

// Serves the ECU on a pseudo-terminal until SIGINT or SIGTERM.
int Serve(QCoreApplication& app, const QCommandLineParser& parser, const Sim_Setup& setup)
{
    Real_Clock clock;
    // The ECU and server refer to these locals, and the timer lambdas capture them by reference.
    // That holds only because everything runs inside app.exec() below, before Serve returns.
    Ecu_Simulator ecu(clock, setup.Config);
    if (setup.Vary_Seed >= 0) {
        // The store is copied, varied and set back as a whole, so the seed replaces the factory
        // values before any request is served.
        Sim_Ecu_Store store = ecu.Store();
        store.Vary(setup.Config, quint32(setup.Vary_Seed));
        ecu.Set_Store(store);
    }
    ecu.Set_Faults(setup.Faults);
    ecu.Boot_Loader().Config = setup.Boot;
    ecu.Inject().Set_Settings(setup.Inject);
    ecu.RPM_Signal().Config = setup.RPM;
    ecu.Set_Drive_Cycle(parser.isSet("drive-cycle"));
    if (parser.isSet("warm"))
        ecu.Engine().Ambient_C = Sim_Engine::Warm_Temperature_C;
    if (setup.True_Factor)
        ecu.Engine().Set_True_Gas_Factor(*setup.True_Factor);
    // Created after the ECU is fully configured, so the first answer already reflects every
    // option.
    Sim_Pty_Server server(ecu, clock);
    if (!server.Start()) {
        std::fprintf(stderr, "QuorelSim: cannot create a pseudo-terminal: %s\n", qPrintable(server.Error_Text()));
        return 1;
    }
    // When the device comes back as a new one, its new path is printed, so a watcher of stdout can
    // reopen it.
    QObject::connect(&server, &Sim_Pty_Server::Slave_Path_Changed, &server,
                     [](const QString& path) { Print_Line(path); });

    // The handler only quits the event loop. app.exec() then returns and the server is stopped in
    // order, not torn down inside the signal.
    const Signal_Quit signal_quit([] { QCoreApplication::quit(); });
    if (!signal_quit.Installed()) {
        std::fputs("QuorelSim: cannot catch SIGINT and SIGTERM\n", stderr);
        return 1;
    }

    // Two nested timers: after Vanish_After seconds the port vanishes, and the inner timer
    // restores it Vanish_For seconds later. For example, --vanish-after 10 with the default gives
    // gone at 10 s, back at 15 s. The current faults are copied and only Port_Vanished changes, so
    // the other fault options stay in force.
    if (setup.Vanish_After >= 0) {
        const int vanish_for = setup.Vanish_For;
        clock.Call_After(qint64(setup.Vanish_After) * 1000, [&ecu, &clock, vanish_for]() {
            Sim_Faults f = ecu.Faults();
            f.Port_Vanished = true;
            ecu.Set_Faults(f);
            clock.Call_After(qint64(vanish_for) * 1000, [&ecu]() {
                Sim_Faults g = ecu.Faults();
                g.Port_Vanished = false;
                ecu.Set_Faults(g);
            });
        });
    }

    // The first path is printed before the loop starts; later ones come from the
    // Slave_Path_Changed connection.
    Print_Line(server.Slave_Path());
    const int rc = app.exec();
    server.Stop();
    return rc;
}
} // namespace

int main(int argc, char** argv)
{
    QCommandLineParser parser;
    parser.setApplicationDescription("Simulated gas ECU on a pseudo-terminal. Prints the device path and serves "
                                     "until interrupted.");
    // A default-constructed config supplies the defaults shown in the help texts and the profile
    // picked when --version is absent.
    const Sim_Ecu_Config defaults;
    const QString profiles = Sim_Profiles::Names().join(", ");
    parser.addOptions(Sim_Options(defaults, profiles));
    // Its --version chooses the firmware profile.
    if (const auto rc = Read_Command_Line(parser, Command_Line_Arguments(argc, argv), "QuorelSim", QString(), false))
        return *rc;
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName("QuorelSim");
    QCoreApplication::setApplicationVersion(QLatin1String(Program_Info::Version));

    Sim_Setup setup;
    int id_code = 0;
    // --make-firmware is handled after the ECU options, whose chip id and version it uses, but
    // before the run options, which it ignores.
    if (const auto rc = Read_Ecu_Options(parser, profiles, setup, id_code))
        return *rc;
    if (parser.isSet("make-firmware"))
        return Write_Firmware(parser.value("make-firmware"), setup);
    // Written only here, so a bad --id-code has already ended the program, and --make-firmware
    // never uses it.
    setup.Config.Ident_Code = quint8(id_code);
    if (const auto rc = Read_Run_Options(parser, setup))
        return *rc;
    return Serve(app, parser, setup);
}
