#include "batch.h"

#include "check_error.h"
#include "chisquare.h"
#include "decimal_separator.h"
#include "results_file.h"

#include <exception>
#include <ostream>

namespace uniscan {

int run_batch(const std::string& results_path, std::ostream& errors)
{
    try {
        append_to_results_file(results_path, statistic_text(count_bytes(batch_input_name)));
        return 0;
    } catch (const std::exception& error) {
        // A script runs us unattended: report on stderr, never wait for anyone.
        errors << "uniscan: " << with_full_stop(error.what()) << std::endl;
        return 1;
    }
}

}  // namespace uniscan
