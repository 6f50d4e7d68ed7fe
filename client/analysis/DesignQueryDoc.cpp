/*
 * Parses a template book and hands its tables, script and settings over to the document. The parse
 * and the reads into locals come before the first change to a member, so the early return on a
 * parse error can leave without undoing anything.
 */
#include "client/analysis/DesignQueryDoc.h"

#include <memory>

#include "table/Table.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"

namespace Quarne {

CDesignQueryDoc::CDesignQueryDoc() = default;
CDesignQueryDoc::~CDesignQueryDoc() = default;

std::string CDesignQueryDoc::GetCommonCondition()
{
    return " true ";
}

bool CDesignQueryDoc::ReadTemplate(const std::string& path, std::string& error)
{
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    if (!helper.parse(path.c_str())) {
        error = helper.getLastError();
        return false;
    }
    const std::vector<CTable*> tables = root->GetTables();
    CTaskScript script;
    root->GetScript(&script);
    Properties properties;
    root->GetConfig(&properties);
    ClearTables();
    m_script = script;
    m_properties = properties;
    // The current index is -1 for a book without tables; otherwise the first table becomes
    // current.
    m_nCurTable = tables.empty() ? -1 : 0;
    SetTables(tables);
    SetFilePath(path);
    return true;
}

}  // namespace Quarne
