#pragma once

// The entry of the query module: the host constructs CCreateQueryDocTemplate
// with its parameter and asks it for document templates; a template opens
// query documents for a query-setting type. The query window of a document
// is the host's concern until the module's frame joins it.

#include <memory>
#include <string>
#include <vector>

#include "asset/query/KestruneExport.h"

class DllParam;

extern "C" KESTRUNE_API int Kestrune_HostVersion();

namespace Kestrune {

class CQueryDoc;

class KESTRUNE_API CMultiDocTemplateInDll {
public:
    CMultiDocTemplateInDll();
    CMultiDocTemplateInDll(const CMultiDocTemplateInDll&) = delete;
    CMultiDocTemplateInDll& operator=(const CMultiDocTemplateInDll&) = delete;
    virtual ~CMultiDocTemplateInDll();

    // The argument is the query-setting type, not a path: it becomes the
    // catalogue type and a new untitled document is opened. Null when the
    // document does not open.
    CQueryDoc* OpenDocumentFile(const char* type, bool makeVisible = true);
    const std::vector<std::unique_ptr<CQueryDoc>>& GetDocuments() const { return m_vecDocuments; }

private:
    std::vector<std::unique_ptr<CQueryDoc>> m_vecDocuments;
};

class KESTRUNE_API CCreateQueryDocTemplate {
public:
    // Keeps the parameter as the module's host when it is a MysqlKestruneParam.
    explicit CCreateQueryDocTemplate(DllParam* param);
    CCreateQueryDocTemplate(const CCreateQueryDocTemplate&) = default;
    CCreateQueryDocTemplate& operator=(const CCreateQueryDocTemplate&) = default;
    virtual ~CCreateQueryDocTemplate();

    // A new template the caller owns, recorded as the module's last one;
    // null, after a message, when the host gave no MysqlKestruneParam.
    CMultiDocTemplateInDll* GetQueryDocTemplate();
};

// The template most recently made; the query frame finds its documents there.
KESTRUNE_API CMultiDocTemplateInDll* LastDocTemplate();

}  // namespace Kestrune
