/*
 * Runs the program without a window to back up the ECU's configuration into a file, or to restore
 * one from a file, as chosen by --backup, --restore and --port. Run_Backup_Command checks the
 * command line, sets up a QCoreApplication and the program folder, then builds an ECU_Session,
 * which owns a Quorel_Program and counts the link's messages, written configurations and read
 * replies through signal connections. Backup connects and writes the record to a fresh file.
 * Restore checks the file before connecting, loads it into the record, writes it to the ECU, reads
 * it back and compares each value. Each wait runs a nested event loop through Wait_Until, and each
 * failure prints one line on stderr and gives exit status 1.
 */
#include "app/Quorel_Backup_Command.h"

#include "app/Quorel_Program.h"
#include "config/Quorel_Config_Codec.h"
#include "core/Quorel_Clock.h"
#include "core/Quorel_Command_Line.h"
#include "core/Quorel_Program_Folder.h"
#include "files/Quorel_CFG_Save.h"
#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "link/Quorel_Message.h"
#include "link/Quorel_Sequencer_Codes.h"
#include "link/Quorel_Serial_Qt.h"
#include "settings/Quorel_Ini.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// From the port opening to the ECU read: identification, password block,
// configuration, map and tables take a few seconds at 9600 bit/s.
constexpr int Connect_Limit_Ms = 15000;
// The port search tries every port of the machine in turn.
constexpr int Search_Limit_Ms = 60000;
// A write-all or read-all list with its repeats.
constexpr int Transfer_Limit_Ms = 30000;

// The option names carry no dashes; they are used both to build the parser's options and to ask
// whether an option appears in the raw arguments.
const QString Backup_Name = QStringLiteral("backup");
const QString Restore_Name = QStringLiteral("restore");
const QString Port_Name = QStringLiteral("port");

// Keys that are no value of the ECU: its identity and counters, the car
// and owner data, the date of the save and the error notes.
bool Is_ECU_Value_Key(const QString& key)
{
    // Static, so the set is built only on the first call; these keys, and any key starting with
    // ERROR_, are left out of the comparisons in Misfit and Restore.
    static const QSet<QString> not_ecu = {
        QStringLiteral("PROGRAM_NAME"), QStringLiteral("PROGRAM_VERSION"), QStringLiteral("PROGRAM_DATE"),
        QStringLiteral("WORK_GAS"),     QStringLiteral("WORK_PETROL"),     QStringLiteral("CAR_MODEL"),
        QStringLiteral("CAR_ENGINE"),   QStringLiteral("CAR_JET"),         QStringLiteral("DATE_MOUNTING"),
        QStringLiteral("USER_NAME"),    QStringLiteral("USER_PHONE"),      QStringLiteral("USER_ADDRESS"),
        QStringLiteral("CAR_COMMENTS"), QStringLiteral("DATE_SAVE"),
    };
    return !not_ecu.contains(key) && !key.startsWith(QLatin1String("ERROR_"));
}

// Matched by prefix only, so the keys match whatever the table size. How many such keys a record
// has depends on the ECU, which lets Misfit spot a file whose tables are of another size.
bool Is_Grid_Key(const QString& key)
{
    return key.startsWith(QLatin1String("COR_FACTOR_")) || key.startsWith(QLatin1String("OFFSET_GAS_"))
           || key.startsWith(QLatin1String("OFFSET_PETROL_"));
}

// Runs the event loop until done() holds or limit_ms have passed.
bool Wait_Until(const std::function<bool()>& done, int limit_ms)
{
    // Checked once before the loop, so a condition that already holds returns at once without
    // running an event loop.
    if (done())
        return true;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(10);
    // done() is polled every 10 ms rather than waited on through a signal; the link keeps handling
    // its events inside this loop.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
        if (done())
            loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    poll.start();
    limit.start(limit_ms);
    loop.exec();
    // The result is done() evaluated after the loop, so a condition that became true just as the
    // limit fired still counts as success.
    return done();
}

// The program without its window, talking to the ECU on one port.
class ECU_Session
{
public:
    // clock_ is declared before context_, so it is built first and can be handed to the context
    // and to the serial port.
    ECU_Session(const QString& program, const QString& program_name, const QString& port)
        : program_(program),
          context_(clock_, std::make_unique<Qt_Serial_Port>(clock_), QDir::currentPath(), program_name)
    {
        Settings_Class& settings = context_.App_Settings;
        Must_Own(settings.Remark_Text.Own([](const QString& key) { return Text(key); }), "remark texts");
        // The settings are created before the overrides below, so a port given on the command line
        // replaces the settings' port and turns the search off.
        settings.Settings_Create();
        context_.Start_Up_Records();
        // map and tables travel with the configuration
        settings.Save_Load_Data = true;
        // An empty port leaves both the settings' port and its search choice as they are.
        if (!port.isEmpty()) {
            settings.Port_Name = port;
            settings.Search_Port = false;
        }
        QObject::connect(&context_.Link.Events, &Link_Events::Show_Message,
                         [this](int kind, const QString& text, int) {
                             // Messages of Kind_Key carry a text key and are translated; the
                             // others are kept as sent. A Kind_Version message sets too_new_,
                             // which makes Connect stop early.
                             messages_ << (kind == Message_Window::Kind_Key ? Text(text) : text);
                             if (kind == Message_Window::Kind_Version)
                                 too_new_ = true;
                         });
        QObject::connect(&context_.Link.Events, &Link_Events::Configuration_Written, [this]() { ++writes_; });
        QObject::connect(&context_.Link.Events, &Link_Events::Answer_Accepted, [this](quint8) {
            // The second byte of the frame just answered is taken as its command. Commands 0x35,
            // 0x36 and 0x37 set bits 0, 1 and 2 of reads_; for example, 0x37 gives 1 << 2 = 4.
            const quint8 command = context_.Link.Frames.Sent_Frame[1];
            if (command == 0x35 || command == 0x36 || command == 0x37)
                reads_ |= 1 << (command - 0x35);
        });
    }

    Quorel_Program& Context() { return context_; }

    void Progress(const QString& text) const
    {
        // Progress and failure lines both go to stderr with the program name in front, and are
        // flushed at once.
        std::fprintf(stderr, "%s: %s\n", qPrintable(program_), qPrintable(text));
        std::fflush(stderr);
    }

    int Fail(const QString& text) const
    {
        Progress(text);
        // Returns 1, so callers can write return Fail(...) and hand the exit status straight on.
        return 1;
    }

    // Connects as the window does and waits until the connection list has
    // read everything and polling runs. 0, or 1 with the reason told.
    int Connect()
    {
        Settings_Class& settings = context_.App_Settings;
        Link_Services& link = context_.Link;
        int limit = Connect_Limit_Ms;
        // The port search gets the longer limit, because it tries each port in turn.
        if (settings.Search_Port) {
            Progress(QStringLiteral("searching the serial ports for the ECU"));
            context_.Supervisor.Start_Port_Search();
            limit = Search_Limit_Ms;
        } else {
            const QString port = settings.Port_Name;
            if (port.isEmpty())
                return Fail(QStringLiteral("no serial port set (give one with --port)"));
            // When no presence check is owned, the port counts as missing, and the command fails
            // rather than opening it.
            if (!(link.Frames.Port_Present.Owned() && link.Frames.Port_Present(port)))
                return Fail(QStringLiteral("no serial port %1 on this computer").arg(port));
            Progress(QStringLiteral("connecting on %1").arg(port));
            context_.ComPort->Set_Port(port);
            context_.ComPort->Port_Open();
            if (!context_.ComPort->Port_Is_Open()) {
                const QString why = context_.ComPort->Open_Error_Text();
                // The open error follows ": " only when the port reports one; otherwise the
                // message ends at the port name.
                return Fail(QStringLiteral("cannot open %1%2").arg(port, why.isEmpty() ? QString() : ": " + why));
            }
        }
        const bool ready = Wait_Until(
            [&]() { return too_new_ || (link.ECU_Connected && link.Sequence.Polling() && link.Pending_Request() == 0); },
            limit);
        // Checked before ready, since an ECU that needs a newer program may never become ready;
        // the last message received is given as the reason.
        if (too_new_)
            return Fail(QStringLiteral("the ECU needs a newer program: ") + messages_.last());
        if (!ready)
            return Fail(QStringLiteral("no ECU answers on %1 (waited %2 s)")
                            .arg(settings.Port_Name.isEmpty() ? QStringLiteral("any port") : settings.Port_Name)
                            .arg(limit / 1000));
        const Configuration_Class& config = context_.Config_Data;
        Progress(QStringLiteral("connected on %1: %2, firmware %3, %4 parameters")
                     .arg(settings.Port_Name, config.Program_Name, config.Program_Version)
                     .arg(Parameter_List(config.Version_Number).size()));
        // A connection without configuration access stops here. The message names the window's
        // checkbox label in the current language, so the user can find it.
        if (!context_.Password.Configuration_Access)
            return Fail(QStringLiteral("the ECU's configuration is locked by a password; enter it once in the "
                                       "program's window with \"%1\" ticked")
                            .arg(Text("Label_PSW_Save")));
        return 0;
    }

    // Runs a request list to its end. False when the connection was lost
    // or the list did not end in time.
    bool Run_Request(int request, const std::function<bool()>& done)
    {
        Link_Services& link = context_.Link;
        // The list is queued, and then the wait watches both for the end of the list and for any
        // drop of the connection during it.
        link.Post_Request(request);
        bool lost = false;
        const bool ended = Wait_Until(
            [&]() {
                // lost latches: once ECU_Connected has been false, a later reconnection does not
                // hide the drop.
                lost = lost || !link.ECU_Connected;
                // done() alone is not enough. The whole list must have ended, with no pending
                // request and the sequence back to polling.
                return lost || (done() && link.Pending_Request() == 0 && link.Sequence.Polling());
            },
            Transfer_Limit_Ms);
        // A timeout and a lost connection both give false, so callers report them in one message.
        return ended && !lost;
    }

    int Writes() const { return writes_; }
    void Clear_Reads() { reads_ = 0; }
    // 7 means bits 0, 1 and 2 are all set, so the configuration, the map and the tables have each
    // been answered.
    bool All_Read() const { return reads_ == 7; }
    const QStringList& Messages() const { return messages_; }

private:
    QString program_;
    Real_Clock clock_;
    Quorel_Program context_;
    QStringList messages_;
    bool too_new_ = false;
    int writes_ = 0;
    int reads_ = 0;   // bits: configuration, map, tables read
};

// The record as a configuration file holds it: key -> value, in file order.
QList<Ini_File::Entry> File_Entries(Quorel_Program& context)
{
    // The record is written as a saved file would be and then parsed back. Its keys and values
    // therefore come out in a saved file's form and order, and compare directly with a loaded
    // file's entries.
    Ini_File ini;
    Write_CFG_Keys(ini, context.Config_Data, context.Calibration, context.CFG_Files.Save_Options());
    Ini_File parsed;
    parsed.Parse(ini.Serialise());
    return parsed.Entries();
}

// Trims for display and shows a blank value as "(empty)", so a message never ends in a bare "=".
QString Shown(const QString& value) { return value.trimmed().isEmpty() ? QStringLiteral("(empty)") : value.trimmed(); }

int Backup(ECU_Session& session, const QString& path)
{
    // Connect waits until the connection list has ended, and that list reads the configuration,
    // map and tables. The record is therefore filled when Connect returns 0.
    if (const int rc = session.Connect())
        return rc;
    Quorel_Program& context = session.Context();
    session.Progress(QStringLiteral("configuration, calibration map and correction tables read"));
    const CFG_Save_Result saved = Write_Fresh_CFG_File(path, context.Config_Data, context.Calibration,
                                                       CFG_Date_Today(), context.CFG_Files.Save_Options());
    if (!saved.Ok)
        return session.Fail(QStringLiteral("cannot write %1: %2").arg(path, saved.Error));
    session.Progress(QStringLiteral("saved %1").arg(QFileInfo(path).absoluteFilePath()));
    return 0;
}

// Why the file does not fit the connected ECU; empty when it does.
QString Misfit(Quorel_Program& context, const Ini_File& file, const QString& path)
{
    const Configuration_Class& ecu = context.Config_Data;
    // A blank configuration takes the file's name and version through the same setters the ECU's
    // data uses, so both compare in the same form; a missing key gives an empty QString.
    Configuration_Class probe;
    probe.Set_Program_Name(file.Ini_Read_Text(QStringLiteral("Program_Name")).value_or(QString()),
                           context.App_Settings.Name_Block_PIC);
    probe.Set_Program_Version(file.Ini_Read_Text(QStringLiteral("Program_Version")).value_or(QString()));
    if (probe.Program_Name != ecu.Program_Name)
        return QStringLiteral("%1 is the configuration of a %2 ECU, the connected ECU is a %3")
            .arg(path, Shown(probe.Program_Name), Shown(ecu.Program_Name));
    // The program name matches, but the two versions have different parameter lists, so the file
    // is refused; versions with equal lists pass.
    if (Parameter_List(probe.Version_Number) != Parameter_List(ecu.Version_Number))
        return QStringLiteral("%1 holds the parameters of firmware %2, the connected ECU has firmware %3 with "
                              "other parameters")
            .arg(path, Shown(probe.Program_Version), Shown(ecu.Program_Version));
    QSet<QString> wanted;
    // Each ECU value key of the connected ECU's record must appear in the file; wanted keeps them
    // for the grid check below.
    for (const Ini_File::Entry& entry : File_Entries(context)) {
        if (!Is_ECU_Value_Key(entry.key))
            continue;
        wanted.insert(entry.key);
        if (!file.Ini_Find(entry.key))
            return QStringLiteral("%1 lacks the value %2 that the connected ECU holds").arg(path, entry.key);
    }
    // The other way round, a grid key in the file that the ECU's record lacks means tables of
    // another size. Other extra keys are not checked here.
    for (const Ini_File::Entry& entry : file.Entries())
        if (Is_Grid_Key(entry.key) && !wanted.contains(entry.key))
            return QStringLiteral("the correction tables in %1 are of another size than the connected ECU's "
                                  "(%2)")
                .arg(path, entry.key);
    return QString();
}

int Restore(ECU_Session& session, const QString& path)
{
    // The file first: nothing is sent for a file that can't be used.
    Ini_File file;
    {
        // The inner scope closes the file before the connection starts.
        QFile device(path);
        if (!device.open(QIODevice::ReadOnly))
            return session.Fail(QStringLiteral("cannot read %1: %2").arg(path, device.errorString()));
        // The file is read with the charset of the selected language.
        if (!file.Ini_Load(device, Language().Font_Charset))
            return session.Fail(QStringLiteral("cannot read %1").arg(path));
    }
    // Both keys are required here, because Misfit reads them to compare the file with the ECU.
    if (!file.Ini_Find(QStringLiteral("Program_Name")) || !file.Ini_Find(QStringLiteral("Program_Version")))
        return session.Fail(QStringLiteral("%1 is not a configuration file of this program").arg(path));

    if (const int rc = session.Connect())
        return rc;
    Quorel_Program& context = session.Context();
    if (const QString why = Misfit(context, file, path); !why.isEmpty())
        return session.Fail(why);

    // Into the record as the window's Load does it; a value the record
    // can't take stops the restore before anything is sent.
    const int messages_before = int(session.Messages().size());
    if (!context.CFG_Files.Load(path))
        return session.Fail(QStringLiteral("cannot read %1").arg(path));
    if (session.Messages().size() > messages_before)
        return session.Fail(QStringLiteral("%1: %2").arg(path, session.Messages().last().simplified()));
    // to_write is the record after the load, in a saved file's form. Comparing its trimmed text
    // with the file's catches any value the record changed, before anything is sent.
    const QList<Ini_File::Entry> to_write = File_Entries(context);
    for (const Ini_File::Entry& entry : to_write) {
        if (!Is_ECU_Value_Key(entry.key))
            continue;
        const Ini_File::Entry* in_file = file.Ini_Find(entry.key);
        // A key missing from the file passes here, because Misfit has already required every ECU
        // value key.
        if (in_file && in_file->value.trimmed() != entry.value.trimmed())
            return session.Fail(QStringLiteral("%1: the value %2 = %3 can't be taken (it would be %4)")
                                    .arg(path, entry.key, Shown(in_file->value), Shown(entry.value)));
    }

    // What the sequencer saves after a write goes to a scratch folder, not
    // among the workshop's client files.
    QTemporaryDir scratch;
    // If the temporary folder can't be made, CFG_File_Path keeps its setting; the folder is
    // removed when scratch goes out of scope at return.
    if (scratch.isValid())
        context.App_Settings.CFG_File_Path = scratch.path();
    session.Progress(QStringLiteral("writing configuration, calibration map and correction tables"));
    // A correction cell goes out as the byte its text encodes to, and some
    // bytes show another text than the one they came from ("1.79" goes out
    // as 230, which reads back as "1.80"): the cells are checked by their
    // bytes.
    const QByteArray grid_bytes = context.Grids.Encode_Factors();
    const int writes_before = session.Writes();
    // The write counts as done once a Configuration_Written event arrives after the request was
    // posted.
    if (!session.Run_Request(Request::Write_Configuration, [&]() { return session.Writes() > writes_before; }))
        return session.Fail(QStringLiteral("the write to the ECU did not complete (connection lost or no answer)"));

    session.Progress(QStringLiteral("reading back"));
    // Reset, so that only the replies of this read count towards All_Read.
    session.Clear_Reads();
    if (!session.Run_Request(Request::Read_Configuration, [&]() { return session.All_Read(); }))
        return session.Fail(QStringLiteral("the read-back from the ECU did not complete (connection lost or no "
                                           "answer)"));
    // held is the record as filled by the read-back, in a saved file's form.
    const QList<Ini_File::Entry> held = File_Entries(context);
    int checked = 0;
    // Read back, every cell keeps the byte the ECU holds.
    if (context.Grids.Encode_Factors() != grid_bytes)
        return session.Fail(QStringLiteral("the ECU holds other correction tables than were sent"));
    // Grid keys are skipped here, because their bytes were compared above. Each other ECU value is
    // compared by trimmed text with what was written.
    for (const Ini_File::Entry& entry : to_write) {
        if (!Is_ECU_Value_Key(entry.key) || Is_Grid_Key(entry.key))
            continue;
        const auto it = std::find_if(held.begin(), held.end(),
                                     [&](const Ini_File::Entry& e) { return e.key == entry.key; });
        // A key missing from the read-back record counts as empty, and fails unless the written
        // value was blank as well.
        const QString now = it == held.end() ? QString() : it->value;
        if (now.trimmed() != entry.value.trimmed())
            return session.Fail(QStringLiteral("the ECU holds %1 = %2, the file has %3")
                                    .arg(entry.key, Shown(now), Shown(entry.value)));
        ++checked;
    }
    // checked counts the non-grid values only, so the number excludes the correction cells.
    session.Progress(QStringLiteral("restored %1: all %2 values read back as in the file, the correction tables as "
                                    "sent")
                         .arg(path)
                         .arg(checked));
    return 0;
}

} // namespace

QList<QCommandLineOption> Backup_Options()
{
    // Each option is built from a name, a description and a value name, so each one takes a value.
    return {
        {Backup_Name,
         QStringLiteral("Connect to the ECU, read its whole configuration with the calibration map and the "
                        "correction tables and save it as FILE.cfg, without a window. Exit status 0 when saved, 1 "
                        "with the reason on stderr (no ECU, no answer, configuration locked by a password, file "
                        "not written)."),
         QStringLiteral("FILE.cfg")},
        {Restore_Name,
         QStringLiteral("Connect to the ECU, write the configuration, calibration map and correction tables of "
                        "FILE.cfg into it, read them back and check every value, without a window. Exit status 0 "
                        "only when the ECU holds exactly the file's values; 1 with the reason on stderr (file "
                        "unreadable or not for this ECU, no ECU, a value that differs)."),
         QStringLiteral("FILE.cfg")},
        {Port_Name,
         QStringLiteral("With --backup or --restore: the serial port of the ECU (e.g. ttyUSB0 or /dev/ttyUSB0); "
                        "without it the port of the settings file, or the port search when that is on."),
         QStringLiteral("P")},
    };
}

std::optional<int> Run_Backup_Command(const QStringList& arguments, const QString& program, int& argc, char** argv)
{
    // The raw arguments are checked first; when none of the three options appears, nullopt lets
    // the program go on to its window without a parser being built.
    const bool backup = Option_Asked(arguments, Backup_Name), restore = Option_Asked(arguments, Restore_Name);
    const bool port = Option_Asked(arguments, Port_Name);
    if (!backup && !restore && !port)
        return std::nullopt;
    QCommandLineParser parser;
    parser.addOptions(Backup_Options());
    bool help = false;
    // A value returned here passes back as the exit status. With help, control falls through to
    // the program's own help.
    if (const std::optional<int> end = Parse_Headless_Line(parser, arguments, program, help))
        return end;
    if (help)
        return std::nullopt;   // the program's own help
    if (!backup && !restore)
        return Usage_Error(program, QStringLiteral("--port goes with --backup or --restore"));
    if (backup && restore)
        return Usage_Error(program, QStringLiteral("--backup and --restore can't be given together"));
    const QStringList files = parser.values(backup ? Backup_Name : Restore_Name);
    // Exactly one non-empty file is allowed, so "--backup a --backup b" is refused.
    if (files.size() != 1 || files.first().isEmpty())
        return Usage_Error(program, QStringLiteral("--%1 takes one configuration file").arg(backup ? Backup_Name : Restore_Name));
    if (!parser.positionalArguments().isEmpty())
        return Usage_Error(program, QStringLiteral("unexpected argument '%1'.").arg(parser.positionalArguments().first()));
    // A port given twice, or given empty, is refused. With no --port, the empty value leaves the
    // settings to decide.
    if (parser.values(Port_Name).size() > 1 || (port && parser.value(Port_Name).isEmpty()))
        return Usage_Error(program, QStringLiteral("--port takes one serial port"));

    // The application is created only after the command line passes. It lives until the command
    // returns, since Wait_Until's event loops need it.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(program);
    // completeBaseName drops the folder and the last suffix: "/opt/q/quorel.exe" gives "quorel",
    // which then names the settings file "quorel.ini".
    QString program_name = QFileInfo(QString::fromLocal8Bit(argv[0])).completeBaseName();
    if (program_name.isEmpty())
        program_name = program;
    // The file is named from where the command was given; the settings
    // (the port) come from the program folder the window would use.
    const QString file = QFileInfo(files.first()).absoluteFilePath();
    const Program_Folder_Start folder = Enter_Program_Folder(program_name + QStringLiteral(".ini"));
    if (!folder.Usable) {
        std::fprintf(stderr, "%s: the program folder %s cannot be set up: %s\n", qPrintable(program),
                     qPrintable(folder.Folder), qPrintable(folder.Error));
        return 1;
    }
    // The port comes from the command line and is empty when --port was not given.
    ECU_Session session(program, program_name, parser.value(Port_Name));
    return backup ? Backup(session, file) : Restore(session, file);
}
