#pragma once

#include <string>

namespace uniscan {

struct byte_histogram;

// The decimal separator of the user's numeric locale (LC_NUMERIC), as set
// by setlocale(LC_ALL, "") at program start; "." before that.
std::string user_decimal_separator();

// The statistic of `histogram` as batch mode and the window show it, with
// the user's decimal separator. Throws check_error for an empty file.
std::string statistic_text(const byte_histogram& histogram);

}  // namespace uniscan
