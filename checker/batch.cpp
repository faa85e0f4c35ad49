#include "batch.h"

#include "check_error.h"
#include "chisquare.h"
#include "results_file.h"

#include <exception>
#include <ostream>

namespace uniscan {

namespace {

// A script runs us unattended: report on stderr, never wait for anyone.
// The line names the file, since a run touches two.
int report_failure(std::ostream& errors, const std::string& file, const std::exception& error) {
  errors << "uniscan: " << file << ": " << with_full_stop(error.what()) << std::endl;
  return 1;
}

}  // namespace

int run_batch(const std::string& results_path, std::ostream& errors) {
  std::string statistic;
  try {
    statistic = statistic_text(count_bytes(batch_input_name));
  } catch (const std::exception& error) {
    return report_failure(errors, batch_input_name, error);
  }
  try {
    append_to_results_file(results_path, statistic);
  } catch (const std::exception& error) {
    return report_failure(errors, results_path, error);
  }
  return 0;
}

}  // namespace uniscan
