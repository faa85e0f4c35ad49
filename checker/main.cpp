#include "batch.h"
#include "self_description.h"

#include <clocale>
#include <csignal>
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
  std::setlocale(LC_ALL, "");
  switch (uniscan::asked_about_self(argc, argv)) {
    case uniscan::self_description::help:
      return print_answer(uniscan::help_text);
    case uniscan::self_description::version:
      return print_answer(uniscan::version_line());
    case uniscan::self_description::none:
      break;
  }
  // With a results file named, run without a window and without a display.
  if (argc > 1) {
    // Past a file-size limit the write then fails and is reported like
    // any other, instead of the signal ending the program unannounced.
    std::signal(SIGXFSZ, SIG_IGN);
    return uniscan::run_batch(argv[1], std::cerr);
  }
#ifdef UNISCAN_WITH_WINDOW
  return uniscan::run_window(argc, argv, std::cerr);
#else
  std::cerr << "uniscan: built without its window; usage: uniscan RESULTS_FILE\n";
  return 2;
#endif
}
