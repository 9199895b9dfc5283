// A list of paths from the environment: the variable's value split at ':' (empty entries
// skipped; an empty value is an empty list), or `otherwise` when the variable is unset.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pc {

std::vector<std::string> path_list(const char* variable, std::string_view otherwise);

}  // namespace pc
