#pragma once

#include <memory>
#include <string>

#include "formula/Node.h"

class CTable;

namespace Mirelda {

// A reference to cells by logical row and column numbers, with the table
// node it reads (the written prefix, or a table node made for the default
// table). Rows and columns are -1 until known.
class MIRELDA_API NodeCell : public Node {
public:
    // [row,col]
    NodeCell(std::unique_ptr<Node> table, int row, int col);
    // [firstRow,firstCol,lastRow,lastCol]
    NodeCell(std::unique_ptr<Node> table, int firstRow, int firstCol, int lastRow, int lastCol);
    ~NodeCell() override;

    Node* getTable() const { return m_pTable.get(); }
    int getFirstCol() const { return m_nFirstCol; }
    int getFirstRow() const { return m_nFirstRow; }
    int getLastCol() const { return m_nLastCol; }
    int getLastRow() const { return m_nLastRow; }
    bool isFloatCell() const { return m_bFloatCell; }
    void setFloatCell(bool on) { m_bFloatCell = on; }

    std::unique_ptr<Node> resolve(FormulaContext& context) override;
    bool check(FormulaContext& context, FormulaErrors& errors) override;
    int getType() const override { return isSingleCell() ? 3 : 1; }
    std::string toString() const override;
    void getChildren(std::vector<Node*>& children) const override;
    // The cells' JavaScript: one as it is; several as a list of arguments
    // inside a call, else as their sum.
    void toJavaScript(FormulaContext& context, std::ostream& body) override;
    void collectAuditCells(FormulaContext& context, std::vector<std::string>& cells) override;

    virtual bool isSingleCell() const { return m_bSingle; }
    // The written prefix as source text, empty without one.
    virtual std::string tableToString() const;
    // Whether the reference lies inside the table's logical rows and columns.
    virtual bool checkBounds(CTable* table) const;
    // The JavaScript of each cell, into the list.
    virtual void collectCellCode(FormulaContext& context, bool forAudit, std::vector<std::string>& cells);

    // The statement kind a reference makes: row (1) and column (2)
    // references make row and column formulas; others 0.
    virtual int formulaKind() const { return 0; }

protected:
    explicit NodeCell(std::unique_ptr<Node> table);
    // Fills rows and columns once the table is known.
    virtual void complete(FormulaContext& context, CTable* table);
    CTable* findTable(FormulaContext& context) const;
    // After a passed bounds check: the numeric flag of the statement, and
    // the cell formula registry, from the stored cells of the rectangle.
    void scanCells(FormulaContext& context, CTable* table) const;

    std::unique_ptr<Node> m_pTable;
    int m_nFirstCol = -1;
    int m_nFirstRow = -1;
    int m_nLastCol = -1;
    int m_nLastRow = -1;
    bool m_bSingle = false;
    bool m_bFloatCell = false;
};

// A cell by its name or label; single.
class MIRELDA_API NodeCellByLabel : public NodeCell {
public:
    NodeCellByLabel(std::unique_ptr<Node> table, std::string label, int row, int col);
    const std::string& getLabel() const { return m_strLabel; }
    std::string toString() const override;

private:
    std::string m_strLabel;
};

// first:second, from the top-left to the bottom-right label.
class MIRELDA_API NodeCellLabelRange : public NodeCell {
public:
    NodeCellLabelRange(std::unique_ptr<Node> table, std::string first, std::string second);
    const std::string& getFirstLabel() const { return m_strFirst; }
    const std::string& getSecondLabel() const { return m_strSecond; }
    std::string toString() const override;

protected:
    void complete(FormulaContext& context, CTable* table) override;

private:
    std::string m_strFirst;
    std::string m_strSecond;
};

// Whole logical rows: [r] (single) or [r1-r2].
class MIRELDA_API NodeCellRowRange : public NodeCell {
public:
    NodeCellRowRange(std::unique_ptr<Node> table, int row);
    NodeCellRowRange(std::unique_ptr<Node> table, int first, int last);
    int getFirst() const { return m_nFirst; }
    int getLast() const { return m_nLast; }
    std::string toString() const override;
    // The written rows.
    bool checkBounds(CTable* table) const override;
    // Each row, from the lower to the higher, at the loop's column.
    void collectCellCode(FormulaContext& context, bool forAudit, std::vector<std::string>& cells) override;
    int formulaKind() const override { return 1; }

protected:
    void complete(FormulaContext& context, CTable* table) override;

private:
    int m_nFirst;
    int m_nLast;
};

// Whole logical columns: [*,c] (single), [*,c1-c2], [a-b], or column letters
// written as a bare name (single).
class MIRELDA_API NodeCellColRange : public NodeCell {
public:
    NodeCellColRange(std::unique_ptr<Node> table, int col);
    NodeCellColRange(std::unique_ptr<Node> table, int first, int last);
    NodeCellColRange(std::unique_ptr<Node> table, std::string letters);
    NodeCellColRange(std::unique_ptr<Node> table, std::string firstLetters, std::string lastLetters);
    int getFirst() const { return m_nFirst; }
    int getLast() const { return m_nLast; }
    const std::string& getFirstLetters() const { return m_strFirst; }
    const std::string& getLastLetters() const { return m_strLast; }
    std::string toString() const override;
    // The written columns.
    bool checkBounds(CTable* table) const override;
    // Each column, from the lower to the higher, at the loop's row.
    void collectCellCode(FormulaContext& context, bool forAudit, std::vector<std::string>& cells) override;
    int formulaKind() const override { return 2; }

protected:
    void complete(FormulaContext& context, CTable* table) override;

private:
    int m_nFirst;
    int m_nLast;
    bool m_bLetters = false;
    std::string m_strFirst;
    std::string m_strLast;
};

} // namespace Mirelda
