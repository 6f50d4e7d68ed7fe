// The entry of libSulcover.so: the units' data of a database of another
// task (the source task) converted into the open task's current period, as
// the named conversion of the task's "ZVDataConvert.properties" maps it.

#include "common/plugin/ZvPluginAbi.h"
#include "platform/ui/MessageSink.h"
#include "plugins/template/ConvertData.h"
#include "plugins/template/DataConverter.h"
#include "plugins/template/PluginEntry.h"

namespace Sulcover {
namespace {

int ConvertTaskData(const std::string& sourcePath, const std::string& taskFile, const std::string& periodFolder,
                    const std::string& conversion, const std::vector<std::string>& units)
{
    ZvTemplate::CDataConverter loader;
    for (const std::string& unit : units)
        loader.InsertUnitKey(unit);
    std::string folder, name;
    ZvTemplate::SplitTaskFilePath(taskFile, folder, name);
    if (loader.LoadSettings(folder, name, conversion) != 0)
        return 0;
    ZvTemplate::RunConvertData(loader, {folder, periodFolder, sourcePath});
    // The client reloads exactly when the target changed, however the
    // wizard was closed: after a run Cancel too leaves changed figures.
    return loader.HasChangedTarget() ? 1 : 0;
}

}  // namespace
}  // namespace Sulcover

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(ToZVData)(const char* sourcePath, const char* taskFileBase,
                                               const char* periodFolder, const char* conversionName,
                                               const char* const* units, size_t unitCount)
{
    return ZvTemplate::GuardEntry([&] {
        return Sulcover::ConvertTaskData(ZvTemplate::EntryText(sourcePath), ZvTemplate::EntryText(taskFileBase),
                                         ZvTemplate::EntryText(periodFolder), ZvTemplate::EntryText(conversionName),
                                         ZvTemplate::EntryTexts(units, unitCount));
    });
}
