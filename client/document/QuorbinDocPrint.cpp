// Command 145 "打印单位树(&U)": the unit-tree print window over the
// document's builder; command 40733 "报表打印选项设置(&B)...": the print
// options of the data-entry window's jobs. The window and the dialog belong
// to the views above the document; the program installs them.

#include "client/document/QuorbinDoc.h"

#include "platform/ui/MessageSink.h"
#include "report/database/FhDBFDatabase.h"
#include "report/unit/ITreeNodeBuilder.h"

void (*CQuorbinDoc::s_pUnitTreePrinter)(CQuorbinDoc& document, IUnitTreeBuilder* builder,
                                        const std::string& title) = nullptr;
int (*CQuorbinDoc::s_pPrintOptionsDialog)(CQuorbinDoc& document) = nullptr;
int (*CQuorbinDoc::s_pDictionDialog)(CQuorbinDoc& document) = nullptr;

void CQuorbinDoc::OnDictionManage()
{
    if (s_pDictionDialog && GetDictionFactory())
        (void)s_pDictionDialog(*this);
}
void (*CQuorbinDoc::s_pPivotRunner)(CQuorbinDoc& document, int kind) = nullptr;
void (*CQuorbinDoc::s_pReportMaker)(CQuorbinDoc& document) = nullptr;
void (*CQuorbinDoc::s_pCertificateMaker)(CQuorbinDoc& document, int index) = nullptr;
void (*CQuorbinDoc::s_pAdvAnalysisRunner)(CQuorbinDoc& document) = nullptr;

void CQuorbinDoc::OnPrintOptions()
{
    if (s_pPrintOptionsDialog && GetMode() == 1)
        (void)s_pPrintOptionsDialog(*this);
}

std::string CQuorbinDoc::GetUnitTreePrintTitle() const
{
    std::string title = GetTitle();
    const std::size_t dot = title.find('.');
    if (dot != std::string::npos)
        title.erase(dot);
    if (m_pCurDatabase)
        title += m_pCurDatabase->GetDBName();
    return title + "单位树";
}

void CQuorbinDoc::OnPrintUnitTree()
{
    IUnitTreeBuilder* builder = GetUnitTreeBuilder();
    if (!builder)
        return;
    std::list<ITreeNodeBuilder::Node*> roots;
    builder->GetRootNodes(roots);
    if (roots.empty()) {
        (void)MessageBox("没有单位。");
        return;
    }
    if (s_pUnitTreePrinter)
        s_pUnitTreePrinter(*this, builder, GetUnitTreePrintTitle());
}
