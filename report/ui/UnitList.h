#pragma once

// The unit list: a virtual list of unit nodes with the columns "主键" and
// "名称", the unit icons and, in tick mode, check boxes that follow the
// selected-unit set the caller owns. Rows are supplied on demand. The
// selection keeps its active colours while another window has the focus.

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "report/ReportExport.h"
#include "report/unit/ITreeNodeBuilder.h"

class QTableView;
class QWidget;

namespace Report {

class REPORT_API CUnitList {
public:
    using Node = ITreeNodeBuilder::Node;

    explicit CUnitList(QWidget* parent = nullptr);
    virtual ~CUnitList();
    CUnitList(const CUnitList&) = delete;
    CUnitList& operator=(const CUnitList&) = delete;

    QTableView* GetSafeHwnd() const;

    // The mode, the image list and the two columns (110 and 220 pixels in
    // tick mode, 90 and 200 otherwise).
    void Init(int tickMode);
    // The rows: copies of the pointers, which must stay valid while shown.
    void BuildList(const std::vector<Node*>& nodes);
    void SetSelUnitSet(std::set<std::string>* units);
    int HasCheckBox() const { return m_nTickMode; }
    const std::vector<Node*>& GetRows() const { return m_rows; }
    // Ticks or unticks the row's unit; nothing without a set.
    void ToggleCheck(int row);
    // The image index of a row, as the unit tree counts them.
    int GetRowImage(int row) const;

private:
    class Model;
    class View;

    std::set<std::string>* m_pSelUnits = nullptr;
    std::vector<Node*> m_rows;
    int m_nTickMode = 0;
    std::unique_ptr<Model> m_pModel;
    std::unique_ptr<View> m_pView;
};

}  // namespace Report
