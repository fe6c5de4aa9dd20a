// Firmware files: the check before an upload (chip, records, information
// record, versions) and the record reader that feeds the transfer, which
// reads a record again after a rewind.
#include "Fuzz_Input.h"

#include "loader/Quorel_Firmware_Image.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int ecu_versions[] = {0, 405, 419, 502, 617, 821, 999};
    Fuzz_Input input(data, size);
    const std::uint8_t options = input.Byte();
    const int ecu_version = ecu_versions[(options >> 1) % (sizeof ecu_versions / sizeof ecu_versions[0])];
    QByteArray bytes = input.Rest();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);

    // The loader's identifier is the file's own (the usual case) or another.
    const quint8 chip = bytes.isEmpty() ? 0x56 : quint8(bytes[0]) ^ quint8(options & 0x80 ? 1 : 0);
    const Firmware::Check_Result check = Firmware::Check_Image(buffer, chip, ecu_version, options & 1);
    (void)Firmware::Refusal_Text(check, QStringLiteral("/tmp/fuzz.hex"));
    FUZZ_CHECK(check.Scan.Records >= 0);
    FUZZ_CHECK(check.Scan.Size == bytes.size());
    if (check.Accepted())
        FUZZ_CHECK(check.Scan.Ok());
    (void)check.Scan.File_Info.Version_Number();

    // The transfer: every record in turn, each sent twice as a repeat
    // after a lost answer would.
    if (bytes.isEmpty())
        return 0;
    buffer.seek(1);
    Firmware::Record_Reader reader(buffer, quint8(bytes[0]));
    int records = 0;
    qint64 last_offset = 0;
    while (true) {
        const int length_before = reader.Previous_Length();
        const std::optional<Firmware::Record> record = reader.Next();
        if (!record)
            break;
        FUZZ_CHECK(record->Offset > last_offset);
        last_offset = record->Offset;
        FUZZ_CHECK(record->Payload.size() <= Firmware::Max_Data_Length + 1);
        if (!record->Check_Ok)
            break;
        const qint64 after = buffer.pos();
        buffer.seek(record->Offset);
        reader.Set_Previous_Length(length_before);
        const std::optional<Firmware::Record> again = reader.Next();
        FUZZ_CHECK(again && again->Payload == record->Payload && buffer.pos() == after);
        if (Firmware::Is_Info_Record(*record, quint8(bytes[0])))
            (void)Firmware::Read_Info(*record).Version_Number();
        ++records;
    }
    if (check.Scan.Chip_Id == chip && check.Scan.Ok())
        FUZZ_CHECK(records == check.Scan.Records);
    return 0;
}
