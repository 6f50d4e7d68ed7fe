#include "asset/query/QueryDocTemplate.h"

#include "asset/query/KestruneHost.h"
#include "asset/query/QueryDoc.h"
#include "asset/query/QueryModule.h"
#include "platform/ui/MessageSink.h"

extern "C" int Kestrune_HostVersion()
{
    return KESTRUNE_HOST_VERSION;
}

namespace Kestrune {

namespace {

CMultiDocTemplateInDll* g_pLastTemplate = nullptr;

}  // namespace

CMultiDocTemplateInDll* LastDocTemplate()
{
    return g_pLastTemplate;
}

CMultiDocTemplateInDll::CMultiDocTemplateInDll() = default;

CMultiDocTemplateInDll::~CMultiDocTemplateInDll()
{
    if (g_pLastTemplate == this)
        g_pLastTemplate = nullptr;
}

CQueryDoc* CMultiDocTemplateInDll::OpenDocumentFile(const char* type, bool)
{
    SetQueryCatalogType(type ? type : "");
    auto doc = std::make_unique<CQueryDoc>(HostParam());
    if (!doc->OnNewDocument())
        return nullptr;
    m_vecDocuments.push_back(std::move(doc));
    return m_vecDocuments.back().get();
}

CCreateQueryDocTemplate::CCreateQueryDocTemplate(DllParam* param)
{
    SetHostParam(dynamic_cast<MysqlKestruneParam*>(param));
}

CCreateQueryDocTemplate::~CCreateQueryDocTemplate() = default;

CMultiDocTemplateInDll* CCreateQueryDocTemplate::GetQueryDocTemplate()
{
    if (!HostParam()) {
        MessageBox("查询参数错误， 请与供应商联系", {}, MB_OK | MB_ICONERROR);
        return nullptr;
    }
    g_pLastTemplate = new CMultiDocTemplateInDll;
    return g_pLastTemplate;
}

}  // namespace Kestrune
