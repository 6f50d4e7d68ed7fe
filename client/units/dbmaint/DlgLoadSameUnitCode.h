#pragma once

// Dialog 543 "重码单位列表": the units of received databases whose main code
// another database involved holds as well, one row per unit and database,
// with the load method of each (0 not loaded, 1 loaded, 2 loaded under a
// temporary code) and, through CDlgTableLoadMethod, each table's method.
// The caller owns the list; on IDOK every entry holds its method and, for
// method 2, its new key (temporary code and the main code's report type).

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/document/UnitMergeChoices.h"
#include "table/GbkKeyLess.h"

class CTable;
class QWidget;

class CDlgLoadSameUnitCode {
public:
    // Main code, then database name, each in byte order of the GBK form.
    using SameUnits = std::map<std::string, std::map<std::string, SameUnitCodeEntry, GbkKeyLess>, GbkKeyLess>;

    explicit CDlgLoadSameUnitCode(QWidget* parent = nullptr);
    ~CDlgLoadSameUnitCode();
    CDlgLoadSameUnitCode(const CDlgLoadSameUnitCode&) = delete;
    CDlgLoadSameUnitCode& operator=(const CDlgLoadSameUnitCode&) = delete;

    // Call only with a list that is not empty.
    int DoModal();

    SameUnits* m_pSameUnits = nullptr;
    std::vector<std::string> m_vecTableKeys;
    std::map<std::string, int> m_mapTableLoadMethod;
    // Handed out by this object, across its displays.
    std::set<std::string> m_setTempCodes;
    // The target's unit key length; 0 takes each main code's length.
    int m_nKeyLength = 0;

    // While the dialog is shown: its window and the grid's table.
    QWidget* GetWindow() const;
    CTable* GetGridTable() const;
    // The temporary code of a data row (1-based), "" when it has none.
    std::string GetRowTempCode(int row) const;

private:
    struct Window;
    void OnInitDialog();
    void SetAllMethods(const char* method);
    // False after its message when the codes are used up.
    bool GenerateTempCodes();
    void OnTableLoadMethod();
    void OnOK();
    int KeyLengthOf(const std::string& mainCode) const;

    QWidget* m_pParent;
    std::unique_ptr<Window> m_pWindow;
    std::vector<std::string> m_rowTempCodes;  // index 0 unused
};
