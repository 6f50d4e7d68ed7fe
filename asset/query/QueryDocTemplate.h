#pragma once

// The entry of the query module: the host constructs CCreateQueryDocTemplate
// with its parameter and asks it for document templates; a template opens
// query documents for a query-setting type, each in a window of the host's
// MDI area when the host gave a main window with one.

#include <memory>
#include <string>
#include <vector>

#include "asset/query/KestruneExport.h"
#include "asset/query/KestruneHost.h"

class DllParam;
class MysqlKestruneParam;

extern "C" KESTRUNE_API int Kestrune_HostVersion();
// The template of CCreateQueryDocTemplate(param).GetQueryDocTemplate().
extern "C" KESTRUNE_API IKestruneDocTemplate* Kestrune_GetQueryDocTemplate(DllParam* param);

namespace Kestrune {

class CQueryDoc;
class CQueryChildFrame;

class KESTRUNE_API CMultiDocTemplateInDll : public IKestruneDocTemplate {
public:
    // The template of the host's windows (null: the module's host).
    explicit CMultiDocTemplateInDll(MysqlKestruneParam* host = nullptr);
    CMultiDocTemplateInDll(const CMultiDocTemplateInDll&) = delete;
    CMultiDocTemplateInDll& operator=(const CMultiDocTemplateInDll&) = delete;
    // Closes the template's windows, then its documents go.
    ~CMultiDocTemplateInDll() override;

    // The argument is the query-setting type, not a path: it becomes the
    // catalogue type and a new untitled document is opened, with its window
    // when the host has an MDI area. Null when the document does not open.
    CQueryDoc* OpenDocumentFile(const char* type, bool makeVisible = true);
    bool OpenQueryWindow(const char* type) override;
    const std::vector<std::unique_ptr<CQueryDoc>>& GetDocuments() const { return m_vecDocuments; }
    // The window of a document; null when it has none.
    CQueryChildFrame* GetWindow(const CQueryDoc* doc) const;

private:
    void OpenWindow(CQueryDoc* doc, bool makeVisible);
    // The document goes with its window.
    void CloseDocument(CQueryDoc* doc);

    std::vector<std::unique_ptr<CQueryDoc>> m_vecDocuments;
    std::vector<std::pair<CQueryDoc*, CQueryChildFrame*>> m_vecWindows;
    MysqlKestruneParam* m_pHost;
    int m_nUntitled = 0;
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
