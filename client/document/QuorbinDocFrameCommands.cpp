// The task document's command map for the task menus: the unit commands,
// the aggregation and database commands and the update rules of the data
// entry menu's items. This file says which command reaches which handler
// and when an item is enabled, checked, shown or labelled. The handlers are
// the document's, or, for the commands that open a dialog first, those of
// the room that owns the dialog (AddWindowCommand, TaskWindowCommands.h).
//
// Commands whose windows are still stand-ins (the merge and reorganisation
// wizards) stay disabled until a runner answers the
// stand-in, so that the program offers nothing that would do nothing: their
// rooms say so with the handler.

#include <filesystem>

#include "client/document/QuorbinDoc.h"
#include "client/document/QuorbinDocFrame.h"
#include "common/config/Config.h"
#include "platform/fs/Path.h"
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

    AddWindowCommand(40382, [&doc](CommandState& s) { s.Enable(!doc.GetCurrentUnitKey().empty()); });
    AddWindowCommand(40619, [&doc](CommandState& s) { s.Enable(doc.GetUnitManager() != nullptr); });
    // Enabled also without units: the command then says "你没有选取单位!".
    AddWindowCommand(40437, [&doc](CommandState& s) { s.Enable(doc.GetUnitManager() != nullptr); });
    AddWindowCommand(40544);
    AddCommand(40398, [&doc] { doc.OnFindUnit(); });
    AddCommand(40734, [&doc] { doc.OnUnitCodeTool(); });
    AddCommand(40307, [&doc] { doc.OnEnterDefinition(); });
    AddCommand(40308, [&doc] { doc.OnEnterInput(); });

    AddCommand(40383, [&doc] { doc.OnDefaultUnitTree(); });
    AddUpdate(40383, [&doc](CommandState& s) { s.SetCheck((doc.GetUnitTreeType() & 7) == 0); });
    AddWindowCommand(40384, [&doc](CommandState& s) { s.SetCheck((doc.GetUnitTreeType() & 7) == 1); });
    AddWindowCommand(40385, [&doc](CommandState& s) {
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

    // The code dictionary window, which the program installs, in both modes.
    AddCommand(40526, [&doc] { doc.OnDictionManage(); });
    AddUpdate(40526, [&doc](CommandState& s) {
        s.Enable(CQuorbinDoc::s_pDictionDialog != nullptr && doc.GetDictionFactory() != nullptr);
    });

    // The pivots of the current data-entry table; the classification pivot
    // only on a float table.
    for (const int kind : {0, 1}) {
        const unsigned id = kind == 0 ? 40533u : 40542u;
        AddCommand(id, [&doc, kind] {
            if (CQuorbinDoc::s_pPivotRunner)
                CQuorbinDoc::s_pPivotRunner(doc, kind);
        });
        AddUpdate(id, [&doc, kind](CommandState& s) {
            CTable* table = doc.GetCurrentTable();
            s.Enable(CQuorbinDoc::s_pPivotRunner != nullptr && doc.GetMode() == 1 && table != nullptr &&
                     (kind == 0 || table->IsFloatTable()));
        });
    }

    // The report documents, for a current unit of a task that has them.
    AddCommand(40403, [&doc] {
        if (CQuorbinDoc::s_pReportMaker)
            CQuorbinDoc::s_pReportMaker(doc);
    });
    AddUpdate(40403, [&doc](CommandState& s) {
        std::error_code error;
        const auto file = Path::Resolve(std::filesystem::path(doc.GetTaskDir()) / "report.properties");
        s.Enable(CQuorbinDoc::s_pReportMaker != nullptr && !doc.GetCurrentUnitKey().empty() &&
                 std::filesystem::is_regular_file(file, error));
    });

    // The certificates of the task "CQDJ", for a current unit, each while
    // its properties file is there.
    const struct {
        unsigned id;
        const char* file;
    } certificates[] = {{40548u, "certificate.properties"},
                        {40550u, "certificate1.properties"},
                        {40532u, "certificate2.properties"}};
    for (int index = 0; index < 3; ++index) {
        AddCommand(certificates[index].id, [&doc, index] {
            if (CQuorbinDoc::s_pCertificateMaker)
                CQuorbinDoc::s_pCertificateMaker(doc, index);
        });
        const char* file = certificates[index].file;
        AddUpdate(certificates[index].id, [&doc, file](CommandState& s) {
            std::error_code error;
            s.Enable(CQuorbinDoc::s_pCertificateMaker != nullptr && doc.GetTaskInfo().getTaskID() == "CQDJ" &&
                     !doc.GetCurrentUnitKey().empty() &&
                     std::filesystem::is_regular_file(Path::Resolve(std::filesystem::path(doc.GetTaskDir()) / file),
                                                      error));
        });
    }

    // The advanced analysis over the task's tables and units.
    AddCommand(40622, [&doc] {
        if (CQuorbinDoc::s_pAdvAnalysisRunner)
            CQuorbinDoc::s_pAdvAnalysisRunner(doc);
    });
    AddUpdate(40622, [&doc](CommandState& s) {
        s.Enable(CQuorbinDoc::s_pAdvAnalysisRunner != nullptr && !doc.GetTables().empty() &&
                 doc.GetUnitManager() != nullptr);
    });

    // Handled elsewhere: 40655 by the formula browser, 40524, 40715 and
    // 40726 by the data-entry window's input modes, 40441, 40440, 40572,
    // 40574 and 1725 by the query windows.
}

void CQuorbinDocFrame::AddSumCommands()
{
    CQuorbinDoc& doc = m_document;
    // Disabled in browse status; otherwise as the framework has them.
    const auto sumRule = [&doc](CommandState& s) {
        if (doc.GetOptions().bBrowseStatus)
            s.Enable(false);
    };
    for (unsigned id : {40711u, 40713u, 40712u, 215u})
        AddWindowCommand(id, sumRule);
    AddWindowCommand(214, [](CommandState& s) { s.Enable(true); });
}

void CQuorbinDocFrame::AddDatabaseCommands()
{
    CQuorbinDoc& doc = m_document;
    // The merge and receive wizards and the reorganisation.
    for (unsigned id : {40530u, 33646u, 33652u})
        AddWindowCommand(id);
    AddCommand(40547, [&doc] { doc.OnExtractLastPeriod(); });
    AddUpdate(40547, [&doc](CommandState& s) { s.Enable(doc.CanExtractLastPeriod()); });
    AddWindowCommand(40564, [&doc](CommandState& s) {
        Config* config = doc.GetConfig();
        s.Show(!config || config->GetBool("extractlastyeardata.show", true));
    });
    AddWindowCommand(40569);
    AddUpdate(202, [](CommandState& s) { s.Enable(false); });
    AddCommand(33647, [&doc] { doc.OnUploadData(); });
    // The modem transfer program, while it is installed.
    AddWindowCommand(40591);
    AddCommand(40428, [&doc] { doc.OnSortUnitTree(); });
    AddUpdate(40428, [](CommandState& s) { s.Enable(true); });
    AddUpdate(146, [&doc](CommandState& s) { s.SetText(doc.GetCurrentDatabaseText()); });
}
