// The money unit of data entry: the toolbar combo's choice (119) and the
// conversion dialog (61453) that also sets the decimals of every stored,
// convertible numeric cell.
//
// Table models are read-only while the shown unit is not the stored one, so
// edits made in the stored unit are saved with the combo set back to it
// before the tables are loaded again in the new unit.

#include "client/document/QuorbinDoc.h"

#include "client/document/TaskDocumentHost.h"
#include "client/document/AuditCellRenderer.h"
#include "common/config/Config.h"
#include "platform/text/Format.h"
#include "platform/ui/MessageSink.h"
#include "table/CommandCellsProperty.h"
#include "table/Properties.h"
#include "table/Table.h"

void CQuorbinDoc::OnCurrencyUnitExecute()
{
    // The tables hold the figures in the unit of the last choice (the
    // stored unit when the task opened). Only there can they carry edits,
    // which are saved in that unit before the tables are loaded again, also
    // when the user chose the stored unit once more. Figures shown in
    // another unit are never written back as stored ones.
    const int chosen = GetDisplayUnit();
    const int base = GetBaseUnit();
    const int held = m_nShownMoneyUnit ? m_nShownMoneyUnit : base;
    if (held == base && IsAnyTableModified()) {
        SetDisplayUnit(base);
        const int saved = SaveUnitData();
        // A refused save keeps the edits, and the combo shows their unit.
        SetDisplayUnit(saved ? chosen : held);
        if (!saved) {
            (void)MessageBox("保存数据失败!", {}, MB_OK | MB_ICONERROR);
            return;
        }
    }
    m_nShownMoneyUnit = chosen;
    for (CTable* table : m_tables)
        table->SetCellRendererFactory(new AuditCellRendererFactory);
    if (!m_strCurUnitKey.empty()) {
        ClearAllTables();
        (void)LoadUnitData();
        UpdateAllViews(nullptr, 1);
    }
}

void CQuorbinDoc::OnCurrencyConvert()
{
    OnSaveUnitData();
    // A save that failed leaves the edits in the tables; loading the unit
    // again below would drop them.
    if (m_nMode != 0 && IsAnyTableModified())
        return;
    int decimals = m_pConfig ? m_pConfig->GetInt("currency.decimalnum", 2) : 2;
    int unit = GetDisplayUnit();
    if (!m_pHost || !m_pHost->RunPrecisionConvertDialog(decimals, unit, GetBaseUnit()))
        return;
    SetDisplayUnit(unit);
    const std::string text = Format("%d", decimals);
    if (m_pConfig && text != m_pConfig->GetString("currency.decimalnum", "")) {
        m_pConfig->SetString("currency.decimalnum", text.c_str());
        Properties keys;
        keys.SetString(ZelkorTable::CommandCellsProperty::PROP_floatCount, text.c_str());
        for (CTable* table : m_tables)
            for (int r = 0; r < table->GetRowCount(); ++r)
                for (int c = 0; c < table->GetColumnCount(); ++c) {
                    const CCell* cell = table->GetCellPtr(r, c);
                    if (cell && cell->IsStore() && cell->IsConvert() && cell->IsNumeric())
                        table->Execute(new ZelkorTable::CommandCellsProperty(table, CRect(c, r, c, r), keys, nullptr));
                }
    }
    if (m_pConfig && !m_pConfig->Save())
        ReportSaveFailure(m_pConfig->GetFileName());
    OnCurrencyUnitExecute();
}
