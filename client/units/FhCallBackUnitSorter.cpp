/*
 * Ownership of the new sorter passes to the caller; null without a document.
 */
#include "client/units/FhCallBackUnitSorter.h"

#include "client/document/FhBaseDoc.h"

IUnitSorter* FhCallBackUnitSorter::NewUnitSorter()
{
    return m_pDocument ? m_pDocument->CreateUnitSorter().release() : nullptr;
}
