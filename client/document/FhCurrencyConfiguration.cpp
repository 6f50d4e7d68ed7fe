/*
 * Passes the money units through to the document; without one, both units read as 1 and a change
 * is dropped.
 */
#include "client/document/FhCurrencyConfiguration.h"

#include "client/document/FhBaseDoc.h"

int FhCurrencyConfiguration::GetBaseUnit() const
{
    return m_pDocument ? m_pDocument->GetBaseUnit() : 1;
}

int FhCurrencyConfiguration::GetDisplayUnit() const
{
    return m_pDocument ? m_pDocument->GetDisplayUnit() : 1;
}

void FhCurrencyConfiguration::SetDisplayUnit(int unit)
{
    if (m_pDocument)
        m_pDocument->SetDisplayUnit(unit);
}
