#pragma once

#include <QString>

class Ini_File;
class Language_State;

// The font of the selected language in the settings file: language name +
// "_N" (face) and + "_C" (character set). Missing keys give Tahoma and 1.
void Read_Font_Keys(Language_State& language, const Ini_File& ini);
void Write_Font_Keys(const Language_State& language, Ini_File& ini);
// The same from the settings file at path; no file gives the defaults.
void Read_Font_Keys_File(Language_State& language, const QString& path);
