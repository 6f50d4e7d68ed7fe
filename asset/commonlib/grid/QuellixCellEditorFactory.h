#pragma once

// The editor factory of the asset grids: the asset input types 1, 7, 8, 9,
// 10 and 11 are edited by the editors registered under 8 to 13 (check box,
// unit, short-code lookup, condition, unit set, code set); every other cell
// keeps the table library's choice among 0 to 7. A number without an
// editor leaves the cell unedited.

#include <map>

#include "asset/commonlib/TessilonExport.h"
#include "table/editor/CellEditorFactory.h"

namespace Tessilon {

class TESSILON_API QuellixCellEditorFactory : public ZelkorTable::CellEditorFactory {
public:
    static constexpr int EDITOR_CHECKBOX = 8;
    static constexpr int EDITOR_UNIT = 9;
    static constexpr int EDITOR_AUTOCOMPLETE = 10;
    static constexpr int EDITOR_CONDITION = 11;
    static constexpr int EDITOR_UNITSET = 12;
    static constexpr int EDITOR_CODESET = 13;

    QuellixCellEditorFactory();
    ~QuellixCellEditorFactory() override;

    [[nodiscard]] int RegisterCellEditor(int key, ZelkorTable::CellEditor* editor) override;
    void RemoveCellEditor(int key) override;
    ZelkorTable::CellEditor* GetCellEditor(const CTable* table, int row, int col) override;

    // The editor number of an asset input type; -1 for the others.
    static int AssetEditorKey(int inputType);

private:
    std::map<int, ZelkorTable::CellEditor*> m_assetEditors;  // the base owns them
};

}  // namespace Tessilon
