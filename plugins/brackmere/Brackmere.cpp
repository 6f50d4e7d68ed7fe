// The entry of libBrackmere.so: a workbook template filled once per unit of
// a period of the task, through the dialog "上报Excel数据".

#include "common/plugin/ZvPluginAbi.h"
#include "plugins/brackmere/DlgExcelExport.h"
#include "plugins/template/PluginEntry.h"

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(Brackmere)(const char* taskFileBase, const char* periodFolder,
                                                const char* workbook)
{
    return ZvTemplate::GuardEntry([&] {
        Brackmere::RunExcelExport(ZvTemplate::EntryText(taskFileBase), ZvTemplate::EntryText(periodFolder),
                                  ZvTemplate::EntryText(workbook));
        return 1;
    });
}
