/*
 * Turns lists of plan names into comma-joined text and back, decides which names such a list can
 * hold, and locates and saves the plan file. CheckNewPlanName tests a candidate first by form and
 * then against the stored "defined" list, with one message per refusal. The list format has no
 * escaping, so a name must pass IsPlanNameStorable before it is joined.
 */
#include "report/ui/SavedSelection.h"

#include <algorithm>

#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"

namespace Report {

std::vector<std::string> SplitPlanList(const std::string& value)
{
    std::vector<std::string> items;
    std::size_t start = 0;
    // Ends once start reaches the size: "a,,b," gives "a", "" and "b", with start at 5 after the
    // last comma and no further item.
    while (start < value.size()) {
        const std::size_t comma = value.find(',', start);
        if (comma == std::string::npos) {
            items.push_back(value.substr(start));
            break;
        }
        items.push_back(value.substr(start, comma - start));
        start = comma + 1;
    }
    return items;
}

std::string JoinPlanList(const std::vector<std::string>& items)
{
    std::string value;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i)
            value += ',';
        value += items[i];
    }
    return value;
}

bool IsPlanNameStorable(const std::string& name)
{
    // A "," splits into phantom plans, "=" cuts the key, "${" is expanded,
    // a leading "#" reads as a comment, outer blanks are trimmed away, and
    // "defined" or a "_count" ending collide with the file's own keys.
    static const std::string kCount = "_count";
    if (name.empty())
        return true;
    if (name.find_first_of(",=") != std::string::npos || name.find("${") != std::string::npos)
        return false;
    // The cast to unsigned keeps UTF-8 bytes from 0x80 up, which are negative where char is
    // signed, out of the control range.
    if (std::any_of(name.begin(), name.end(),
                    [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
        return false;
    if (name.front() == '#' || name.front() == ' ' || name.back() == ' ')
        return false;
    if (name == "defined")
        return false;
    // The size test comes first, since the subtraction would wrap around for a shorter name.
    return !(name.size() >= kCount.size() && name.compare(name.size() - kCount.size(), kCount.size(), kCount) == 0);
}

bool CheckNewPlanName(const std::string& name, Config& config)
{
    if (name.empty()) {
        MessageBox("请填写方案名称", {}, MB_OK);
        return false;
    }
    if (!IsPlanNameStorable(name)) {
        MessageBox("方案名称不合法!", {}, MB_OK);
        return false;
    }
    const std::vector<std::string> names = SplitPlanList(config["defined"]);
    if (std::find(names.begin(), names.end(), name) != names.end()) {
        MessageBox("存在重名方案，请重新输入方案名称", {}, MB_OK);
        return false;
    }
    return true;
}

bool SavePlanFile(const Config& config)
{
    if (config.Save())
        return true;
    MessageBox(Format("保存文件%s失败!", config.GetFileName().c_str()), {}, MB_OK | MB_ICONERROR);
    return false;
}

std::string PlanFilePath(const std::string& folder, const char* name)
{
    const std::string base = Path::FromStored(folder.empty() ? std::string("c:\\") : folder);
    return Path::Resolve(Path::Join(base, name)).string();
}

}  // namespace Report
