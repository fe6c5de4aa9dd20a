/*
 * Runs the simulator behind a real pseudo-terminal on a wall clock and talks to it as the program
 * would: through a raw non-blocking slave descriptor, through QSerialPort, and through the built
 * QuorelSim executable started with QProcess. Pty_Fixture starts Sim_Pty_Server before each test,
 * and Pty_Client opens the slave path the server publishes. The timing tests check that answers
 * and request bytes are paced at the wire rate, so they measure real elapsed time and allow
 * margins for coarse timers.
 */
#include "Sim_Fixture.h"

#include "sim/Quorel_Sim_Blocks.h"
#include "sim/Quorel_Sim_Pty.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QSerialPort>
#include <QSocketNotifier>
#include <QTimer>

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// The program's end: the slave device opened raw and non-blocking.
struct Pty_Client
{
    int fd = -1;
    explicit Pty_Client(const QString& path)
    {
        // O_NOCTTY keeps the slave from becoming the test's controlling terminal; O_NONBLOCK lets
        // Read drain with read() until it would block instead of hanging. On failure fd stays
        // below 0, which each test checks before use.
        fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return;
        termios tio{};
        tcgetattr(fd, &tio);
        // Raw mode turns off echo and line editing, so binary frames pass through unchanged in
        // both directions.
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tcsetattr(fd, TCSANOW, &tio);
    }
    ~Pty_Client()
    {
        if (fd >= 0)
            ::close(fd);
    }
    // Counts as success only when a single write takes the whole frame; a short write is a
    // failure.
    bool Write(const QByteArray& bytes) const { return ::write(fd, bytes.constData(), size_t(bytes.size())) == bytes.size(); }

    // Runs the event loop until count bytes came in or limit_ms passed.
    QByteArray Read(int count, int limit_ms) const
    {
        QByteArray got;
        QEventLoop loop;
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        // Each activation reads until the non-blocking descriptor is empty, so several chunks of
        // one answer are gathered before the count is checked.
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [&] {
            char buffer[256];
            ssize_t n;
            while ((n = ::read(fd, buffer, sizeof buffer)) > 0)
                got.append(buffer, n);
            if (got.size() >= count)
                loop.quit();
        });
        // If the answer stays short, the timer ends the loop and the caller sees fewer bytes than
        // it asked for.
        QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
        loop.exec();
        return got;
    }
};

struct Pty_Fixture : ::testing::Test
{
    Real_Clock clock;
    Ecu_Simulator ecu{clock};
    Sim_Pty_Server server{ecu, clock};
    // A failing Start aborts each test and prints the server's error text.
    void SetUp() override { ASSERT_TRUE(server.Start()) << server.Error_Text().toStdString(); }
};

TEST_F(Pty_Fixture, IdentificationOverARealPseudoTerminal)
{
    ASSERT_TRUE(QFileInfo::exists(server.Slave_Path()));
    Pty_Client client(server.Slave_Path());
    ASSERT_GE(client.fd, 0);
    ASSERT_TRUE(client.Write(Read_Request(0x21)));
    // The identification answer is four bytes; with the default configuration its third byte is
    // 68.
    EXPECT_EQ(client.Read(4, 2000), Frame({0x1D, 0x21, 68}));
}

TEST_F(Pty_Fixture, ReopenedPortIsServedAndLongAnswersArePaced)
{
    {
        // This client's scope closes its descriptor before the next client opens, so the server
        // has to serve a fresh open of the same slave.
        Pty_Client first(server.Slave_Path());
        ASSERT_GE(first.fd, 0);
        ASSERT_TRUE(first.Write(Read_Request(0x21)));
        ASSERT_EQ(first.Read(4, 2000).size(), 4);
    }
    // the program closed its port; it opens it again
    Pty_Client client(server.Slave_Path());
    ASSERT_GE(client.fd, 0);
    const int length = Sim_Blocks::Correction_Length(ecu.Config());
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(client.Write(Read_Request(0x37)));
    const QByteArray answer = client.Read(length, 3000);
    ASSERT_EQ(answer.size(), length);
    EXPECT_TRUE(Checksum_Ok(answer));
    // the bytes take length ms and a bit at 9600 bit/s; allow for coarse timers
    EXPECT_GE(elapsed.elapsed(), length * 85 / 100);
}

TEST_F(Pty_Fixture, RequestBytesTakeTheirWireTimeBeforeTheEcuAnswers)
{
    // The terminal takes the 5 request bytes at once; a real line needs
    // about 5 ms for them before the ECU's latency even starts.
    Pty_Client client(server.Slave_Path());
    ASSERT_GE(client.fd, 0);
    QElapsedTimer elapsed;
    elapsed.start();
    ASSERT_TRUE(client.Write(Read_Request(0x21)));
    ASSERT_EQ(client.Read(4, 2000).size(), 4);
    // The least real time is the wire time of the 5 request bytes, plus the configured latency,
    // plus the wire time of the 4-byte answer; 2 ms are allowed off.
    const int line_ms = Serial_Port::Wire_Time_Ms(5) + ecu.Config().Latency_Ms + Serial_Port::Wire_Time_Ms(4);
    EXPECT_GE(elapsed.elapsed(), line_ms - 2);
}

TEST_F(Pty_Fixture, LongWriteLongerThanOneTerminalReadIsTakenWhole)
{
    // The correction factors (735 bytes here) arrive in several reads of the
    // terminal; on the wire they follow each other without a pause.
    Pty_Client client(server.Slave_Path());
    ASSERT_GE(client.fd, 0);
    const int length = Sim_Blocks::Correction_Length(ecu.Config());
    ASSERT_GT(length, 512);
    // The length goes high byte first; 735 is sent as 0x02, 0xDF.
    ASSERT_TRUE(client.Write(Frame({0x1D, 0x23, length >> 8, length & 0xFF})));
    ASSERT_EQ(client.Read(3, 2000), Frame({0x1D, 0x23}));
    QByteArray write = Bytes({0x1D, 0x3D});
    // Two header bytes, length - 3 data bytes and the checksum make exactly the announced length.
    write.append(QByteArray(length - 3, char(77)));
    write.append(char(Sum8(write, int(write.size()))));
    ASSERT_TRUE(client.Write(write));
    EXPECT_EQ(client.Read(3, 3000), Frame({0x1D, 0x3D}));
    // Only the data bytes, without header and checksum, end up in the store.
    EXPECT_EQ(ecu.Store().Factors, QByteArray(length - 3, char(77)));
}

TEST_F(Pty_Fixture, VanishedDeviceComesBackAndItsPathIsAnnounced)
{
    QString announced;
    // The handler records the last path the server announces when it comes back.
    QObject::connect(&server, &Sim_Pty_Server::Slave_Path_Changed, [&](const QString& path) { announced = path; });
    Sim_Faults f;
    f.Port_Vanished = true;
    // Setting the fault stops the server at once, and clearing it starts it again, as the two
    // Running checks show.
    ecu.Set_Faults(f);
    EXPECT_FALSE(server.Running());
    f.Port_Vanished = false;
    ecu.Set_Faults(f);
    ASSERT_TRUE(server.Running());
    EXPECT_EQ(announced, server.Slave_Path());
    Pty_Client client(server.Slave_Path());
    ASSERT_GE(client.fd, 0);
    ASSERT_TRUE(client.Write(Read_Request(0x21)));
    EXPECT_EQ(client.Read(4, 2000).size(), 4);
}

TEST_F(Pty_Fixture, SerialPortOpenedClosedAndReopenedLikeTheProgramDoes)
{
    QSerialPort serial;
    serial.setPortName(server.Slave_Path());
    serial.setBaudRate(QSerialPort::Baud9600);
    // Two rounds open, exchange on and close the same QSerialPort object, and the server must
    // still be running after both.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(serial.open(QIODevice::ReadWrite)) << serial.errorString().toStdString();
        const QByteArray request = Read_Request(0x33);
        ASSERT_EQ(serial.write(request), request.size());
        QByteArray got;
        QEventLoop loop;
        QObject::connect(&serial, &QSerialPort::readyRead, &loop, [&] {
            got += serial.readAll();
            // 11 bytes is the whole answer to read 0x33.
            if (got.size() >= 11)
                loop.quit();
        });
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        // Drops this round's handler before its loop and buffer go out of scope at the end of the
        // iteration.
        QObject::disconnect(&serial, &QSerialPort::readyRead, &loop, nullptr);
        EXPECT_EQ(got.size(), 11);
        EXPECT_TRUE(Checksum_Ok(got));
        serial.close();
    }
    EXPECT_TRUE(server.Running());
}

// QUOREL_BINARY_DIR comes from the build; the tool tests need the QuorelSim target built there.
const QString sim_binary = QStringLiteral(QUOREL_BINARY_DIR "/QuorelSim");

TEST(QuorelSim_Tool, HelpListsTheOptions)
{
    ASSERT_TRUE(QFileInfo(sim_binary).isExecutable()) << "build the QuorelSim target";
    QProcess sim;
    sim.start(sim_binary, {"--help"});
    ASSERT_TRUE(sim.waitForFinished(10000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(sim.readAllStandardOutput());
    for (const char* option : {"--model", "--firmware", "--id-code", "--latency", "--no-w13", "--silence",
                               "--bad-checksum", "--wrong-echo", "--version", "--too-new", "--password", "--car", "4.15", "8.20",
                               "--drive-cycle", "--vary"})
        EXPECT_TRUE(out.contains(option)) << option;
}

TEST(QuorelSim_Tool, ServesOnThePrintedPathUntilTerminated)
{
    ASSERT_TRUE(QFileInfo(sim_binary).isExecutable()) << "build the QuorelSim target";
    QProcess sim;
    sim.start(sim_binary, {"--no-w13", "--model", "QGstreamLG8"});
    // The tool prints the slave path as its first line on standard output; the test reads that
    // line and connects to it.
    ASSERT_TRUE(sim.waitForReadyRead(10000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();
    {
        Pty_Client client(path);
        ASSERT_GE(client.fd, 0);
        ASSERT_TRUE(client.Write(Read_Request(0x21)));
        // With these options the announced block length is 66, so the 0x30 read below is 66 + 3 =
        // 69 bytes.
        EXPECT_EQ(client.Read(4, 2000), Frame({0x1D, 0x21, 66}));
        ASSERT_TRUE(client.Write(Read_Request(0x30)));
        const QByteArray block = client.Read(69, 2000);
        ASSERT_EQ(block.size(), 69);
        // The model name fills bytes 3 to 18, padded with spaces to 16.
        EXPECT_EQ(block.mid(3, 16), QByteArray("QGstreamLG8     "));
    }
    // terminate sends SIGTERM, and the tool must then end normally with exit code 0.
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST(QuorelSim_Tool, ProfileTooNewPasswordAndCarNumberFlagsShapeTheAnswers)
{
    ASSERT_TRUE(QFileInfo(sim_binary).isExecutable()) << "build the QuorelSim target";
    QProcess sim;
    sim.start(sim_binary, {"--version", "6.16", "--too-new", "--password", "abc", "--password-owner",
                           "01.02.2024/Ann", "--car", "XY1", "--latency", "1"});
    ASSERT_TRUE(sim.waitForReadyRead(10000));
    const QString path = QString::fromLocal8Bit(sim.readLine()).trimmed();
    {
        Pty_Client client(path);
        ASSERT_GE(client.fd, 0);
        ASSERT_TRUE(client.Write(Read_Request(0x30)));
        const QByteArray block = client.Read(71, 2000);
        ASSERT_EQ(block.size(), 71);
        EXPECT_EQ(block.mid(3, 16), QByteArray("QGstreamLG6     "));
        EXPECT_EQ(block.mid(29, 4), QByteArray("6.16"));
        // A too-new profile reports 7 or more in byte 2.
        EXPECT_GE(quint8(block[2]), 7);
        EXPECT_EQ(quint8(block[40]), 90);   // 45 codes
        ASSERT_TRUE(client.Write(Read_Request(0x32)));
        const QByteArray password = client.Read(67, 2000);
        ASSERT_EQ(password.size(), 67);
        // The password is padded to 8 bytes with 0xFF, and the owner follows at byte 10.
        EXPECT_EQ(password.mid(2, 8), Bytes({'a', 'b', 'c', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        EXPECT_EQ(password.mid(10, 14), QByteArray("01.02.2024/Ann"));
        ASSERT_TRUE(client.Write(Read_Request(0x34)));
        EXPECT_EQ(client.Read(11, 2000), Frame({0x1D, 0x34, 'X', 'Y', '1', 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
        ASSERT_TRUE(client.Write(Read_Request(0x35)));
        // The test asks for 8 more than the 93 bytes (byte 40's 90 + 3) to show that nothing
        // follows the block; the read ends on its 1000 ms limit.
        EXPECT_EQ(client.Read(93 + 8, 1000).size(), 93);
    }
    sim.terminate();
    ASSERT_TRUE(sim.waitForFinished(5000));
    EXPECT_EQ(sim.exitCode(), 0);
}

TEST(QuorelSim_Tool, RejectsAnUnknownProfileAndOverlongTexts)
{
    const struct
    {
        QStringList args;
        const char* named;
    } cases[] = {
        {{"--version", "5.00"}, "--version"},
        {{"--password", "123456789"}, "--password"},
        {{"--car", "ABCDEFGHI"}, "--car"},
        {{"--drive-cycle=fast"}, "--drive-cycle"},   // a switch takes no value
    };
    // Each bad argument must end the tool with exit code 2 and name the offending option on
    // standard error.
    for (const auto& c : cases) {
        QProcess sim;
        sim.start(sim_binary, c.args);
        ASSERT_TRUE(sim.waitForFinished(10000));
        EXPECT_EQ(sim.exitCode(), 2) << c.named;
        EXPECT_TRUE(sim.readAllStandardError().contains(c.named)) << c.named;
    }
}

TEST(QuorelSim_Tool, RejectsABadNumber)
{
    QProcess sim;
    sim.start(sim_binary, {"--latency", "soon"});
    ASSERT_TRUE(sim.waitForFinished(10000));
    // Only a non-zero exit code is required here, not a particular one.
    EXPECT_NE(sim.exitCode(), 0);
    EXPECT_TRUE(sim.readAllStandardError().contains("--latency"));
}

}
