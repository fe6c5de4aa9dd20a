/*
 * Compares two configuration files key by key. Record_Keys builds the compared keys from CFG_Keys
 * only once, upper case to their spelling, and CFG_Diff_Key adds any key starting with a grid cell
 * prefix. Compare_CFG takes the first file's entries and then the second's, each key once whatever
 * its case, and lets Same_Value decide equality; Compare_CFG_Files loads both files and stops at
 * the first that cannot be read.
 */
#include "files/Quorel_CFG_Diff.h"

#include "config/Quorel_Config_Fields.h"
#include "files/Quorel_CFG_Keys.h"
#include "settings/Quorel_Ini.h"

#include <QFile>
#include <QLocale>
#include <QHash>
#include <QSet>

namespace {

const char* const Cell_Prefixes[] = {"COR_FACTOR_", "OFFSET_GAS_", "OFFSET_PETROL_", "PETROL_POINT_",
                                     "FACTOR_POINT_"};

// The compared keys of the record, upper case to their spelling.
const QHash<QString, QString>& Record_Keys()
{
    static const QHash<QString, QString> keys = []() {
        QHash<QString, QString> set;
        for (const CFG_Key& key : CFG_Keys())
            if (key.Row > CFG_Row_Identity_Last && key.Row != CFG_Row_Car)
                set.insert(QString::fromLatin1(key.Key).toUpper(), QString::fromLatin1(key.Key));
        return set;
    }();
    return keys;
}

// Two values of one key mean the same.
bool Same_Value(const QString& key, const QString& a, const QString& b)
{
    if (a == b)
        return true;
    // Flags are read without case.
    if (Find_Flag_Field(Record_Keys().value(key.toUpper(), key)) && a.compare(b, Qt::CaseInsensitive) == 0)
        return true;
    const std::optional<int> x = Ini_To_Int(a.trimmed());
    const std::optional<int> y = Ini_To_Int(b.trimmed());
    // Integers compare by value: "015" equals "15" when Ini_To_Int reads both.
    if (x && y)
        return *x == *y;
    bool ok_a = false;
    bool ok_b = false;
    // Then decimals in the C locale: "1.50" equals "1.5", while "1,5" does not parse.
    const double u = QLocale::c().toDouble(a.trimmed(), &ok_a);
    const double v = QLocale::c().toDouble(b.trimmed(), &ok_b);
    if (ok_a && ok_b)
        return u == v;
    // Anything else compares trimmed, with case counting.
    return a.trimmed() == b.trimmed();
}

}   // namespace

bool CFG_Diff_Key(const QString& key)
{
    const QString upper = key.trimmed().toUpper();
    if (Record_Keys().contains(upper))
        return true;
    for (const char* prefix : Cell_Prefixes)
        if (upper.startsWith(QLatin1String(prefix)))
            return true;
    return false;
}

std::vector<CFG_Difference> Compare_CFG(const Ini_File& first, const Ini_File& second)
{
    std::vector<CFG_Difference> differences;
    QSet<QString> seen;
    auto compare = [&](const QString& key) {
        if (!CFG_Diff_Key(key) || seen.contains(key.toUpper()))
            return;
        seen.insert(key.toUpper());
        const Ini_File::Entry* a = first.Ini_Find(key);
        const Ini_File::Entry* b = second.Ini_Find(key);
        const QString va = a ? a->value.trimmed() : QString();
        const QString vb = b ? b->value.trimmed() : QString();
        if (a && b && Same_Value(key, va, vb))
            return;
        // A key only one file holds is a difference, with the other side empty.
        if (!a && !b)
            return;
        // The key is reported in the record's spelling when known, else as the file spells it.
        differences.push_back({Record_Keys().value(key.toUpper(), key), va, vb});
    };
    for (const Ini_File::Entry& entry : first.Entries())
        compare(entry.key);
    for (const Ini_File::Entry& entry : second.Entries())
        compare(entry.key);
    return differences;
}

CFG_Diff_Files Compare_CFG_Files(const QString& first, const QString& second, int charset)
{
    CFG_Diff_Files result;
    Ini_File files[2];
    const QString paths[2] = {first, second};
    for (int i = 0; i < 2; ++i) {
        QFile file(paths[i]);
        if (!file.open(QIODevice::ReadOnly)) {
            result.Error = paths[i] + QStringLiteral(": ") + file.errorString();
            return result;
        }
        if (!files[i].Ini_Load(file, charset)) {
            result.Error = paths[i] + QStringLiteral(": ") + files[i].Error();
            return result;
        }
    }
    result.Differences = Compare_CFG(files[0], files[1]);
    return result;
}
