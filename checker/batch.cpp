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
        byte_histogram histogram = count_bytes(batch_input_name);
        std::string text = format_statistic(chi_square(histogram.byte_counts, histogram.size), user_decimal_separator());
        append_to_results_file(results_path, text);
        return 0;
    } catch (const std::exception& error) {
        // A script runs us unattended: report on stderr, never wait for anyone.
        errors << "uniscan: " << with_full_stop(error.what()) << std::endl;
        return 1;
    }
}

}  // namespace uniscan
