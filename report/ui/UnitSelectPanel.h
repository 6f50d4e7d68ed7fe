#pragma once

// The controls the unit selection dialogs and the wizard page have in
// common, over the selection core: tab bar 1356 over the list 1298 and the
// tree 1285 in one place, the condition combo 1456 with 条件 1450 and 查询
// 1457, 查找 1473, the selection buttons, 创建方案 1573 / 选择方案 1574 and
// the count label. Each front-end names its own ids and texts, adds its own
// buttons to ExtraRow and answers the buttons through the hooks; the panel
// does the steps that are the same everywhere.

#include <functional>
#include <memory>
#include <string>

#include "report/ReportExport.h"

class CallBackUnitSorter;
class CFindReplaceDialog;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QTabBar;
class QVBoxLayout;
class QWidget;

namespace Report {

class CUnitList;
class CUnitSelectCore;
class CUnitTree;

struct UnitSelectIds {
    const char* selectAllId = "1300";
    const char* countId = "1584";
    const char* saveDefineText = "创建方案";
    // The query module's dialog has buttons for the tree commands (enabled
    // while the tree is shown); the client's have the tree's menu 557.
    bool childButtons = false;
    bool findButton = true;
};

class REPORT_API CUnitSelectPanel {
public:
    CUnitSelectPanel(QWidget& host, CUnitSelectCore& core, const UnitSelectIds& ids);
    ~CUnitSelectPanel();
    CUnitSelectPanel(const CUnitSelectPanel&) = delete;
    CUnitSelectPanel& operator=(const CUnitSelectPanel&) = delete;

    CUnitList& List() { return *m_pList; }
    CUnitTree& Tree() { return *m_pTree; }
    QComboBox* ConditionCombo() const { return m_pCondition; }
    QTabBar* Tabs() const { return m_pTabs; }
    QVBoxLayout* Layout() const { return m_pLayout; }
    // The row of buttons above 确认 / 取消 where a front-end adds its own.
    QHBoxLayout* ExtraRow() const { return m_pExtraRow; }
    bool IsTreeShown() const;

    // Gives both views the selection and the builder's nodes; the tree
    // takes the sorter (null allowed).
    void Build(CallBackUnitSorter* sorter);
    // Every view's ticks again from the selection, and the count.
    void Repaint();
    void RefreshCount();
    // Fills the combo from the core's items; selects `preferred` (1 when it
    // is outside 1 .. count-1) when there are two items or more.
    void FillConditions(int preferred);
    // The combo's state for CUnitSelectCore::ResolveCondition.
    int ConditionIndex() const;
    std::string ConditionItemText() const;
    int ConditionItemData() const;
    std::string ConditionTyped() const;
    // Selects the first item beginning with the text (ignoring case), else
    // appends it; nothing for an empty text.
    void SelectOrAddCondition(const std::string& text);

    // The task folder of the plan file "unitselect.properties".
    void SetTaskDir(const std::string& dir) { m_strTaskDir = dir; }
    // Builds the views again after a plan was chosen; the sorter is made
    // afresh each time (null allowed).
    std::function<CallBackUnitSorter*()> makeSorter;

    // What the buttons do beyond the common steps.
    std::function<void()> onCondition;
    std::function<void()> onQuery;
    // The select-all and invert buttons; by default the core's.
    std::function<void()> onSelectAll;
    std::function<void()> onInvert;

    // The find-next of the find dialog, also for tests.
    void FindNext(const std::string& text, bool matchCase, bool wholeWord, bool down);
    CFindReplaceDialog* GetFindDialog() const { return m_pFindDialog; }
    // The selection commands of the buttons and of the tree's menu: 1300
    // (all), 1046, 1570, 1414, 1415, 1413.
    void OnTreeCommand(unsigned id);

private:
    void OnTab(int index);
    void OnFind();
    void OnFindMessage();
    void OnSaveDefine();
    void OnSelectDefine();
    void OnConditionChosen(int index);
    QPushButton* AddButton(QHBoxLayout* row, const char* id, const char* text);

    QWidget& m_host;
    CUnitSelectCore& m_core;
    UnitSelectIds m_ids;
    std::string m_strTaskDir;
    QTabBar* m_pTabs = nullptr;
    QComboBox* m_pCondition = nullptr;
    QLabel* m_pCount = nullptr;
    QVBoxLayout* m_pLayout = nullptr;
    QHBoxLayout* m_pExtraRow = nullptr;
    QPushButton* m_childButtons[3] = {nullptr, nullptr, nullptr};
    std::unique_ptr<CUnitList> m_pList;
    std::unique_ptr<CUnitTree> m_pTree;
    CFindReplaceDialog* m_pFindDialog = nullptr;
};

}  // namespace Report
