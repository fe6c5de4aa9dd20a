#pragma once

// The program's own version and date: window caption, About tab,
// application version, the identification's version check. CMake reads the
// version from here for the project, so this is the one place to change it.
#define QUOREL_PROGRAM_VERSION "1.19"
#define QUOREL_PROGRAM_DATE "2014.02.11"

namespace Program_Info {
inline constexpr const char* Version = QUOREL_PROGRAM_VERSION;
inline constexpr const char* Date = QUOREL_PROGRAM_DATE;
} // namespace Program_Info
