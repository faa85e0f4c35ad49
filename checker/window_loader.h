// Starting the window from its module, which is installed at a fixed place
// relative to the program (see checker/CMakeLists.txt).
#pragma once

#include <ostream>

namespace uniscan {

// Shows the window until it is closed and gives the exit status. When there
// is no display to show it on, or the module cannot be loaded, says so on
// errors and gives 1.
int run_window(int& argc, char* argv[], std::ostream& errors);

}  // namespace uniscan
