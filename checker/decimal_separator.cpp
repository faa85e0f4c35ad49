/*
 * Takes the decimal separator from the current C locale and formats the chi-square statistic with
 * it.
 */
#include "decimal_separator.h"

#include "chisquare.h"

#include <clocale>

namespace uniscan {

std::string user_decimal_separator() {
  // A null or empty decimal_point falls back to ".".
  const char* separator = std::localeconv()->decimal_point;
  return separator != nullptr && *separator != '\0' ? separator : ".";
}

std::string statistic_text(const byte_histogram& histogram) {
  return format_statistic(chi_square(histogram.byte_counts, histogram.size),
                          user_decimal_separator());
}

}  // namespace uniscan
