// What uniscan says about itself when asked with --help or --version.
#pragma once

#include <string>
#include <string_view>

namespace uniscan {

// What a lone argument asks for: these words are taken as options only
// when they stand alone, so any other command line keeps its meaning.
enum class SelfDescription { none, help, version };
SelfDescription asked_about_self(int argc, const char* const argv[]);

// The short help on the window and batch mode.
extern const std::string_view help_text;

// "uniscan <version>" and a line break.
std::string version_line();

}  // namespace uniscan
