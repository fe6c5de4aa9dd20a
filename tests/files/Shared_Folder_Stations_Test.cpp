// Several stations on one shared configuration folder: each station is a
// process of its own running the program's core (the composition root over
// the virtual line), driven line by line through its standard input.

#include "link/Connect_Rig.h"

#include "File_Test_Support.h"
#include "Replace_Owner.h"

#include "files/Quorel_CFG_Actions.h"
#include "settings/Quorel_Ini.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>
#include <iostream>
#include <set>
#include <string>

namespace {

const char* Folder_Variable = "QUOREL_STATION_FOLDER";

QString Hash(const QByteArray& bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex(); }

// One station. Commands, one a line; each answer is one line that begins
// "station:".
//   minute 2024-05-06T08:00     the time its history copies are named after
//   save NAME OWNER...          owner name set, the file saved: "saved OK HASH COPY"
//   burst N NAME OWNER          N saves with owner texts of growing length: "burst HASHES... COPY"
//   load NAME                   the client file loaded: "loaded OWNER"
//   rescan                      the archive rescanned: "listed NAME=OWNER ..."
//   messages                    the message window's texts since the last asking
TEST(Shared_Folder_Station, Serves_Its_Commands)
{
    const QString folder = qEnvironmentVariable(Folder_Variable);
    if (folder.isEmpty())
        GTEST_SKIP() << "a station of Shared_Folder.Two_Stations_Save_Into_One_Folder";
    Connect_Rig rig;
    Quorel_Program& program = *rig.context;
    program.App_Settings.CFG_File_Path = folder;
    QDateTime minute = QDateTime::currentDateTime();
    Replace_Owner(program.CFG_Files.Now, [&minute]() { return minute; });
    QStringList messages;
    QObject::connect(&program.Link.Events, &Link_Events::Show_Message,
                     [&messages](int, const QString& text, int) { messages << text; });
    Client_Archive& archive = program.CFG_Files.Clients;
    auto answer = [](const QString& text) {
        std::cout << "station: " << text.toStdString() << std::endl;
    };
    auto save = [&](const QString& name, const QString& owner) {
        program.App_Settings.CFG_File_Name = name;
        program.Config_Data.User_Name = owner;
        return program.CFG_Files.Save();
    };
    std::string line;
    while (std::getline(std::cin, line)) {
        const QStringList words = QString::fromStdString(line).split(QLatin1Char(' '));
        const QString command = words.value(0);
        if (command == "minute") {
            minute = QDateTime::fromString(words.value(1), Qt::ISODate);
            answer("minute");
        } else if (command == "save") {
            const CFG_Save_Result saved = save(words.value(1), words.mid(2).join(' '));
            answer(QStringLiteral("saved %1 %2").arg(saved.Ok ? "OK" : "FAILED", Hash(saved.Bytes)));
        } else if (command == "burst") {
            QStringList hashes;
            for (int i = 0; i < words.value(1).toInt(); ++i) {
                const CFG_Save_Result saved = save(words.value(2), words.value(3) + QString(i * 7, QLatin1Char('x')));
                hashes << (saved.Ok ? Hash(saved.Bytes) : QStringLiteral("FAILED"));
            }
            answer(QStringLiteral("burst ") + hashes.join(' '));
        } else if (command == "load") {
            program.App_Settings.CFG_File_Name = words.value(1);
            program.CFG_Files.Load();
            answer(QStringLiteral("loaded ") + program.Config_Data.User_Name);
        } else if (command == "rescan") {
            archive.Refresh(folder);
            QElapsedTimer waited;
            waited.start();
            while (archive.Scanning() && waited.elapsed() < 20000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QStringList listed;
            for (const Client_Entry_Ptr& entry : archive.Entries())
                listed << entry->File_Name + QLatin1Char('=') + entry->Value(Client_User_Name);
            listed.sort();
            answer(QStringLiteral("listed ") + listed.join(' '));
        } else if (command == "messages") {
            answer(QStringLiteral("messages ") + messages.join(QStringLiteral(" | ")));
            messages.clear();
        } else {
            answer("unknown " + command);
        }
    }
}

struct Station
{
    QProcess process;
    explicit Station(const QString& folder)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(Folder_Variable, folder);
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Shared_Folder_Station.*"});
        EXPECT_TRUE(process.waitForStarted(10000));
    }
    ~Station()
    {
        process.closeWriteChannel();
        if (!process.waitForFinished(20000))
            process.kill();
    }
    void Send(const QString& command) { process.write(command.toUtf8() + '\n'); }
    // The next answer, without "station: ".
    QString Answer()
    {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < 60000) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (line.startsWith("station: "))
                    return line.mid(9);
            }
            process.waitForReadyRead(100);
        }
        return QStringLiteral("<no answer>");
    }
    QString Ask(const QString& command)
    {
        Send(command);
        return Answer();
    }
};

QString Owner_In(const QString& path)
{
    Ini_File ini;
    return ini.Ini_Load(path) ? ini.Ini_Read_Text("User_Name").value_or("<none>") : "<unreadable>";
}

// Every copy below a car's history: name and the hash of its bytes.
std::map<QString, QString> Copies(const QString& folder, const QString& car)
{
    std::map<QString, QString> copies;
    QDirIterator it(folder + "/History/" + car, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        copies[it.fileName()] = Hash(Read_All(it.filePath()));
    }
    return copies;
}

TEST(Shared_Folder, Two_Stations_Save_Into_One_Folder)
{
    QTemporaryDir shared;
    const QString folder = shared.path() + "/Config";
    ASSERT_TRUE(QDir().mkpath(folder));
    Station office(folder);
    Station laptop(folder);
    for (Station* station : {&office, &laptop})
        ASSERT_EQ(station->Ask("minute 2024-05-06T08:00:00"), "minute");

    // The same car saved by both in the same minute: both copies kept.
    const QStringList office_save = office.Ask("save AB123.cfg Owner at the office").split(' ');
    const QStringList laptop_save = laptop.Ask("save AB123.cfg Owner at the car").split(' ');
    ASSERT_EQ(office_save.value(1), "OK");
    ASSERT_EQ(laptop_save.value(1), "OK");
    EXPECT_EQ(Copies(folder, "AB123"), (std::map<QString, QString>{{"06_08.00.cfg", office_save.value(2)},
                                                                   {"06_08.00.2.cfg", laptop_save.value(2)}}));

    // A new car at one station shows at the other after its rescan.
    ASSERT_EQ(office.Ask("save XY999.cfg Only at the office").split(' ').value(1), "OK");
    const QString listed = laptop.Ask("rescan");
    EXPECT_TRUE(listed.contains("XY999.cfg=Only at the office")) << listed.toStdString();
    EXPECT_TRUE(listed.contains("AB123.cfg=Owner at the car")) << listed.toStdString();

    // The laptop loads the car; the office saves it later; the laptop's
    // save says that it changed meanwhile (and its copy replaces only its own).
    EXPECT_EQ(laptop.Ask("load AB123.cfg"), "loaded Owner at the car");
    EXPECT_EQ(laptop.Ask("messages"), "messages");
    ASSERT_EQ(office.Ask("minute 2024-05-06T08:01:00"), "minute");
    const QStringList office_second = office.Ask("save AB123.cfg Second office owner").split(' ');
    const QStringList laptop_second = laptop.Ask("save AB123.cfg Second laptop owner").split(' ');
    ASSERT_EQ(laptop_second.value(1), "OK");
    const QString warned = laptop.Ask("messages");
    EXPECT_TRUE(warned.contains("AB123.cfg was changed at another station")) << warned.toStdString();
    EXPECT_EQ(Owner_In(folder + "/AB123.cfg"), "Second laptop owner");
    EXPECT_EQ(Copies(folder, "AB123"), (std::map<QString, QString>{{"06_08.00.cfg", office_save.value(2)},
                                                                   {"06_08.00.2.cfg", laptop_second.value(2)},
                                                                   {"06_08.01.cfg", office_second.value(2)}}));

    // Both saving one car over and over at the same moment: the file is
    // always some whole save, and each station's copy is its own last save.
    for (Station* station : {&office, &laptop})
        ASSERT_EQ(station->Ask("minute 2024-05-06T08:02:00"), "minute");
    office.Send("burst 25 CD777.cfg Office");
    laptop.Send("burst 25 CD777.cfg Laptop");
    const QStringList office_burst = office.Answer().split(' ').mid(1);
    const QStringList laptop_burst = laptop.Answer().split(' ').mid(1);
    ASSERT_EQ(office_burst.size(), 25);
    ASSERT_EQ(laptop_burst.size(), 25);
    EXPECT_FALSE(office_burst.contains("FAILED"));
    EXPECT_FALSE(laptop_burst.contains("FAILED"));
    std::set<QString> every_save(office_burst.begin(), office_burst.end());
    every_save.insert(laptop_burst.begin(), laptop_burst.end());
    EXPECT_TRUE(every_save.count(Hash(Read_All(folder + "/CD777.cfg"))));
    const std::map<QString, QString> copies = Copies(folder, "CD777");
    ASSERT_EQ(copies.size(), 2u);
    std::set<QString> copy_hashes;
    for (const auto& [name, hash] : copies)
        copy_hashes.insert(hash);
    EXPECT_EQ(copy_hashes, (std::set<QString>{office_burst.last(), laptop_burst.last()}));
    // No temporary file is left anywhere.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        EXPECT_FALSE(it.fileName().startsWith('.')) << it.filePath().toStdString();
    }
}

} // namespace
