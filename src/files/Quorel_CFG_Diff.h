#pragma once

#include "settings/Quorel_Ini.h"

#include <QString>

#include <optional>
#include <vector>

// Comparison of two configurations as configuration files hold them: the
// ECU's parameters, the correction grids, the priming times and the
// calibration points. The identity, the operating counters, the car and
// owner texts and the error keys are not compared. Numbers compare by value
// ("015" equals "15"), flags without case, texts exactly.
struct CFG_Difference
{
    QString Key;
    QString First;    // empty when the key is absent
    QString Second;
};

// Whether a key takes part in the comparison.
bool CFG_Diff_Key(const QString& key);

// The differing keys, in the order of `first` and then the keys only
// `second` holds.
std::vector<CFG_Difference> Compare_CFG(const Ini_File& first, const Ini_File& second);

struct CFG_Diff_Files
{
    std::optional<QString> Error;   // a file that cannot be read
    std::vector<CFG_Difference> Differences;
};
// charset: the code page of a file that is not UTF-8 (Ini_File).
CFG_Diff_Files Compare_CFG_Files(const QString& first, const QString& second,
                                 int charset = Ini_File::Western_Charset);
