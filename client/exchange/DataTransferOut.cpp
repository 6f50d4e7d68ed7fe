/*
 * Holds what the package writers share: picking the chosen tables from the document, showing a
 * failure while returning false in one step, and finding the folder for work files.
 */
#include "client/exchange/DataTransferOut.h"

#include <algorithm>
#include <cstdlib>

#include "client/document/FhBaseDoc.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"

CDataTransferOut::~CDataTransferOut() = default;

std::vector<CTable*> CDataTransferOut::SelectedTables() const
{
    std::vector<CTable*> selected;
    for (CTable* table : m_pDoc->GetTables())
        if (std::find(m_tableIDs.begin(), m_tableIDs.end(), table->GetTableID()) != m_tableIDs.end())
            selected.push_back(table);
    return selected;
}

bool CDataTransferOut::Fail(const std::string& what)
{
    MessageBox(Format("生成上报数据失败：%s", Text::GbkTruncate(what, 1024).c_str()), {}, MB_OK | MB_ICONERROR);
    return false;
}

std::string CDataTransferOut::TempFolder()
{
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is set but empty counts as unset; joining "/name" to it would give a path in
    // the root.
    return tmp && *tmp ? tmp : "/tmp";
}
