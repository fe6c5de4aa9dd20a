/*
 * Checks Atomic_Save, which writes a whole file in one step and reports Ok together with an Error
 * text. Each test works in its own temporary folder and lists every entry in it afterwards, so a
 * temporary file left behind, or anything created on failure, shows up. Failures must carry the
 * operating system's text for the error number and leave any existing file byte for byte as it
 * was.
 */
#include "core/Quorel_Atomic_Save.h"

#include "core/File_Size_Limit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "File_Test_Support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace {

QString System_Text(int error)
{
    // Gives the system's message for an errno value, which the saved error text must contain.
    return QString::fromLocal8Bit(std::strerror(error));
}

class Atomic_Save_Files : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    QString Path(const QString& name) const { return dir.path() + '/' + name; }
    // Every entry of the folder, so a left-over temporary file shows.
    QStringList Entries() const
    {
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                          QDir::Name);
    }
};

struct Write_Case
{
    const char* name;
    QByteArray old_bytes;   // empty: no file before
    QByteArray new_bytes;
};

TEST_F(Atomic_Save_Files, WritesExactlyTheBytesAndLeavesNothingElse)
{
    // The length 9 is given explicitly so the embedded NUL bytes stay part of the data.
    const QByteArray binary("A\0B\r\n\xFF\x00{}", 9);
    // Covers a new file, binary bytes, an old file longer than the new text, which must leave no
    // tail, and a file emptied to zero bytes.
    const Write_Case cases[] = {
        {"new.ini", "", "Port_Name                    COM1 {}\r\n"},
        {"binary.dat", "", binary},
        {"shorter.cfg", QByteArray(5000, 'x'), "RPM_Filter 3 {}\r\n"},
        {"emptied.cfg", "old text\r\n", ""},
    };
    QStringList written;
    for (const Write_Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = Path(c.name);
        if (!c.old_bytes.isEmpty())
            Write_File(path, c.old_bytes);
        const Atomic_Save_Result result = Atomic_Save(path, c.new_bytes);
        EXPECT_TRUE(result.Ok) << result.Error.toStdString();
        EXPECT_TRUE(result.Error.isEmpty());
        EXPECT_EQ(Read_All(path), c.new_bytes);
        written << c.name;
    }
    written.sort();
    // After sorting, only the saved files remain, with no temporary copies.
    EXPECT_EQ(Entries(), written);
}

TEST_F(Atomic_Save_Files, MissingFolderFailsWithTheSystemsTextAndCreatesNothing)
{
    const Atomic_Save_Result result = Atomic_Save(Path("no/such/folder/a.ini"), "x");
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains(System_Text(ENOENT), Qt::CaseInsensitive)) << result.Error.toStdString();
    // Nothing is created, not even the missing folders.
    EXPECT_TRUE(Entries().isEmpty());
}

TEST_F(Atomic_Save_Files, ParentThatIsAFileFailsAndStaysAsItWas)
{
    // Root may write anywhere, but not below a regular file.
    Write_File(Path("plain"), "keep me");
    const Atomic_Save_Result result = Atomic_Save(Path("plain/a.cfg"), "x");
    EXPECT_FALSE(result.Ok);
    EXPECT_TRUE(result.Error.contains(System_Text(ENOTDIR), Qt::CaseInsensitive)) << result.Error.toStdString();
    EXPECT_EQ(Read_All(Path("plain")), "keep me");
    EXPECT_EQ(Entries(), QStringList{"plain"});
}

TEST_F(Atomic_Save_Files, FolderInThePlaceOfTheFileIsNotReplaced)
{
    // A folder with content occupies the target name and must survive unchanged.
    ASSERT_TRUE(QDir(dir.path()).mkdir("a.ini"));
    Write_File(Path("a.ini/inside"), "x");
    const Atomic_Save_Result result = Atomic_Save(Path("a.ini"), "new");
    EXPECT_FALSE(result.Ok);
    EXPECT_FALSE(result.Error.isEmpty());
    EXPECT_EQ(Read_All(Path("a.ini/inside")), "x");
    EXPECT_EQ(Entries(), QStringList{"a.ini"});
}

TEST_F(Atomic_Save_Files, ShortWriteKeepsTheOldFileWhole)
{
    // A small text fails when it is flushed, a large one already on writing.
    const qsizetype sizes[] = {4 * 1024, 1024 * 1024};
    for (const qsizetype size : sizes) {
        SCOPED_TRACE(size);
        const QString path = Path("car.cfg");
        const QByteArray old_bytes = "Car_Num AB123 {}\r\n";
        Write_File(path, old_bytes);
        Atomic_Save_Result result;
        {
            // Limits the process file size to 1024 bytes while in scope, and both sizes exceed it.
            File_Size_Limit limit(1024);
            if (!limit.Ok())
                GTEST_SKIP() << "cannot limit the file size here";
            result = Atomic_Save(path, QByteArray(size, 'y'));
        }
        EXPECT_FALSE(result.Ok);
        EXPECT_TRUE(result.Error.contains(System_Text(EFBIG), Qt::CaseInsensitive)) << result.Error.toStdString();
        // The old contents stay whole and no temporary file remains.
        EXPECT_EQ(Read_All(path), old_bytes);
        EXPECT_EQ(Entries(), QStringList{"car.cfg"});
    }
}

} // namespace
