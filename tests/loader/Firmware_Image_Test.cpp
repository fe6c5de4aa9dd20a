// The firmware file: record headers, the two record checks, the information
// record, the version rule and the refusals before an upload.

#include "loader/Quorel_Firmware_Image.h"
#include "File_Test_Support.h"
#include "Language_Fixture.h"

#include <QTemporaryDir>

#include <QBuffer>

#include <gtest/gtest.h>

using namespace Firmware;

namespace {

// The defaults describe an ECU at version 4.19 with chip 0x56 and the automatic version check on.
// The bytes are copied because QBuffer needs a modifiable array, even when opened read-only.
Check_Result Check_Bytes(const QByteArray& bytes, quint8 chip = 0x56, int ecu = 419, bool auto_check = true)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return Check_Image(buffer, chip, ecu, auto_check);
}

// The first byte of an image is the chip identifier. It is read off before the reader starts, so
// every record's Offset counts from the start of the file, identifier included. Next yields an
// empty result at the end of the data, which ends the loop.
std::vector<Record> Records_Of(const QByteArray& image)
{
    QByteArray copy = image;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    char id = 0;
    buffer.getChar(&id);
    Record_Reader reader(buffer, quint8(id));
    std::vector<Record> out;
    while (auto r = reader.Next())
        out.push_back(*r);
    return out;
}

// Twelve records plus the information record: the scan counts 13.
QByteArray Image_421() { return Make_Image(0x56, "4.21", 12); }

}   // namespace

// The header alone does not fix a record. Header 0x60 gives length 34 on chip 0x56, but on chip
// 0x10 it gives 9 after a record of length 7. Header 0xF0 gives length 0 even with a previous
// length of 9.
TEST(Firmware_Header, Lengths_And_Types_By_Header_Byte)
{
    struct Case { quint8 header; quint8 chip; int previous; quint8 type; int length; };
    const Case cases[] = {
        {0xF3, 0x56, 0, Type_Plain, 3},       {0xF0, 0x10, 9, Type_Plain, 0},
        {0x01, 0x56, 0, Type_Addressed, 3},   {0x81, 0x10, 0, Type_Scrambled, 3},
        {0x5F, 0x10, 0, Type_Addressed, 97},  {0xA0, 0x10, 0, Type_Scrambled, 34},
        {0x60, 0x56, 0, Type_Addressed, 34},  {0xE0, 0x56, 0, Type_Scrambled, 98},
        {0x60, 0x10, 7, Type_Addressed, 9},   {0xEF, 0x10, 20, Type_Scrambled, 22},
    };
    for (const Case& c : cases) {
        const Header h = Decode_Header(c.header, c.chip, c.previous);
        EXPECT_EQ(h.Type, c.type) << int(c.header);
        EXPECT_EQ(h.Length, c.length) << int(c.header);
    }
}

TEST(Firmware_Records, Plain_And_Addressed_Records_Check_Their_Sum)
{
    // In these plain and addressed records the last byte is the sum of the payload (01+02+03 = 06,
    // 10+20+05 = 35).
    const auto good = Records_Of(QByteArray::fromHex("56" "F3010203 06" "01 1020 05 35"));
    ASSERT_EQ(good.size(), 2u);
    EXPECT_TRUE(good[0].Check_Ok);
    EXPECT_EQ(good[0].Payload, QByteArray::fromHex("010203"));
    // Size is header, three payload bytes and the sum: 5.
    EXPECT_EQ(good[0].Size(), 5);
    EXPECT_TRUE(good[1].Check_Ok);
    EXPECT_EQ(good[1].Payload, QByteArray::fromHex("102005"));
    // The second record starts after the identifier and the first record's five bytes, at offset 1
    // + 5 = 6.
    EXPECT_EQ(good[1].Offset, 6);

    // A sum of 07 instead of 06: the record is still read and returned, only marked as failing its
    // check.
    const auto bad = Records_Of(QByteArray::fromHex("56" "F3010203 07"));
    ASSERT_EQ(bad.size(), 1u);
    EXPECT_FALSE(bad[0].Check_Ok);
}

TEST(Firmware_Records, Scrambled_Record_Descrambles_To_Its_Key)
{
    const QByteArray plain = QByteArray::fromHex("11223344");
    // Key 0x00 and key 0x80 are among the keys that must survive a round trip.
    for (quint8 key : {quint8(0xAA), quint8(0x00), quint8(0x80), quint8(0x07)}) {
        const QByteArray scrambled = Scramble(key, plain);
        EXPECT_EQ(Descramble(key, scrambled), plain) << int(key);
    }
    // Descrambling by hand: key 0x01 subtracts (j+3)&1, then rotates the
    // buffer right by one bit once.
    EXPECT_EQ(Descramble(0x01, QByteArray::fromHex("0300")), QByteArray::fromHex("0100"));

    // A scrambled record is built from its plain payload; Encode_Record picks the header for chip
    // 0x56 and adds the key and the check byte.
    Image_Record record{Type_Scrambled, plain, 0};
    const QByteArray bytes = Encode_Record(record, 0x56);
    EXPECT_EQ(quint8(bytes[0]), 0x82);   // L = 4
    // The encoded record has no identifier of its own, so one byte 0x56 is put in front to make a
    // readable image.
    const auto read = Records_Of(QByteArray(1, char(0x56)) + bytes);
    ASSERT_EQ(read.size(), 1u);
    EXPECT_TRUE(read[0].Check_Ok);
    // Sent as the scrambled bytes, then the key.
    EXPECT_EQ(read[0].Payload.size(), 5);
    EXPECT_EQ(read[0].Payload.back(), bytes[1]);

    QByteArray spoiled = bytes;
    // Changing one scrambled byte must fail the check, so the check covers the scrambled data and
    // not only the header.
    spoiled[3] = char(spoiled[3] ^ 0x10);
    EXPECT_FALSE(Records_Of(QByteArray(1, char(0x56)) + spoiled)[0].Check_Ok);
}

TEST(Firmware_Info, Information_Record_Gives_Name_Date_And_Version)
{
    // The image holds 12 records plus the information record.
    const Scan_Result scan = Check_Bytes(Image_421()).Scan;
    EXPECT_TRUE(scan.Ok());
    EXPECT_EQ(scan.Records, 13);
    EXPECT_EQ(scan.File_Info.Name, "QGstreamLG4");
    EXPECT_EQ(scan.File_Info.Date, "01.02.2024");
    EXPECT_EQ(scan.File_Info.Version_Text, "4.21");
    EXPECT_EQ(scan.File_Info.Version_Number(), 421);
    // Other chips carry no information record: version 0.
    EXPECT_EQ(Check_Bytes(Make_Image(0x10, "", 5), 0x10).Scan.File_Info.Version_Number(), 0);
}

TEST(Firmware_Versions, Compatibility_Rule)
{
    // The range is the ECU's major version, with minors 10 to 99 when its own minor is 10 or more,
    // else 0 to 9: 419 gives 4.10 to 4.99, 502 gives 5.00 to 5.09, 810 gives 8.10 to 8.99. The
    // flag and the file version change only the verdict, never the range.
    struct Case { int ecu; int file; bool auto_check; bool accepted; int major; int low; int high; };
    const Case cases[] = {
        {419, 421, true, true, 4, 10, 99},  {419, 621, true, false, 4, 10, 99},
        {419, 621, false, true, 4, 10, 99}, {419, 405, true, false, 4, 10, 99},
        {502, 502, false, false, 5, 0, 9},  {502, 502, true, true, 5, 0, 9},
        {0, 421, true, false, 0, 0, 9},     {0, 5, false, false, 0, 0, 9},
        {905, 905, true, false, 9, 0, 9},   {810, 899, true, true, 8, 10, 99},
    };
    for (const Case& c : cases) {
        const Version_Verdict v = Check_Versions(c.ecu, c.file, c.auto_check);
        EXPECT_EQ(v.Accepted, c.accepted) << c.ecu << " " << c.file;
        EXPECT_EQ(v.Range_Major, c.major);
        EXPECT_EQ(v.Range_Low, c.low);
        EXPECT_EQ(v.Range_High, c.high);
    }
}

TEST(Firmware_Check, Every_Refusal)
{
    // All cases are checked against the defaults: chip 0x56 and ECU 4.19 with the automatic check
    // on.
    const QByteArray good = Image_421();
    QByteArray bad_sum = good;
    bad_sum[good.size() - 1] = char(bad_sum[good.size() - 1] ^ 1);
    QByteArray bad_version = Make_Image(0x56, "4.x1", 3);
    struct Case { const char* name; QByteArray bytes; Refusal refusal; };
    // The identifier-only case shows that no records at all is not a record fault: it fails on
    // version 0. A record whose header promises more bytes than the file holds is a bad record,
    // like a cut-off last record.
    const Case cases[] = {
        {"good", good, Refusal::None},
        {"identifier only", QByteArray(1, char(0x56)), Refusal::Version},   // version 0 against 4.19
        {"empty", QByteArray(), Refusal::Empty},
        {"wrong chip", QByteArray(1, char(0x57)) + good.mid(1), Refusal::Chip},
        {"bad checksum", bad_sum, Refusal::Record},
        {"truncated last record", good.left(good.size() - 1), Refusal::Record},
        {"length beyond the file", good + QByteArray::fromHex("5F0102"), Refusal::Record},
        {"version not digits", bad_version, Refusal::Version_Text},
        {"incompatible version", Make_Image(0x56, "6.21", 3), Refusal::Version},
        {"minor on the other side of 10", Make_Image(0x56, "4.05", 3), Refusal::Version},
    };
    for (const Case& c : cases)
        EXPECT_EQ(int(Check_Bytes(c.bytes).Refused), int(c.refusal)) << c.name;
}

TEST(Firmware_Check, Stops_At_The_First_Bad_Record_And_Names_It)
{
    // records[3] is the fourth record. Flipping a byte inside it must leave the three records
    // before it intact.
    QByteArray image = Make_Image(0x56, "4.21", 6);
    const auto records = Records_Of(image);
    const Record& third = records[3];
    image[third.Offset + 3] = char(image[third.Offset + 3] ^ 0x40);
    const Scan_Result scan = Check_Bytes(image).Scan;
    // First_Bad is the zero-based index 3, while Records counts the bad record too, giving 4. The
    // scan reads nothing after it.
    EXPECT_EQ(scan.First_Bad, 3);
    EXPECT_EQ(scan.First_Bad_Offset, third.Offset);
    EXPECT_EQ(scan.Records, 4);
    EXPECT_EQ(scan.Bad_Reason, "checksum");
}

TEST(Firmware_Check, Wrong_Chip_Reads_No_Further)
{
    // The identifier does not match chip 0x33, so the scan stops before the first record and
    // counts none.
    const Check_Result wrong = Check_Bytes(Image_421(), 0x33);
    EXPECT_EQ(wrong.Refused, Refusal::Chip);
    EXPECT_EQ(wrong.Scan.Records, 0);
}

TEST(Firmware_Check, File_Check_Uses_Its_Own_Handle)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/a_.hex";
    Write_File(path, Image_421());
    QFile transfer(path);
    ASSERT_TRUE(transfer.open(QIODevice::ReadOnly));
    // This second handle stands for a transfer in progress; the check must not move it, so it
    // needs its own file handle.
    transfer.seek(17);
    EXPECT_TRUE(Check_Firmware_File(path, 0x56, 419, true).Accepted());
    EXPECT_EQ(transfer.pos(), 17);
    QString error;
    // A file that does not exist is refused as empty, and the optional error string explains why.
    EXPECT_EQ(Check_Firmware_File(dir.path() + "/none.hex", 0x56, 419, true, &error).Refused, Refusal::Empty);
    EXPECT_FALSE(error.isEmpty());
}

TEST(Firmware_Check, Repeat_Rule_Beyond_A_Frame_Is_A_Bad_Record)
{
    // Chip 0x10: header 0x60 repeats the length before plus two; a chain
    // of them outgrows any data frame.
    QByteArray image(1, char(0x10));
    // A zero payload with a zero check byte passes the sum check, so only the length rule can
    // fail. 0x5F gives length 97 and the following 0x60 gives 99, still accepted.
    image += QByteArray::fromHex("5F") + QByteArray(97, '\0') + QByteArray(1, '\0');   // L 97
    image += QByteArray::fromHex("60") + QByteArray(99, '\0') + QByteArray(1, '\0');   // L 99
    EXPECT_TRUE(Check_Bytes(image, 0x10).Scan.Ok());
    // Each further 0x60 adds two: 101, 103 and so on up to 253. The scan must fail on length
    // before that, not on a sum.
    for (int length = 101; length <= 253; length += 2)
        image += QByteArray::fromHex("60") + QByteArray(length, '\0') + QByteArray(1, '\0');
    const Scan_Result scan = Check_Bytes(image, 0x10).Scan;
    EXPECT_FALSE(scan.Ok());
    EXPECT_EQ(scan.Bad_Reason, "length");
}

class Firmware_Text : public Language_Fixture {};

TEST_F(Firmware_Text, Version_Message_Names_The_Range)
{
    // A version refusal adds a second line with the ECU's valid range. Here 4.05 against 4.19
    // gives 4.10 to 4.99.
    const Check_Result result = Check_Bytes(Make_Image(0x56, "4.05", 2));
    EXPECT_EQ(Refusal_Text(result, "/w/HEX/a_.hex"),
              "The firmware file is not compatible with this ECU: /w/HEX/a_.hex\n"
              "Valid firmware versions from 4.10 to 4.99");
    // An empty file gives only the first line, with no range.
    EXPECT_EQ(Refusal_Text(Check_Bytes(QByteArray()), "/w/HEX/b.hex"),
              "The firmware file is not compatible with this ECU: /w/HEX/b.hex");
}
