#pragma once

#include <cstdio>

// One line per measure, gathered by scripts/bench.sh into its table:
//   RESULT <tab> measure <tab> figure <tab> goal <tab> yes|no
// `at_most`: the figure holds when it is at most the goal, else at least.
inline bool Bench_Result(const char* measure, double figure, const char* unit, double goal, bool at_most = true)
{
    const bool holds = at_most ? figure <= goal : figure >= goal;
    std::printf("RESULT\t%s\t%.3f %s\t%s %.3f %s\t%s\n", measure, figure, unit, at_most ? "<=" : ">=", goal, unit,
                holds ? "yes" : "no");
    std::fflush(stdout);
    return holds;
}
