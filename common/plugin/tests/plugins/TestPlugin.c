/* A plug-in for tests. Each entry appends its name and then each argument,
   one per line, to the file that the environment variable ZV_TEST_PLUGIN_LOG
   names, and returns the number in ZV_TEST_PLUGIN_RESULT (default 1).

   Built three ways: ZV_TEST_PLUGIN_GOOD exports every entry of the contract,
   ZV_TEST_PLUGIN_NOENTRY exports none of them, ZV_TEST_PLUGIN_OTHERABI
   exports the conversion entry of a later contract. */
#include <stdio.h>
#include <stdlib.h>

#include "common/plugin/ZvPluginAbi.h"

static int Result(void)
{
    const char* result = getenv("ZV_TEST_PLUGIN_RESULT");
    return result && *result ? atoi(result) : 1;
}

static FILE* OpenLog(const char* entry)
{
    const char* path = getenv("ZV_TEST_PLUGIN_LOG");
    FILE* log = path && *path ? fopen(path, "ab") : NULL;
    if (log)
        fprintf(log, "%s\n", entry);
    return log;
}

__attribute__((unused)) static void Write(FILE* log, const char* text)
{
    if (log)
        fprintf(log, "%s\n", text ? text : "(null)");
}

static int Finish(FILE* log)
{
    if (log)
        fclose(log);
    return Result();
}

#if defined(ZV_TEST_PLUGIN_GOOD)

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(ToZVData)(const char* sourcePath, const char* taskFileBase,
                                               const char* periodFolder, const char* conversionName,
                                               const char* const* units, size_t unitCount)
{
    FILE* log = OpenLog("ToZVData");
    size_t i;
    Write(log, sourcePath);
    Write(log, taskFileBase);
    Write(log, periodFolder);
    Write(log, conversionName);
    if (log)
        fprintf(log, "%zu\n", unitCount);
    for (i = 0; i < unitCount; ++i)
        Write(log, units[i]);
    return Finish(log);
}

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(UpJio)(const char* taskFileBase, const char* periodFolder,
                                            const char* jioSettings, const char* tempName,
                                            const char* attachmentName, int month)
{
    FILE* log = OpenLog("UpJio");
    Write(log, taskFileBase);
    Write(log, periodFolder);
    Write(log, jioSettings);
    Write(log, tempName);
    Write(log, attachmentName);
    if (log)
        fprintf(log, "%d\n", month);
    return Finish(log);
}

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(Ravmuth)(const char* taskFile, const char* unused, const char* mappingFile)
{
    FILE* log = OpenLog("Ravmuth");
    Write(log, taskFile);
    Write(log, unused);
    Write(log, mappingFile);
    return Finish(log);
}

ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(Brackmere)(const char* taskFileBase, const char* periodFolder,
                                                const char* workbook)
{
    FILE* log = OpenLog("Brackmere");
    Write(log, taskFileBase);
    Write(log, periodFolder);
    Write(log, workbook);
    return Finish(log);
}

#elif defined(ZV_TEST_PLUGIN_OTHERABI)

ZV_PLUGIN_EXPORT int ToZVData_v2(const char* sourcePath)
{
    FILE* log = OpenLog("ToZVData_v2");
    Write(log, sourcePath);
    return Finish(log);
}

#else

ZV_PLUGIN_EXPORT int ToZVData(void)
{
    return Finish(OpenLog("ToZVData"));
}

#endif
