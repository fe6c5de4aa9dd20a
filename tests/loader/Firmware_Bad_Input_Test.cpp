#include "loader/Quorel_Firmware_Image.h"
#include "language/Quorel_Text.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

Firmware::Check_Result Check(QByteArray bytes)
{
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return Firmware::Check_Image(buffer, 0x56, 421, true);
}

// A file far larger than any image is refused as it stands, before a
// record is read: 100 MB of zeros are millions of valid records, and
// checking them one by one held the window up for minutes.
TEST(Firmware_Bad_Input, AFileBeyondTheLargestImageIsRefusedUnread)
{
    struct Case
    {
        const char* what;
        QByteArray bytes;
        Firmware::Refusal refused;
    };
    const QByteArray image = Firmware::Make_Image(0x56, "4.21", 0, 3, Firmware::Max_Image_Bytes - 64);
    ASSERT_LE(image.size(), Firmware::Max_Image_Bytes);
    const Case cases[] = {
        {"an image of the largest size", image, Firmware::Refusal::None},
        {"one byte more than the largest size", QByteArray(Firmware::Max_Image_Bytes + 1, '\0'),
         Firmware::Refusal::Size},
        {"100 MB of zeros", QByteArray(100 << 20, '\0'), Firmware::Refusal::Size},
    };
    for (const Case& c : cases) {
        const Firmware::Check_Result result = Check(c.bytes);
        EXPECT_EQ(result.Refused, c.refused) << c.what;
        EXPECT_EQ(result.Accepted(), c.refused == Firmware::Refusal::None) << c.what;
        if (c.refused == Firmware::Refusal::Size) {
            EXPECT_EQ(result.Scan.Records, 0) << c.what;
            EXPECT_EQ(result.Scan.Size, c.bytes.size()) << c.what;
            // The box of a file that is no image.
            EXPECT_EQ(Firmware::Refusal_Text(result, "/x/big.hex"),
                      Menu_Text("Compatible_File_Error") + " /x/big.hex") << c.what;
        }
    }
}

// Truncated and garbage files end the check at the first record that
// fails, with the reason.
TEST(Firmware_Bad_Input, TruncatedAndGarbageFilesStopAtTheFailingRecord)
{
    const QByteArray image = Firmware::Make_Image(0x56, "4.21", 6);
    // On chips other than 0x56 the header 0x60 repeats the length before it
    // plus 2: valid records of zeros that grow until no frame carries one.
    QByteArray growing("\x12", 1);
    for (int length = 2; length <= Firmware::Max_Data_Length; length += 2)
        growing += '\x60' + QByteArray(length + 1, '\0');
    growing += '\x60';
    struct Case
    {
        const char* what;
        QByteArray bytes;
        const char* reason;
    };
    const Case cases[] = {
        {"cut inside the last record", image.left(image.size() - 1), "truncated"},
        {"cut after the header of a scrambled record", QByteArray("\x56\x85", 2), "truncated"},
        {"garbage after the identifier", QByteArray("\x56\x13\x37\xC0\xFF\xEE", 6), "truncated"},
        {"records growing by the repeat header", growing, "length"},
    };
    for (const Case& c : cases) {
        QByteArray bytes = c.bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        const Firmware::Scan_Result scan = Firmware::Scan(buffer);
        EXPECT_FALSE(scan.Ok()) << c.what;
        EXPECT_EQ(scan.Bad_Reason, QString(c.reason)) << c.what;
        EXPECT_EQ(scan.Records, scan.First_Bad + 1) << c.what;
    }
}

} // namespace
