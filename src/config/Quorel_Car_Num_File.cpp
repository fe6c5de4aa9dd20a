/*
 * Turns a car number into a file name stem by replacing path separators, control characters and
 * leading dots with underscores, and adds or strips the client file extension.
 */
#include "config/Quorel_Car_Num_File.h"

QString Car_Num_File_Stem(const QString& car_num)
{
    QString stem;
    stem.reserve(car_num.size());
    for (QChar c : car_num) {
        const char16_t u = c.unicode();
        const bool unsafe = u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == '/' || u == '\\';
        stem.append(unsafe ? QChar('_') : c);
    }
    // Only the leading run of dots changes, so ".a.b" becomes "_a.b" while inner dots stay.
    for (qsizetype i = 0; i < stem.size() && stem.at(i) == QLatin1Char('.'); ++i)
        stem[i] = QLatin1Char('_');
    return stem;
}

QString CFG_Name_For_Car_Num(const QString& car_num)
{
    return Car_Num_File_Stem(car_num) + QLatin1String(CFG_Extension);
}

QString Strip_Extension(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}
