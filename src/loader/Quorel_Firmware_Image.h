#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

class QIODevice;

// A ".hex" firmware file: the chip identifier byte, then records to the end
// of the file. Read byte by byte from a device; nothing is held beyond the
// current record.
namespace Firmware
{
inline constexpr quint8 Type_Plain = 0x80;       // data, checksum
inline constexpr quint8 Type_Addressed = 0x40;   // two address bytes, data, checksum
inline constexpr quint8 Type_Scrambled = 0xC0;   // key byte, scrambled data
// The chip whose records know the two long fixed lengths and carry an
// information record.
inline constexpr quint8 Chip_With_Info = 0x56;
// The largest data length whose data frame (L + 4 with the key) still fits
// the one-byte length of the announce.
inline constexpr int Max_Data_Length = 251;

struct Header
{
    quint8 Type = 0;
    int Length = 0;   // data bytes L
};

// Type and data length of a record from its header byte; previous_length is
// the data length of the record before (for the repeat rule of chips other
// than 0x56).
Header Decode_Header(quint8 header, quint8 chip_id, int previous_length);

// Sum of the descrambled bytes of a type-0xC0 record, modulo 256.
quint8 Descrambled_Sum(quint8 key, QByteArray bytes);
QByteArray Descramble(quint8 key, QByteArray bytes);
// The inverse, for making images.
QByteArray Scramble(quint8 key, QByteArray plain);

struct Record
{
    qint64 Offset = 0;   // of the header byte
    quint8 Header = 0;
    quint8 Type = 0;
    int Length = 0;
    // What goes into the data frame: the data bytes (address first); for
    // type 0xC0 the scrambled bytes followed by the key byte.
    QByteArray Payload;
    bool Complete = true;   // the file ended inside the record
    bool Check_Ok = true;
    int Size() const { return 1 + Length + 1; }   // header, data, checksum or key
};

// Reads records one after another from a device positioned after the
// identifier byte.
class Record_Reader
{
public:
    Record_Reader(QIODevice& device, quint8 chip_id) : device_(device), chip_id_(chip_id) {}
    // The next record; nothing at the end of the file.
    std::optional<Record> Next();
    // A record read again after a rewind keeps the length rule of its first
    // reading: the length the repeat rule starts from.
    int Previous_Length() const { return previous_length_; }
    void Set_Previous_Length(int length) { previous_length_ = length; }

private:
    QIODevice& device_;
    quint8 chip_id_;
    int previous_length_ = 0;
};

// Name, date and version text of the information record.
struct Info
{
    QString Name;
    QString Date;
    QString Version_Text;
    bool Present = false;
    // 100 x first + 10 x third + fourth character; nothing when one of
    // them is not a digit. 0 without an information record.
    std::optional<int> Version_Number() const;
};

// Information record: type 0x40, address 00 FF, chip 0x56.
bool Is_Info_Record(const Record& record, quint8 chip_id);
Info Read_Info(const Record& record);

struct Scan_Result
{
    bool Empty = true;
    quint8 Chip_Id = 0;
    int Records = 0;               // records read, the failed one included
    int First_Bad = -1;            // index of the first failed record
    qint64 First_Bad_Offset = -1;  // its header's position in the file
    QString Bad_Reason;            // "checksum", "truncated", "length"
    qint64 Size = 0;
    Info File_Info;
    bool Ok() const { return !Empty && First_Bad < 0; }
};

// Reads the whole file from its start through the device's own position
// (the caller's device, not shared with a transfer) and checks every record.
// A chip identifier other than expected_chip stops at once.
Scan_Result Scan(QIODevice& device, std::optional<quint8> expected_chip = std::nullopt);

// The compatibility rule between the ECU's version and the file's.
struct Version_Verdict
{
    bool Accepted = false;
    int Range_Major = 0;
    int Range_Low = 0;    // minor, 0 or 10
    int Range_High = 0;   // minor, 9 or 99
};
Version_Verdict Check_Versions(int ecu_version, int file_version, bool auto_check);

enum class Refusal { None, Empty, Chip, Record, Version_Text, Version, Size };

// The largest file the check reads. The images of these chips are a few
// ten kilobytes; a file far beyond is no image, and checking it record by
// record would hold the program up for minutes.
inline constexpr qint64 Max_Image_Bytes = 1 << 20;

struct Check_Result
{
    Scan_Result Scan;
    Version_Verdict Versions;
    Refusal Refused = Refusal::None;
    bool Accepted() const { return Refused == Refusal::None; }
};

// The check before a file may be sent: size, chip, records, then the versions.
Check_Result Check_Image(QIODevice& device, quint8 loader_chip_id, int ecu_version, bool auto_check);
// The same for a file on disk, through its own handle. A file that cannot
// be opened counts as empty; error_text gets the system's text.
Check_Result Check_Firmware_File(const QString& path, quint8 loader_chip_id, int ecu_version, bool auto_check,
                                 QString* error_text = nullptr);

// The message a refused file shows (English while "English_Menu" is on).
QString Refusal_Text(const Check_Result& result, const QString& full_name);

// Image making, for tests, the benchmark and the simulator.
struct Image_Record
{
    quint8 Type = Type_Plain;
    QByteArray Data;        // plain data (address first for type 0x40)
    quint8 Key = 0x25;      // for type 0xC0
};
// A record's bytes as the file holds them, with the canonical header.
QByteArray Encode_Record(const Image_Record& record, quint8 chip_id);
// The canonical header for a type and length; nothing when none exists.
std::optional<quint8> Canonical_Header(quint8 type, int length, quint8 chip_id);
// An information record (chip 0x56) with these texts.
Image_Record Info_Record(const QString& name, const QString& date, const QString& version);
// A whole image: identifier, information record with the version text
// (when not empty), then `records` records of mixed types filled from the
// seed, until the image has at least min_size bytes when that is larger.
QByteArray Make_Image(quint8 chip_id, const QString& version, int records, quint32 seed = 1, qint64 min_size = 0);
}
