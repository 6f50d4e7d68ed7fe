// The commands of the query template document that save, open, run and ask
// for the condition and the units.
#include "client/analysis/results/DesignQueryDoc.h"

#include <filesystem>
#include <list>
#include <memory>
#include <sstream>

#include <QTreeWidgetItem>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/tableviews/ProduceFormula.h"
#include "client/tableviews/TableFillRoutines.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "client/document/SelSumSchema.h"
#include "client/document/SelSumSchemaManager.h"
#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaJsText.h"
#include "platform/text/Format.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/FoldTreeCtrl.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "table/Properties.h"
#include "table/Table.h"

namespace fs = std::filesystem;

namespace Quarne {

namespace {

constexpr const char* kTemplateFilter = "查询模板 Files (*.template)|*.template|";

}  // namespace

bool CDesignQueryDoc::SaveTo(const std::string& path)
{
    if (WriteBookFile(path))
        return true;
    MessageBox(Format("保存文件%s失败!", path.c_str()), "", MB_ICONSTOP);
    return false;
}

bool CDesignQueryDoc::OnSave()
{
    // A template without a path has to be named first. WriteBookFile keeps the path after a
    // successful write, so the next save goes straight to that file.
    const bool written = m_strFilePath.empty() ? SaveTemplateAs() : SaveTo(m_strFilePath);
    // A cancelled dialog or a failed write keeps the flag: the design is
    // not dropped unasked later.
    if (written)
        SetModifiedFlag(false);
    return written;
}

// False means that there was something to save and it was not saved, by failure or by cancel.
// OnOpen and OnNewTemplate stop then, before the design is replaced.
bool CDesignQueryDoc::SaveIfModified()
{
    if (!IsTableDataModified() && !IsModified())
        return true;
    return OnSave();
}

bool CDesignQueryDoc::SaveTemplateAs()
{
    const std::string folder = GetTemplateFolder();
    if (!folder.empty()) {
        std::error_code ec;
        fs::create_directory(folder, ec);  // a failure only changes where the dialog starts
    }
    FileDialogRequest request;
    request.open = false;
    request.defaultExt = "template";
    request.filter = kTemplateFilter;
    request.initialDir = folder;
    std::string path;
    if (!GetFileName(request, path))
        return false;
    if (!SaveTo(path))
        return false;
    AddToTemplateTree(path);
    return true;
}

void CDesignQueryDoc::AddToTemplateTree(const std::string& path)
{
    const std::string folder = GetTemplateFolder();
    const std::size_t slash = path.rfind('/');
    // Only a file lying directly in the template folder gets an entry. The folder text ends in a
    // slash, so the path is cut after its last slash: with the folder "/t/查询/模板/", the file
    // "/t/查询/模板/a.template" matches, while "/t/查询/模板/b/a.template" does not.
    if (folder.empty() || slash == std::string::npos || path.substr(0, slash + 1) != folder)
        return;
    CFoldTreeCtrl* tree = m_pHost != nullptr ? m_pHost->GetFolderTree() : nullptr;
    if (tree == nullptr)
        return;
    // stem drops the extension, so "a.template" is listed as "a". A title that the tree finds
    // already is not inserted again.
    const std::string title = fs::path(path).stem().string();
    if (tree->FindFile(title.c_str(), nullptr) != nullptr)
        return;
    if (QTreeWidgetItem* item = tree->InsertFile(title.c_str(), path.c_str(), nullptr))
        tree->setCurrentItem(item);
}

void CDesignQueryDoc::OnOpen()
{
    if (!SaveIfModified())
        return;
    FileDialogRequest request;
    request.open = true;
    request.defaultExt = "template";
    request.filter = kTemplateFilter;
    request.initialDir = GetTemplateFolder();
    std::string path;
    if (!GetFileName(request, path))
        return;
    if (!ReadBookFile(path))
        MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), m_strLastError.c_str()), "", MB_ICONSTOP);
}

void CDesignQueryDoc::OnNewTemplate()
{
    if (!SaveIfModified())
        return;
    // The scripts and the units stay for the new template.
    m_strFilePath.clear();
    // The path is empty by now, so if the dialog below is cancelled the new design has no file and
    // the next save asks for a name.
    ClearTables();
    UpdateAllViews(HINT_TABLES);
    (void)SaveTemplateAs();
}

int CDesignQueryDoc::RunFormulaGenerator(std::string& formula)
{
    CProduceFormula dialog;
    dialog.m_pDoc = m_pTask;
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // Written only after IDOK; on cancel the caller's string stays untouched.
    formula = dialog.m_strFormula;
    return IDOK;
}

void CDesignQueryDoc::OnSetCondition()
{
    if (m_pTask == nullptr)
        return;
    // The task's tables show their bare design while the condition is
    // made: the current unit's edits are saved or dropped first, and the
    // unit comes back when the guard goes.
    CUnitDataGuard guard(m_pTask);
    if (!guard.IsAllowed())
        return;
    const std::vector<CTable*>& tables = m_pTask->GetTables();
    m_pTask->ClearAllTables();
    for (CTable* table : tables)
        table->SetDesignMode(true);
    std::string formula;
    if (RunFormulaGenerator(formula) == IDOK) {
        CTable* cover = m_pTask->GetCoverTable();
        // The formula is a bare test, while the compiler is handed a whole statement, so a filler
        // assignment to the cover table is put behind it. "T1[b2] > 5" with a cover table "C1"
        // becomes "IF T1[b2] > 5 then C1[a1] = 10".
        const std::string source =
            "IF " + formula + " then " + (cover != nullptr ? cover->GetTableID() : std::string()) + "[a1] = 10";
        Mirelda::DefaultFormulaFunctionFactory functions;
        Properties none;
        Mirelda::FormulaCompiler compiler(true, tables, &functions, &none);
        std::string declarations, statement;
        compiler.toJavaScript(source, declarations, statement);
        // Only the head of the compiled statement is used; the block that sets the flag takes the
        // place of the assignment. The flag starts as false and stands last as an expression, so
        // evaluating the script yields whether the test held. The text is stored as the condition
        // of the current query table.
        SetTableCondition("__bFlag = false;\n" + Mirelda::FormulaJsIfHead(statement) +
                          "{__bFlag = true;} \n__bFlag;\n");
        SetModifiedFlag(true);
    }
    // Also reached after a cancel, so the task's tables do not stay in design mode.
    for (CTable* table : tables)
        table->SetDesignMode(false);
}

void CDesignQueryDoc::OnSelectUnits()
{
    if (m_pTask == nullptr)
        return;
    CDlgUnitSel dialog;
    dialog.m_pUnitTreeBuilder = m_pTask->GetUnitTreeBuilder();
    // An empty list opens the dialog with every unit of the tree chosen, otherwise with the units
    // chosen before.
    if (!m_units.empty()) {
        dialog.m_setSelUnits.insert(m_units.begin(), m_units.end());
    } else if (dialog.m_pUnitTreeBuilder != nullptr) {
        std::vector<ITreeNodeBuilder::Node*> nodes;
        dialog.m_pUnitTreeBuilder->GetAllNodes(nodes);
        for (const ITreeNodeBuilder::Node* node : nodes)
            dialog.m_setSelUnits.insert(node->code);
    }
    if (dialog.DoModal() != IDOK)
        return;
    m_units.assign(dialog.m_setSelUnits.begin(), dialog.m_setSelUnits.end());
    SetModifiedFlag(true);
}

void CDesignQueryDoc::ExpandSchemaCells()
{
    if (m_pTask == nullptr)
        return;
    std::list<CSelSumSchema*> schemas;
    CSelSumSchemaManager(m_pTask->GetTaskDir()).LoadSchemas(schemas, 1);
    // The manager hands over raw pointers; from here they are freed on every way out, the early
    // return included.
    std::vector<std::unique_ptr<CSelSumSchema>> owned(schemas.begin(), schemas.end());
    if (owned.empty())
        return;
    for (CTable* table : m_tables) {
        // The row and column counts are asked again on each pass, so the loops follow a table
        // whose size an expansion has changed.
        for (int r = 0; r < table->GetRowCount(); ++r) {
            for (int c = 0; c < table->GetColumnCount(); ++c) {
                const std::string text = table->GetCell(r, c).GetText();
                if (text.size() < 2 || text.front() != '[' || text.back() != ']')
                    continue;
                // Cuts off the brackets: "[Sum]" has 5 characters, so 3 are taken from position 1,
                // giving "Sum". The name must match exactly, and the first schema that has it is
                // used.
                const std::string name = text.substr(1, text.size() - 2);
                for (const auto& schema : owned) {
                    if (schema->GetName() == name) {
                        (void)ExpandTreeIntoTableRows(table, r, c, schema.get());
                        break;
                    }
                }
            }
        }
    }
}

void CDesignQueryDoc::OnRunQuery()
{
    // Only a design on disk runs: the run reads it back afterwards.
    if (!OnSave())
        return;
    if (m_pHost != nullptr)
        m_pHost->SendCommand(40441);
    ExpandSchemaCells();
    // The receiver gets this document as a number. It has to be done with the expanded tables when
    // the call returns, because the read below replaces them.
    if (m_pHost != nullptr)
        (void)m_pHost->SendToActiveChild(kRunQueryMessage, reinterpret_cast<unsigned long>(this), 0);
    // The saved design comes back in place of the expanded one; the units
    // chosen stay chosen.
    const std::vector<std::string> units = m_units;
    const std::string path = m_strFilePath;
    // ReadBookFile returns at once for the path it already holds. Without this the expanded tables
    // would stay in the document as its design; if the read fails, the path is put back so the
    // document keeps its file.
    m_strFilePath.clear();
    if (!ReadBookFile(path)) {
        m_strFilePath = path;
        MessageBox(Format("读取文件%s失败!\n%s", path.c_str(), m_strLastError.c_str()), "", MB_ICONSTOP);
    }
    // A successful read resets the units to the whole tree, so the copy taken above is put back.
    m_units = units;
    UpdateAllViews(HINT_CURRENT);
}

}  // namespace Quarne
