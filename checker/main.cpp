#include "batch.h"

#include <clocale>
#include <csignal>
#include <iostream>

#ifdef UNISCAN_WITH_WINDOW
#include "window_loader.h"
#endif

int main(int argc, char* argv[])
{
    std::setlocale(LC_ALL, "");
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
