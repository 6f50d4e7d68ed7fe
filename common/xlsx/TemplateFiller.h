#pragma once

// Fills a workbook template: every cell of the sheets' used ranges whose
// text begins with "#" is handed (without the "#") to the caller, whose
// answer replaces the cell: a text as an inline string formatted "@" (a
// cell format added once to the styles part, copying the cell's other
// format parts), a number as a number in the cell's own format, a failure
// as an empty inline string; or the cell is kept. Every other cell and every
// other part of the package stay byte for byte. The template is read once,
// and where its "#" cells lie in their parts is found then; each filled
// workbook is written whole to a temporary file beside its
// target and renamed into place.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Xlsx {

struct FillAnswer {
    enum Kind { Keep, Empty, Text, Number };
    Kind kind = Keep;
    std::string text;
    double number = 0;
};

class TemplateFiller {
public:
    using Callback = std::function<FillAnswer(const std::string& formula)>;

    // Reads the template; false with the reason when it is no workbook
    // package that can be read.
    bool Open(const std::string& path, std::string& error);
    // The cells of every sheet's used range (rows times columns, summed), as
    // a progress bar counts them.
    std::int64_t CellCount() const { return m_cellCount; }
    // The "#" cells, in sheet order and in each sheet row by row.
    std::size_t FormulaCount() const { return m_cells.size(); }

    // Asks for every "#" cell and writes the workbook to target; false with
    // the reason (an old file at target stays as it was).
    bool Fill(const std::string& target, const Callback& answer, std::string& error) const;

private:
    struct FormulaCell {
        std::size_t part;  // index into m_parts
        std::string ref;   // "B1"
        int style = 0;
        std::string formula;
        // The "#" cells of one part and reference share a group (one of
        // m_groupCount): a Fill writes the last of their answers that
        // does not keep the cell.
        std::size_t group = 0;
    };
    struct Part {
        std::string name;
        std::string bytes;
    };
    // A cell element of a sheet part whose reference is that of "#" cells
    // (the group of the part's "#" cells of that reference): where a Fill
    // splices in the answer.
    struct CellSpan {
        std::size_t at;
        std::size_t end;
        std::size_t group;
    };
    struct PartSpans {
        std::size_t part;
        std::vector<CellSpan> spans;  // in the order of the part
    };

    void FindCellSpans();
    void PackFixedParts();
    std::string FilledStyles(const std::map<int, int>& textStyles) const;

    std::vector<Part> m_parts;
    std::vector<FormulaCell> m_cells;
    std::vector<PartSpans> m_spans;  // the parts of "#" cells, in part order
    std::size_t m_groupCount = 0;
    // The parts that no answer changes, packed once, and each part's entry
    // there (-1: packed by each Fill).
    std::string m_packedParts;
    std::vector<long long> m_packedIndex;
    std::int64_t m_cellCount = 0;
    long m_stylesPart = -1;
    int m_styleCount = 0;  // cell formats of the template's styles part
};

// "A1" for row 0, column 0.
std::string CellReference(int row, int column);

}  // namespace Xlsx
