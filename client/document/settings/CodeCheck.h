#pragma once

// What the organisation-code dialog shows for the code in its edit: the code
// with its ASCII letters in upper case and, when that is eight valid
// characters, its check character and the full code (the code followed
// directly by the check character); otherwise both empty.

#include <string>

struct MnCodeCheckResult {
    std::string code;
    std::string check;
    std::string full;
};

MnCodeCheckResult ComputeCodeCheck(const std::string& typed);
