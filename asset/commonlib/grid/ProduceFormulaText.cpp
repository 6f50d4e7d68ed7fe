// The condition text of the builder: a cell's text cut into pieces and
// turned into its condition, the conditions of all loaded forms joined,
// and the check run against the database. No widget is touched here.

#include <cctype>

#include <mysql++/mysql++.h>

#include "asset/commonlib/database/AssetSqlText.h"
#include "asset/commonlib/grid/ProduceFormula.h"
#include "table/Cell.h"
#include "table/Table.h"

namespace Tessilon {

namespace {

// The six blanks that \s matches, compared directly: unlike isspace this does not depend on the
// locale, and bytes of multi-byte UTF-8 characters never count as blank.
bool FormulaIsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

// Cuts the text at every match of "\s*,\s*|\s*;\s*|\s* \s*": a comma or
// semicolon with the blanks around it, or a run of blanks holding a space.
// A separator at either end gives no empty piece; two in a row give one.
std::vector<std::string> FormulaPieces(const std::string& text)
{
    // For "a , b c" the scan adds "a", finds the comma behind a blank and jumps to index 4, adds
    // "b", cuts at the space and ends with "c": three pieces. "1,,2" gives "1", "" and "2".
    std::vector<std::string> pieces;
    std::string piece;
    std::size_t i = 0;
    bool separated = false;
    while (i < text.size()) {
        std::size_t j = i;
        bool space = false;
        while (j < text.size() && FormulaIsBlank(text[j])) {
            space = space || text[j] == ' ';
            ++j;
        }
        std::size_t end = std::string::npos;
        if (j < text.size() && (text[j] == ',' || text[j] == ';')) {
            end = j + 1;
            while (end < text.size() && FormulaIsBlank(text[end]))
                ++end;
        } else if (space) {
            end = j;
        }
        // No separator starts here, so one character is copied. A run of tabs or line breaks with
        // no space in it and no comma or semicolon after it thus stays inside the piece.
        if (end == std::string::npos) {
            piece += text[i];
            ++i;
            continue;
        }
        pieces.push_back(std::move(piece));
        piece.clear();
        separated = true;
        i = end;
    }
    pieces.push_back(std::move(piece));
    if (separated && pieces.front().empty())
        pieces.erase(pieces.begin());
    // An empty text arrives here as one empty piece and leaves as none, which makes SplitText skip
    // the cell.
    if (!pieces.empty() && pieces.back().empty())
        pieces.pop_back();
    return pieces;
}

// Only a leading "=", ">", ">=", "<", "<=" or "<>" is a comparison sign;
// without one the whole piece is compared with "=".
void FormulaSign(const std::string& piece, std::string& sign, std::string& operand)
{
    std::size_t length = 0;
    // Two-character signs are tested first; otherwise ">=5" would be cut into ">" and "=5". "<>5"
    // gives "<>" and "5", "abc" gives "=" and "abc".
    if (piece.compare(0, 2, ">=") == 0 || piece.compare(0, 2, "<=") == 0 || piece.compare(0, 2, "<>") == 0)
        length = 2;
    else if (!piece.empty() && (piece[0] == '>' || piece[0] == '<' || piece[0] == '='))
        length = 1;
    sign = length ? piece.substr(0, length) : std::string("=");
    operand = piece.substr(length);
}

}  // namespace

std::string CProduceFormula::ReplaceString(const std::string& text) const
{
    return Tessilon::SqlEscape(Connection(), text);
}

// Turns one cell into one SQL condition and the same statement in words, appended to the two lists
// together so that their indexes match. The data type, the input type and the number of pieces
// choose the form of the condition; an empty cell adds nothing.
void CProduceFormula::SplitText(const std::string& tableId, const CCell* cell, std::vector<std::string>& conditions,
                                std::vector<std::string>& readable) const
{
    if (!cell)
        return;
    const std::vector<std::string> pieces = FormulaPieces(cell->GetText());
    if (pieces.empty())
        return;
    const std::string field = m_bQualify ? tableId + "." + cell->GetName() : cell->GetName();
    const std::string label = cell->GetDescription();
    const int type = cell->GetDataType();
    const int input = cell->GetInputType();
    std::string condition;
    std::string words;

    auto compare = [&](const std::string& piece) {
        std::string sign, operand;
        FormulaSign(piece, sign, operand);
        condition = "(" + field + sign + "'" + ReplaceString(operand) + "')";
        words = "(" + label + sign + operand + ")";
    };
    // The upper bound itself is left out: "10 20" gives (f>='10') and (f<'20'). Pieces after the
    // second are ignored.
    auto range = [&](const char* joint) {
        condition = "(" + field + ">='" + ReplaceString(pieces[0]) + "')" + joint + "(" + field + "<'" +
                    ReplaceString(pieces[1]) + "')";
        words = "(" + label + ">=" + pieces[0] + ") 和 (" + label + "<" + pieces[1] + ")";
    };
    // The outer brackets are needed because GetFormula joins conditions with And, which binds
    // tighter than OR: "3,7" in a cell of input type 10 gives ((f = '3') OR (f = '7')).
    auto alternatives = [&](const char* before, const char* after, const char* word) {
        condition = "(";
        words = "(";
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            if (i) {
                condition += " OR ";
                words += " 或 ";
            }
            condition += "(" + field + before + ReplaceString(pieces[i]) + after + ")";
            words += label + word + pieces[i];
        }
        condition += ")";
        words += ")";
    };

    if (type == 1) {
        if (pieces.size() == 1)
            compare(pieces[0]);
        else
            range(" and ");
    } else if (type == 3) {
        if (pieces.size() >= 2) {
            range(" AND ");
        } else if (pieces[0].find_first_of("<>") != std::string::npos) {
            compare(pieces[0]);
        } else {
            // A single value without < or > matches as a prefix: "2008" finds the values beginning
            // with it, such as "2008-05".
            condition = "(" + field + " LIKE '" + ReplaceString(pieces[0]) + "%')";
            words = "(" + label + "以" + pieces[0] + "开头)";
        }
    } else if (input == 10 || input == 11) {
        alternatives(" = '", "'", "等于");
    } else {
        alternatives(" LIKE '%", "%'", "中包含");
    }
    conditions.push_back(std::move(condition));
    readable.push_back(std::move(words));
}

// Rebuilds m_strFormula from the cells of all loaded tables as one flat And chain. The readable
// texts are collected only because SplitText fills both lists, and are dropped. When no cell gives
// a condition the formula stays empty.
void CProduceFormula::GetFormula()
{
    m_strFormula.clear();
    std::vector<std::string> conditions, readable;
    for (CTable* table : m_vecTables) {
        if (!table)
            continue;
        for (int row = 0; row < table->GetInnerRowCount(); ++row)
            for (int col = 0; col < table->GetColumnCount(); ++col) {
                const CCell* cell = table->GetCellPtr(row, col);
                if (cell && cell->IsEffective() && cell->IsStore())
                    SplitText(table->GetTableID(), cell, conditions, readable);
            }
    }
    for (std::size_t i = 0; i < conditions.size(); ++i) {
        if (i)
            m_strFormula += " And ";
        m_strFormula += conditions[i];
    }
}

// Tests m_strFormula as it stands, so GetFormula must run first after an edit. Returns 1 for an
// empty formula without asking for a connection, and 0 when there is no connection or a query
// throws.
int CProduceFormula::CheckFormula()
{
    if (m_strFormula.empty())
        return 1;
    mysqlpp::Connection* connection = Connection();
    if (!connection)
        return 0;
    try {
        for (CTable* table : m_vecTables) {
            if (!table)
                continue;
            // The rows are thrown away; what counts is whether the database accepts the whole
            // formula against this table.
            Tessilon::SqlStore(connection,
                               "select * from " + SqlIdentifier(table->GetTableID()) + " where " + m_strFormula);
        }
    } catch (const std::exception&) {
        return 0;
    }
    return 1;
}

}  // namespace Tessilon
