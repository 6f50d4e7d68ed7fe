// The entry of libOstrevin.so: the open task (the target) audited against
// another task (the source) by the named conversion's mapping. For the
// chosen units the values the conversion would write are recomputed and
// compared with those stored; the differences go to the log and to the
// result dialog. Nothing is written into any table.

#include "common/plugin/ZvPluginAbi.h"
#include "plugins/ostrevin/DlgAuditResult.h"
#include "plugins/ostrevin/TaskAuditor.h"
#include "plugins/template/ConvertData.h"
#include "plugins/template/DlgChooseRef.h"
#include "plugins/template/PluginEntry.h"

namespace Ostrevin {
namespace {

int AuditTaskData(const std::string& sourcePath, const std::string& taskFile, const std::string& periodFolder,
                  const std::string& conversion, const std::vector<std::string>& units)
{
    CTaskAuditor auditor;
    auditor.ReserveUnits(units.size() / 3);
    for (std::size_t i = 0; i + 2 < units.size(); i += 3)
        auditor.InsertUnit(units[i], units[i + 1], units[i + 2]);
    std::string folder, name;
    ZvTemplate::SplitTaskFilePath(taskFile, folder, name);
    auditor.SetMappingChooser([](const std::vector<std::string>& choices, std::string& chosen) {
        return ZvTemplate::CDlgChooseRef::Choose(choices, chosen, {"2001", "请选择一项", "2004", false});
    });
    if (auditor.Prepare(folder, name, conversion) != 0)
        return 0;
    ZvTemplate::ConvertDataSetup setup{folder, periodFolder, sourcePath};
    setup.selectCaption = "任务审核";
    setup.selectPrompt = "选择要审核的任务数据库：";
    setup.showClear = false;
    setup.runCaption = "任务审核";
    setup.runLabel = "审核结果";
    setup.logFailure = "打开文件%s失败!";
    setup.afterRun = [&auditor] { RunAuditResult(auditor); };
    return ZvTemplate::RunConvertData(auditor, setup) == IDOK ? 1 : 0;
}

}  // namespace
}  // namespace Ostrevin

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(ToZVData)(const char* sourcePath, const char* taskFileBase,
                                               const char* periodFolder, const char* conversionName,
                                               const char* const* units, size_t unitCount)
{
    // Three texts per unit: any other count is no list of units.
    if (unitCount % 3 != 0 || (unitCount > 0 && !units))
        return 0;
    return ZvTemplate::GuardEntry([&] {
        return Ostrevin::AuditTaskData(ZvTemplate::EntryText(sourcePath), ZvTemplate::EntryText(taskFileBase),
                                       ZvTemplate::EntryText(periodFolder), ZvTemplate::EntryText(conversionName),
                                       ZvTemplate::EntryTexts(units, unitCount));
    });
}
