#pragma once

// The card browser of the asset modules: the records of a stored table
// form shown one at a time, with 首条/上一条/下一条/末条, the record number
// "n/total" and the record's key in the status bar, and 修改/保存 for a
// record the form lets the user change. Typing a number or a key and Enter
// jumps to that record.
//
// Controls by object name: dialog "171", toolbar "158", grid "2008",
// buttons "1" (关闭), "192" (删除, hidden), "193" (修改), "194" (保存);
// status bar "status" with the panes "61508" (text), "61507" (key box),
// "230", "226", "40578" (number box), "223", "231".

#include <memory>
#include <string>

#include <QDialog>

#include "asset/common/CorvasseExport.h"
#include "platform/ui/qt/CommandHook.h"
#include "table/Properties.h"
#include "table/TableEventListener.h"
#include "table/xml/TaskScript.h"

class CTable;
class IUnit;
class MysqlQuerySource;
class QLabel;
class QPushButton;
class QStatusBar;
class QToolBar;
class QToolButton;
class TableFactory;
class TableScriptEngineFactory;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}
namespace Tessilon {
class CRecordNumEdit;
class CToolTipTableWnd;
}  // namespace Tessilon

class CORVASSE_API CDlgCardBrowse : public QDialog, public ZelkorTable::TableEventListener, public CommandHook {
public:
    static constexpr unsigned IDD = 171;
    static constexpr unsigned ID_FIRST = 230;
    static constexpr unsigned ID_PREV = 226;
    static constexpr unsigned ID_NEXT = 223;
    static constexpr unsigned ID_LAST = 231;
    static constexpr unsigned ID_RECORD_NUM = 40578;
    static constexpr unsigned ID_RECORD_KEY = 61507;
    static constexpr unsigned ID_TEXT_PANE = 61508;
    static constexpr unsigned ID_MODIFY = 193;
    static constexpr unsigned ID_SAVE = 194;

    // The extra condition is joined to the form's "Condition"; the order
    // clause follows it. The start index is the record shown first.
    CDlgCardBrowse(const std::string& form, const std::string& condition, const std::string& order,
                   unsigned start, QWidget* parent = nullptr, unsigned templateId = IDD);
    ~CDlgCardBrowse() override;
    CDlgCardBrowse(const CDlgCardBrowse&) = delete;
    CDlgCardBrowse& operator=(const CDlgCardBrowse&) = delete;

    // The services (not owned) and the query settings; call before showing.
    virtual void Init(IUnit* units, mysqlpp::Connection* connection, ZelkorTable::DictionFactory* dictions,
                      const Properties& settings);
    // Reads the records again with other settings; "查询错误" and the
    // dialog closes when they find nothing.
    virtual void Switch(Properties& settings);
    // Loads the form and opens its records; true with at least one record.
    bool GetQueryCount();
    // Sets the dialog up; false (after "系统加载参数错误") when the form
    // does not load.
    virtual bool OnInitDialog();
    // Cancel without showing when the form does not load.
    int DoModal();

    void OnMoveFirst();
    void OnMovePrev();
    void OnMoveNext();
    void OnMoveLast();
    void OnRecordNum();
    void OnRecordKey();
    void OnModify();
    void OnSave();

    // Whether the user may edit at all (true at construction).
    void SetEditAllowed(bool allowed) { m_bCanEdit = allowed; }
    CTable* GetTable() const { return m_pTable; }
    MysqlQuerySource* GetSource() const { return m_pSource.get(); }
    bool HasRecords() const { return m_bHasRecords; }
    bool IsModified() const { return m_bModified; }
    Tessilon::CRecordNumEdit* GetNumberBox() const { return m_pNumberBox; }
    Tessilon::CRecordNumEdit* GetKeyBox() const { return m_pKeyBox; }

    // The record number the number box's text asks for (1-based), within
    // 1 .. count: the text up to the first "/" (empty counts as 1), its
    // leading digits, at most nine of them (a longer run is the count).
    static int RecordNumber(const std::string& text, int count);

    bool OnChildCommand(QWidget* from, unsigned id, int code) override;
    void OnEventCellValueChanged(ZelkorTable::EventCellValueChanged* event) override;

protected:
    virtual void RefreshState();
    int CreateStatusBar();
    // The table-form factory (number 0 of the registry).
    virtual TableFactory* FormFactory() const;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // A new record source over the table, read with the query settings;
    // false when it holds no record. Database errors reach the caller.
    bool OpenSource();
    // The boxes and command states for the current record.
    void ShowPosition();
    void UpdateCommands();
    void Repaint();
    // Runs a handler; a database error shows its own text and ends it.
    template <typename Work>
    void Guarded(Work&& work);
    template <typename Move>
    void Moved(Move&& move);

    std::unique_ptr<Tessilon::CToolTipTableWnd> m_pGrid;
    CTaskScript m_script;
    std::unique_ptr<TableScriptEngineFactory> m_pScriptFactory;
    Tessilon::CRecordNumEdit* m_pNumberBox = nullptr;
    Tessilon::CRecordNumEdit* m_pKeyBox = nullptr;
    QStatusBar* m_pStatusBar = nullptr;
    std::unique_ptr<MysqlQuerySource> m_pSource;
    bool m_bLaidOut = false;
    std::string m_strForm;
    std::string m_strCondition;
    std::string m_strOrder;
    bool m_bModified = false;
    unsigned m_nStart;
    Properties m_settings;
    Properties m_formSettings;
    CTable* m_pTable = nullptr;  // the factory's
    IUnit* m_pUnits = nullptr;
    mysqlpp::Connection* m_pConnection = nullptr;
    ZelkorTable::DictionFactory* m_pDictions = nullptr;
    bool m_bCanEdit = true;
    bool m_bHasRecords = false;
    // Set while the program itself fills the card, whose changes are no
    // user's.
    bool m_bFilling = false;
    QToolBar* m_pToolBar = nullptr;
    QPushButton* m_pModify = nullptr;
    QPushButton* m_pSave = nullptr;
    QToolButton* m_pMoves[4] = {};
};
