#include "plugins/template/DbfFormulaPlan.h"

#include <algorithm>

#include "dbf/FieldCodec.h"

namespace ZvTemplate {
namespace {

using Plan = CDbfFormulaEngine::Plan;
using Node = CDbfFormulaEngine::Node;
using Ref = CDbfFormulaEngine::Ref;

// A field the walk reads as one value of the current record.
bool PlanSingleField(const Ref& r)
{
    return r.source == RefSource::Field && r.range == RangeForm::Single && !r.last;
}

bool PlanUnaryOp(FOp op)
{
    switch (op) {
    case FOp::Neg: case FOp::Not: case FOp::Abs: case FOp::Vabs: case FOp::Int: case FOp::Vint:
        return true;
    default:
        return false;
    }
}

bool PlanBinaryOp(FOp op)
{
    switch (op) {
    case FOp::Plus: case FOp::Minus: case FOp::Mul: case FOp::Div: case FOp::And: case FOp::Or:
        return true;
    default:
        return IsComparisonOp(op);
    }
}

// Flattens a tree whose every value is a number. The walk takes such a
// node's operands in this order, and only a division by zero fails it.
struct PlanBuilder {
    Plan& plan;
    double ifDefault;
    int zero = -1;

    int NewSlot(double value = 0)
    {
        plan.values.push_back(value);
        return static_cast<int>(plan.values.size() - 1);
    }

    int FindRead(const Ref& r, bool length) const
    {
        for (std::size_t i = 0; i < plan.reads.size(); ++i) {
            const Plan::Read& read = plan.reads[i];
            if (plan.tables[read.table].table == r.table && read.ref->field == r.field &&
                (read.as == Plan::ReadAs::Length) == length)
                return static_cast<int>(i);
        }
        return -1;
    }

    // Each field is read once an evaluation, however often the formula
    // names it; the reads take the first slots.
    void AddRead(const Ref& r, bool length)
    {
        if (FindRead(r, length) >= 0)
            return;
        std::size_t table = 0;
        while (table < plan.tables.size() && plan.tables[table].table != r.table)
            ++table;
        if (table == plan.tables.size())
            plan.tables.push_back({r.table});
        const Plan::ReadAs as = length ? Plan::ReadAs::Length
                                : r.fieldType == 'B' ? Plan::ReadAs::Double
                                                     : Plan::ReadAs::Number;
        plan.reads.push_back({table, &r, as});
        NewSlot();
    }

    Plan::Instruction& Add(Plan::Step step, int x = 0, int y = 0, int out = 0)
    {
        Plan::Instruction& instruction = plan.code.emplace_back();
        instruction.step = step;
        instruction.x = x;
        instruction.y = y;
        instruction.out = out;
        return instruction;
    }

    int Operator(FOp op, int x, int y)
    {
        if (x < 0 || y < 0)
            return -1;
        const int out = NewSlot();
        Add(Plan::Step::Operator, x, y, out).op = op;
        return out;
    }

    // LEN of a text field (its stored bytes without the trailing blanks) or
    // of a text literal.
    int Length(const Node& node)
    {
        if (node.args.size() != 1 || !node.args[0]->ref)
            return -1;
        const Ref& r = *node.args[0]->ref;
        if (r.source == RefSource::Text)
            return NewSlot(static_cast<double>(r.text.size()));
        if (!PlanSingleField(r) || r.kind != CDbfFormulaEngine::KIND_TEXT)
            return -1;
        return FindRead(r, true);
    }

    // One of IF's values moved into its slot. When the IF is the result, so
    // is the branch: a literal brings its own text (an IF inside brings
    // whatever its branch brought), anything else its number's.
    bool Branch(const Node* node, int out, bool tail)
    {
        const bool nestedIf = !node->ref && node->op == FOp::If;
        const int value = Emit(node, tail && nestedIf);
        if (value < 0)
            return false;
        Plan::Instruction& move = Add(Plan::Step::Move, value, 0, out);
        move.tail = tail && !nestedIf;
        const Ref* r = node->ref;
        if (r && r->source == RefSource::Number && !r->textStale)
            move.text = r;
        return true;
    }

    int If(const Node& node, bool tail)
    {
        const std::size_t count = node.args.size();
        if (count != 2 && count != 3)
            return -1;
        // The walk refuses a text IF without ELSE; a number one is taken.
        const Node* yes = node.args[1];
        if (count == 2 && (yes->ref ? yes->ref->kind : StaticKind(yes)) == CDbfFormulaEngine::KIND_TEXT)
            return -1;
        const int condition = Emit(node.args[0], false);
        if (condition < 0)
            return -1;
        const int out = NewSlot();
        const std::size_t test = plan.code.size();
        Add(Plan::Step::JumpIfZero, condition);
        if (!Branch(node.args[1], out, tail))
            return -1;
        const std::size_t jump = plan.code.size();
        Add(Plan::Step::Jump);
        plan.code[test].out = static_cast<int>(plan.code.size());
        if (count == 3) {
            if (!Branch(node.args[2], out, tail))
                return -1;
        } else {
            Add(Plan::Step::Move, NewSlot(ifDefault), 0, out).tail = tail;
        }
        plan.code[jump].out = static_cast<int>(plan.code.size());
        return out;
    }

    // The slot of node's value, or -1 when the flat form cannot take it.
    int Emit(const Node* node, bool tail)
    {
        if (node->ref) {
            const Ref& r = *node->ref;
            if (r.source == RefSource::Number)
                return NewSlot(r.number);
            if (!PlanSingleField(r) || r.kind != CDbfFormulaEngine::KIND_NUMBER)
                return -1;
            return FindRead(r, false);
        }
        if (node->op == FOp::Len)
            return Length(*node);
        if (node->op == FOp::If)
            return If(*node, tail);
        if (PlanUnaryOp(node->op)) {
            if (node->args.size() != 1)
                return -1;
            const int x = Emit(node->args[0], false);
            if (zero < 0)
                zero = NewSlot(0);
            return Operator(node->op, x, zero);
        }
        if (PlanBinaryOp(node->op) && node->first && node->second) {
            const int x = Emit(node->first, false);
            return Operator(node->op, x, x < 0 ? -1 : Emit(node->second, false));
        }
        return -1;
    }
};

}  // namespace

std::unique_ptr<Plan> Plan::Make(Node* tree, double ifDefault)
{
    // A single reference is no walk; its text the caller may do without.
    if (!tree || tree->ref)
        return nullptr;
    auto plan = std::make_unique<Plan>();
    // Every field the walk reads before evaluating, also those of branches
    // not taken: a read that fails fails the evaluation.
    std::vector<Ref*> refs;
    EvalCollectRefs(tree, refs);
    PlanBuilder builder{*plan, ifDefault};
    for (const Ref* r : refs) {
        if (!EvalFetches(*r))
            continue;
        if (r->source != RefSource::Field || !r->table || r->field < 0)
            return nullptr;
        builder.AddRead(*r, r->kind == CDbfFormulaEngine::KIND_TEXT);
    }
    plan->result = builder.Emit(tree, true);
    if (plan->result < 0)
        return nullptr;
    return plan;
}

bool Plan::Run(double& number, const Ref*& textOf)
{
    // What EvalFieldStart finds for each field, asked once a table: the
    // reads change nothing of it.
    for (Table& t : tables) {
        if (t.table->IsEOF())
            return false;
        t.record = t.table->GetRecordBuffer();
        t.size = t.record ? t.table->Fixed().size() : 0;
    }
    double* slot = values.data();
    for (std::size_t i = 0; i < reads.size(); ++i) {
        const Read& read = reads[i];
        const Ref& r = *read.ref;
        const Table& t = tables[read.table];
        if (!t.record || r.fieldOffset + r.fieldLength > t.size)
            return false;
        const unsigned char* field = t.record + r.fieldOffset;
        switch (read.as) {
        case ReadAs::Double:
            slot[i] = FieldCodec::ReadDouble(field, r.fieldLength);
            break;
        case ReadAs::Length:
            slot[i] = static_cast<double>(EvalStoredLength(reinterpret_cast<const char*>(field), r.fieldLength));
            break;
        case ReadAs::Number:
            if (!EvalReadNumber(*t.table, r, slot[i]))
                return false;
            break;
        }
    }
    const Ref* text = nullptr;
    const Instruction* const first = code.data();
    const Instruction* const end = first + code.size();
    for (const Instruction* in = first; in != end;) {
        switch (in->step) {
        case Step::Operator:
            if (!EvalNumberOperation(in->op, slot[in->x], slot[in->y], slot[in->out]))
                return false;
            ++in;
            break;
        case Step::Move:
            slot[in->out] = slot[in->x];
            if (in->tail)
                text = in->text;
            ++in;
            break;
        case Step::JumpIfZero:
            in = slot[in->x] != 0 ? in + 1 : first + in->out;
            break;
        case Step::Jump:
            in = first + in->out;
            break;
        }
    }
    number = slot[result];
    textOf = text;
    return true;
}

}  // namespace ZvTemplate
