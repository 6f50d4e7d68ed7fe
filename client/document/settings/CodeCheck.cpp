/*
 * Upper-cases a typed organisation code and appends the check character that IdcCheckCharacter
 * finds for it.
 */
#include "client/document/settings/CodeCheck.h"

#include "common/idc/IdcCheck.h"

MnCodeCheckResult ComputeCodeCheck(const std::string& typed)
{
    MnCodeCheckResult result;
    result.code = typed;
    // Bytes outside "a" to "z" stay as typed, UTF-8 ones included.
    for (char& c : result.code)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    char check = 0;
    if (IdcCheckCharacter(result.code, check)) {
        result.check.assign(1, check);
        result.full = result.code + check;
    }
    return result;
}
