/*
 * Reads the command line to see whether the program is asked about itself, and holds the help and
 * version texts it prints.
 */
#include "self_description.h"

namespace uniscan {

SelfDescription asked_about_self(int argc, const char* const argv[]) {
  // Any other argument count gives none: with "uniscan --help x", argc is 3, so the words keep
  // their usual meaning.
  if (argc != 2) return SelfDescription::none;
  const std::string_view only = argv[1];
  // The match is exact, so "--HELP" or "--help=yes" gives none.
  if (only == "--help" || only == "-h") return SelfDescription::help;
  if (only == "--version") return SelfDescription::version;
  return SelfDescription::none;
}

const std::string_view help_text =
    "Usage: uniscan\n"
    "       uniscan RESULTS_FILE\n"
    "       uniscan --help | -h | --version\n"
    "\n"
    "Judges how evenly the byte values of a file are spread: Pearson's chi-square\n"
    "statistic of the 256 byte counts against an even spread. With 255 degrees of\n"
    "freedom, a file of uniform random bytes gives less than 294 in 95 of 100 cases.\n"
    "\n"
    "Without arguments, uniscan opens its window: name a file, or pick one with the\n"
    "folder button, and press Start to see the counts as a bar chart and the\n"
    "statistic beside them.\n"
    "\n"
    "With RESULTS_FILE, uniscan opens no window and needs no display (batch mode):\n"
    "it judges the file test2.txt in the current folder and appends \" value \" (one\n"
    "space, the statistic, one space) to RESULTS_FILE, which must exist: it is\n"
    "never created. Further arguments are ignored. The exit status is 0 when the\n"
    "value was appended, 1 after an error, which is printed on standard error as\n"
    "\"uniscan: FILE: reason.\", naming test2.txt or RESULTS_FILE.\n"
    "\n"
    "--help and -h print this help, --version the version, each only as the sole\n"
    "argument; give a results file of such a name as ./--help.\n"
    "\n"
    "See uniscan(1) for more.\n";

// UNISCAN_VERSION is joined as a C string, so it must expand to one.
std::string version_line() { return std::string("uniscan ") + UNISCAN_VERSION + "\n"; }

}  // namespace uniscan
