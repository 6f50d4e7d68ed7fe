#pragma once

// The editor of a cell whose dictionary has one level: a drop-down list of
// the dictionary's top-level items, shown as "code name" while the host's
// display flag is set and as the name alone otherwise. The cell takes the
// code of the chosen entry. Typed characters look up a code by its
// beginning; a pause of more than 2 seconds starts a new look-up.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "table/editor/CellEditor.h"

namespace ZelkorTable {

class Diction;
class ComboCellEditorWidget;

class GRIVANE_UI_API ComboboxCellEditor : public CellEditor {
public:
    // Seconds of calendar time, for the type-ahead pause.
    using Clock = std::function<std::int64_t()>;

    // The flag is the host's and is read at every use.
    explicit ComboboxCellEditor(const int* displayCode);
    ~ComboboxCellEditor() override;

    [[nodiscard]] bool CreateEditor(QWidget* parent, unsigned id) override;
    QWidget* ActiveEditor(CTable* table, int row, int col, CRect rect) override;
    std::string GetValue() const override { return m_strValue; }
    void StopCellEditing() override;
    void CancelCellEditing() override;

    QWidget* GetWindow() const;
    void SetClock(Clock clock) { m_clock = std::move(clock); }

private:
    friend class ComboCellEditorWidget;
    bool DisplayCode() const { return m_pDisplayCode && *m_pDisplayCode; }
    void TypeAhead(const std::string& typed);
    void PassKeyToParent(int key, int modifiers, bool autoRepeat, int count);

    struct Impl;
    std::unique_ptr<Impl> m_pImpl;
    const int* m_pDisplayCode;
    Diction* m_pDiction = nullptr;
    std::string m_strValue;
    std::string m_strTyped;
    std::int64_t m_nLastKeyTime = 0;
    Clock m_clock;
};

} // namespace ZelkorTable
