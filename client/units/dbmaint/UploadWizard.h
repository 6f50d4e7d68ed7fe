#pragma once

// The upload wizard as the task document's command runs it: the sheet of
// the exchange room with the unit page of the unit tools (all given units
// ticked) and the table page (every table of the task).

#include <list>
#include <string>

#include "client/units/dialogs/PageSelUnits.h"

class CDownLoadSheet;
class CFhBaseDoc;
class QWidget;

// Step 1 "上报数据 - 选择单位": leaving it forward without a unit shows
// "没有选择单位，不能上报。"; else the sheet's units become the ticked ones
// in ascending order, with the data-level choice.
class CDownLoadPageSelUnits : public CPageSelUnits {
public:
    explicit CDownLoadPageSelUnits(CDownLoadSheet* sheet);

    void initializePage() override;
    bool validatePage() override;

private:
    CDownLoadSheet* m_pSheet;
};

// Builds and runs the sheet: the proposed path in the home folder, the
// current unit, the given units; what the sheet's DoModal returned.
int RunUploadWizard(CFhBaseDoc* document, QWidget* parent, bool allLevels, const std::string& unitName,
                    const std::list<std::string>& unitKeys);
