// The demo's named query conditions: the base units and the aggregate
// units by the cover's report type, written by the conditions pane's own
// library writer.
#include "client/demo/DemoTask.h"

#include <cctype>
#include <filesystem>

#include "client/analysis/results/ConditionLibrary.h"

namespace QuarneDemo {

bool MakeDemoConditions(const std::string& folder, std::string* error)
{
    const std::string path = folder + "/" + Quarne::kConditionFileName;
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return true;
    // The cover's ID as the scripts name it.
    std::string cover = "FM";
    for (char& letter : cover)
        letter = static_cast<char>(std::tolower(static_cast<unsigned char>(letter)));
    const Quarne::ConditionMap conditions = {{"基层单位", cover + ".bblx == \"0\""},
                                             {"汇总单位", cover + ".bblx == \"9\""}};
    std::string reason;
    if (Quarne::WriteConditionLibrary(path, conditions, &reason))
        return true;
    if (error)
        *error = "cannot write " + path + ": " + reason;
    return false;
}

}  // namespace QuarneDemo
