#pragma once

// The unit icons of the unit tree and the unit list. The last character of
// a unit code gives its kind; the image strip 465 holds 18 cells of 32 x 16,
// an empty check box and a kind icon in cells 0 to 8, a ticked box and the
// same icons in cells 9 to 17. In tick mode a cell is one image; otherwise
// every cell is two images of 16 x 16, the box half and the icon half.

#include <set>
#include <string>

#include "report/ReportExport.h"

class QImage;
class QIcon;

namespace Report {

// 0 to 4 for "0" to "4", 5 for "7", 6 for "9", 7 for "H", 8 otherwise.
REPORT_API int UnitKindIndex(const std::string& code);
// The kind, plus 9 when ticked, in tick mode; 2 x kind + 1 without it.
REPORT_API int UnitImageIndex(const std::string& code, bool tickMode, const std::set<std::string>* selected);
// The strip: ":/report/465.png" when the resource file brings one (576 x
// 16, white transparent), else drawn here.
REPORT_API QImage UnitImageStrip();
// One image of the list the controls attach: 32 pixels wide in tick mode,
// 16 otherwise.
REPORT_API QIcon UnitImage(int index, bool tickMode);

}  // namespace Report
