#pragma once

// Hands a unit tree a fresh sorter of the task document each time it orders
// the children of a node: the business factory's sorter over the current
// database by the tree's sort field and direction.

#include "report/unit/UnitSorter.h"

class CFhBaseDoc;

class FhCallBackUnitSorter : public CallBackUnitSorter {
public:
    explicit FhCallBackUnitSorter(CFhBaseDoc* document) : m_pDocument(document) {}
    IUnitSorter* NewUnitSorter() override;

private:
    CFhBaseDoc* m_pDocument;
};
