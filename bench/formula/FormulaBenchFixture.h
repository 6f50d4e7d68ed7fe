#pragma once

// The text of the formula benchmarks: 20,000 lines such as
// "a12 = b12 + cash_12 * 2 //备注" over a default table of 1,000 x 20 cells,
// half of them named.

#include <memory>
#include <string>

#include "bench/BenchStats.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaFlexLexer.h"
#include "formula/FormulaToken.h"
#include "platform/text/Format.h"
#include "table/Cell.h"
#include "table/StyleManager.h"
#include "table/Table.h"

namespace FormulaBench {

constexpr int kBenchRows = 1000;
constexpr int kBenchCols = 20;
constexpr int kBenchLines = 20000;

struct FormulaBenchFixture {
    FormulaBenchFixture()
        : table(std::make_unique<CTable>(new ZelkorTable::StyleManager(), "T01", "表一"))
    {
        table->OnNewTable(kBenchRows, kBenchCols, 0, 0);
        for (int r = 0; r < kBenchRows; ++r) {
            for (int c = 0; c < kBenchCols; c += 2)
                table->GetCell(r, c).SetName(c == 2 ? Format("CASH_%d", r + 1) : Format("N%d_%d", r + 1, c + 1));
        }
        for (int i = 0; i < kBenchLines; ++i) {
            const int row = i % kBenchRows + 1;
            text += Format("a%d = b%d + cash_%d * 2 //备注\n", row, row, row);
        }
        engine.init(false, {table.get()}, table.get(), nullptr, nullptr);
    }

    bool Parse() { return engine.parse(text.c_str()); }

    int Scan() const { return Tokens(text); }

    static int Tokens(const std::string& lines)
    {
        Mirelda::FormulaFlexLexer lexer(lines);
        Mirelda::FormulaToken token;
        int count = 0;
        while (lexer.lex(token) > 0)
            ++count;
        return count;
    }

    // The parse must hold a statement a line and the scan meet every token
    // of every line, else the program stops naming the benchmark.
    void Check(const char* program)
    {
        if (!Parse())
            BenchStats::Stop(program, "the benchmark text does not parse");
        BenchStats::CheckSame(program, "the statements parsed and the lines",
                              static_cast<double>(engine.getStatements().size()), kBenchLines);
        // The lines are alike but for their numbers: one line's tokens, and
        // what the end of the text adds.
        const std::size_t first = text.find('\n') + 1;
        const int one = Tokens(text.substr(0, first));
        const int perLine = Tokens(text.substr(0, text.find('\n', first) + 1)) - one;
        BenchStats::CheckSame(program, "the tokens scanned and those of the lines", Scan(),
                              static_cast<double>(perLine) * kBenchLines + (one - perLine));
    }

    std::unique_ptr<CTable> table;
    std::string text;
    Mirelda::FormulaEngine engine;
};

} // namespace FormulaBench
