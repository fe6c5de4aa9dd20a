/*
 * Reads, checks and builds firmware images: a chip identifier byte followed by records, each a
 * header byte giving type and length, then data guarded by a one-byte sum. Record_Reader decodes
 * headers, feeding each decoded length into the next. Scan gathers the chip, record count,
 * information record and first bad record, and Check_Image turns these into one Refusal. Scramble,
 * Canonical_Header and Encode_Record invert Descramble and Decode_Header, and Make_Image uses them
 * to build seeded images.
 */
#include "loader/Quorel_Firmware_Image.h"

#include "language/Quorel_Text.h"

#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QRandomGenerator>

namespace Firmware
{
namespace
{
// Adds modulo 256: 0xFF plus 0x02 gives 0x01.
quint8 Sum(const QByteArray& bytes)
{
    unsigned sum = 0;
    for (char c : bytes)
        sum += quint8(c);
    return quint8(sum);
}

// Shifts the whole array right by one bit as a single bit string. The low bit of the last byte
// wraps into the top bit of the first, so {0x01, 0x00} becomes {0x00, 0x80}; Rotate_Left undoes
// this.
void Rotate_Right(QByteArray& b)
{
    if (b.isEmpty())
        return;
    const quint8 carry_in = quint8(b.back()) & 1;
    quint8 carry = carry_in;
    for (qsizetype j = 0; j < b.size(); ++j) {
        const quint8 v = quint8(b[j]);
        b[j] = char(quint8((v >> 1) | (carry << 7)));
        carry = v & 1;
    }
}

void Rotate_Left(QByteArray& b)
{
    if (b.isEmpty())
        return;
    quint8 carry = quint8(b[0]) >> 7;
    for (qsizetype j = b.size() - 1; j >= 0; --j) {
        const quint8 v = quint8(b[j]);
        b[j] = char(quint8((v << 1) | carry));
        carry = v >> 7;
    }
}

// A key whose low bits are zero still gives a non-zero mask and turn count. Key 0x80 gives mask
// 127 and 7 turns, and key 0x8B gives mask 11 and 3 turns.
int Mask_Of(quint8 key) { return (key & 0x7F) ? (key & 0x7F) : 127; }
int Turns_Of(quint8 key) { return (key & 7) ? (key & 7) : 7; }
}

// Headers 0xF0 to 0xFF are plain records of 0 to 15 bytes. Below that, the top bit chooses
// scrambled over addressed, and the low seven bits plus two give the length: 0x1E is an addressed
// record of 32 bytes and 0x9E a scrambled one of 32.
Header Decode_Header(quint8 h, quint8 chip_id, int previous_length)
{
    if (h >= 0xF0)
        return {Type_Plain, h & 0x0F};
    const quint8 type = (h & 0x80) ? Type_Scrambled : Type_Addressed;
    if ((h & 0x60) != 0x60)
        return {type, (h & 0x7F) + 2};
    // When both 0x60 bits are set, the low bits carry no length. Chip_With_Info then uses a fixed
    // 98 (scrambled) or 34 (addressed), and other chips take the previous decoded length plus two.
    if (chip_id == Chip_With_Info)
        return {type, (type == Type_Scrambled ? 96 : 32) + 2};
    return {type, previous_length + 2};
}

// Subtracts the offset (j + 3) & mask from each byte, then rotates right. Scramble does the same
// steps reversed and in reverse order, so Descramble(k, Scramble(k, b)) gives back b.
QByteArray Descramble(quint8 key, QByteArray b)
{
    const int m = Mask_Of(key);
    for (qsizetype j = 0; j < b.size(); ++j)
        b[j] = char(quint8(quint8(b[j]) - ((j + 3) & m)));
    for (int t = 0; t < Turns_Of(key); ++t)
        Rotate_Right(b);
    return b;
}

quint8 Descrambled_Sum(quint8 key, QByteArray bytes) { return Sum(Descramble(key, std::move(bytes))); }

QByteArray Scramble(quint8 key, QByteArray b)
{
    for (int t = 0; t < Turns_Of(key); ++t)
        Rotate_Left(b);
    const int m = Mask_Of(key);
    for (qsizetype j = 0; j < b.size(); ++j)
        b[j] = char(quint8(quint8(b[j]) + ((j + 3) & m)));
    return b;
}

std::optional<Record> Record_Reader::Next()
{
    Record r;
    r.Offset = device_.pos();
    char h = 0;
    if (!device_.getChar(&h))
        return std::nullopt;
    r.Header = quint8(h);
    const Header decoded = Decode_Header(r.Header, chip_id_, previous_length_);
    r.Type = decoded.Type;
    r.Length = decoded.Length;
    previous_length_ = decoded.Length;
    if (r.Length > Max_Data_Length) {
        // No data frame can carry it; nothing behind it can be trusted.
        r.Check_Ok = false;
        r.Complete = false;
        // Seeking to the end makes the next call's header read fail, so the walk ends.
        device_.seek(device_.size());
        return r;
    }
    // A scrambled record stores its key before the data and has no separate checksum. It is good
    // when the descrambled data sums to the key, and Payload keeps the key as its last byte.
    if (r.Type == Type_Scrambled) {
        char k = 0;
        if (!device_.getChar(&k)) {
            r.Complete = r.Check_Ok = false;
            return r;
        }
        const QByteArray data = device_.read(r.Length);
        r.Payload = data + QByteArray(1, k);
        r.Complete = data.size() == r.Length;
        r.Check_Ok = r.Complete && Descrambled_Sum(quint8(k), data) == quint8(k);
        return r;
    }
    const QByteArray data = device_.read(r.Length);
    r.Payload = data;
    char sum = 0;
    r.Complete = data.size() == r.Length && device_.getChar(&sum);
    r.Check_Ok = r.Complete && Sum(data) == quint8(sum);
    return r;
}

// A file without an information record counts as version 0. Otherwise characters 0, 2 and 3 must
// be ASCII digits and character 1 is not checked, so "4.19" gives 419 and "4.1 " gives nothing.
std::optional<int> Info::Version_Number() const
{
    if (!Present)
        return 0;
    const auto digit = [this](int i) {
        return i < Version_Text.size() && Version_Text[i].isDigit() && Version_Text[i].unicode() < 128
                   ? std::optional<int>(Version_Text[i].digitValue())
                   : std::nullopt;
    };
    const auto a = digit(0), b = digit(2), c = digit(3);
    if (!a || !b || !c)
        return std::nullopt;
    return 100 * *a + 10 * *b + *c;
}

bool Is_Info_Record(const Record& record, quint8 chip_id)
{
    return chip_id == Chip_With_Info && record.Type == Type_Addressed && record.Payload.size() >= 2
           && quint8(record.Payload[0]) == 0x00 && quint8(record.Payload[1]) == 0xFF;
}

Info Read_Info(const Record& record)
{
    // After the address: 15 name, 1 skipped, 10 date, 2 skipped, 4 version.
    const QByteArray d = record.Payload.mid(2);
    Info info;
    info.Present = true;
    info.Name = QString::fromLatin1(d.mid(0, 15)).trimmed();
    info.Date = QString::fromLatin1(d.mid(16, 10)).trimmed();
    info.Version_Text = QString::fromLatin1(d.mid(28, 4));
    return info;
}

Scan_Result Scan(QIODevice& device, std::optional<quint8> expected_chip)
{
    Scan_Result result;
    device.seek(0);
    result.Size = device.size();
    char id = 0;
    if (!device.getChar(&id))
        return result;
    result.Empty = false;
    result.Chip_Id = quint8(id);
    if (expected_chip && *expected_chip != result.Chip_Id)
        return result;
    Record_Reader reader(device, result.Chip_Id);
    while (auto record = reader.Next()) {
        // Only a record with a good checksum is taken as the information record, and a later one
        // replaces an earlier one.
        if (Is_Info_Record(*record, result.Chip_Id) && record->Check_Ok)
            result.File_Info = Read_Info(*record);
        if (!record->Check_Ok) {
            // The bad record is counted too, so First_Bad is its zero-based index, and the scan
            // stops there.
            result.First_Bad = result.Records;
            result.First_Bad_Offset = record->Offset;
            result.Bad_Reason = record->Length > Max_Data_Length ? QStringLiteral("length")
                                : !record->Complete              ? QStringLiteral("truncated")
                                                                 : QStringLiteral("checksum");
            ++result.Records;
            break;
        }
        ++result.Records;
    }
    return result;
}

// An ECU at 419 allows 4.10 to 4.99, and one at 405 allows 4.00 to 4.09. A file whose minor lies
// on the other side of 10 is returned before Accepted is set. With auto_check the majors must
// match and lie in 4 to 8; without it only the ECU major is tested, for 4, 6 or 8.
Version_Verdict Check_Versions(int ecu_version, int file_version, bool auto_check)
{
    const int ecu_major = ecu_version / 100, ecu_minor = ecu_version % 100;
    const int file_major = file_version / 100, file_minor = file_version % 100;
    Version_Verdict v;
    v.Range_Major = ecu_major;
    v.Range_Low = ecu_minor >= 10 ? 10 : 0;
    v.Range_High = ecu_minor >= 10 ? 99 : 9;
    if ((ecu_minor >= 10) != (file_minor >= 10))
        return v;
    if (auto_check)
        v.Accepted = ecu_major >= 4 && ecu_major <= 8 && ecu_major == file_major;
    else
        v.Accepted = ecu_major == 4 || ecu_major == 6 || ecu_major == 8;
    return v;
}

// Refusals are tested in the order size, empty, chip, record, version text, version, and the first
// that applies is reported.
Check_Result Check_Image(QIODevice& device, quint8 loader_chip_id, int ecu_version, bool auto_check)
{
    Check_Result result;
    if (device.size() > Max_Image_Bytes) {
        result.Scan.Empty = false;
        result.Scan.Size = device.size();
        result.Refused = Refusal::Size;
        return result;
    }
    result.Scan = Scan(device, loader_chip_id);
    if (result.Scan.Empty)
        result.Refused = Refusal::Empty;
    else if (result.Scan.Chip_Id != loader_chip_id)
        result.Refused = Refusal::Chip;
    else if (!result.Scan.Ok())
        result.Refused = Refusal::Record;
    else if (const auto file_version = result.Scan.File_Info.Version_Number(); !file_version)
        result.Refused = Refusal::Version_Text;
    else {
        result.Versions = Check_Versions(ecu_version, *file_version, auto_check);
        if (!result.Versions.Accepted)
            result.Refused = Refusal::Version;
    }
    return result;
}

Check_Result Check_Firmware_File(const QString& path, quint8 loader_chip_id, int ecu_version, bool auto_check,
                                 QString* error_text)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error_text)
            *error_text = file.errorString();
        Check_Result result;
        // A file that cannot be opened is reported as an Empty refusal, with the reason written to
        // error_text when one is given.
        result.Refused = Refusal::Empty;
        return result;
    }
    return Check_Image(file, loader_chip_id, ecu_version, auto_check);
}

QString Refusal_Text(const Check_Result& result, const QString& full_name)
{
    QString text = Menu_Text(QStringLiteral("Compatible_File_Error")) + QLatin1Char(' ') + full_name;
    if (result.Refused == Refusal::Version) {
        const Version_Verdict& v = result.Versions;
        const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
        text += QLatin1Char('\n') + Menu_Text(QStringLiteral("Loader_Error_Version_From")) + QLatin1Char(' ')
                + QString::number(v.Range_Major) + QLatin1Char('.') + two(v.Range_Low) + QLatin1Char(' ')
                + Menu_Text(QStringLiteral("Loader_Error_Version_To")) + QLatin1Char(' ')
                + QString::number(v.Range_Major) + QLatin1Char('.') + two(v.Range_High);
    }
    return text;
}

// Inverts Decode_Header: 34 scrambled bytes give 0xA0 and 34 addressed bytes give 0x20. A length
// whose base needs the 0x60 pattern is encodable only as 98 scrambled bytes on Chip_With_Info
// (0xE0), and otherwise gives nothing.
std::optional<quint8> Canonical_Header(quint8 type, int length, quint8 chip_id)
{
    if (type == Type_Plain)
        return length >= 0 && length <= 15 ? std::optional<quint8>(quint8(0xF0 | length)) : std::nullopt;
    const int base = length - 2;
    const quint8 top = type == Type_Scrambled ? 0x80 : 0x00;
    if (base >= 0 && base <= 0x7F && (base & 0x60) != 0x60 && !(top && (base | 0x80) >= 0xF0))
        return quint8(top | base);
    if (chip_id == Chip_With_Info && length == (type == Type_Scrambled ? 98 : 34))
        return quint8(top | 0x60);
    return std::nullopt;
}

QByteArray Encode_Record(const Image_Record& record, quint8 chip_id)
{
    const auto header = Canonical_Header(record.Type, int(record.Data.size()), chip_id);
    Q_ASSERT(header);
    QByteArray out(1, char(*header));
    if (record.Type == Type_Scrambled) {
        // The key is the sum of the plain bytes.
        const quint8 key = Sum(record.Data);
        out += char(key);
        out += Scramble(key, record.Data);
    } else {
        out += record.Data;
        out += char(Sum(record.Data));
    }
    return out;
}

// Lays out the 34 bytes Read_Info expects: address 0x00FF, then the name, date and version, each
// padded with spaces or cut to 15, 10 and 4 characters.
Image_Record Info_Record(const QString& name, const QString& date, const QString& version)
{
    QByteArray d("\x00\xFF", 2);
    d += name.toLatin1().leftJustified(15, ' ', true);
    d += ' ';
    d += date.toLatin1().leftJustified(10, ' ', true);
    d += "  ";
    d += version.toLatin1().leftJustified(4, ' ', true);
    return {Type_Addressed, d, 0};
}

QByteArray Make_Image(quint8 chip_id, const QString& version, int records, quint32 seed, qint64 min_size)
{
    QRandomGenerator random(seed);
    QByteArray image(1, char(chip_id));
    if (!version.isEmpty())
        image += Encode_Record(Info_Record(QStringLiteral("QGstreamLG4"), QStringLiteral("01.02.2024"), version),
                               chip_id);
    quint16 address = 0x0100;
    // Records continue until both the count and min_size are reached, cycling addressed, scrambled
    // and plain. Plain records carry 1 to 15 bytes and the others 34, and addressed records start
    // with an address from 0x0100 that rises by 32.
    for (int i = 0; i < records || image.size() < min_size; ++i) {
        Image_Record r;
        switch (i % 3) {
        case 0: r.Type = Type_Addressed; break;
        case 1: r.Type = Type_Scrambled; break;
        default: r.Type = Type_Plain; break;
        }
        const int length = r.Type == Type_Plain ? 1 + int(random.bounded(15)) : 34;
        if (r.Type == Type_Addressed) {
            r.Data.append(char(address >> 8)).append(char(address & 0xFF));
            address = quint16(address + 32);
        }
        while (r.Data.size() < length)
            r.Data.append(char(random.bounded(256)));
        image += Encode_Record(r, chip_id);
    }
    return image;
}
}
