#pragma once

// "设备浏览" (dialog "546"): the record card of one piece of equipment,
// read only, with its detail records on eight more pages switched by a row
// of buttons (1165 主设备 … 1173 非转经). Page 0 is the form "设备查询主表"
// over the records the condition selects; each detail page is a form whose
// statement selects the rows of ${sbid}, the main record's key. A page
// whose form is missing or finds nothing has its button disabled. The
// status bar holds the record key, the position "n/count" and the moves
// 首条, 上一条, 下一条, 末条 over the shown page's records; moving never
// changes the other pages. The page to show first is module-wide, set by
// the caller, and back to 0 when a dialog ends.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "asset/query/KestruneExport.h"
#include "table/Properties.h"
#include "table/xml/TaskScript.h"

class CTable;
class CTableEditWnd;
class IUnit;
class MysqlQuerySource;
class QDialog;
class QWidget;
class ScriptEngineHelper;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}

namespace Kestrune {

class KESTRUNE_API CDlgReverseQuery {
public:
    static constexpr unsigned ID_DIALOG = 546;
    static constexpr unsigned ID_FIRST_PAGE_BUTTON = 1165;
    static constexpr unsigned ID_TABLE_WND = 131;
    static constexpr int PAGE_COUNT = 9;

    // The form names of the pages, page 0 first.
    static const char* const ReverseQueryPageNames[PAGE_COUNT];

    CDlgReverseQuery(const std::string& form, const std::string& condition, const std::string& tail, int start,
                     QWidget* parent);
    ~CDlgReverseQuery();
    CDlgReverseQuery(const CDlgReverseQuery&) = delete;
    CDlgReverseQuery& operator=(const CDlgReverseQuery&) = delete;

    void Init(IUnit* units, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
              const Properties& props = {});
    // Shown maximised; IDOK, or IDCANCEL when the dialog was not set up.
    int DoModal();
    // Makes the window and sets it up (DoModal's first step); false when
    // the main record is not there or a form does not load.
    bool OnInitDialog();
    QDialog* GetWindow() const;

    static int GetCurrentPage();
    static void SetCurrentPage(int page);

    void ShowPage(int page);
    void OnPageButton(int page);
    void RefreshState();
    void MoveFirst();
    void MovePrev();
    void MoveNext();
    void MoveLast();
    CTable* GetShownTable() const { return m_pShown; }
    std::string GetRecordKey() const;
    std::string GetPosition() const;

private:
    struct Page {
        CTable* table = nullptr;  // the form factory's
        std::unique_ptr<MysqlQuerySource> source;
        std::unique_ptr<ScriptEngineHelper> helper;
        CTaskScript script;
    };
    CTable* CreatePageTable(const std::string& form, Page& page);
    bool LoadPage(const std::string& form);
    void EnableDetailPages();
    void ShowRecordFields(MysqlQuerySource& source);
    template <typename Move>
    void Moved(Move&& move);

    struct Window;
    std::unique_ptr<Window> m_pWindow;
    std::string m_strForm;
    std::string m_strCondition;
    std::string m_strTail;
    int m_nStart;
    QWidget* m_pParent;
    IUnit* m_pUnits = nullptr;
    mysqlpp::Connection* m_pConnection = nullptr;
    ZelkorTable::DictionFactory* m_pDictions = nullptr;
    Properties m_props;
    std::map<std::string, Page> m_pages;
    CTable* m_pShown = nullptr;
    MysqlQuerySource* m_pCurrent = nullptr;
    bool m_bSetUp = false;
};

}  // namespace Kestrune
