/*
 * Passes the client's page-setup calls on to one ZelkorPrint::PageSetupSheet, created in its
 * client form with this object and destroyed with it.
 */
#include "client/analysis/printing/TablePrintPropertySheet.h"

#include "print/design/dialogs/PageSetupSheet.h"

namespace Quarne {

CTablePrintPropertySheet::CTablePrintPropertySheet(QWidget* parent)
    : m_pSheet(std::make_unique<ZelkorPrint::PageSetupSheet>(parent, ZelkorPrint::kClientPageSetup))
{
}

// Defaulted here, where PageSetupSheet is a complete type: the header only forward-declares it,
// and unique_ptr needs the full type to delete it.
CTablePrintPropertySheet::~CTablePrintPropertySheet() = default;

QDialog* CTablePrintPropertySheet::GetSafeHwnd() const
{
    return m_pSheet->GetDialog();
}

int CTablePrintPropertySheet::ScaleToPercent(float scale)
{
    return ZelkorPrint::PageSetupSheet::ScaleToPercent(scale);
}

float CTablePrintPropertySheet::PercentToScale(int percent)
{
    return ZelkorPrint::PageSetupSheet::PercentToScale(percent);
}

int CTablePrintPropertySheet::DoSetup(CTablePrintSetup* setup, int rows, int cols)
{
    return m_pSheet->DoSetup(setup, rows, cols, nullptr);
}

}  // namespace Quarne
