#pragma once

// The unit icons (bitmap 2005 of the unit trees): seven 16 by 16 images,
// 0 to 5 for the unit natures (医疗, 科研, 教学, 行政, 其他, and one more),
// 6 for a unit that has units under it. Drawn here, so no file is read.
// Needs a QGuiApplication.

#include <memory>

#include "asset/commonlib/TessilonExport.h"

class QIcon;

namespace Tessilon {

class TESSILON_API CUnitImageList {
public:
    static constexpr int kCount = 7;
    static constexpr int kHasChildren = 6;

    CUnitImageList();
    ~CUnitImageList();
    CUnitImageList(const CUnitImageList&) = delete;
    CUnitImageList& operator=(const CUnitImageList&) = delete;

    // An empty icon outside 0 to 6.
    const QIcon& Icon(int index) const;

private:
    struct Images;
    std::unique_ptr<Images> m_pImages;
};

}  // namespace Tessilon
