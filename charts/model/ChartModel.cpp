/*
 * Holds the copying and lookup behind a chart's data sets, and the interfaces' destructors. Adding
 * goes through the copying constructor, so later changes to the source's values do not reach the
 * collection.
 */
#include "charts/model/Axis.h"
#include "charts/model/DataSet.h"
#include "charts/model/DataSymbol.h"
#include "charts/model/Legend.h"
#include "charts/model/TextStyle.h"

namespace ZelkorChart {

ITextStyle::~ITextStyle() = default;
ILegend::~ILegend() = default;
IDataSymbol::~IDataSymbol() = default;
IDataSet::~IDataSet() = default;
IAxis::~IAxis() = default;

CDefaultDataSet::CDefaultDataSet(CDefaultDataSet* source)
{
    if (!source)
        return;
    m_values = source->GetData();
    m_name = source->GetName();
    m_color = source->GetColor();
    // Only the pointer is copied, so source and copy share one symbol.
    m_symbol = source->GetDataSymbol();
}

CDefaultDataSets::~CDefaultDataSets() = default;

IDataSet* CDefaultDataSets::GetDataSet(int index)
{
    // Checked before the cast below, where -1 would turn into a huge index.
    if (index < 0 || index >= GetCount())
        return nullptr;
    return m_dataSets[static_cast<std::size_t>(index)].get();
}

void CDefaultDataSets::AddDataSet(IDataSet* source)
{
    m_dataSets.push_back(std::make_unique<CDefaultDataSet>(dynamic_cast<CDefaultDataSet*>(source)));
}

void CDefaultDataSets::DeleteAll()
{
    // Pointers handed out by GetDataSet dangle from here on.
    m_dataSets.clear();
    m_labels.clear();
}

}  // namespace ZelkorChart
