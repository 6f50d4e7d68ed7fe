#pragma once

// The one-line edit of the asset cell editors that limit their text to the
// cell's text width. The width counts the bytes of the text's GBK form, as
// the columns of the asset database count it: a width of 20 takes 20 ASCII
// or 10 Chinese characters. Whatever the user types, pastes, drops or
// commits through an input method keeps its longest head of whole
// characters that fits; input of which nothing fits leaves the text as it
// was. Tab and Shift+Tab reach keyPressEvent (TabKeys).

#include <cstddef>
#include <string>

#include <QLineEdit>

#include "table/editor/EditorKeys.h"

class CCell;

namespace Tessilon {

class CGbkLimitEdit : public ZelkorTable::TabKeys<QLineEdit> {
public:
    explicit CGbkLimitEdit(QWidget* parent = nullptr);

    // 0: no limit. Applies to what the user edits from now on; the text
    // set by the program is taken as it is.
    void SetGbkLimit(std::size_t bytes) { m_nLimit = bytes; }
    std::size_t GetGbkLimit() const { return m_nLimit; }
    // Sets the text as the new starting point of the limit check.
    void SetTextUnchecked(const QString& text);
    // The start of an edit of the cell: its text as it is, all selected;
    // from then on the cell's text width limits the text when the cell
    // checks it.
    void StartCellText(const CCell& cell, const std::string& text);

private:
    void OnTextEdited(const QString& text);

    std::size_t m_nLimit = 0;
    QString m_strAccepted;  // the text as last accepted
    bool m_bFixing = false;
};

}  // namespace Tessilon
