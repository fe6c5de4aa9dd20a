#include "calibration/Quorel_Calibration_Map.h"
#include "config/Quorel_Configuration.h"
#include "files/Quorel_CFG_History.h"
#include "files/Quorel_CFG_Save.h"
#include "settings/Quorel_Ini.h"

#include "File_Test_Support.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

namespace {

constexpr int Saves_Per_Station = 40;
const QDateTime Base_Time(QDate(2024, 5, 6), QTime(8, 0));

// Each station saves the same car with its own owner text; its copies are
// named after its own minutes (station 0 even, station 1 odd).
QDateTime Copy_Time(int station, int i) { return Base_Time.addSecs(60 * (2 * i + station)); }

Configuration_Class Station_Record(int station, int i)
{
    Configuration_Class config;
    config.User_Name = QStringLiteral("Station %1 save %2").arg(station).arg(i);
    // Stations' files differ in length too: a mix of the two would show.
    config.Car_Comments = QString(station == 0 ? 10 : 4000, QLatin1Char('x'));
    return config;
}

QByteArray Expected_Bytes(int station, int i)
{
    Ini_File ini;
    Configuration_Class config = Station_Record(station, i);
    config.Date_Save = QStringLiteral("06.05.2024");
    Write_CFG_Keys(ini, config, Calibration_Map(), CFG_Save_Options());
    return ini.Serialise();
}

// One station's run in a process of its own; the exit status counts failures.
int Station(const QString& folder, int station, int start_fd)
{
    char go = 0;
    if (::read(start_fd, &go, 1) != 1)
        return 100;
    int failures = 0;
    for (int i = 0; i < Saves_Per_Station; ++i) {
        Configuration_Class config = Station_Record(station, i);
        const CFG_Save_Result saved = Save_CFG_File(folder + "/AB123.cfg", config, Calibration_Map(),
                                                    QStringLiteral("06.05.2024"), CFG_Save_Options());
        if (!saved.Ok) {
            ++failures;
            continue;
        }
        if (!History_Copy(folder, "AB123.cfg", saved.Bytes, Copy_Time(station, i)).Ok)
            ++failures;
    }
    return failures;
}

TEST(Concurrent_Save, Two_Stations_Saving_One_Car_Leave_Whole_Files_And_Their_Own_Copies)
{
    QTemporaryDir dir;
    // Fresh saves replace the whole file: start from nothing, so neither
    // station merges the other's keys.
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    pid_t children[2];
    for (int station = 0; station < 2; ++station) {
        children[station] = ::fork();
        ASSERT_GE(children[station], 0);
        if (children[station] == 0) {
            ::close(pipe_fds[1]);
            ::_exit(Station(dir.path(), station, pipe_fds[0]));
        }
    }
    ::close(pipe_fds[0]);
    // Both start at once.
    ASSERT_EQ(::write(pipe_fds[1], "gg", 2), 2);
    ::close(pipe_fds[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    // The car file is whole: exactly some save of one station. Saves merge
    // into the file they find, so a station's last save may carry keys the
    // other wrote; the file is then the merge of whole files, never a cut one.
    std::set<QByteArray> whole;
    for (int station = 0; station < 2; ++station)
        for (int i = 0; i < Saves_Per_Station; ++i)
            whole.insert(Expected_Bytes(station, i));
    const QByteArray final_file = Read_All(dir.path() + "/AB123.cfg");
    EXPECT_TRUE(whole.count(final_file)) << final_file.left(200).toStdString();

    // Every copy is that station's own save, and each station has all of its.
    for (int station = 0; station < 2; ++station)
        for (int i = 0; i < Saves_Per_Station; ++i)
            EXPECT_EQ(Read_All(History_Copy_Path(dir.path(), "AB123.cfg", Copy_Time(station, i))),
                      Expected_Bytes(station, i))
                << station << " " << i;
    // No temporary file is left behind.
    int files = 0;
    for (QDirIterator it(dir.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++files;
    EXPECT_EQ(files, 1 + 2 * Saves_Per_Station);
}

} // namespace
