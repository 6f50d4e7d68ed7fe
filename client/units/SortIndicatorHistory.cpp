/*
 * Keeps a ring of sort-indicator texts in an INI section and lists them from newest to oldest. Add
 * calls Read to see whether the text is already there, then loads the file again, advances the
 * current slot, stores the text in it and saves. Read walks backwards from that same slot, so both
 * depend on the two numbers being read in the same way.
 */
#include "client/units/SortIndicatorHistory.h"

#include <algorithm>
#include <cstdlib>

#include "platform/fs/IniFile.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"

namespace SortIndicatorHistory {
namespace {

const char kSection[] = "单位排列指标";

// A number as atoi read it from a buffer of three characters.
long ShortNumber(const CIniFile& ini, const char* key, const char* def)
{
    return std::strtol(ini.GetString(kSection, key, def, 3).c_str(), nullptr, 10);
}

std::string SlotKey(long slot)
{
    return Format("指标%ld", slot);
}

}  // namespace

std::vector<std::string> Read(const std::string& optionFile)
{
    CIniFile ini;
    (void)ini.Load(optionFile);
    const long count = ShortNumber(ini, "指标数目", "-1");
    const long current = ShortNumber(ini, "当前指标序号", "-1");
    std::vector<std::string> texts;
    for (long k = 0; k < count; ++k) {
        // Steps back from the newest slot and wraps: with count 50 and current 2 the slots are 2,
        // 1, 0, 49 and so on.
        const long slot = (count + current - k) % count;
        const std::string text(Text::Trim(ini.GetString(kSection, SlotKey(slot), "", 1024)));
        if (!text.empty())
            texts.push_back(text);
    }
    return texts;
}

bool Add(const std::string& optionFile, const std::string& text)
{
    const std::vector<std::string> stored = Read(optionFile);
    if (std::find(stored.begin(), stored.end(), text) != stored.end())
        return true;
    CIniFile ini;
    if (!ini.Load(optionFile)) {
        (void)MessageBox(Format("保存文件%s失败!", optionFile.c_str()));
        return false;
    }
    // After slot 49 comes slot 0, so a full history overwrites its oldest text.
    long current = ShortNumber(ini, "当前指标序号", "-1") + 1;
    if (current >= kMaxIndicators)
        current %= kMaxIndicators;
    // A damaged number ("-5") starts again at the first slot.
    if (current < 0)
        current = 0;
    ini.SetString(kSection, "当前指标序号", Format("%ld", current));
    // Read back through the two-character limit, so the text lands in the slot a later Read takes
    // as the newest.
    current = ShortNumber(ini, "当前指标序号", "0");
    ini.SetString(kSection, SlotKey(current), text);
    const long count = std::max(0L, ShortNumber(ini, "指标数目", "-1"));
    if (count < kMaxIndicators)
        ini.SetString(kSection, "指标数目", Format("%ld", count + 1));
    if (!ini.Save(optionFile)) {
        (void)MessageBox(Format("保存文件%s失败!", optionFile.c_str()));
        return false;
    }
    return true;
}

}  // namespace SortIndicatorHistory
