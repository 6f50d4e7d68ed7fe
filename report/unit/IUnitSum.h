#pragma once

// Adds the data of reporting units into a summary unit of the same period.
// The node operations work on a unit tree and come with the node sums; until
// then they do nothing.

#include <list>
#include <string>

#include "report/ReportExport.h"
#include "report/unit/ITreeNodeBuilder.h"
#include "report/unit/NodeCheckError.h"

class ProgressCallback;

class REPORT_API IUnitSum {
public:
    IUnitSum() = default;
    virtual ~IUnitSum() = default;

    // Sums every summable unit into the target; SelSum's result.
    virtual int CompleteSum(const char* target) = 0;
    // 1 when the sum ran, 0 when it was refused (nothing written). Progress
    // goes to the callback when one is given.
    virtual int SelSum(const char* target, std::list<std::string> units, ProgressCallback* progress) = 0;
    virtual void NodeSum(const char* node, int adjustDifference, int allLevels) = 0;
    virtual void NodeCheck(const char* node, int allLevels, std::list<NodeCheckError>& errors) = 0;
    virtual void CodeDictSum(ITreeNodeBuilder::Node* root) = 0;

protected:
    IUnitSum(const IUnitSum&) = default;
    IUnitSum& operator=(const IUnitSum&) = default;
};
