#pragma once

// The table load-method dialog 544 "报表装入方式": per table of a loaded unit
// that already exists, whether its data override ("0" 覆盖), are ignored
// ("1" 忽略) or merge ("2" 合并), edited in grid 318 over the dictionary
// "101" of the caller's table maker. The caller sets the method map, the
// table keys and the table maker; OK writes every shown key's method into
// the map (a method that is no number is 0), Cancel leaves it.

#include <map>
#include <memory>
#include <string>
#include <vector>

class CTable;
class CTableHelper;
class QWidget;

class CDlgTableLoadMethod {
public:
    explicit CDlgTableLoadMethod(QWidget* parent = nullptr);
    ~CDlgTableLoadMethod();
    CDlgTableLoadMethod(const CDlgTableLoadMethod&) = delete;
    CDlgTableLoadMethod& operator=(const CDlgTableLoadMethod&) = delete;

    int DoModal();

    std::map<std::string, int>* m_pMapTableLoadMethod = nullptr;
    std::vector<std::string>* m_pVecTableKeys = nullptr;
    CTableHelper* m_pTableHelper = nullptr;

    // When set, answers DoModal in place of the window (tests script the
    // callers with it).
    static int (*s_pRunner)(CDlgTableLoadMethod& dialog);

    // The dialog window (object name "544") and its grid table while shown.
    QWidget* GetWindow() const;
    CTable* GetGridTable() const;
    // Buttons 6, 4 and 5: every row's method.
    void SetAllMethods(const char* method);

private:
    struct Window;
    void OnInitDialog();
    void OnOK();

    QWidget* m_pParent;
    std::unique_ptr<Window> m_pWindow;
};
