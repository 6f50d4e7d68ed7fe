/* The call contract between the report client and its plug-in libraries.

   This is the only header the client and a plug-in share about each other,
   so it is plain C and includes nothing but <stddef.h>. A plug-in is a shared
   library that the client opens for one call and closes right after it; it
   exports its entries extern "C" under versioned names (ZV_PLUGIN_ENTRY), so a
   library built for another contract has no entry of this one and is refused
   rather than called with the wrong arguments.

   Arguments are NUL-terminated GBK texts, paths with "/", lent for the call
   only: a plug-in copies what it keeps. An entry lets no exception out, runs
   on the client's user-interface thread inside the client's QApplication
   (it creates none) and leaves nothing behind when it returns: no object,
   thread, timer, translator or Qt resource, since the library is closed as
   soon as the call returns.

   Every change of an argument list raises ZV_PLUGIN_ABI. */
#ifndef ZV_PLUGIN_ABI_H
#define ZV_PLUGIN_ABI_H

#include <stddef.h>

#define ZV_PLUGIN_ABI 1

#define ZV_PLUGIN_JOIN_(name, abi) name##_v##abi
#define ZV_PLUGIN_JOIN(name, abi) ZV_PLUGIN_JOIN_(name, abi)
#define ZV_PLUGIN_TEXT_(x) #x
#define ZV_PLUGIN_TEXT(x) ZV_PLUGIN_TEXT_(x)

/* The exported identifier of an entry: ZV_PLUGIN_ENTRY(ToZVData) is
   ToZVData_v1. */
#define ZV_PLUGIN_ENTRY(name) ZV_PLUGIN_JOIN(name, ZV_PLUGIN_ABI)
/* The same name as a text, for the client's symbol lookup. */
#define ZV_PLUGIN_ENTRY_NAME(name) ZV_PLUGIN_TEXT(ZV_PLUGIN_ENTRY(name))

/* Every entry name of this contract; several plug-ins export the same ones,
   and these alone may appear in more than one library of the build. */
#define ZV_PLUGIN_ENTRY_NAMES                                                              \
    {                                                                                      \
        ZV_PLUGIN_ENTRY_NAME(UpJio), ZV_PLUGIN_ENTRY_NAME(Ravmuth),                        \
            ZV_PLUGIN_ENTRY_NAME(Brackmere), ZV_PLUGIN_ENTRY_NAME(ToZVData)                \
    }

/* What a plug-in writes before an entry's definition:
   ZV_PLUGIN_EXPORT int ZV_PLUGIN_ENTRY(ToZVData)(...) { ... } */
#ifdef __cplusplus
#define ZV_PLUGIN_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define ZV_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* libRavmuth.so: the upload data in the other vendor's format. */
typedef int (*ZvUpJioFn)(const char* taskFileBase, const char* periodFolder, const char* jioSettings,
                         const char* tempName, const char* attachmentName, int month);
/* libRavmuth.so's older entry; the client does not call it. */
typedef int (*ZvRavmuthFn)(const char* taskFile, const char* unused, const char* mappingFile);
/* libBrackmere.so: the period's data into workbooks. */
typedef int (*ZvBrackmereFn)(const char* taskFileBase, const char* periodFolder, const char* workbook);
/* libSulcover.so, libWennecot.so, libOstrevin.so: non-zero when the
   conversion was carried out. units holds unitCount texts: one key per unit,
   or for libOstrevin.so three per unit (key, parent code, name). */
typedef int (*ZvToZVDataFn)(const char* sourcePath, const char* taskFileBase, const char* periodFolder,
                            const char* conversionName, const char* const* units, size_t unitCount);

#ifdef __cplusplus
}
#endif

#endif /* ZV_PLUGIN_ABI_H */
