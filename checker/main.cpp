#include "batch.h"
#include "self_description.h"

#include "platform.h"

#include <iostream>

#ifdef UNISCAN_WITH_WINDOW
#include "window_loader.h"
#endif

namespace {

// The answer goes to standard output; a caller that reads it must learn
// when it did not arrive whole (a closed pipe, a full disk).
int print_answer(std::string_view text) {
  std::cout << text << std::flush;
  if (std::cout) return 0;
  std::cerr << "uniscan: cannot write to standard output.\n";
  return 1;
}

}  // namespace

int main(int argc, char* argv[]) {
  uniscan::platform::use_the_users_locale();
  switch (uniscan::asked_about_self(argc, argv)) {
    case uniscan::SelfDescription::help:
      return print_answer(uniscan::help_text);
    case uniscan::SelfDescription::version:
      return print_answer(uniscan::version_line());
    case uniscan::SelfDescription::none:
      break;
  }
  // With a results file named, run without a window and without a display.
  if (argc > 1) {
    // Past a file-size limit the write then fails and is reported like
    // any other, instead of the signal ending the program unannounced.
    uniscan::platform::report_file_size_limit_as_write_error();
    return uniscan::run_batch(argv[1], std::cerr);
  }
#ifdef UNISCAN_WITH_WINDOW
  return uniscan::run_window(argc, argv, std::cerr);
#else
  std::cerr << "uniscan: built without its window; usage: uniscan RESULTS_FILE\n";
  return 1;
#endif
}
