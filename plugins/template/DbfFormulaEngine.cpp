/*
 * Turns formula text into a tree and binds its references to open tables. Compile cleans the text,
 * has the scanner make m_tokens from it, then parses those tokens twice: the first pass checks the
 * syntax, the second adds the type checks and leaves m_tree. BindTables and ResolveFields then
 * give each field reference its table, field order and kind. They must follow Compile in that
 * order, and ResolveFields must run again after a new Compile or a new binding. References and
 * nodes are owned by the engine's vectors, while the tree links them by plain pointers.
 */
#include "plugins/template/DbfFormulaEngine.h"

#include "platform/text/Text.h"
#include "plugins/template/DbfFormulaParser.h"
#include "plugins/template/DbfFormulaPlan.h"
#include "plugins/template/DbfFormulaScanner.h"
#include "plugins/template/TextUtil.h"

namespace ZvTemplate {
namespace {

// Counted in GBK bytes after the comment and the label are cut off; a text of exactly this size
// still passes.
constexpr std::size_t kMaxFormulaBytes = 10240;

// A lower class binds tighter. Run shifts an operator when the one on the stack has a higher class
// and otherwise reduces that one first, so equal classes group from the left. In 1+2*3 the "+" (3)
// waits while "*" (2) is shifted and reduced. AND and OR share class 5, so A OR B AND C means (A
// OR B) AND C.
int PrecedenceClass(FOp op)
{
    switch (op) {
    case FOp::Neg: return 1;
    case FOp::Mul: case FOp::Div: case FOp::Like: case FOp::In: return 2;
    case FOp::Plus: case FOp::Minus: return 3;
    case FOp::Eq: case FOp::Ne: case FOp::Lt: case FOp::Le: case FOp::Gt: case FOp::Ge: return 4;
    case FOp::And: case FOp::Or: return 5;
    case FOp::Comma: return 6;
    default: return IsFunctionOp(op) ? 1 : 7;
    }
}

bool TextResultOp(FOp op)
{
    switch (op) {
    case FOp::Left: case FOp::Right: case FOp::Middle: case FOp::Str: case FOp::Varstr: case FOp::Codemean:
    case FOp::Taskid: case FOp::Taskdate: case FOp::Taskname: case FOp::Tablename: case FOp::Idc:
        return true;
    default:
        return false;
    }
}

// In the second pass Reduce refuses these functions when their last argument is a text.
bool AggregateOp(FOp op)
{
    switch (op) {
    case FOp::Sum: case FOp::Max: case FOp::Min: case FOp::Avg: case FOp::Vsum: case FOp::Vmax:
    case FOp::Vmin: case FOp::Vavg: case FOp::Int: case FOp::Vint:
        return true;
    default:
        return false;
    }
}

// Upper-cases the ASCII letters outside quotes, stepping over GBK characters.
void UpperOutsideQuotes(std::string& text)
{
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        char c = text[i];
        if (c == '\'' || c == '"')
            quoted = !quoted;
        else if (!quoted && c >= 'a' && c <= 'z')
            text[i] = static_cast<char>(c - 'a' + 'A');
        // The second byte of a GBK character can lie in the range of a to z; a step of one byte
        // would change it and so turn the character into another one.
        i += GbkCharLength(text, i);
    }
}

}  // namespace

// The kind a node has before binding (field references count as numbers).
int StaticKind(const CDbfFormulaEngine::Node* node)
{
    if (node->ref)
        return node->ref->kind;
    if (TextResultOp(node->op))
        return CDbfFormulaEngine::KIND_TEXT;
    // The left operand decides, as it does in the evaluation: a text on the left makes "+" join
    // texts.
    if (node->op == FOp::Plus || node->op == FOp::Minus)
        return StaticKind(node->first);
    // The first link of a function node is its last written argument, so this is the kind of the
    // "else" value, or of the "then" value when there are two arguments.
    if (node->op == FOp::If && node->first)
        return StaticKind(node->first);
    return CDbfFormulaEngine::KIND_NUMBER;
}

CDbfFormulaEngine::CDbfFormulaEngine() { FormulaKeywordsInit(); }

// Defaulted here and not in the header, because the unique_ptr members need Ref, Node and Plan
// complete to delete them.
CDbfFormulaEngine::~CDbfFormulaEngine() = default;

// Messages pile up, each on a line of its own. Clear leaves m_error alone, so the reasons survive
// a failed Compile.
void CDbfFormulaEngine::AddError(const std::string& message)
{
    m_error += "\r\n" + message + "!";
}

// Drops all that came from the last formula. The bound tables and the period pointer stay, but new
// references hold no tables until ResolveFields runs again.
void CDbfFormulaEngine::Clear()
{
    m_tokens.clear();
    m_refs.clear();
    m_nodes.clear();
    m_tree = nullptr;
    m_fetch.clear();
    // Without this a new tree that happened to get the old one's address would be evaluated with
    // m_fetch pointers to freed references.
    m_fetchFor = nullptr;
    m_plan.reset();
}

int CDbfFormulaEngine::Compile(const std::string& formula)
{
    m_error.clear();
    Clear();
    // The value of a two-argument IF whose condition is false, outside SUM.
    m_ifDefault = 1;

    std::string text = Text::Utf8ToGbk(formula);
    // Cut before the length test, so a long comment does not count against the limit.
    if (std::size_t comment = text.find("//"); comment != std::string::npos)
        text.erase(comment);
    text = StripFormulaLabel(text);
    if (text.size() > kMaxFormulaBytes) {
        AddError("公式超长");
        return 1;
    }
    // Done before the prefixes are looked for, so that "z:" and "h:" are found as well.
    UpperOutsideQuotes(text);
    for (char& c : text)
        if (c == '\t')
            c = ' ';
    if (std::size_t bar = text.find('|'); bar != std::string::npos)
        text.erase(bar);
    // "Z:", optionally after "H:", starts the formula proper.
    std::size_t start = text.find_first_not_of(' ');
    // "H: Z:A+1" becomes "A+1": the search after "H:" lands on position 3, "Z:" matches there and
    // 5 bytes go. An "H:" without a "Z:" after it stays in the text.
    if (start != std::string::npos) {
        std::size_t at = start;
        if (text.compare(at, 2, "H:") == 0)
            at = text.find_first_not_of(' ', at + 2);
        if (at != std::string::npos && text.compare(at, 2, "Z:") == 0)
            text.erase(0, at + 2);
    }
    // The text was cut at its first bar, so this one is the sole bar and marks the end.
    m_text = text + "|";

    Scanner scanner(*this);
    if (!scanner.Run()) {
        AddError("公式未能通过词法检查");
        Clear();
        return 1;
    }
    // The tree of this pass is tested for null and then thrown away with its nodes; the tokens
    // stay as they are for the second pass.
    if (!Parser(*this, false).Run()) {
        AddError("公式未能通过语法检查");
        Clear();
        return 1;
    }
    m_nodes.clear();
    m_tree = Parser(*this, true).Run();
    if (!m_tree) {
        AddError("公式未能通过第二阶段的语法检查");
        Clear();
        return 1;
    }
    return 0;
}

// The engine owns the node. Each is a separate allocation, so pointers to earlier nodes stay valid
// while m_nodes grows.
CDbfFormulaEngine::Node* CDbfFormulaEngine::Parser::NewNode(FOp op)
{
    m_engine.m_nodes.push_back(std::make_unique<Node>());
    Node* node = m_engine.m_nodes.back().get();
    node->op = op;
    return node;
}

// Applies an operator to the values on top of m_values and puts one value back. False means too
// few operands, a wrong number of arguments or, in the second pass, a wrong kind.
bool CDbfFormulaEngine::Parser::Reduce(FOp op)
{
    if (IsFunctionOp(op) || op == FOp::Neg) {
        if (m_values.empty())
            return false;
        Node* node = NewNode(op);
        node->first = m_values.back();
        m_values.pop_back();
        // The comma links run from the last argument back to the first, so inserting at the front
        // restores the written order: MIDDLE(a,b,c) arrives as c, b, a and gives args a, b, c.
        for (Node* arg = node->first; arg; arg = arg->next)
            node->args.insert(node->args.begin(), arg);
        std::size_t count = node->args.size();
        const char* error = nullptr;
        // The evaluation indexes args[1] and args[2] of these functions without a test and relies
        // on these counts.
        if (op == FOp::If && count < 2)
            error = "IF语法错误";
        else if (op == FOp::Left && count != 2)
            error = "LEFT语法错误";
        else if (op == FOp::Right && count != 2)
            error = "RIGHT语法错误";
        else if (op == FOp::Middle && count != 3)
            error = "MIDDLE语法错误";
        else if (m_second && AggregateOp(op) && StaticKind(node->first) == KIND_TEXT)
            error = "函数与其中的参数类型不匹配";
        if (error) {
            m_engine.AddError(error);
            return false;
        }
        m_values.push_back(node);
        return true;
    }
    if (m_values.size() < 2)
        return false;
    Node* right = m_values.back();
    m_values.pop_back();
    Node* left = m_values.back();
    m_values.pop_back();
    // A comma makes no node: it chains the right value to the left one and keeps the right one as
    // the head of the list.
    if (op == FOp::Comma) {
        right->next = left;
        m_values.push_back(right);
        return true;
    }
    Node* node = NewNode(op);
    node->first = left;
    node->second = right;
    m_values.push_back(node);
    return true;
}

// Pairs the references at the outer level of each part and refuses a literal
// beside a single cell (or two literals) of another kind.
bool CDbfFormulaEngine::Parser::TypeCheck() const
{
    const std::vector<Token>& tokens = m_engine.m_tokens;
    // Run calls this on reaching the end marker, so there is at least one token and the
    // subtraction cannot wrap.
    std::size_t begin = 0, end = tokens.size() - 1;  // without the end marker
    bool byParts = !tokens.empty() && tokens[0].op == FOp::If;
    // A formula that starts with IF is checked between that IF's parentheses: token 0 is IF, token
    // 1 its "(", and the loop finds the matching ")".
    if (byParts) {
        begin = 2;
        int depth = 1;
        for (end = 2; end < tokens.size(); ++end) {
            if (tokens[end].op == FOp::LParen)
                ++depth;
            else if (tokens[end].op == FOp::RParen && --depth == 0)
                break;
        }
    }
    auto literal = [](const Ref* r) {
        return r->source == RefSource::Number || r->source == RefSource::Text || r->source == RefSource::Value ||
               r->source == RefSource::Param;
    };
    auto single = [](const Ref* r) { return r->source == RefSource::Field && r->range == RangeForm::Single; };
    const Ref* previous = nullptr;
    int depth = 0;
    for (std::size_t i = begin; i < end && i < tokens.size(); ++i) {
        FOp op = tokens[i].op;
        if (op == FOp::LParen) {
            ++depth;
            continue;
        }
        if (op == FOp::RParen) {
            --depth;
            continue;
        }
        if (depth != 0)
            continue;
        // Each condition and each argument is a part of its own. In IF(A=1,'x','y') the comma
        // keeps the number 1 from being paired with the text 'x'.
        if (byParts && (op == FOp::And || op == FOp::Or || op == FOp::Not || op == FOp::Comma)) {
            previous = nullptr;
            continue;
        }
        if (op != FOp::Ref)
            continue;
        const Ref* current = tokens[i].ref;
        if (previous) {
            bool pair = (literal(previous) && single(current)) || (single(previous) && literal(current)) ||
                        (literal(previous) && literal(current));
            // A field's real kind is known after ResolveFields, so here every field stands for a
            // number.
            int a = previous->source == RefSource::Field ? KIND_NUMBER : previous->kind;
            int b = current->source == RefSource::Field ? KIND_NUMBER : current->kind;
            if (pair && a != b) {
                m_engine.AddError("类型不匹配");
                return false;
            }
        }
        previous = current;
    }
    return true;
}

// Operator-precedence parsing with two stacks, m_ops for waiting operators and m_values for
// finished subtrees. Returns the root, or null when the tokens do not form a formula.
CDbfFormulaEngine::Node* CDbfFormulaEngine::Parser::Run()
{
    const std::vector<Token>& tokens = m_engine.m_tokens;
    // The end mark at the bottom means "nothing waiting" and keeps m_ops.back() valid in the loop
    // below.
    m_ops.assign(1, FOp::End);
    m_values.clear();
    // What may come next: 0 an operand, 1 an operator, 2 only "(".
    int expect = 0;
    for (const Token& token : tokens) {
        FOp op = token.op;
        if (expect == 2 && op != FOp::LParen)
            return nullptr;
        if (expect == 0 && !(op == FOp::Ref || op == FOp::LParen || op == FOp::Neg || IsFunctionOp(op)))
            return nullptr;
        if (expect == 1 && !(IsBinaryOp(op) || op == FOp::Comma || op == FOp::RParen || op == FOp::End))
            return nullptr;
        if (op == FOp::Ref) {
            Node* leaf = NewNode(FOp::Ref);
            leaf->ref = token.ref;
            leaf->kind = token.ref->kind;
            m_values.push_back(leaf);
            expect = 1;
            continue;
        }
        // Prefix operators wait without reducing anything, since their operand is still to come.
        if (op == FOp::LParen || op == FOp::Neg || IsFunctionOp(op)) {
            m_ops.push_back(op);
            expect = IsFunctionOp(op) ? 2 : 0;
            continue;
        }
        // Each turn reduces one waiting operator until the token finds its place. For LEFT(A,2)
        // the ")" first reduces the comma, then meets "(" and applies LEFT to the list.
        for (;;) {
            FOp top = m_ops.back();
            if (op == FOp::RParen) {
                if (top == FOp::End)
                    return nullptr;
                if (top == FOp::LParen) {
                    m_ops.pop_back();
                    if (IsFunctionOp(m_ops.back())) {
                        FOp function = m_ops.back();
                        m_ops.pop_back();
                        if (!Reduce(function))
                            return nullptr;
                    }
                    break;
                }
            } else if (op == FOp::End) {
                if (top == FOp::End) {
                    // More than one value left over means operands that no operator joined.
                    if (m_values.size() != 1 || (m_second && !TypeCheck()))
                        return nullptr;
                    return m_values.back();
                }
                if (top == FOp::LParen)
                    return nullptr;
            } else {
                if (top == FOp::LParen || top == FOp::End) {
                    m_ops.push_back(op);
                    break;
                }
                // Comparisons do not chain: A<B<C is refused, while in (A<B)<C the first is
                // already reduced when the second arrives.
                if (IsComparisonOp(op) && IsComparisonOp(top))
                    return nullptr;
                if (PrecedenceClass(top) > PrecedenceClass(op)) {
                    m_ops.push_back(op);
                    break;
                }
            }
            m_ops.pop_back();
            if (!Reduce(top))
                return nullptr;
        }
        expect = op == FOp::RParen ? 1 : (op == FOp::In ? 2 : 0);
    }
    return nullptr;
}

std::string FormulaTableKey(const std::string& name)
{
    std::string key = Text::AsciiUpper(name);
    std::size_t letters = 0;
    while (letters < key.size() && (static_cast<unsigned char>(key[letters]) >= 0x80 ||
                                    (key[letters] >= 'A' && key[letters] <= 'Z')))
        ++letters;
    if (letters == 0 || letters == key.size())
        return key;
    for (std::size_t i = letters; i < key.size(); ++i)
        if (!Text::IsAsciiDigit(key[i]))
            return key;
    // For "t01" this finds the 1 and erases one zero, giving "T1"; for "T00" no other digit is
    // found and all go, giving "T".
    const std::size_t nonZero = key.find_first_not_of('0', letters);
    key.erase(letters, (nonZero == std::string::npos ? key.size() : nonZero) - letters);
    return key;
}

// Keeps the pointers without owning them, so the map and its tables must outlive their use here. A
// null or empty map, or an unknown key, leaves no default table, and ResolveFields then does
// nothing.
void CDbfFormulaEngine::BindTables(TableMap* tables, const std::string& defaultKey)
{
    m_tables = tables;
    m_default = nullptr;
    if (!tables || tables->empty())
        return;
    auto it = defaultKey.empty() ? tables->begin() : tables->find(defaultKey);
    if (it != tables->end())
        m_default = it->second;
}

void CDbfFormulaEngine::ResolveFields()
{
    if (!m_tables || !m_default)
        return;
    for (auto& ref : m_refs) {
        if (ref->source != RefSource::Field)
            continue;
        // Set back first, so that a reference not found in the new tables keeps no table or field
        // of the old ones; its read then fails.
        ref->table = nullptr;
        ref->field = -1;
        ref->kind = KIND_NUMBER;
        // No alias, or one starting with "0", means the default table.
        if (ref->alias.empty() || ref->alias[0] == '0') {
            ref->table = m_default;
        } else if (auto it = m_tables->find(ref->alias); it != m_tables->end()) {
            ref->table = it->second;
        }
        if (!ref->table)
            continue;
        ref->field = ref->table->GetFieldOrderFromName(ref->name);
        // Decides in the aggregates whether the unit's rows are walked or the single value is
        // taken.
        ref->hasFix = ref->table->GetFieldOrderFromName("P_FIX") >= 0;
        DBASE_FIELD info = MakeEmptyField();
        if (ref->field >= 0 && ref->table->GetFieldInfo(ref->field, info)) {
            char type = info.type;
            ref->fieldType = type;
            ref->fieldOffset = info.displacement;
            ref->fieldLength = info.length;
            // Fields of other types, and names the table does not have, stay numbers.
            if (type == 'C' || type == 'D' || type == 'L' || type == 'T')
                ref->kind = KIND_TEXT;
        }
    }
    // Made last, because the kinds and tables it depends on have just been set.
    m_plan = Plan::Make(m_tree, m_ifDefault);
}

// Needs a compiled formula but no tables. A table named twice is appended twice, and what names
// already holds stays.
void CDbfFormulaEngine::CollectTableNames(std::vector<std::string>& names) const
{
    for (const auto& ref : m_refs)
        if (ref->source == RefSource::Field && !ref->alias.empty() && ref->alias[0] != '0')
            names.push_back(ref->alias);
}

}  // namespace ZvTemplate
