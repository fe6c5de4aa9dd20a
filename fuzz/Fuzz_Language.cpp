// Language files: the bytes decoded in the code page of a font character
// set, then the table built and looked up.
#include "Fuzz_Input.h"

#include "language/Quorel_Language_File.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const int charsets[] = {0, 1, 2, 77, 128, 129, 130, 134, 136, 161, 162,
                                   163, 177, 178, 186, 204, 222, 238, 255};
    Fuzz_Input input(data, size);
    const int charset = charsets[input.Byte() % (sizeof charsets / sizeof charsets[0])];
    const Language_Table table = Parse_Language_File(input.Rest(), charset);
    FUZZ_CHECK(table.Keys.size() == table.Values.size());
    for (qsizetype i = 0; i < table.Keys.size(); ++i) {
        // A key finds its first entry.
        const std::optional<QString> text = table.Find(table.Keys[i]);
        FUZZ_CHECK(text.has_value());
        FUZZ_CHECK(table.Keys.indexOf(table.Keys[i]) <= i);
        FUZZ_CHECK(Upper_Ascii(table.Keys[i]) == table.Keys[i]);
    }
    (void)table.Find(QStringLiteral("TabSheet_General"));
    (void)table.Find(QString());
    return 0;
}
