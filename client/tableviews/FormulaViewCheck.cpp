// The syntax check of the formula view: each section of the editor text is
// compiled as the calculation or audit would compile it, and every error goes
// to the output pane with the editor line it belongs to.
//
// The engine's error reporter is a plain function of the process, so the
// view whose check runs is kept in a file-local pointer for the duration of
// the check; checks never nest.

#include "client/tableviews/FormulaView.h"

#include <sstream>

#include <QApplication>

#include <Qsci/qsciscintillabase.h>

#include "client/document/QuorbinDoc.h"
#include "client/tableviews/FormulaText.h"
#include "client/tableviews/ScintillaWnd.h"
#include "common/config/Config.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "platform/ui/WaitCursor.h"
#include "report/formulaset/NewTaskScript.h"
#include "report/script/ScriptFhEngine.h"
#include "script/ScriptErrorReport.h"
#include "table/Table.h"

namespace Quarne {

using Sci = QsciScintillaBase;

namespace {

CFormulaView* g_checkingFormulaView = nullptr;

// The bytes of the UTF-8 line before the token, whose offset the engine
// counts in UTF-16 units.
std::size_t FormulaCheckTokenBytes(const std::string& line, int units)
{
    std::size_t pos = 0;
    while (pos < line.size() && units > 0) {
        const auto lead = static_cast<unsigned char>(line[pos]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units -= length == 4 ? 2 : 1;
        pos = std::min(pos + length, line.size());
    }
    return pos;
}

// The syntax error of the formula compiler, the one error it reports at the
// end of a line; every other error lies at the node it is about.
constexpr char kFormulaSyntaxError[] = "语法错误";

// One line of a text: its GBK length without the line end, the GBK length
// without trailing blanks, and the width of its line end (0 for a last line
// without one).
struct FormulaCheckLine {
    int length = 0;
    int trimmed = 0;
    int breakWidth = 0;
};

// The 1-based line of the text; false when the text has no such line.
bool FormulaCheckLineAt(const std::string& text, int line, FormulaCheckLine& out)
{
    std::size_t begin = 0;
    for (int i = 1; i < line; ++i) {
        const std::size_t end = text.find_first_of("\r\n", begin);
        if (end == std::string::npos)
            return false;
        begin = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);
    }
    if (begin > text.size())
        return false;
    const std::size_t end = std::min(text.find_first_of("\r\n", begin), text.size());
    const std::string_view body = std::string_view(text).substr(begin, end - begin);
    out.length = static_cast<int>(Text::GbkLength(body));
    const std::size_t last = body.find_last_not_of(" \t");
    out.trimmed = last == std::string_view::npos ? 0 : static_cast<int>(Text::GbkLength(body.substr(0, last + 1)));
    out.breakWidth = 0;
    if (end < text.size())
        out.breakWidth = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1;
    return true;
}

// The line an error of the formula compiler belongs to. A syntax error is
// reported at the line break that ends its line: with the number of the
// next line and the columns of the break, just past the end of its own
// line. Only such an error is shown on the line the break ends, where the
// user has to look; an empty line never holds one. At the end of a text
// without a last line break the error keeps the position of the last token,
// on its own line.
int FormulaCheckErrorLine(const std::string& text, const Mirelda::FormulaError& error)
{
    const Mirelda::TokenPosition& at = error.getPosition();
    const int line = std::max(at.line, 1);
    FormulaCheckLine above, own;
    if (line < 2 || error.getMessage() != kFormulaSyntaxError || !FormulaCheckLineAt(text, line - 1, above))
        return line;
    const bool atBreak = above.length > 0 && above.length + 1 == at.firstColumn &&
        above.breakWidth == at.lastColumn - at.firstColumn + 1;
    const bool atLastToken = FormulaCheckLineAt(text, line, own) && own.breakWidth == 0 && own.trimmed == at.lastColumn;
    return atBreak && !atLastToken ? line - 1 : line;
}

}  // namespace

bool CFormulaView::UsesFormulaLanguage() const
{
    Config* config = m_pDoc ? m_pDoc->GetConfig() : nullptr;
    return (config ? config->GetString("default.script.language", "formula") : std::string("formula")) == "formula";
}

void CFormulaView::CheckSyntax()
{
    CScriptFhEngine* engine = m_pDoc ? m_pDoc->GetScriptEngine() : nullptr;
    if (!engine || !m_pOutput) {
        (void)MessageBox("系统错误,无法检查!", {}, MB_OK | MB_ICONERROR);
        return;
    }
    CWaitCursor wait;
    if (IFormulaViewHost* host = FindHost())
        host->OpenOutputPane();
    m_nErrorCount = 0;
    m_pOutput->SetReadOnly(false);
    m_pOutput->SetText("");
    m_pOutput->AppendText("正在检查语法...\n");
    m_pEditor->SendEditor(Sci::SCI_MARKERDELETEALL, 1);
    g_checkingFormulaView = this;
    const ScriptErrorReporter previous = CScriptEngine::GetErrorReporter();
    CScriptEngine::SetErrorReporter(&CFormulaView::OnScriptError);

    const std::string text = m_pEditor->GetText();
    const std::vector<CTable*> tables = Tables();
    if (m_nNode == FORMULA_NODE_COMMON) {
        const std::string script = CScriptEngine::PredealScript(text);
        if (CompiledScript* compiled = engine->Compile(script.c_str(), "公用脚本", 1))
            engine->DestroyScript(compiled);
    } else if (m_nNode == FORMULA_NODE_CROSS) {
        CheckTableText(nullptr, text, 1);
    } else if (m_nNode == FORMULA_NODE_ALL) {
        for (const FormulaSection& section : CutFormulaSections(text, tables))
            if (section.matched)
                CheckTableText(section.table, text.substr(section.body, section.end - section.body), section.bodyLine);
    } else if (m_nNode >= 0 && m_nNode < static_cast<int>(tables.size())) {
        CheckTableText(tables[static_cast<std::size_t>(m_nNode)], text, 1);
    }

    m_pOutput->AppendText(Format("\n语法检查完毕, 共%d条错误。", m_nErrorCount).c_str());
    m_pOutput->SetReadOnly(true);
    CScriptEngine::SetErrorReporter(previous);
    g_checkingFormulaView = nullptr;
    if (m_nErrorCount == 0)
        QApplication::beep();
}

void CFormulaView::CheckTableText(CTable* table, const std::string& text, int firstLine)
{
    if (m_nFilter == KIND_CALC || m_nFilter == KIND_AUDIT) {
        CompileSection(table, m_nFilter, text, firstLine);
        return;
    }
    for (const FormulaKindPart& part : SplitFormulaKindsForCheck(text))
        CompileSection(table, part.kind, part.text, firstLine + part.firstLine - 1);
}

void CFormulaView::CompileSection(CTable* table, int kind, const std::string& text, int firstLine)
{
    const std::string name =
        (table ? table->GetTableID() + ":" : std::string("表间公式:")) + (kind == KIND_AUDIT ? "审核公式" : "运算公式");
    if (UsesFormulaLanguage() && m_pDoc->GetFormulaCompiler())
        CompileThroughFormulaCompiler(table, kind, text, firstLine, name);
    else
        CompileFramed(table, kind, text, firstLine, name);
}

void CFormulaView::CompileThroughFormulaCompiler(CTable* table, int kind, const std::string& text, int firstLine,
                                                 const std::string& name)
{
    Mirelda::FormulaCompiler* compiler = m_pDoc->GetFormulaCompiler();
    Mirelda::FormulaEngine* formulas = compiler->getFormulaEngine();
    formulas->setDefaultTable(table);
    formulas->setAudit(kind == KIND_AUDIT);
    std::vector<std::unique_ptr<Mirelda::ScriptPart>> parts;
    compiler->split(text.c_str(), 0, parts);
    CScriptFhEngine* engine = m_pDoc->GetScriptEngine();
    for (auto& part : parts) {
        // A part after a marker starts with the marker line's line break, so
        // its first line is the marker's line; the first part's is line 1.
        const int partLine = firstLine + (part->line == 0 ? 0 : part->line - 1);
        if (!part->formula) {
            // Script parts are compiled on their own, so that their errors
            // keep the lines of the editor.
            CompileFramed(table, kind, part->text, partLine, name);
            continue;
        }
        const std::string source = part->text;
        std::vector<std::unique_ptr<Mirelda::ScriptPart>> one;
        one.push_back(std::move(part));
        std::ostringstream declarations;
        std::ostringstream body;
        compiler->toJavaScript(one, declarations, body);
        std::vector<Mirelda::FormulaError*> errors;
        formulas->detachErrors(errors);
        for (Mirelda::FormulaError* error : errors) {
            ReportError(name, partLine + FormulaCheckErrorLine(source, *error) - 1,
                        std::max(error->getPosition().firstColumn, 1), error->getMessage());
            delete error;
        }
        if (declarations.str().find_first_not_of(" \t\r\n") != std::string::npos) {
            const std::string script = CScriptEngine::PredealScript(declarations.str());
            if (CompiledScript* compiled = engine->Compile(script.c_str(), name.c_str(), partLine))
                engine->DestroyScript(compiled);
        }
        if (body.str().find_first_not_of(" \t\r\n") != std::string::npos)
            CompileFramed(table, kind, body.str(), partLine, name);
    }
}

void CFormulaView::CompileFramed(CTable* table, int kind, const std::string& script, int firstLine,
                                 const std::string& name)
{
    std::string framed;
    bool frameLine = true;
    if (kind == KIND_AUDIT)
        framed = table ? "with(audit){with(" + table->GetTableID() + "){\n" + script + "\n}}"
                       : "with(audit){\n" + script + "\n}";
    else if (table)
        framed = "with(" + table->GetTableID() + "){\n" + script + "\n}";
    else {
        framed = script;
        frameLine = false;
    }
    CScriptFhEngine* engine = m_pDoc->GetScriptEngine();
    const std::string text = CScriptEngine::PredealScript(framed);
    if (CompiledScript* compiled = engine->Compile(text.c_str(), name.c_str(), frameLine ? firstLine - 1 : firstLine))
        engine->DestroyScript(compiled);
}

void CFormulaView::OnScriptError(JSContext* /*cx*/, const char* message, const ScriptErrorReport* report)
{
    CFormulaView* view = g_checkingFormulaView;
    if (!view || !report || report->isWarning)
        return;
    // Columns shown count the GBK bytes before the token, from 1.
    int column = report->column + 1;
    if (!report->lineText.empty()) {
        const std::size_t offset = FormulaCheckTokenBytes(report->lineText, report->tokenOffset);
        column = static_cast<int>(Text::GbkLength(std::string_view(report->lineText).substr(0, offset))) + 1;
    }
    view->ReportError(report->fileName, report->line, column,
                      report->message.empty() && message ? std::string(message) : report->message);
}

void CFormulaView::ReportError(const std::string& name, int line, int column, const std::string& message)
{
    // The state of the output line is the editor line in full: a text of
    // more than 65,535 lines still leads back to its line.
    const long outputLine = m_pOutput->SendEditor(Sci::SCI_GETLINECOUNT) - 1;
    m_pOutput->AppendText(Format("%s(第%d行,第%d列)==> %s\n", name.c_str(), line, column, message.c_str()).c_str());
    m_pOutput->SendEditor(Sci::SCI_SETLINESTATE, static_cast<unsigned long>(outputLine), static_cast<long>(line));
    if (line >= 1)
        m_pEditor->SendEditor(Sci::SCI_MARKERADD, static_cast<unsigned long>(line - 1), 1);
    ++m_nErrorCount;
}

}  // namespace Quarne
