#pragma once

#include <string>

namespace uniscan {

// The decimal separator of the user's numeric locale (LC_NUMERIC), as set
// by setlocale(LC_ALL, "") at program start; "." before that.
std::string user_decimal_separator();

}  // namespace uniscan
