#pragma once

// The money units a task document hands to its table models: the stored
// unit and the shown unit, both asked of the document.

#include "report/model/CurrencyConfiguration.h"

class CFhBaseDoc;

class FhCurrencyConfiguration : public CurrencyConfiguration {
public:
    explicit FhCurrencyConfiguration(CFhBaseDoc* document) : m_pDocument(document) {}
    int GetBaseUnit() const override;
    int GetDisplayUnit() const override;
    void SetDisplayUnit(int unit) override;

private:
    CFhBaseDoc* m_pDocument;
};
