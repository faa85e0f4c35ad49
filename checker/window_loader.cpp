#include "window_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace uniscan {

namespace {

// The module's place, from the program's own file rather than from anything
// the caller can set, so that no other library can be slipped in.
std::string module_path() {
  std::string program(4096, '\0');
  ssize_t length = ::readlink("/proc/self/exe", program.data(), program.size());
  if (length <= 0 || static_cast<std::size_t>(length) >= program.size()) return {};
  program.resize(static_cast<std::size_t>(length));
  return program.substr(0, program.rfind('/') + 1) + UNISCAN_WINDOW_MODULE;
}

bool is_set(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// An X or Wayland display, or a platform the user names for Qt (offscreen,
// a virtual frame buffer); without one, Qt would abort with a core dump.
bool display_available() {
  return is_set("DISPLAY") || is_set("WAYLAND_DISPLAY") || is_set("QT_QPA_PLATFORM");
}

}  // namespace

int run_window(int& argc, char* argv[], std::ostream& errors) {
  if (!display_available()) {
    errors << "uniscan: no display to show the window on; for batch mode: uniscan RESULTS_FILE\n";
    return 1;
  }
  const std::string path = module_path();
  if (path.empty()) {
    errors << "uniscan: cannot find the window module: the program's own path is unknown.\n";
    return 1;
  }
  void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    errors << "uniscan: cannot load the window: " << ::dlerror() << ".\n";
    return 1;
  }
  using window_main = int (*)(int*, char**);
  auto* entry = reinterpret_cast<window_main>(::dlsym(module, "uniscan_window_main"));
  if (entry == nullptr) {
    errors << "uniscan: cannot load the window: " << path << " has no entry point.\n";
    return 1;
  }
  // The module stays loaded until the process ends: Qt's exit handlers live in it.
  return entry(&argc, argv);
}

}  // namespace uniscan
