// "提取" of the data extraction dialog: the units are chosen from the
// source's cover table, then the copy runs with the task's database closed
// and the grid of the shown tab stored first, so what the user sees is used.

#include <optional>

#include "client/document/QuorbinDoc.h"
#include "client/document/UnitDataGuard.h"
#include "client/units/UnitTreeBuilder_LoadDBF.h"
#include "client/units/dbmaint/DlgExtractFM.h"
#include "client/units/dbmaint/ExtractRun.h"
#include "client/units/dialogs/DlgUnitSel.h"
#include "common/config/Config.h"
#include "dbf/DbaseFile.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"

// The early returns leave the dialog open, so the user can correct the choice and try again. They
// all come before the task's database is closed. After that the method runs through to the
// reopening and EndDialog, even when some items were not extracted.
void CDlgExtractFM::OnExtract()
{
    ReadControls();
    StoreGridMappings();
    const std::string database = SelectedDatabase();
    const std::string folder = SourceFolder();
    DfDbaseFile cover;
    // The three empty tests come first, so the open is not tried with a part of the path missing.
    // With folder "D:/a", database "b" and cover ID "C" the file opened is "D:/a/b/C_0.dbf".
    if (m_strSourcePath.empty() || database.empty() || m_strSourceCoverID.empty() ||
        cover.OpenDBF(folder + "/" + database + "/" + m_strSourceCoverID + "_0.dbf") != 1) {
        MessageBox("打开封面数据库文件出错,请确认没有其他程序正在使用该文件!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    Config codes;
    const std::string codeList = ExtractSourceFile(m_strSourcePath, ".atk");
    // Without an ".atk" file nothing is attached, both lookups below give their default "", and
    // the name and parent fields become DWMC and P_PARENT.
    if (!codeList.empty())
        codes.Attach(codeList.c_str());
    const std::string name = codes.GetString("field.name.mainName", "");
    const std::string parent = codes.GetString("field.name.parentCode", "");
    // These three keys share the prefix "tmp", which is also the one passed to the tree builder
    // below; the two must stay the same.
    codes.SetString("tmp.UnitIDField", "P_MAINCODE");
    codes.SetString("tmp.UnitNameField", name.empty() ? "DWMC" : name.c_str());
    codes.SetString("tmp.UnitParentField", parent.empty() ? "P_PARENT" : parent.c_str());
    std::set<std::string> units;
    {
        // The builder is given the addresses of codes and cover, and the dialog that of the
        // builder. The declaration order makes the dialog go first, then the builder, while codes
        // and cover live on outside the block.
        CUnitTreeBuilder_LoadDBF builder(&codes, "tmp");
        builder.SetDBFFile(&cover);
        builder.Build();
        CDlgUnitSel choice;
        choice.builder = &builder;
        choice.m_pDocument = m_pDocument;
        const int answer = choice.DoModal();
        // Closing before the answer is tested releases the cover file on Cancel as well as on OK,
        // and before the copy starts.
        cover.CloseDBF();
        if (answer != IDOK)
            return;
        units = choice.m_setSelUnits;
    }
    if (units.empty()) {
        MessageBox("你没有选中单位，提取失败!", {}, MB_OK | MB_ICONWARNING);
        return;
    }

    std::vector<std::string> failed;
    {
        // The guard saves or keeps the current unit's edits and reloads the
        // unit afterwards; the copy works on the closed database's files.
        std::optional<CUnitDataGuard> guard;
        // Without a document there is no guard, no closing and no reopening, and the copy runs on
        // its own. The guard is destroyed at the end of this block, which is after OpenDatabase
        // below.
        if (m_pDocument) {
            guard.emplace(m_pDocument);
            if (!guard->IsAllowed())
                return;
        }
        // This is the last point at which the run can still be given up. Do not add a return
        // between here and OpenDatabase, or the task stays without its database.
        if (m_pDocument && !m_pDocument->CloseDatabase())
            return;
        ExtractRunInput input;
        input.sourceFolder = folder;
        input.sourceDatabase = database;
        input.sourcePeriod = SelectedPeriod();
        input.targetFolder = m_strTargetFolder;
        input.targetPeriod = m_pTime ? m_pTime->toString() : std::string();
        input.targets = m_targetTables;
        // The run gets plain pointers; m_sourceTables keeps the ownership and must not change
        // until RunExtraction returns.
        for (const auto& table : m_sourceTables)
            input.sources.push_back(table.get());
        input.tabTables = m_tabTables;
        input.correspondence = m_correspondence;
        input.store = &m_mappings;
        input.overwrite = m_bOverwrite;
        input.units = units;
        input.dictionaries = m_pDocument ? m_pDocument->GetDictionFactory() : nullptr;
        failed = RunExtraction(input);
        if (failed.empty()) {
            MessageBox("提取完成");
        } else {
            std::string names;
            // The separator goes in front of each name but the first, so the items A and B are
            // shown as "A、B".
            for (const std::string& item : failed)
                names += (names.empty() ? "" : "、") + item;
            MessageBox(Format("提取未完成：%s没有提取。", names.c_str()), {}, MB_OK | MB_ICONWARNING);
        }
        if (m_pDocument) {
            Config* config = m_pDocument->GetConfig();
            if (!m_pDocument->OpenDatabase(config && config->GetBool("display.lkx", false)))
                MessageBox("打开数据库失败.", {}, MB_OK | MB_ICONERROR);
            (void)m_pDocument->SendToUnitPanes(1128, 1, 1);
            // The source path is remembered whether or not the list of failed items is empty. A
            // failed save is reported but does not keep the dialog open.
            if (config) {
                config->SetString("relativetaskpath", m_strSourcePath.c_str());
                if (!config->Save())
                    MessageBox("保存任务配置失败。", {}, MB_OK | MB_ICONERROR);
            }
        }
    }
    EndDialog(0);
}
