#include "decimal_separator.h"

#include <clocale>

namespace uniscan {

std::string user_decimal_separator()
{
    const char* separator = std::localeconv()->decimal_point;
    return separator != nullptr && *separator != '\0' ? separator : ".";
}

}  // namespace uniscan
