// Commands 61504 "卸出TB格式数据", 40397 "卸出TB分户格式数据" and 225
// "tb邮件上报". The TB files and the mail dialog belong to the exchange room,
// which installs them; the document only keeps the unit's edits saved
// before the exports read the DBF records, and shows the unit again after.

#include "client/document/QuorbinDoc.h"

#include "client/document/UnitDataGuard.h"

void (*CQuorbinDoc::s_pTbExporter)(CQuorbinDoc& document, bool byUnit) = nullptr;
void (*CQuorbinDoc::s_pTbMailer)(CQuorbinDoc& document) = nullptr;

namespace {

template <class Run>
void RunTbService(CQuorbinDoc& document, Run run)
{
    {
        // The exports read the saved records: a modified unit is saved
        // first, or nothing runs. The guard loads the unit again when it
        // goes.
        CUnitDataGuard guard(&document);
        if (!guard.IsAllowed())
            return;
        run();
    }
    (void)document.SendToUnitPanes(1128, 0, 1);
    document.UpdateAllViews(nullptr, 1);
}

}  // namespace

void CQuorbinDoc::OnExportTB()
{
    if (s_pTbExporter)
        RunTbService(*this, [this] { s_pTbExporter(*this, false); });
}

void CQuorbinDoc::OnExportTBByUnit()
{
    if (s_pTbExporter)
        RunTbService(*this, [this] { s_pTbExporter(*this, true); });
}

void CQuorbinDoc::OnMailTB()
{
    if (s_pTbMailer)
        RunTbService(*this, [this] { s_pTbMailer(*this); });
}
