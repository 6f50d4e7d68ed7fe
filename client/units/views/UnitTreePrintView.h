#pragma once

// The view of the unit-tree print window: the unit tree filling the view,
// printed by the tree print view with the title the window gives it.

#include <memory>

#include "client/tableviews/PrtTViewView.h"

namespace Report {
class CUnitTree;
}

using UnitTreePrintImage = TreePrintImage;

class CUnitTreePrintView : public CPrtTViewView {
public:
    explicit CUnitTreePrintView(QWidget* parent = nullptr);
    ~CUnitTreePrintView() override;

    Report::CUnitTree& GetTree() { return *m_pTree; }

private:
    std::unique_ptr<Report::CUnitTree> m_pTree;
};
