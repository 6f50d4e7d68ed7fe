// The direct-print tables: print-only tables that a task keeps in a book of
// their own beside the task file ("<task>.print"), read when the task opens
// and written back at every save and close. A file that does not read is
// reported once and then left alone for that opening of the task, so a
// damaged book is never replaced by an empty one.

#include "client/document/QuorbinDoc.h"

#include <filesystem>
#include <memory>

#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/print/PageSetup.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"
#include "table/xml/SAXRegisterZelkorBook.h"
#include "table/xml/SAXZelkorBook.h"
#include "table/xml/XMLZelkorBook.h"

void (*CQuorbinDoc::s_pDirectPrintOpener)(CQuorbinDoc& document) = nullptr;

void CQuorbinDoc::OnPrintSummaryCover()
{
    for (CTable* table : m_directPrintTables)
        table->SetScriptEngineFactory(GetScriptEngineFactory());
    if (m_directPrintTables.empty() || !s_pDirectPrintOpener)
        return;
    CPageSetup setup;
    if (!setup.IsPrinterExist()) {
        (void)MessageBox("没有安装打印机，不能打印", {}, MB_ICONWARNING);
        return;
    }
    // Set only for a job that runs: a refused one leaves the next print the
    // table's own.
    m_nDirectPrintPos = 0;
    m_nDirectPrintFlag = 1;
    s_pDirectPrintOpener(*this);
}

std::string CQuorbinDoc::GetDirectPrintFile() const
{
    return Path::Resolve(ReplaceFileExt(GetPathName(), ".print")).string();
}

void CQuorbinDoc::FreeDirectPrintTables()
{
    for (CTable* table : m_directPrintTables)
        delete table;
    m_directPrintTables.clear();
    m_nDirectPrintPos = 0;
}

void CQuorbinDoc::LoadDirectPrintTables()
{
    m_bDirectPrintUnread = false;
    const std::string path = GetDirectPrintFile();
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return;
    FreeDirectPrintTables();
    auto* root = new nsSAXZelkorBook::ZelkorBook("ZelkorBook");
    SAXRegisterZelkorBook registry;
    std::unique_ptr<SAXElementHandlerRegister> handlers(registry.newInstance(root));
    SAXHelper helper(handlers.get());
    if (!helper.parse(path.c_str())) {
        m_bDirectPrintUnread = true;
        (void)MessageBox(Format("读取表格文件%s失败!\n%s", path.c_str(), helper.getLastError().c_str()), {},
                         MB_ICONERROR);
        return;
    }
    m_directPrintTables = root->GetTables();
}

void CQuorbinDoc::SaveDirectPrintTables()
{
    if (m_bDirectPrintUnread || GetPathName().empty())
        return;
    const std::string path = GetDirectPrintFile();
    nsXMLZelkorBook::XMLZelkorBook writer;
    writer.Init(m_directPrintTables, nullptr, nullptr, nullptr);
    if (!writer.WriteXML(path.c_str()))
        (void)MessageBox("不能打开打印表保存文件\"" + path + "\", 保存失败!!", {}, MB_ICONERROR);
}

CTable* CQuorbinDoc::GetDirectPrintTable() const
{
    if (m_nDirectPrintPos < 0 || m_nDirectPrintPos >= static_cast<int>(m_directPrintTables.size()))
        return nullptr;
    return m_directPrintTables[static_cast<std::size_t>(m_nDirectPrintPos)];
}
