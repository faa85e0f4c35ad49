#include "window_loader.h"

#include "platform.h"

#include <string>

namespace uniscan {

namespace {

// The module's place, from the program's own file rather than from anything
// the caller can set, so that no other library can be slipped in.
std::string module_path() {
  const std::string folder = platform::program_folder();
  return folder.empty() ? folder : folder + UNISCAN_WINDOW_MODULE;
}

}  // namespace

int run_window(int& argc, char* argv[], std::ostream& errors) {
  if (!platform::display_available()) {
    errors << "uniscan: no display to show the window on; for batch mode: uniscan RESULTS_FILE\n";
    return 1;
  }
  const std::string path = module_path();
  if (path.empty()) {
    errors << "uniscan: cannot find the window module: the program's own path is unknown.\n";
    return 1;
  }
  std::string error;
  void* function = platform::load_module_function(path, "uniscan_window_main", error);
  if (function == nullptr) {
    errors << "uniscan: cannot load the window: " << error << ".\n";
    return 1;
  }
  using WindowMain = int (*)(int*, char**);
  return reinterpret_cast<WindowMain>(function)(&argc, argv);
}

}  // namespace uniscan
