/*
 * Tests Read_Command_Line, which parses a full argument list (program name first) into a
 * QCommandLineParser and returns either no value, meaning go on, or an exit code: 0 after help or
 * version, 2 after an unknown option or an unexpected plain argument. A flag chooses whether the
 * toolkit's own window options are let through. A trailing count allows that many plain arguments.
 */
#include "core/Quorel_Command_Line.h"

#include <gtest/gtest.h>

namespace {

struct Outcome
{
    std::optional<int> rc;
    bool demo = false;
};

// Puts "program" in front as the program name and returns both the result and whether --demo was
// seen, because the parser's state after the call is part of what is checked.
Outcome Read(const QStringList& arguments, bool window_options, const QString& version = "1.19")
{
    QCommandLineParser parser;
    const QCommandLineOption demo("demo");
    parser.addOption(demo);
    QStringList all{"program"};
    all += arguments;
    Outcome outcome;
    outcome.rc = Read_Command_Line(parser, all, "program", version, window_options);
    outcome.demo = parser.isSet(demo);
    return outcome;
}

TEST(Command_Line, Outcomes)
{
    struct Case
    {
        QStringList arguments;
        bool window_options;
        std::optional<int> rc;
        bool demo;
    };
    const Case cases[] = {
        {{}, true, std::nullopt, false},
        {{"--demo"}, true, std::nullopt, true},
        {{"--help"}, true, 0, false},
        {{"-h"}, false, 0, false},
        {{"--help-all"}, true, 0, false},
        {{"--version"}, true, 0, false},
        {{"--demo", "--bogus"}, true, 2, true},
        {{"file.cfg"}, true, 2, false},
        // The toolkit's own options pass through a window program only.
        {{"-platform", "offscreen", "--demo"}, true, std::nullopt, true},
        {{"-style", "fusion", "-reverse"}, true, std::nullopt, false},
        {{"-platform", "offscreen"}, false, 2, false},
    };
    for (const Case& c : cases) {
        const Outcome outcome = Read(c.arguments, c.window_options);
        const QString name = c.arguments.join(' ');
        EXPECT_EQ(outcome.rc, c.rc) << qPrintable(name);
        // The demo flag is compared only when parsing went on or failed with 2; after help or
        // version (0) it is not checked.
        if (!c.rc || *c.rc == 2) {
            EXPECT_EQ(outcome.demo, c.demo) << qPrintable(name);
        }
    }
}

TEST(Command_Line, Without_A_Version_Its_Option_Is_Free)
{
    QCommandLineParser parser;
    const QCommandLineOption profile("version", "Firmware profile.", "profile");
    parser.addOption(profile);
    // With an empty version string, --version is not taken as the built-in version option, so this
    // parser's own option of that name reads its value 6.05 and parsing goes on.
    EXPECT_EQ(Read_Command_Line(parser, {"sim", "--version", "6.05"}, "sim", QString(), false), std::nullopt);
    EXPECT_EQ(parser.value(profile), "6.05");
}

TEST(Command_Line, Plain_Arguments_Up_To_A_Count)
{
    // With a count of 2, one or two plain arguments are accepted and kept in order, while three
    // give exit code 2.
    for (const auto& [arguments, rc] : {std::pair<QStringList, std::optional<int>>{{"QuorelGAS"}, std::nullopt},
                                        {{"QuorelGAS", "Nodrafin"}, std::nullopt},
                                        {{"a", "b", "c"}, 2}}) {
        QCommandLineParser parser;
        EXPECT_EQ(Read_Command_Line(parser, QStringList{"QLoader"} + arguments, "QLoader", "1.19", true, 2), rc)
            << qPrintable(arguments.join(' '));
        if (!rc) {
            EXPECT_EQ(parser.positionalArguments(), arguments);
        }
    }
}

} // namespace
