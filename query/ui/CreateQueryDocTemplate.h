#pragma once

// The client's way into the query module: the four document templates (three
// names of the design template, one result template) and the open calls of
// the design and result windows. The open calls store the command bars,
// task path, database name and dictionaries in the one query environment;
// the frame made is returned in the frame argument (null when none) and
// belongs to the caller, who puts it into its document area; closing it
// closes its document.

#include "query/QueryExport.h"

class QMainWindow;
class QWidget;

namespace ZelkorTable {
class DictionFactory;
}

namespace Query {

class CMultiDocTemplateInDll;

class QUERY_API CCreateQueryDocTemplate {
public:
    CCreateQueryDocTemplate() = default;
    CCreateQueryDocTemplate(const CCreateQueryDocTemplate&) = default;
    CCreateQueryDocTemplate& operator=(const CCreateQueryDocTemplate&) { return *this; }
    virtual ~CCreateQueryDocTemplate() = default;

    // Each call makes a new template, owned by the caller.
    CMultiDocTemplateInDll* GetQueryDocTemplate();
    CMultiDocTemplateInDll* GetVertQueryDocTemplate();
    CMultiDocTemplateInDll* GetHoriQueryDocTemplate();
    CMultiDocTemplateInDll* GetResultQueryDocTemplate();

    // A design window on the task: the query kind (1 analysis, 2 horizontal,
    // 3 vertical transcription) is preset for the new-template dialog. False,
    // with no window and no document left behind, when the task does not open.
    static bool OpenTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame, const char* taskPath,
                                  const char* dbName, QMainWindow* bars);
    static bool OpenVertTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame, const char* taskPath,
                                      const char* dbName, QMainWindow* bars);
    static bool OpenHoriTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame, const char* taskPath,
                                      const char* dbName, QMainWindow* bars);
    // An empty result window.
    static bool OpenResultTemplateQuery(CMultiDocTemplateInDll* docTemplate, QWidget*& frame, QMainWindow* bars,
                                        ZelkorTable::DictionFactory* dictions);
};

}  // namespace Query
