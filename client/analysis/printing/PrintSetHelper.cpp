/*
 * Manages named print sets: the print layouts of a task's tables, each set in its own .printset
 * file in the given folder. The constructor reads the known names from the config; adding,
 * selecting and saving then keep m_names, m_strCurrent and the layouts in the tables in step.
 * Loading clears the tables before it reads a file, and saving stores the names in the config
 * before it writes the current set's file. Names pass CheckName before they enter m_names, because
 * they become both file names and entries of a comma-separated list.
 */
#include "client/analysis/printing/PrintSetHelper.h"

#include <climits>
#include <filesystem>
#include <memory>

#include <QApplication>

#include "client/analysis/printing/PrintSetXml.h"
#include "client/document/QuorbinDoc.h"
#include "client/tableviews/DlgPrintSet.h"
#include "common/config/Config.h"
#include "platform/fs/Path.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "table/Table.h"
#include "table/print/DrawBase.h"
#include "table/print/TablePrintSetup.h"
#include "table/xml/SAXElementHandlerRegister.h"
#include "table/xml/SAXHelper.h"


namespace Quarne {

namespace {

constexpr std::size_t kMaxPrintSetNameBytes = 100;

}  // namespace

CPrintSetHelper::CPrintSetHelper(std::vector<CTable*> tables, Config* properties, std::string folder)
    : m_tables(std::move(tables)), m_pProperties(properties), m_strFolder(std::move(folder))
{
    // Trailing separators go, so "data/" becomes "data", but a lone "/" stays, as cutting it would
    // lose the root.
    while (m_strFolder.size() > 1 && (m_strFolder.back() == '/' || m_strFolder.back() == '\\'))
        m_strFolder.pop_back();
    // Without a config the helper starts with no names, and SavePrintSet writes the set's file
    // alone.
    if (!m_pProperties)
        return;
    const std::string list = m_pProperties->GetString("PrintSet", "");
    std::size_t start = 0;
    // "A, B," yields "A", "B" and an empty last piece at start == size, which substr allows and
    // CheckName turns down; start then passes the size and the loop ends.
    while (start <= list.size()) {
        std::size_t comma = list.find(',', start);
        if (comma == std::string::npos)
            comma = list.size();
        const std::string name = CheckName(list.substr(start, comma - start));
        std::error_code error;
        if (!name.empty() && std::filesystem::is_regular_file(GetPrintSetPath(name), error))
            m_names.insert(name);
        start = comma + 1;
    }
}

CPrintSetHelper::~CPrintSetHelper() = default;

// Returns the trimmed name, or an empty string for a refused one. Separators, the colon and ".."
// are refused because the name becomes part of a path, the comma because it parts the names in the
// config.
std::string CPrintSetHelper::CheckName(const std::string& name)
{
    const std::string trimmed(Text::Trim(name));
    if (trimmed.empty() || trimmed.find_first_of("\\/:,") != std::string::npos ||
        trimmed.find("..") != std::string::npos || Text::GbkLength(trimmed) > kMaxPrintSetNameBytes)
        return {};
    for (const char c : trimmed) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return {};
    }
    return trimmed;
}

std::string CPrintSetHelper::GetPrintSetPath(const std::string& name) const
{
    return Path::Resolve(std::filesystem::path(m_strFolder) / (name + ".printset")).string();
}

std::string CPrintSetHelper::AddPrintSet(const std::string& name)
{
    const std::string checked = CheckName(name);
    if (checked.empty())
        return {};
    m_names.insert(checked);
    // The tables are emptied before the save, so the new set starts with blank layouts.
    // m_strCurrent must be set by then too, as SavePrintSet takes the file's name from it.
    ClearLayouts();
    m_strCurrent = checked;
    (void)SavePrintSet();
    return checked;
}

std::string CPrintSetHelper::NewPrintSet()
{
    CDlgAddPrintSet dialog(QApplication::activeWindow());
    if (dialog.DoModal() != IDOK)
        return {};
    const std::string added = AddPrintSet(dialog.m_strName);
    if (added.empty())
        (void)MessageBox("打印方案名称不合法", {}, MB_OK | MB_ICONSTOP);
    return added;
}

std::string CPrintSetHelper::SelectPrintSet()
{
    if (m_names.empty()) {
        (void)MessageBox("当前没有打印方案", {}, MB_OK | MB_ICONERROR);
        return {};
    }
    CDlgSelPrintSet dialog(QApplication::activeWindow());
    dialog.m_pPrintSets = &m_names;
    dialog.m_strPrintSet = m_strCurrent;
    if (dialog.DoModal() != IDOK || dialog.m_strPrintSet == m_strCurrent)
        return {};
    LoadPrintSet(dialog.m_strPrintSet);
    // LoadPrintSet returns nothing, so a failed load shows only in m_strCurrent not having
    // changed.
    return m_strCurrent == dialog.m_strPrintSet ? m_strCurrent : std::string();
}

void CPrintSetHelper::LoadPrintSet(const std::string& name)
{
    std::error_code error;
    const std::string path = m_names.count(name) ? GetPrintSetPath(name) : std::string();
    // A file gone since the task opened is as unknown as a name never listed:
    // the layouts stay.
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        (void)MessageBox(Format("打印方案\"%s\"不存在", name.c_str()), {}, MB_OK | MB_ICONERROR);
        return;
    }
    // Emptied before the reading, so that the file's objects do not join those of the previous
    // set.
    ClearLayouts();
    std::unique_ptr<SAXElementHandlerRegister> handlers(
        SAXRegisterZelkorPrint::newInstance(new PrintSet("ZelkorPrint", m_tables)));
    SAXHelper reader(handlers.get());
    // A file that does not parse keeps what was read before the error.
    (void)reader.parse(path.c_str());
    m_strCurrent = name;
}

void CPrintSetHelper::ClearLayouts()
{
    for (CTable* table : m_tables) {
        CTablePrintSetup* setup = table ? table->GetPrintSetup() : nullptr;
        if (!setup)
            continue;
        // The queue's commands point at the objects that go.
        setup->ClearCommandQueue();
        // The selection points at the objects deleted below, so it must not outlive them.
        setup->m_selection.clear();
        std::list<CDrawBase*> objects;
        // Swapped out first, so the layout no longer lists the objects while they are deleted.
        objects.swap(*setup->GetObjects());
        for (CDrawBase* object : objects)
            delete object;
        std::vector<int> cols, rows;
        setup->GetPageLines(cols, rows);
        for (int col : cols)
            setup->DeletePageLine(CPoint(col, INT_MIN));
        for (int row : rows)
            setup->DeletePageLine(CPoint(INT_MIN, row));
        if (!objects.empty())
            setup->SetModifiedFlag();
    }
}

// True only when the current set's file was written. The names go to the config even when no set
// is current, in which case false comes back without a message.
bool CPrintSetHelper::SavePrintSet()
{
    std::string joined;
    // The names A and B give "A,B"; the first gets no comma because joined is still empty.
    for (const std::string& name : m_names)
        joined += (joined.empty() ? "" : ",") + name;
    if (m_pProperties) {
        m_pProperties->SetString("PrintSet", joined.c_str());
        m_pProperties->SetString("PrintSet.CurrentSet", m_strCurrent.c_str());
        (void)m_pProperties->Save();
    }
    if (m_strCurrent.empty())
        return false;
    const std::string path = GetPrintSetPath(m_strCurrent);
    if (CPrintSetWriter(m_tables).Write(path))
        return true;
    (void)MessageBox(Format("不能打开文件:%s", path.c_str()), {}, MB_OK | MB_ICONERROR);
    return false;
}

void CPrintSetHelper::SavePrintSetAs()
{
    for (;;) {
        CDlgAddPrintSet dialog(QApplication::activeWindow());
        if (dialog.DoModal() != IDOK)
            return;
        const std::string name = CheckName(dialog.m_strName);
        if (name.empty()) {
            (void)MessageBox("打印方案名称不合法", {}, MB_OK | MB_ICONSTOP);
            continue;
        }
        if (m_names.count(name)) {
            (void)MessageBox("不存打印方案已存在，请另换一个名称", {}, MB_OK | MB_ICONEXCLAMATION);
            continue;
        }
        // The layouts are not cleared here, unlike in AddPrintSet, so the tables' present content
        // is saved under the new name.
        m_strCurrent = name;
        m_names.insert(name);
        (void)SavePrintSet();
        return;
    }
}

void InstallPrintSets()
{
    CQuorbinDoc::s_pPrintSetFactory = [](CQuorbinDoc& document) -> std::unique_ptr<IPrintSetManager> {
        return std::make_unique<CPrintSetHelper>(document.GetTables(), document.GetConfig(), document.GetTaskDir());
    };
}

}  // namespace Quarne
