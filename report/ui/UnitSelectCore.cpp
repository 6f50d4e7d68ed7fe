/*
 * Keeps a set of selected unit keys and changes it by commands, by a condition run as a script for
 * each unit, or lets a caller step through the nodes by regular expression. For a query,
 * LoadConditions fills the choices, ResolveCondition turns the chosen one into a formula and
 * RunQuery translates, compiles and evaluates it after loading each unit into the tables. The
 * compiled script is cached and marked in its engine, so that a repeat can skip compilation. For a
 * search, StartFind must come before FindNext, which moves cursors over a snapshot of the node
 * pointers.
 */
#include "report/ui/UnitSelectCore.h"

#include <atomic>
#include <exception>
#include <memory>

#include <boost/regex/icu.hpp>

#include "common/config/Config.h"
#include "formula/DefaultFormulaFunctionFactory.h"
#include "formula/FormulaCompiler.h"
#include "formula/FormulaEngine.h"
#include "formula/FormulaError.h"
#include "formula/FormulaJsText.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "platform/ui/MessageSink.h"
#include "report/ui/LoadTableData.h"
#include "script/ScriptEngine.h"
#include "script/ScriptValue.h"
#include "table/Table.h"

namespace Report {
namespace {

// The compiled pattern, or null after the message.
std::unique_ptr<boost::u32regex> UnitSelectPattern(const std::string& text, bool matchCase)
{
    try {
        const auto flags =
            matchCase ? boost::regex_constants::perl : boost::regex_constants::perl | boost::regex_constants::icase;
        // Throws on a pattern Boost cannot parse; the handler turns that into the message and a
        // null result.
        return std::make_unique<boost::u32regex>(boost::make_u32regex(text, flags));
    } catch (const std::exception&) {
        (void)MessageBox(Format("查找内容不是有效的正则表达式: %s", text.c_str()), {}, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
}

// With `whole` the pattern must cover the entire value: "12" is found in "1203" by the search but
// does not match it as a whole. An empty value never matches, so ".*" does not stop on a node
// without a name.
bool UnitSelectMatches(const std::string& value, const boost::u32regex& pattern, bool whole)
{
    if (value.empty())
        return false;
    try {
        return whole ? boost::u32regex_match(value, pattern) : boost::u32regex_search(value, pattern);
    } catch (const std::exception&) {
        // Too complex to finish, or not UTF-8: no match.
        return false;
    }
}

// Errors of the scripts a query runs are the query's answer (the unit stays
// out), not messages: no reporter while it runs.
class QuietScriptErrors {
public:
    QuietScriptErrors() : m_previous(CScriptEngine::GetErrorReporter()) { CScriptEngine::SetErrorReporter(nullptr); }
    // Restoring in the destructor covers the early returns of the query as well.
    ~QuietScriptErrors() { CScriptEngine::SetErrorReporter(m_previous); }
    QuietScriptErrors(const QuietScriptErrors&) = delete;
    QuietScriptErrors& operator=(const QuietScriptErrors&) = delete;

private:
    ScriptErrorReporter m_previous;
};

}  // namespace

// Only a reference is kept, so the set must outlive the core.
CUnitSelectCore::CUnitSelectCore(std::set<std::string>& selection) : m_selection(selection) {}

CUnitSelectCore::~CUnitSelectCore()
{
    ForgetQuery();
}

// Asks the engine for the marker property and compares its number with the stored serial. A
// cleared engine no longer has the marker, and the stored script pointer must then not be used.
// The engine object itself must still exist.
bool CUnitSelectCore::IsQueryEngineIntact() const
{
    if (!m_query.script || !m_query.engine)
        return false;
    CScriptValue marker;
    return m_query.engine->GetProperty(m_query.marker.c_str(), &marker) && marker.IsInt() &&
           marker.GetInt() == m_query.serial;
}

CompiledScript* CUnitSelectCore::ReusableQuery(const std::string& condition, const std::vector<CTable*>& tables,
                                               const std::string& tableId, CScriptEngine& engine)
{
    // The engine pointers are compared first, so the stored engine is only asked for its marker
    // when it is the one the caller has just passed in. Tables are compared by address and order:
    // the same tables in another order compile anew.
    if (m_query.engine != &engine || m_query.condition != condition || m_query.tableId != tableId ||
        m_query.tables != tables)
        return nullptr;
    return IsQueryEngineIntact() ? m_query.script : nullptr;
}

void CUnitSelectCore::ForgetQuery()
{
    // A cleared engine took the script with it; a script of another engine
    // than the one at hand is left to that engine.
    if (IsQueryEngineIntact()) {
        m_query.engine->DestroyScript(m_query.script);
        // Without this the engine's global object would gain one more marker with every new
        // condition.
        m_query.engine->RemoveGlobal(m_query.marker.c_str());
    }
    m_query = CompiledQuery();
}

void CLoaderQuerySource::LoadUnit(const std::string& key)
{
    // Without a loader the tables stay as they are. The results of both calls are dropped, so the
    // query goes on to evaluate the unit either way.
    if (!m_pLoader)
        return;
    (void)m_pLoader->ClearAllTableData();
    (void)m_pLoader->LoadAllTableData(key.c_str());
}

std::vector<CUnitSelectCore::Node*> CUnitSelectCore::AllNodes() const
{
    std::vector<Node*> nodes;
    if (m_pBuilder)
        m_pBuilder->GetAllNodes(nodes);
    return nodes;
}

void CUnitSelectCore::SelectAll()
{
    // Starting from empty also drops keys that the builder no longer has.
    m_selection.clear();
    for (const Node* node : AllNodes())
        if (node && !node->code.empty())
            m_selection.insert(node->code);
}

void CUnitSelectCore::ClearAll()
{
    m_selection.clear();
}

void CUnitSelectCore::Invert()
{
    // Built aside because the loop still reads the old selection. Keys without a node are lost:
    // with nodes A, B, C and the selection {A, X} the result is {B, C}.
    std::set<std::string> inverted;
    for (const Node* node : AllNodes())
        if (node && !node->code.empty() && !m_selection.count(node->code))
            inverted.insert(node->code);
    m_selection.swap(inverted);
}

// With root "01", node "02" under "01" and node "03" under "02", the result is {"01", "02"}. Keys
// found in more than one way collapse in the set.
std::set<std::string> CUnitSelectCore::FirstTwoLevelKeys() const
{
    std::set<std::string> keys;
    if (!m_pBuilder)
        return keys;
    std::list<Node*> roots;
    m_pBuilder->GetRootNodes(roots);
    std::set<std::string> rootKeys;
    // Roots with an empty code are left out, as an empty key here would match every node that has
    // an empty parent code.
    for (const Node* root : roots)
        if (root && !root->code.empty())
            rootKeys.insert(root->code);
    // Children are found through their parent codes in all nodes, as the
    // roots' child lists of some builders are filled lazily.
    for (const Node* node : AllNodes()) {
        if (!node || node->code.empty())
            continue;
        if (rootKeys.count(node->code) || rootKeys.count(node->parentCode))
            keys.insert(node->code);
    }
    // Adds children known only through a root's child list, whose parent code does not name the
    // root.
    for (const Node* root : roots)
        if (root)
            for (const Node* child : root->children)
                if (child && !child->code.empty())
                    keys.insert(child->code);
    // Covers roots that the builder does not list among all nodes.
    keys.insert(rootKeys.begin(), rootKeys.end());
    return keys;
}

// Units below the second level drop out of the selection: with the keys {01, 02} and the selection
// {01, 03} the result is {02}.
void CUnitSelectCore::InvertSecondLevel()
{
    std::set<std::string> inverted;
    for (const std::string& key : FirstTwoLevelKeys())
        if (!m_selection.count(key))
            inverted.insert(key);
    m_selection.swap(inverted);
}

std::string CUnitSelectCore::CountText() const
{
    return Format("已选择%d个单位", static_cast<int>(m_selection.size()));
}

void CUnitSelectCore::LoadConditions(const std::string& taskDir)
{
    m_items.clear();
    m_conditions.clear();
    m_items.push_back({"......", kBuildCondition});
    Config store;
    store.Attach(Format("%s/UnitCondition.properties", taskDir.c_str()).c_str());
    for (const auto& [name, formula] : store) {
        // Every entry is kept here, also one without a name, whose formula is at the same time the
        // text of its combo item.
        m_conditions.emplace_back(name, formula);
        if (name.empty())
            m_items.push_back({formula, kFormulaCondition});
        else
            m_items.push_back({"<" + name + ">", kNamedCondition});
    }
}

std::string CUnitSelectCore::NamedCondition(const std::string& name) const
{
    // The first entry with the name wins.
    for (const auto& [key, formula] : m_conditions)
        if (key == name)
            return formula;
    return {};
}

CUnitSelectCore::QueryResult CUnitSelectCore::ResolveCondition(int index, const std::string& itemText, int itemData,
                                                               const std::string& typed,
                                                               std::string& condition) const
{
    condition.clear();
    if (index < 0) {
        condition = std::string(Text::Trim(typed));
        if (condition.empty()) {
            (void)MessageBox("单位条件不能为空");
            return QueryResult::Empty;
        }
        return QueryResult::Done;
    }
    if (itemData == kBuildCondition || itemText.empty())
        return QueryResult::Stopped;
    condition = itemText;
    if (condition.front() == '<') {
        // "<A>" gives begin = 1 and end = 1, so the name is "A"; "<<A>>" gives 2 and 2 and the
        // same name. For "<>" end is 0 and begin 1, and for "<<" begin is npos; both give an empty
        // name instead of a bad substr.
        std::size_t begin = condition.find_first_not_of('<');
        std::size_t end = condition.find_last_not_of('>');
        const std::string name =
            begin == std::string::npos || end == std::string::npos || end < begin
                ? std::string()
                : condition.substr(begin, end - begin + 1);
        condition = std::string(Text::Trim(NamedCondition(name)));
        if (condition.empty()) {
            (void)MessageBox("单位条件不能为空");
            return QueryResult::Empty;
        }
    }
    return QueryResult::Done;
}

bool CUnitSelectCore::BuildQueryScript(const std::string& condition, const std::vector<CTable*>& tables,
                                       const std::string& tableId, std::string& script)
{
    Mirelda::DefaultFormulaFunctionFactory functions;
    const Properties settings;
    Mirelda::FormulaCompiler compiler(true, tables, &functions, &settings);
    // The condition needs a complete statement around it to be translated. The assignment is only
    // filler: just the head of the resulting if is used and the cell is never written.
    const std::string formula = "IF " + condition + " then " + tableId + "[a1] = 10";
    std::string declarations;
    std::string body;
    compiler.toJavaScript(formula, declarations, body);
    std::vector<Mirelda::FormulaError*> errors;
    // The errors are owned here once detached. After the loop the vector holds dangling pointers,
    // and only its emptiness may still be tested.
    compiler.getFormulaEngine()->detachErrors(errors);
    for (Mirelda::FormulaError* error : errors)
        delete error;
    std::string head = Mirelda::FormulaJsIfHead(body);
    // Only the boolean true selects: a condition of a number or a text ("1",
    // "x") would pass JavaScript's if, so the test is made strict.
    if (head.size() > 4 && head.rfind("if(", 0) == 0 && head.back() == ')')
        head = "if((" + head.substr(3, head.size() - 4) + ") === true)";
    // The flag is reset at the start because the same compiled script runs for each unit, and the
    // closing "bFlag;" makes it the value of the script.
    script = "bFlag = false;\n" + head + "{bFlag = true;} bFlag;\n";
    return errors.empty();
}

// The selection is touched only after compilation and the first cancel check, so the earlier exits
// need no restoring. Afterwards the tables hold the data of the last unit loaded, not what they
// held before.
CUnitSelectCore::QueryResult CUnitSelectCore::RunQuery(const std::string& condition,
                                                       const std::vector<CTable*>& tables,
                                                       const std::string& tableId, CScriptEngine& engine,
                                                       IUnitQuerySource& source, IUnitQueryProgress* progress)
{
    const std::vector<std::string> units = source.GetUnits();
    // The first 10 positions stand for the compilation: 50 units give a range of 0 to 60, the loop
    // starts at 10 and its 50 steps end at 60.
    if (progress)
        progress->Open(static_cast<int>(units.size()) + 10);
    QuietScriptErrors quiet;
    // The helpers the compiled conditions call (formula_abs of "<=" and
    // ">="), which an engine set up for the tables alone lacks; defined once,
    // since defining them anew makes the engine drop what it compiled.
    CScriptValue helper;
    if (!engine.GetProperty("formula_abs", &helper) || helper.IsUndefined()) {
        std::string ignored;
        (void)engine.Eval("", Mirelda::FormulaCompiler::getFormulaCommonJavaScript(), ignored);
    }
    CompiledScript* compiled = ReusableQuery(condition, tables, tableId, engine);
    // Whether the script stays compiled after the run.
    bool kept = compiled != nullptr;
    if (!compiled) {
        if (&engine == m_query.engine)
            ForgetQuery();
        else
            m_query = CompiledQuery();
        std::string script;
        // A condition the formula compiler refused is compiled all the same:
        // its script then fails and the message shows it.
        const bool translated = BuildQueryScript(condition, tables, tableId, script);
        compiled = translated ? engine.Compile(CScriptEngine::PredealScript(script).c_str(), "", 0) : nullptr;
        if (!compiled) {
            // The progress window goes first, so that it does not stay open beside the message
            // box.
            if (progress)
                progress->Close();
            (void)MessageBox("公式错：\n" + script);
            return QueryResult::CompileError;
        }
        // Shared by all cores in the process, so two cores using one engine never take each
        // other's marker for their own.
        static std::atomic<int> s_nQuerySerial{0};
        const int serial = ++s_nQuerySerial;
        const std::string marker = "UnitSelectQuery" + std::to_string(serial);
        // Without a marker the script could not be recognised later, so it is then not cached and
        // `release` destroys it at the end of this run.
        kept = engine.SetGlobalHandle(marker.c_str(), serial) != 0;
        if (kept)
            m_query = CompiledQuery{&engine, compiled, marker, serial, condition, tableId, tables};
    }
    // Has to be called on each way out from here on; it leaves a cached script alone, which now
    // belongs to m_query.
    auto release = [&] {
        if (!kept)
            engine.DestroyScript(compiled);
    };
    if (progress)
        progress->SetPos(10);
    if (progress && progress->Cancelled()) {
        release();
        progress->Close();
        return QueryResult::Cancelled;
    }
    std::set<std::string> former;
    // Empties the selection and keeps the old one for a cancel in a single step.
    former.swap(m_selection);
    for (const std::string& key : units) {
        // The load must precede the evaluation, as the script reads the tables. A cancel seen in
        // between leaves this unit unevaluated.
        source.LoadUnit(key);
        if (progress) {
            progress->Step();
            if (progress->Cancelled()) {
                m_selection.swap(former);
                release();
                progress->Close();
                return QueryResult::Cancelled;
            }
        }
        CScriptValue value;
        // A script that fails for a unit counts as false, so the unit stays out and the query
        // continues.
        if (engine.Eval(compiled, &value) && value.IsTrue())
            m_selection.insert(key);
    }
    release();
    if (progress) {
        progress->SetPos(static_cast<int>(units.size()) + 10);
        progress->Close();
    }
    return QueryResult::Done;
}

void CUnitSelectCore::StartFind()
{
    m_nCodeCursor = 0;
    m_nNameCursor = 0;
    m_bCodePass = true;
    m_bFindStarted = true;
    // Found indices refer to this copy. It holds the node pointers only, so StartFind has to be
    // called again once the builder has replaced its nodes.
    m_findNodes = AllNodes();
}

int CUnitSelectCore::FindNext(const std::string& text, bool matchCase, bool wholeWord, bool down)
{
    const std::string pattern(Text::Trim(text));
    if (pattern.empty() || !m_bFindStarted)
        return -1;
    bool bad = false;
    int found = -1;
    // Once the key pass has closed, later calls search names only, until the next StartFind.
    if (m_bCodePass)
        found = FindPass(pattern, matchCase, wholeWord, down, false, bad);
    // An invalid pattern skips the name pass, which would show the same message again.
    if (found < 0 && !bad)
        found = FindPass(pattern, matchCase, wholeWord, down, true, bad);
    return found;
}

int CUnitSelectCore::FindPass(const std::string& text, bool matchCase, bool wholeWord, bool down, bool byName,
                              bool& bad)
{
    const auto pattern = UnitSelectPattern(text, matchCase);
    if (!pattern) {
        bad = true;
        return -1;
    }
    const int count = static_cast<int>(m_findNodes.size());
    const auto field = [&](int index) -> const std::string& {
        return byName ? m_findNodes[index]->name : m_findNodes[index]->code;
    };
    const auto usable = [&](int index) { return m_findNodes[index] != nullptr; };
    if (wholeWord) {
        // Forwards, whatever the direction; the key pass stays open.
        int& cursor = byName || m_bWholeWordFromNameCursor ? m_nNameCursor : m_nCodeCursor;
        // A backward search can leave the cursor at -1.
        if (cursor < 0)
            cursor = 0;
        while (cursor < count) {
            const int index = cursor++;
            // The cursor has already moved past the hit, so the next call continues behind it. At
            // the end it stays at count, and further whole-word calls find nothing until it is
            // reset.
            if (usable(index) && UnitSelectMatches(field(index), *pattern, true))
                return index;
        }
        return -1;
    }
    int& cursor = byName ? m_nNameCursor : m_nCodeCursor;
    if (down) {
        // Wraps to the top: with 5 nodes a hit at index 4 leaves the cursor at 5, and the next
        // call starts at 0.
        if (cursor >= count || cursor < 0)
            cursor = 0;
        while (cursor < count) {
            const int index = cursor++;
            if (usable(index) && UnitSelectMatches(field(index), *pattern, false))
                return index;
        }
    } else {
        // Wraps to the last node. With no nodes the cursor becomes -1 and the loop does not run.
        if (cursor < 0 || cursor >= count)
            cursor = count - 1;
        while (cursor >= 0) {
            const int index = cursor--;
            if (usable(index) && UnitSelectMatches(field(index), *pattern, false))
                return index;
        }
    }
    // Reached only when the pass ran out without a hit; a hit returns earlier and keeps the key
    // pass open.
    if (!byName)
        m_bCodePass = false;
    return -1;
}

}  // namespace Report
