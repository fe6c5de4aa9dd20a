// The key-value reader of the settings file: load through a device, the
// lookups and typed reads, setting and deleting keys, saving and reading
// the saved text again.
#include "Fuzz_Input.h"

#include "settings/Quorel_Ini.h"

#include <QBuffer>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    Ini_File ini;
    FUZZ_CHECK(ini.Ini_Load(buffer));

    // Every key finds an entry, and the first of its spelling.
    for (const Ini_File::Entry& entry : ini.Entries()) {
        const Ini_File::Entry* found = ini.Ini_Find(entry.key);
        FUZZ_CHECK(found != nullptr);
        FUZZ_CHECK(found->key.compare(entry.key, Qt::CaseInsensitive) == 0);
        (void)ini.Ini_Read_Int(entry.key);
        (void)ini.Ini_Read_Bool(entry.key);
        (void)Ini_To_Int(entry.value);
        (void)Ini_To_Int(entry.remark);
    }
    for (const char* key : {"Port_Name", "Reply_Delay", "Full_Screen", "Language", ""}) {
        (void)ini.Ini_Read_Text(QString::fromLatin1(key));
        (void)ini.Ini_Read_Int(QString::fromLatin1(key));
        (void)ini.Ini_Read_Bool(QString::fromLatin1(key));
    }

    // Writing: a set key reads back as set, whatever was around it.
    if (!ini.Entries().isEmpty())
        ini.Ini_Delete(ini.Entries().front().key);
    const qsizetype before = ini.Entries().size();
    ini.Ini_Set(QStringLiteral("Reply_Delay"), 75, QStringLiteral("ms"));
    ini.Ini_Set(QStringLiteral("Full_Screen"), false, QString());
    FUZZ_CHECK(ini.Ini_Read_Int(QStringLiteral("Reply_Delay")) == 75);
    FUZZ_CHECK(ini.Ini_Read_Bool(QStringLiteral("Full_Screen")) == false);
    FUZZ_CHECK(ini.Entries().size() <= before + 2);

    QByteArray saved;
    QBuffer out(&saved);
    out.open(QIODevice::WriteOnly);
    FUZZ_CHECK(ini.Ini_Save(out));
    out.close();

    // The saved text reads back with the keys set above intact, unless a
    // key was too long for its column: the format cuts it to 29 characters,
    // and what is left may be another key.
    Ini_File again;
    QBuffer in(&saved);
    in.open(QIODevice::ReadOnly);
    FUZZ_CHECK(again.Ini_Load(in));
    for (const Ini_File::Entry& entry : ini.Entries())
        if (entry.key.size() >= 29)
            return 0;
    // Every entry comes back with its key as it was.
    FUZZ_CHECK(again.Entries().size() == ini.Entries().size());
    for (qsizetype i = 0; i < ini.Entries().size(); ++i)
        FUZZ_CHECK(again.Entries()[i].key.compare(ini.Entries()[i].key, Qt::CaseInsensitive) == 0);
    FUZZ_CHECK(again.Ini_Read_Int(QStringLiteral("Reply_Delay")) == 75);
    FUZZ_CHECK(again.Ini_Read_Bool(QStringLiteral("Full_Screen")) == false);
    return 0;
}
