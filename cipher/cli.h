// The command line: banner, argument checks and the call of one driver.
#pragma once

namespace morlak {

extern const char* const usage_text;

// Runs one command; returns the process exit status.
int run_morlak(int argc, const char* const* argv);

}  // namespace morlak
