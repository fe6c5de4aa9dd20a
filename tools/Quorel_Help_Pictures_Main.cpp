// QuorelHelpPictures: the pictures of the tabs for the help documents, at
// build time.
//
//   QuorelHelpPictures --language Deutsch --language-folder data OUTPUT
//
// Starts the main window offscreen, at its designed size, in a fresh
// program folder in the given language, against the simulated ECU on a
// virtual line and the virtual clock: connected, identified, engine idling
// warm on gas. Then shows each tab in turn and writes its picture as
// OUTPUT/<help document name>.png (F1_Eng.png ... F8_Eng.png, F5-1 for the
// AutoCalibration tab). Same inputs, same pictures.

#include "Quorel_Offscreen_Window.h"

#include "app/Quorel_Help_Files.h"
#include "app/Quorel_Main_Form.h"
#include "app/Quorel_Program.h"
#include "core/Quorel_Clock.h"
#include "link/Quorel_Serial_Virtual.h"
#include "sim/Quorel_Sim_Ecu.h"
#include "sim/Quorel_Sim_Virtual.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// The virtual line, named like the USB-serial adapter of a workshop.
const QString Line_Name = QStringLiteral("ttyUSB0");

// A warm engine: the reducer is past the switch-over temperature at once.
constexpr double Warm_Ambient_C = 80.0;
// Virtual time the engine runs after the connection before the first
// picture: automat has moved every injector onto gas and the ECU has noted
// its one injector short circuit (the Errors tab shows it), but has not
// yet begun to learn on gas (which shows "Data not saved" for a while).
constexpr qint64 Warm_Up_Ms = 30'000;
// Virtual time on each tab before its picture (the oscilloscope draws its
// traces meanwhile).
constexpr qint64 Tab_Ms = 1'000, Oscilloscope_Ms = 6'000;
constexpr int Oscilloscope_Tab = Tab_Index(Tab_Id::Oscilloscope);

int Fail(const QString& text, int rc = 1)
{
    std::fprintf(stderr, "QuorelHelpPictures: %s\n", qPrintable(text));
    return rc;
}

bool Write_File(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The program on the simulated ECU, as the installer meets it.
struct Picture_Rig
{
    Virtual_Clock clock;
    Virtual_Serial_Port* port = nullptr;
    std::unique_ptr<Ecu_Simulator> ecu;
    std::unique_ptr<Quorel_Program> program;
    std::unique_ptr<TForm_QuorelGAS> window;
    quint64 key_time = 0;

    explicit Picture_Rig(const QString& folder)
    {
        auto line = std::make_unique<Virtual_Serial_Port>(clock);
        port = line.get();
        port->Set_Device_Name(Line_Name);
        ecu = std::make_unique<Ecu_Simulator>(clock);
        ecu->Engine().Ambient_C = Warm_Ambient_C;
        Sim_Attach_Virtual(*ecu, *port);
        program = std::make_unique<Quorel_Program>(clock, std::move(line), folder, QStringLiteral("QuorelGAS"));
        program->App_Settings.Settings_Create();
        program->Link.Frames.Port_Present.Release();
        Must_Own(program->Link.Frames.Port_Present.Own([this](const QString& name) {
            return name == Line_Name && port->Present();
        }), "port list");
        window = std::make_unique<TForm_QuorelGAS>(*program);
        // Nothing is opened on the desktop, and no file dialog waits.
        window->Open_Url.Release(), Must_Own(window->Open_Url.Own([](const QUrl&) { return true; }), "open action");
        window->Open_File_Dialog.Release(), Must_Own(window->Open_File_Dialog.Own([](QWidget*, const QString&, const QString&, const QString&) { return QString(); }), "file dialog");
        Start_Offscreen_Window(*window);
        Run(100);
    }
    ~Picture_Rig()
    {
        window.reset();
        program.reset();
        ecu.reset();
    }

    bool Run_Until(const std::function<bool()>& done, qint64 limit_ms)
    {
        return Run_Virtual_Until(clock, done, limit_ms);
    }
    void Run(qint64 ms) { Run_Until([] { return false; }, ms); }

    // F1 ... F8, as the keyboard gives them.
    void Tab(int index) { Key(Qt::Key_F1 + index, QString()); }
    void Key(int key, const QString& text)
    {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease})
            Send_Key(window.get(), type, key, text, ++key_time);
        QApplication::processEvents();
    }
    int Shown_Tab() const
    {
        auto* pages = window->findChild<QTabWidget*>(QStringLiteral("PageControl_QuorelGAS"));
        return pages ? pages->currentIndex() : -1;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Made during the build: no display, and no desktop style or scaling.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qunsetenv("QT_SCALE_FACTOR");
    qunsetenv("QT_STYLE_OVERRIDE");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("QuorelHelpPictures"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Makes the pictures of the tabs for the help documents."));
    parser.addHelpOption();
    const QCommandLineOption language_option(QStringLiteral("language"),
                                             QStringLiteral("Language of the pictures (default English)."),
                                             QStringLiteral("name"), QStringLiteral("English"));
    const QCommandLineOption folder_option(QStringLiteral("language-folder"),
                                           QStringLiteral("Folder holding <name>.lng (not needed for English)."),
                                           QStringLiteral("folder"));
    parser.addOption(language_option);
    parser.addOption(folder_option);
    parser.addPositionalArgument(QStringLiteral("output"), QStringLiteral("Folder the pictures are written into."));
    if (!parser.parse(QCoreApplication::arguments()))
        return Fail(parser.errorText(), 2);
    if (parser.isSet(QStringLiteral("help"))) {
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    if (parser.positionalArguments().size() != 1)
        return Fail(QStringLiteral("give the output folder (see --help)"), 2);
    const QString output = parser.positionalArguments().constFirst();
    const QString language = parser.value(language_option);

    QTemporaryDir folder;
    if (!folder.isValid())
        return Fail(QStringLiteral("cannot make a program folder: %1").arg(folder.errorString()));
    if (!QDir(folder.path()).mkpath(QStringLiteral("Language")))
        return Fail(QStringLiteral("cannot make the Language folder in %1").arg(folder.path()));
    if (language != QLatin1String("English")) {
        const QString source = parser.value(folder_option) + QLatin1Char('/') + language + QStringLiteral(".lng");
        if (!QFile::copy(source, folder.filePath(QStringLiteral("Language/")) + language + QStringLiteral(".lng")))
            return Fail(QStringLiteral("cannot read the language file %1").arg(source));
    }
    const QByteArray settings = "Port_Name " + Line_Name.toLatin1() + "\r\nReply_Delay 60\r\nFull_Screen False\r\n"
                                "Language " + language.toUtf8() + "\r\n";
    if (!Write_File(folder.filePath(QStringLiteral("QuorelGAS.ini")), settings))
        return Fail(QStringLiteral("cannot write the settings file in %1").arg(folder.path()));
    if (!QDir().mkpath(output))
        return Fail(QStringLiteral("cannot make %1").arg(output));

    Picture_Rig rig(folder.path());
    if (!rig.Run_Until([&rig] { return rig.program->Link.ECU_Connected; }, 30'000))
        return Fail(QStringLiteral("the simulated ECU did not connect"));
    rig.Run(Warm_Up_Ms);

    for (int tab = 0; tab < Tab_Count; ++tab) {
        rig.Tab(tab);
        if (rig.Shown_Tab() != tab)
            return Fail(QStringLiteral("F%1 did not show tab %2").arg(tab + 1).arg(tab));
        if (tab == Oscilloscope_Tab) {
            rig.Key(Qt::Key_S, QStringLiteral("s"));   // traces running
            rig.Run(Oscilloscope_Ms);
        } else {
            rig.Run(Tab_Ms);
        }
        const QImage picture = rig.window->grab().toImage();
        if (tab == Oscilloscope_Tab)
            rig.Key(Qt::Key_S, QStringLiteral("s"));
        const QString document = QFileInfo(Help_Document_Path(output, Tab_At(tab), language)).completeBaseName();
        const QString path = output + QLatin1Char('/') + document + QStringLiteral(".png");
        QSaveFile file(path);
        if (picture.isNull() || !file.open(QIODevice::WriteOnly) || !picture.save(&file, "PNG") || !file.commit())
            return Fail(QStringLiteral("cannot write %1").arg(path));
    }
    return 0;
}
