// The path and name texts of the file utilities.

#include "common/fileutil/FileUtil.h"

#include "common/idc/IdcCheck.h"
#include "platform/text/Text.h"

std::string TrimZero(const std::string& number)
{
    const std::size_t point = number.find('.');
    if (point == std::string::npos)
        return number;
    std::size_t end = number.size();
    // Stops right after the point, so zeros of the whole part stay. For "12.500" the point is at 2
    // and end goes from 6 to 4, which leaves "12.5".
    while (end > point + 1 && number[end - 1] == '0')
        --end;
    // No fraction digit is left, so the point goes as well: "3.000" has its point at 1 and end
    // stops at 2, giving "3".
    if (end == point + 1)
        return number.substr(0, point);
    return number.substr(0, end);
}

std::string getFileNameFromPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind('.');
    // A dot in first place belongs to the name; cutting there would leave nothing of ".hidden".
    if (dot != std::string::npos && dot > 0)
        name.erase(dot);
    return name;
}

std::string getFileName(const std::string& path, const std::string& extension)
{
    const std::size_t dot = path.rfind('.');
    return (dot == std::string::npos ? path : path.substr(0, dot)) + extension;
}

int getIDC(const std::string& code, std::string& check)
{
    char character = 0;
    if (!IdcCheckCharacter(code, character))
        return 0;
    // Written only after the check succeeded, so a refused code leaves the caller's text alone.
    check.assign(1, character);
    return 1;
}

bool IsLegalFileName(const std::string& name)
{
    // Only the test is trimmed: " a " passes, and the caller's name keeps its blanks.
    const std::string_view trimmed = Text::Trim(name);
    if (trimmed.empty() || trimmed == "." || trimmed == "..")
        return false;
    return trimmed.find_first_of("<>|\\/*?:\"") == std::string_view::npos;
}
