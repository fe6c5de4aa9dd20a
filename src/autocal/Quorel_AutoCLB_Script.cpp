/*
 * Holds the built-in script set and the rules for script text, and keeps the auto-calibration
 * settings in step with the settings file and the injector count. The settings start from the
 * built-in set for four injectors. Read overlays the keys the file holds, and
 * Injector_Count_Changed reloads the script for a new count. Write stores the switches and, only
 * for the set named Another_Name, its script and timings. Every script read from the file passes
 * through Sanitized, so it obeys the rules that Can_Add_Digit and Can_Add_Plus apply in the
 * editor.
 */
#include "autocal/Quorel_AutoCLB_Script.h"

#include "settings/Quorel_Ini.h"

#include <QtGlobal>

const ACB_SCR_Class& ACB_SCR_Class::Default_Set()
{
    // Built once on the first call and shared read-only after that; Sampling_S is a copy of
    // Pause_S, so both timings of a step are equal in this set.
    static const ACB_SCR_Class set = [] {
        ACB_SCR_Class s;
        s.Name = QStringLiteral("Default");
        s.Scripts = {QStringLiteral("1+2"),       QStringLiteral("1+2+3"),    QStringLiteral("1+2+3+4"),
                     QStringLiteral("1+2+3+4+5"), QStringLiteral("14+25+36"), QStringLiteral("15+26+37+48")};
        s.Pause_S = {{{5, 10, 0, 0, 0, 0}, {2, 5, 10, 0, 0, 0}, {2, 2, 2, 10, 0, 0}, {2, 2, 2, 2, 10, 0},
                      {2, 2, 5, 5, 5, 10}}};
        s.Sampling_S = s.Pause_S;
        s.Compare_Us = {{{100, 50, 0, 0, 0, 0},
                         {100, 100, 50, 0, 0, 0},
                         {100, 100, 100, 50, 0, 0},
                         {100, 100, 100, 100, 50, 0},
                         {100, 100, 50, 50, 50, 50}}};
        return s;
    }();
    return set;
}

QString ACB_SCR_Class::Script_For(int injectors) const
{
    // 2..6 map to Scripts[0..4] and 8 to Scripts[5]: 5 gives "1+2+3+4+5", 0 counts as 2 and gives
    // "1+2", and 7 gives an empty string.
    const int n = qMax(2, injectors);
    if (n >= 2 && n <= 6)
        return Scripts[size_t(n - 2)];
    if (n == 8)
        return Scripts[5];
    return QString();
}

int ACB_SCR_Class::Row_For(int injectors)
{
    // The tables have only five rows, so 8 shares row 4 with 6 injectors.
    const int n = qMax(2, injectors);
    if (n >= 2 && n <= 6)
        return n - 2;
    if (n == 8)
        return 4;
    return -1;
}

namespace ACB_Script {

QStringList Cumulative_Groups(const QString& script)
{
    QStringList groups;
    QString digits;
    // Empty parts are skipped, so a trailing or doubled "+" adds no group: "1+2+" gives "1", "12".
    for (const QString& part : script.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        digits += part;
        groups.append(digits);
    }
    return groups;
}

int Group_Count(const QString& script) { return int(Cumulative_Groups(script).size()); }

QString Stored(const QString& script)
{
    QString s = script;
    while (s.endsWith(QLatin1Char('+')))
        s.chop(1);
    return s;
}

bool Can_Add_Digit(const QString& script, int injector)
{
    // Six groups complete: nothing more is added.
    if (injector < 1 || injector > 8
        || (Group_Count(script) >= ACB_SCR_Class::Max_Steps && !script.endsWith(QLatin1Char('+'))))
        return false;
    // Each injector may appear once in the whole script; the character is built from the number,
    // so 3 gives '3'.
    return !script.contains(QChar(u'0' + injector));
}

bool Can_Add_Plus(const QString& script, int inject_num)
{
    if (script.isEmpty() || script.endsWith(QLatin1Char('+')) || Group_Count(script) >= ACB_SCR_Class::Max_Steps)
        return false;
    // A "+" is only useful while some injector from 1 up to the count (at most 8) is unused: "1+2"
    // with two injectors gives false.
    for (int i = 1; i <= inject_num && i <= 8; ++i)
        if (!script.contains(QChar(u'0' + i)))
            return true;
    return false;
}

QString Sanitized(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('+')) {
            // The "+" test matches Can_Add_Plus without the unused-injector check. For example,
            // "+1+1+2++9" loses the leading "+", the second 1, the doubled "+" and the 9, and
            // Stored then drops the final "+", giving "1+2".
            if (!out.isEmpty() && !out.endsWith(QLatin1Char('+')) && Group_Count(out) < ACB_SCR_Class::Max_Steps)
                out += c;
        } else if (c >= QLatin1Char('1') && c <= QLatin1Char('8') && Can_Add_Digit(out, c.digitValue())) {
            out += c;
        }
    }
    return Stored(out);
}

} // namespace ACB_Script

// Members are set before this body runs, so Take_Set sees four injectors and copies "1+2+3+4" and
// row 2: pauses 2000, 2000, 2000, 10000, 0, 0 ms.
ACB_Script_Settings::ACB_Script_Settings() { Take_Set(ACB_SCR_Class::Default_Set()); }

void ACB_Script_Settings::Defaults()
{
    Animate = true;
    Default_CLB = true;
    Set_Name = Default_Name;
    Injector_Count = 4;
    Script = QStringLiteral("1+2+3+4");
}

int ACB_Script_Settings::Clamp_Seconds(int s) { return qBound(Seconds_Min, s, Seconds_Max); }

int ACB_Script_Settings::Clamp_Compare(int us)
{
    // Rounds toward zero to a multiple of Compare_Step before bounding: 123 gives 120, 3 gives 0
    // and then 5, and 2000 gives 1000.
    return qBound(Compare_Min, us / Compare_Step * Compare_Step, Compare_Max);
}

void ACB_Script_Settings::Take_Set(const ACB_SCR_Class& set)
{
    if (Injector_Count == 0)
        return;
    Set_Name = set.Name;
    const QString script = set.Script_For(Injector_Count);
    // For 7 injectors there is no script and no row, so the script and timings stay; the set's
    // name is taken in every case.
    if (!script.isEmpty())
        Script = script;
    const int row = ACB_SCR_Class::Row_For(Injector_Count);
    if (row < 0)
        return;
    for (int s = 0; s < ACB_SCR_Class::Max_Steps; ++s) {
        Steps[size_t(s)].Pause_Ms = set.Pause_S[size_t(row)][size_t(s)] * 1000;
        Steps[size_t(s)].Stabil_Ms = set.Sampling_S[size_t(row)][size_t(s)] * 1000;
        Steps[size_t(s)].Compare_Us = set.Compare_Us[size_t(row)][size_t(s)];
    }
}

void ACB_Script_Settings::Read(const Ini_File& ini)
{
    if (const auto v = ini.Ini_Read_Bool(QStringLiteral("ACB_Animate")))
        Animate = *v;
    if (const auto v = ini.Ini_Read_Bool(QStringLiteral("ACB_Default_CLB")))
        Default_CLB = *v;
    // Any other name in the file is ignored.
    if (const auto v = ini.Ini_Read_Text(QStringLiteral("ACB_SCR_Type")))
        if (*v == Default_Name || *v == Another_Name)
            Set_Name = *v;
    // The key depends on Injector_Count, so the count must be set before Read; a text that
    // sanitizes to nothing is ignored.
    if (const auto v = ini.Ini_Read_Text(QStringLiteral("ACB_Script_") + QString::number(Injector_Count))) {
        const QString script = ACB_Script::Sanitized(*v);
        if (!script.isEmpty())
            Script = script;
    }
    for (int s = 0; s < ACB_SCR_Class::Max_Steps; ++s) {
        const QString n = QString::number(s + 1);
        ACB_Step& step = Steps[size_t(s)];
        // Clamped before conversion: a file value of 500 seconds becomes 120000 ms.
        if (const auto v = ini.Ini_Read_Int(QStringLiteral("ACB_Pause_Step_") + n))
            step.Pause_Ms = Clamp_Seconds(*v) * 1000;
        if (const auto v = ini.Ini_Read_Int(QStringLiteral("ACB_Stabil_Step_") + n))
            step.Stabil_Ms = Clamp_Seconds(*v) * 1000;
        if (const auto v = ini.Ini_Read_Int(QStringLiteral("ACB_Compar_Step_") + n))
            step.Compare_Us = Clamp_Compare(*v);
    }
}

void ACB_Script_Settings::Write(Ini_File& ini, const std::function<QString(const QString&)>& remark) const
{
    const auto rem = [&remark](const QString& key) { return remark ? remark(key) : QString(); };
    ini.Ini_Set(QStringLiteral("ACB_Default_CLB"), Default_CLB, rem(QStringLiteral("ACB_Default_CLB_Rem")));
    ini.Ini_Set(QStringLiteral("ACB_Animate"), Animate, rem(QStringLiteral("ACB_Animate_Rem")));
    ini.Ini_Set(QStringLiteral("ACB_SCR_Type"), Set_Name, rem(QStringLiteral("ACB_SCR_Type_Rem")));
    // The built-in set's values come from Default_Set, so only the user's set needs its script and
    // timings in the file.
    if (Set_Name != Another_Name)
        return;
    ini.Ini_Set(QStringLiteral("ACB_Script_") + QString::number(Injector_Count), ACB_Script::Stored(Script),
                rem(QStringLiteral("ACB_Script_Rem")));
    for (int s = 0; s < ACB_SCR_Class::Max_Steps; ++s) {
        const QString n = QString::number(s + 1);
        const ACB_Step& step = Steps[size_t(s)];
        // Milliseconds are written as whole seconds, truncated, which Read multiplies back.
        ini.Ini_Set(QStringLiteral("ACB_Pause_Step_") + n, step.Pause_Ms / 1000,
                    rem(QStringLiteral("ACB_Pause_S") + n + QStringLiteral("_Rem")));
        ini.Ini_Set(QStringLiteral("ACB_Stabil_Step_") + n, step.Stabil_Ms / 1000,
                    rem(QStringLiteral("ACB_Stabil_S") + n + QStringLiteral("_Rem")));
        ini.Ini_Set(QStringLiteral("ACB_Compar_Step_") + n, step.Compare_Us,
                    rem(QStringLiteral("ACB_Compar_S") + n + QStringLiteral("_Rem")));
    }
}

void ACB_Script_Settings::Injector_Count_Changed(int inject_num, const Ini_File* ini)
{
    if (inject_num == 0)
        return;
    Injector_Count = inject_num;
    const QString script = ACB_SCR_Class::Default_Set().Script_For(inject_num);
    if (!script.isEmpty())
        Script = script;
    // A file script for the new count replaces the default one if it is non-empty after Sanitized.
    if (ini) {
        if (const auto v = ini->Ini_Read_Text(QStringLiteral("ACB_Script_") + QString::number(inject_num))) {
            const QString stored = ACB_Script::Sanitized(*v);
            if (!stored.isEmpty())
                Script = stored;
        }
    }
    // Take_Set overwrites the script again here, so for any set but Another_Name the file's script
    // survives only for 7 injectors, which have no built-in script.
    if (Set_Name != Another_Name)
        Take_Set(ACB_SCR_Class::Default_Set());
}
