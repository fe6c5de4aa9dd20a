#pragma once

#include <QString>

// The client file a car number names. Pure functions.

inline constexpr const char* CFG_Extension = ".cfg";

// A car number as a file name stem: "/" and "\" (path separators here and
// on the workshops' other systems), NUL and other control characters become
// "_", and leading dots become "_" so that the name never means "." or ".."
// or a hidden file. Every other character, blanks included, is kept, so a
// normal car number is unchanged.
QString Car_Num_File_Stem(const QString& car_num);
// The client file name of a car number: safe stem + ".cfg".
QString CFG_Name_For_Car_Num(const QString& car_num);
// A name without its extension (from the last ".").
QString Strip_Extension(const QString& name);
