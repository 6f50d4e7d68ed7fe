// The task document's command map for the task menus: the unit commands,
// the aggregation and database commands and the update rules of the data
// entry menu's items. The handlers are the document's; this file only says
// which command reaches which handler and when an item is enabled, checked,
// shown or labelled.
//
// Commands whose dialogs are still stand-ins (unit selection, sums, nodes,
// parent codes, schemas, code dictionaries, the merge and reorganisation
// wizards, the extraction dialog) stay disabled until a runner answers the
// stand-in, so that the program offers nothing that would do nothing.

#include "client/app/doc/QuorbinDoc.h"
#include "client/app/doc/QuorbinDocFrame.h"
#include "client/units/dialogs/DlgBatchSetParent.h"
#include "client/units/dialogs/DlgNodeCheck.h"
#include "client/units/dialogs/DlgSelectSumSchema.h"
#include "client/units/dialogs/DlgSetParent.h"
#include "client/units/dialogs/DlgSum.h"
#include "client/units/dialogs/MnNodeSumDlg.h"
#include "client/units/SelectCodeDictDlg.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dbmaint/PackupSheet.h"
#include "client/units/dbmaint/SheetDataBaseCombine.h"
#include "common/config/Config.h"
#include "table/Table.h"

void CQuorbinDocFrame::AddUnitCommands()
{
    CQuorbinDoc& doc = m_document;
    const auto browsing = [&doc] { return doc.GetOptions().bBrowseStatus != 0; };

    AddCommand(40723, [&doc] { doc.OnClearTableData(); });
    AddUpdate(40738, [&doc, browsing](CommandState& s) {
        s.Enable(!browsing() && doc.GetMode() == 1 && !doc.IsAddingUnit());
    });
    AddUpdate(40721, [&doc, browsing](CommandState& s) {
        s.Enable(!browsing() && doc.GetMode() == 1 && !doc.GetCurrentUnitKey().empty());
    });
    AddUpdate(40709, [&doc, browsing](CommandState& s) {
        if (doc.GetMode() != 0)
            s.Enable(true);
        else if (browsing())
            s.Enable(false);
        else if (doc.IsAddingUnit())
            s.Enable(true);
    });
    // 40047 is the application's; the document only keeps it enabled.
    AddUpdate(40047, [](CommandState& s) { s.Enable(true); });

    // Commands the task keeps without a handler of their own.
    for (unsigned id : {40662u, 1312u, 149u, 209u})
        AddCommand(id, [] {});
    AddUpdate(40662, [&doc](CommandState& s) { s.Enable(doc.GetMode() == 1); });
    AddUpdate(1312, [&doc](CommandState& s) { s.Enable(doc.GetMode() == 1); });
    AddUpdate(149, [&doc](CommandState& s) { s.Enable(!doc.GetTables().empty()); });
    AddUpdate(209, [](CommandState& s) { s.Enable(true); });

    AddCommand(40382, [&doc] { doc.OnChangeParentUnit(); });
    AddUpdate(40382, [&doc](CommandState& s) {
        s.Enable(!doc.GetCurrentUnitKey().empty());
    });
    AddCommand(40619, [&doc] { doc.OnBatchChangeParentUnit(); });
    AddUpdate(40619, [&doc](CommandState& s) { s.Enable(doc.GetUnitManager() != nullptr); });
    // Enabled also without units: the command then says "你没有选取单位!".
    AddCommand(40437, [&doc] { doc.OnBatchDeleteUnits(); });
    AddUpdate(40437, [&doc](CommandState& s) { s.Enable(doc.GetUnitManager() != nullptr); });
    AddCommand(40544, [&doc] { doc.OnBatchClearTableData(); });
    AddCommand(40398, [&doc] { doc.OnFindUnit(); });
    AddCommand(40734, [&doc] { doc.OnUnitCodeTool(); });
    AddCommand(40307, [&doc] { doc.OnEnterDefinition(); });
    AddCommand(40308, [&doc] { doc.OnEnterInput(); });

    AddCommandRange(40383, 40385, [&doc](unsigned id) { doc.OnBuildUnitTree(id); });
    AddUpdate(40383, [&doc](CommandState& s) { s.SetCheck((doc.GetUnitTreeType() & 7) == 0); });
    AddUpdate(40384, [&doc](CommandState& s) {
        s.SetCheck((doc.GetUnitTreeType() & 7) == 1);
    });
    AddUpdate(40385, [&doc](CommandState& s) {
        s.Enable(doc.GetUnitManager() != nullptr);
        s.SetCheck((doc.GetUnitTreeType() & 7) == 2);
        Config* config = doc.GetConfig();
        s.Show(!config || config->GetBool("buildunitreebydict.show", true));
    });

    AddUpdate(40539, [&doc](CommandState& s) {
        CTable* table = doc.GetCurrentTable();
        const bool floating = table && table->IsFloatTable();
        s.Enable(floating);
        if (floating) {
            Config* config = doc.GetConfig();
            s.SetCheck(config && config->GetBool("display.lkx", false));
        }
    });

    // The money unit: the toolbar combo's choice and the conversion dialog.
    AddCommand(119, [&doc] { doc.OnCurrencyUnitExecute(); });
    AddCommand(61453, [&doc] { doc.OnCurrencyConvert(); });
    // The print window belongs to the unit views, which the program installs.
    AddCommand(145, [&doc] { doc.OnPrintUnitTree(); });
    AddUpdate(145, [](CommandState& s) { s.Enable(CQuorbinDoc::s_pUnitTreePrinter != nullptr); });

    // The print options of the data-entry window's jobs: the dialog
    // belongs to the analysis windows, which the program installs.
    AddCommand(40733, [&doc] { doc.OnPrintOptions(); });
    AddUpdate(40733, [&doc](CommandState& s) {
        s.Enable(CQuorbinDoc::s_pPrintOptionsDialog != nullptr && doc.GetMode() == 1);
    });

    // Their dialogs do not exist yet (pivot tables, print schemes, advanced
    // analysis, the code dictionary window): the items stay greyed.
    for (unsigned id : {40533u, 40542u, 40587u, 40622u, 40526u})
        AddUpdate(id, [](CommandState& s) { s.Enable(false); });

    // Handled elsewhere: 40655 by the formula browser, 40524, 40715 and
    // 40726 by the data-entry window's input modes, 40441, 40440, 40572,
    // 40574 and 1725 by the query windows.
}

void CQuorbinDocFrame::AddSumCommands()
{
    CQuorbinDoc& doc = m_document;
    // Disabled in browse status; otherwise as the framework has them.
    const auto sumRule = [&doc](bool available) {
        return [&doc, available](CommandState& s) {
            if (doc.GetOptions().bBrowseStatus || !available)
                s.Enable(false);
        };
    };
    AddCommand(40711, [&doc] { doc.OnCompleteSum(); });
    AddUpdate(40711, [sumRule](CommandState& s) { sumRule(true)(s); });
    AddCommand(40713, [&doc] { doc.OnSelectSum(); });
    AddUpdate(40713, [sumRule](CommandState& s) { sumRule(true)(s); });
    AddCommand(40712, [&doc] { doc.OnNodeSum(); });
    AddUpdate(40712, [sumRule](CommandState& s) { sumRule(true)(s); });
    AddCommand(215, [&doc] { doc.OnNodeCheck(); });
    AddUpdate(215, [sumRule](CommandState& s) { sumRule(true)(s); });
    AddCommand(214, [&doc] { doc.OnSumBySchema(); });
    AddUpdate(214, [](CommandState& s) { s.Enable(true); });
}

void CQuorbinDocFrame::AddDatabaseCommands()
{
    CQuorbinDoc& doc = m_document;
    AddCommand(40530, [&doc] { doc.OnMergeDatabases(); });
    AddUpdate(40530, [](CommandState& s) { s.Enable(CSheetDataBaseCombine::s_pRunner != nullptr); });
    AddCommand(33646, [&doc] { doc.OnReceiveData(); });
    AddUpdate(33646, [](CommandState& s) { s.Enable(CSheetDataBaseCombine::s_pRunner != nullptr); });
    AddCommand(33652, [&doc] { doc.OnReorganiseDatabase(); });
    AddUpdate(33652, [](CommandState& s) { s.Enable(CPackupSheet::s_pRunner != nullptr); });
    AddCommand(40547, [&doc] { doc.OnExtractLastPeriod(); });
    AddUpdate(40547, [&doc](CommandState& s) { s.Enable(doc.CanExtractLastPeriod()); });
    AddCommand(40564, [&doc] { doc.OnExtractCoverData(); });
    AddUpdate(40564, [&doc](CommandState& s) {
        Config* config = doc.GetConfig();
        s.Show(!config || config->GetBool("extractlastyeardata.show", true));
        s.Enable(CDlgExtractFM::s_pRunner != nullptr);
    });
    AddCommand(40569, [&doc] { doc.OnExtractCrossTask(); });
    AddUpdate(40569, [](CommandState& s) { s.Enable(CDlgExtractFM::s_pRunner != nullptr); });
    AddUpdate(202, [](CommandState& s) { s.Enable(false); });
    AddCommand(33647, [&doc] { doc.OnUploadData(); });
    AddCommand(40428, [&doc] { doc.OnSortUnitTree(); });
    AddUpdate(40428, [](CommandState& s) { s.Enable(true); });
    AddUpdate(146, [&doc](CommandState& s) { s.SetText(doc.GetCurrentDatabaseText()); });
}
