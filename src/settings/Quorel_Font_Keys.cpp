/*
 * Moves the selected language's font face and character set between a Language_State and the
 * settings-file keys named after that language. Reading puts the defaults in first and overrides
 * each one only with a key that is present; the file variant reads a non-UTF-8 file in the code
 * page its own Language entry names.
 */
#include "settings/Quorel_Font_Keys.h"

#include "language/Quorel_Language_State.h"
#include "language/Quorel_Text.h"
#include "settings/Quorel_Ini.h"

void Read_Font_Keys(Language_State& language, const Ini_File& ini)
{
    language.Font_Name = QStringLiteral("Tahoma");
    language.Font_Charset = 1;
    if (const auto name = ini.Ini_Read_Text(language.Language_Name + QStringLiteral("_N")))
        language.Font_Name = *name;
    // A "_C" value that is not a whole integer reads as none, so the character set stays 1.
    if (const auto charset = ini.Ini_Read_Int(language.Language_Name + QStringLiteral("_C")))
        language.Font_Charset = *charset;
}

void Write_Font_Keys(const Language_State& language, Ini_File& ini)
{
    ini.Ini_Set(language.Language_Name + QStringLiteral("_N"), language.Font_Name,
                Menu_Text(QStringLiteral("Language_FontName_Rem")));
    ini.Ini_Set(language.Language_Name + QStringLiteral("_C"), language.Font_Charset,
                Menu_Text(QStringLiteral("Language_FontChar_Rem")));
}

void Read_Font_Keys_File(Language_State& language, const QString& path)
{
    Ini_File ini;
    ini.Ini_Load(path, Ini_File::Own_Language_Charset);
    Read_Font_Keys(language, ini);
}
