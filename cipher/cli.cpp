/*
 * Checks the command line, prints the banner and runs one block or stream driver, or writes the
 * sample block; it returns exit status 0 or 1. argv[1] is the command and argv[2] the mode.
 * argv[3] to argv[7] are the files and gcyc, and block mode adds mcyc and the block length in
 * argv[8] and argv[9]. Argument errors print their message followed by the usage text.
 */
#include "cli.h"

#include <strings.h>
#include <cstdio>
#include <cstring>

#include "block.h"
#include "frame.h"
#include "platform.h"
#include "sample_block.h"
#include "stream.h"

namespace morlak {

const char* const usage_text =
    "USAGE: morlak <e or d(encrypt or decrypt)> <-b or -s(block or stream))> <in file> <out file> "
    "<key file> <gamm file> <number of gcyc> [<number of mcyc> <block length>]\t\t\t []-only for "
    "block mode\n"
    "\n"
    "in file \t: full path-name of the source file to encrypt/decrypt\n"
    "out file\t: full path-name of the target file to store the result of encrypt/decrypt "
    "operation\n"
    "key file\t: full path-name of the key file(key size limited only by amount of system memory)\n"
    "gamm file\t: full path-name of the file contain additional data(any type) for gamma(size "
    "limited only by amount of system memory)\n"
    "number of mcyc\t: number of main cycles of algorithm (not limited, usualy <5 is enough (2))\n"
    "number of gcyc\t: number of cycles for preparative of gamma (not limited, usualy <5 is enough "
    "(4))\n"
    "block length\t: length of block in bytes (limited only by amount of system memory, usualy "
    "10000 is optimum)";

namespace {

constexpr int exit_success = 0;
constexpr int exit_failure = 1;

constexpr const char* banner =
    "Gamma word cipher for files, version 1.0\n"
    "Written and maintained by its developers.\n"
    "Copyright (c) 2026 the developers. Free software under the MIT license.\n"
    "Provided as is, without any warranty; the license gives the terms of use.\n"
    "\n";

// Commands and modes are whole words, in either letter case.
bool is(const char* argument, const char* word) { return ::strcasecmp(argument, word) == 0; }

// `format` takes the usage text through its one %s. Failure is always returned, so callers can
// return this call directly.
int with_usage(const char* format) {
  std::printf(format, usage_text);
  return exit_failure;
}

int not_enough_arguments() { return with_usage("Not enough arguments.\n\n%s\n"); }
int bad_arguments() { return with_usage("Bad arguments.\n\n%s\n"); }

int write_sample_block() {
  constexpr const char* name = "copyright.enc";
  platform::OutputFile out;
  if (!out.open(name)) {
    DriverFrame::fail({plain_file_messages.output, name, platform::failure_reason()});
    return exit_failure;
  }
  if (!out.start() || !platform::write_fully(out.fd(), sample_block.data(), sample_block.size()) ||
      !out.commit()) {
    DriverFrame::fail({output_write_failed, name, platform::failure_reason()});
    return exit_failure;
  }
  return exit_success;
}

// The caller has already checked that argv[9] exists (n >= 9).
int block_mode(const char* const* argv) {
  if (is(argv[1], "e")) {
    return block_encrypt_file(argv[3], argv[4], argv[5], argv[6], argv[7], argv[8], argv[9])
               ? exit_success
               : with_usage("Error encrypting file!\n%s\n");
  }
  if (is(argv[1], "d")) {
    switch (block_decrypt_file(argv[3], argv[4], argv[5], argv[6], argv[7], argv[8], argv[9])) {
      case BlockVerdict::decrypted:
        return exit_success;
      case BlockVerdict::not_decrypted:
        return exit_failure;  // already said, with its time
      case BlockVerdict::failed:
        return with_usage("Error decrypting file!\n%s\n");
    }
  }
  // Reached for a command other than e or d.
  return bad_arguments();
}

int stream_mode(const char* const* argv) {
  bool done = false;
  if (is(argv[1], "e"))
    done = stream_encrypt_file(argv[3], argv[4], argv[5], argv[6], argv[7]);
  else if (is(argv[1], "d"))
    done = stream_decrypt_file(argv[3], argv[4], argv[5], argv[6], argv[7]);
  else
    return bad_arguments();
  // Stream mode reads only argv[3] to argv[7]; any further arguments are ignored.
  return done ? exit_success : with_usage("Error processing file!\n%s\n");
}

}  // namespace

int run_morlak(int argc, const char* const* argv) {
  // Set before any file is touched: writes beyond the size limit fail, and interrupts remove a
  // temporary output.
  platform::report_file_size_limit_as_write_error();
  platform::clean_up_on_interrupt();
  std::fputs(banner, stdout);
  // Arguments after the program name.
  const int n = argc - 1;
  if (n < 1) return not_enough_arguments();
  // Exactly these, as other tools take them; no other argument list meant anything.
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    std::printf("%s\n", usage_text);
    return exit_success;
  }
  if (std::strcmp(argv[1], "--version") == 0) {
    std::printf("morlak %s\n", MORLAK_VERSION);
    return exit_success;
  }
  // The c command needs no more arguments, so it is tested before the count of seven.
  if (is(argv[1], "c")) return write_sample_block();
  // Example: "morlak e -s in out key gamm 4" has n = 7 and passes. Block mode also needs mcyc and
  // the block length, so n >= 9.
  if (n < 7) return not_enough_arguments();
  if (is(argv[2], "-b")) return n < 9 ? not_enough_arguments() : block_mode(argv);
  if (is(argv[2], "-s")) return stream_mode(argv);
  return bad_arguments();
}

}  // namespace morlak
