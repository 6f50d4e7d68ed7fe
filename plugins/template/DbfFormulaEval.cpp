// Evaluating a compiled formula against the current records of the bound
// tables.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "common/idc/IdcCheck.h"
#include "platform/text/Format.h"
#include "platform/text/Text.h"
#include "plugins/template/DbfFormulaPlan.h"
#include "plugins/template/TextUtil.h"

namespace ZvTemplate {

namespace {

using Node = CDbfFormulaEngine::Node;
using Ref = CDbfFormulaEngine::Ref;
constexpr int kText = CDbfFormulaEngine::KIND_TEXT;
constexpr int kNumber = CDbfFormulaEngine::KIND_NUMBER;

// Character boundaries of a GBK text, so that a slice never splits one.
std::size_t EvalBoundaryAtOrAfter(const std::string& s, std::size_t at)
{
    // Walks from the start because a single GBK byte does not show whether it begins a character
    // or ends one. With a two-byte character at 0, position 1 gives 2.
    std::size_t i = 0;
    while (i < at && i < s.size())
        i += GbkCharLength(s, i);
    return i;
}

// The same walk, stopping before the character that would pass the position: with a two-byte
// character at 0, position 1 gives 0.
std::size_t EvalBoundaryAtOrBefore(const std::string& s, std::size_t at)
{
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t next = i + GbkCharLength(s, i);
        if (next > at)
            break;
        i = next;
    }
    return i;
}

// A count or position of LEFT, RIGHT and MIDDLE: its whole part when it is
// from 1 to the text's length. The double is compared before it is
// converted, since a count far beyond any integer (or not a number) has no
// integer value to convert to.
bool EvalCount(double value, std::size_t length, std::size_t& count)
{
    // The negated test also refuses a value that is not a number. For a length of 3, 3.9 passes
    // and gives 3, while 0.5 and 4 are refused; for an empty text everything is.
    if (!(value >= 1) || value >= static_cast<double>(length) + 1)
        return false;
    count = static_cast<std::size_t>(value);
    return true;
}

// The start moves forward and the end back to whole characters, so the result can be shorter than
// asked. In a text of two two-byte characters, 1 to 4 gives the second one, and 1 to 2 gives an
// empty text.
void EvalSlice(const std::string& s, std::size_t from, std::size_t to, std::string& out)
{
    std::size_t a = EvalBoundaryAtOrAfter(s, from);
    std::size_t b = EvalBoundaryAtOrBefore(s, to);
    out = a < b ? s.substr(a, b - a) : std::string();
}

// "*" any run of bytes, "?" one byte; iterative, so no pattern can make it
// recurse or take exponential time.
bool EvalLike(const std::string& s, const std::string& p)
{
    // star is the place of the last "*" met and mark the text position where its run now ends. On
    // a mismatch the run takes one byte more and the pattern resumes behind the star. For "aXbc"
    // and "a*c" the run grows over "X" and "b" until "c" matches.
    std::size_t si = 0, pi = 0, star = std::string::npos, mark = 0;
    while (si < s.size()) {
        if (pi < p.size() && (p[pi] == '?' || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (pi < p.size() && p[pi] == '*') {
            star = pi++;
            mark = si;
        } else if (star != std::string::npos) {
            pi = star + 1;
            si = ++mark;
        } else {
            return false;
        }
    }
    // With the text used up, what remains of the pattern may be stars, which match an empty run.
    while (pi < p.size() && p[pi] == '*')
        ++pi;
    return pi == p.size();
}

// Reads eight digits as year, month and day, or three parts separated by "/" or ".". The results
// may be partly set or hold an invalid date when it returns false, so they count only after true.
bool EvalParseDate(const std::string& text, int& y, int& m, int& d)
{
    if (text.size() == 8 && text.find_first_not_of("0123456789") == std::string::npos) {
        y = std::atoi(text.substr(0, 4).c_str());
        m = std::atoi(text.substr(4, 2).c_str());
        d = std::atoi(text.substr(6, 2).c_str());
    } else {
        char sep = text.find('/') != std::string::npos ? '/' : '.';
        std::size_t a = text.find(sep);
        // With a single separator the second search finds nothing, and the text is refused below.
        std::size_t b = a == std::string::npos ? a : text.find(sep, a + 1);
        if (b == std::string::npos)
            return false;
        y = std::atoi(text.substr(0, a).c_str());
        m = std::atoi(text.substr(a + 1, b - a - 1).c_str());
        d = std::atoi(text.substr(b + 1).c_str());
    }
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (y == 0 || m < 1 || m > 12 || d < 1 || d > 31)
        return false;
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // 29 February passes in 2024 (28 + 1) but not in 2023, nor in 1900, which divides by 100 and
    // not by 400.
    return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

long EvalDayNumber(int y, int m, int d)
{
    // Days from the civil calendar (proleptic Gregorian).
    y -= m <= 2;
    // Years count from March, which puts a leap day at the end of its year. The shift by 399
    // rounds negative years down, so yoe stays between 0 and 399.
    long era = (y >= 0 ? y : y - 399) / 400;
    long yoe = y - era * 400;
    // The days before the month, with March as month 0: April gives (153 * 1 + 2) / 5 = 31.
    long doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe;
}

// Gives the check character of an eight-byte code, "Y" for any other length and "Z" for a byte
// that is not allowed.
std::string EvalIdc(const std::string& s)
{
    if (s.size() != 8)
        return "Y";
    bool ascii = true;
    for (unsigned char c : s) {
        bool ok = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c > 127 || c == '#';
        if (!ok)
            return "Z";
        ascii = ascii && c <= 127;
    }
    // A code in plain ASCII goes to the common check routine; the sum below serves codes with
    // bytes above 127.
    if (ascii) {
        char check = 0;
        if (IdcCheckCharacter(Text::AsciiUpper(s), check))
            return std::string(1, check);
        return "Z";
    }
    // A byte above 127 counts as its signed value minus 55.
    static const int weights[] = {3, 7, 9, 10, 5, 8, 4, 2};
    int sum = 0;
    for (int i = 0; i < 8; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int value = 0;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'a' && c <= 'z')
            value = c - 'a' + 10;
        else if (c >= 'A' && c <= 'Z')
            value = c - 'A' + 10;
        else if (c == '#')
            value = 36;
        else
            value = static_cast<signed char>(c) - 55;
        sum += value * weights[i];
    }
    // A remainder of 0 makes r 11 and gives "0"; a remainder of 1 makes it 10 and gives "X". The
    // sum can be negative, its remainder is then from -10 to 0, and an r of 12 to 21 gives "X"
    // too.
    int r = 11 - sum % 11;
    if (r >= 1 && r <= 9)
        return std::string(1, static_cast<char>('0' + r));
    return r == 11 ? "0" : "X";
}

// A value's text; a number's is made on the first read.
template <class Value>
const std::string& MadeText(Value& v)
{
    if (v.textStale) {
        EvalNumberText(v.number, v.text);
        // Further reads take the finished text until SetNumberValue marks it stale again.
        v.textStale = false;
    }
    return v.text;
}

const std::string& TextOf(Ref& v)
{
    return MadeText(v);
}

// A node's text. A reference's node keeps no copy of it: its value is the
// reference's, which stays as it is while the node's parents read it.
const std::string& TextOf(Node& v)
{
    return v.ref ? MadeText(*v.ref) : MadeText(v);
}

// Marking the text stale saves formatting numbers whose text nobody reads. The kind is left to the
// caller.
template <class Value>
void SetNumberValue(Value& v, double number)
{
    v.number = number;
    v.textStale = true;
}

// Takes another value's kind, number and text (or its text still to make).
template <class From>
void CopyValue(Node& to, const From& from)
{
    if constexpr (std::is_same_v<From, Node>) {
        // A reference's node holds no text of its own, so the value is taken from the reference.
        if (from.ref) {
            CopyValue(to, *from.ref);
            return;
        }
    }
    to.kind = from.kind;
    to.number = from.number;
    to.textStale = from.textStale;
    // A stale text belongs to an earlier number; the copy makes its own from the number when
    // asked.
    if (!from.textStale)
        to.text = from.text;
}

}  // namespace

// One evaluation of the engine's tree. FetchAll reads the references into their Ref objects, then
// Eval works from the leaves up and stores each result in its node, where the parent reads it. The
// aggregates also move tables to other records and read fields themselves. False from any step
// means that the formula has no value for the current records.
struct CDbfFormulaEngine::Evaluator {
    CDbfFormulaEngine& e;
    bool numberText = true;  // whether a number field read makes its text

    // Returns false so that a caller can report and leave in one statement; without a message
    // nothing is added.
    bool Fail(const char* message = nullptr)
    {
        if (message)
            e.AddError(message);
        return false;
    }

    std::string UnitCode()
    {
        std::string unit;
        if (!e.m_default)
            return unit;
        // A default table without P_MAINCODE has its unit code taken from field 1.
        int field = e.m_default->GetFieldOrderFromName("P_MAINCODE");
        e.m_default->GetFieldValue(field >= 0 ? field : 1, unit);
        return unit;
    }

    // Reads one reference from its table's current record.
    bool Fetch(Ref& r)
    {
        // The reference keeps the number and text it already holds.
        if (r.last)
            return true;
        switch (r.source) {
        case RefSource::Number:
        case RefSource::Text:
        case RefSource::Named:
            return true;
        case RefSource::Value: {
            // Without a period MONTH and DAY are 0. For period 3 both have the number 3, but MONTH
            // has the text "03".
            int period = e.m_period ? *e.m_period : 0;
            r.number = (r.word == ValueWord::Month || r.word == ValueWord::Day) ? period : 0;
            r.textStale = false;
            if (r.word == ValueWord::PageA || r.word == ValueWord::PageB)
                r.text.clear();
            else if (r.word == ValueWord::Month)
                r.text = Format("%02d", period);
            else
                SetNumberValue(r, r.number);
            return true;
        }
        case RefSource::Param: {
            if (!e.m_default || e.m_default->IsEOF())
                return false;
            std::string value;
            e.m_default->GetFieldValue(0, value);
            // Tables deliver UTF-8, so the text goes to GBK before the formula counts or compares
            // its bytes. A text that does not start with a number gives 0.
            r.text = Text::Utf8ToGbk(value);
            r.textStale = false;
            r.number = std::atof(r.text.c_str());
            return true;
        }
        case RefSource::Field:
            break;
        }
        // A range is read by the function that takes it, so there is nothing to fetch and no
        // reason to fail.
        if (r.range == RangeForm::Column || r.range == RangeForm::Row)
            return true;
        return ReadField(r);
    }

    // Fails for an unbound table, an unknown field or a table past its end.
    bool ReadField(Ref& r)
    {
        if (!r.table || r.field < 0 || r.table->IsEOF())
            return false;
        return ReadValue(r);
    }

    // ReadField after its checks.
    bool ReadValue(Ref& r)
    {
        r.textStale = false;
        if (r.kind == kText) {
            if (!EvalReadText(*r.table, r, r.text))
                return false;
            r.number = 0;
        } else {
            if (!EvalReadNumber(*r.table, r, r.number))
                return false;
            // A number's text is left to be made on demand. Without numberText it is emptied and
            // not marked stale, so nothing formats it later.
            if (numberText)
                r.textStale = true;
            else
                r.text.clear();
        }
        return true;
    }

    bool FetchAll()
    {
        // A table past its end fails every field read of it: asked once a
        // table while the references are read.
        MnDatabase* checked = nullptr;
        // Gathered once for each tree and kept in the engine, since the tree stays the same from
        // record to record.
        if (e.m_fetchFor != e.m_tree) {
            std::vector<Ref*> refs;
            EvalCollectRefs(e.m_tree, refs);
            e.m_fetch.clear();
            for (Ref* r : refs)
                if (EvalFetches(*r))
                    e.m_fetch.push_back(r);
            e.m_fetchFor = e.m_tree;
        }
        // The first reference that cannot be read ends the evaluation, even if the formula would
        // not have used its value.
        for (Ref* r : e.m_fetch) {
            if (r->source != RefSource::Field) {
                if (!Fetch(*r))
                    return false;
                continue;
            }
            if (!r->table || r->field < 0)
                return false;
            // The last table asked is the one remembered, so references that follow each other in
            // the same table share one test.
            if (r->table != checked) {
                if (r->table->IsEOF())
                    return false;
                checked = r->table;
            }
            if (!ReadValue(*r))
                return false;
        }
        return true;
    }

    // Walks the rows of the current unit in a P_FIX table: visit(rows read).
    template <class Visit>
    bool ForEachUnitRow(MnDatabase* table, bool floatRowsOnly, Visit visit)
    {
        // Read before the loop, because the walk may move the default table itself and with it the
        // record the unit code comes from.
        std::string unit = UnitCode();
        std::string key;
        for (int rec = table->FindRecFirst(unit.c_str(), key); rec > 0; rec = table->FindRecNext(key)) {
            // What follows the unit code in the key tells the fixed row and the floating row.
            std::string suffix = key.size() > unit.size() ? key.substr(unit.size()) : std::string();
            int fixedRow = 0, floatRow = 0;
            ParseRowKey(suffix, fixedRow, floatRow);
            // SUM, MAX, MIN and AVG take floating rows alone; SUM(IF(...)) visits the fixed ones
            // as well.
            if (floatRowsOnly && floatRow <= 0)
                continue;
            if (!table->Move(rec))
                return false;
            if (!visit())
                return false;
        }
        // A unit without rows is no failure: visit is then not called at all. The table stays on
        // the last row it was moved to.
        return true;
    }

    // The running figures of SUM, AVG, MAX, MIN and their range forms.
    struct Tally {
        // False looks for the smallest value.
        bool wantMax = false;
        double sum = 0;
        double extreme = 0;
        int count = 0;
        bool any = false;

        void Take(double v)
        {
            sum += v;
            ++count;
            // The first value is taken whatever it is. Otherwise the starting 0 would win over the
            // values -5 and -3, whose maximum is -3.
            if (!any || (wantMax ? v > extreme : v < extreme))
                extreme = v;
            any = true;
        }
        double Average() const { return count ? sum / count : 0; }
    };

    // SUM, MAX, MIN, AVG.
    bool Aggregate(Node* node)
    {
        // A field of a P_FIX table gives one value for each floating row of the unit, any other
        // field the one value of its reference, and an expression its result. All arguments feed
        // one tally, so AVG divides by the number of values and not of arguments.
        FOp op = node->op;
        Tally tally;
        tally.wantMax = op == FOp::Max;
        for (std::size_t i = 0; i < node->args.size(); ++i) {
            Node* arg = node->args[i];
            const char* error = op == FOp::Sum   ? "函数加出错"
                                : op == FOp::Avg ? "求平均值出错"
                                : op == FOp::Max ? (i == 0 ? "求最大值出错" : "求最大值时出错")
                                                 : (i == 0 ? "求最小值时出错" : "求最小值出错");
            if (arg->ref && arg->ref->source == RefSource::Field) {
                Ref& r = *arg->ref;
                if (!r.table || r.field < 0)
                    return Fail(error);
                if (r.hasFix) {
                    bool ok = ForEachUnitRow(r.table, true, [&] {
                        // Read into a local, so the reference keeps its own value for the other
                        // parts of the formula.
                        double v = 0;
                        if (!EvalReadNumber(*r.table, r, v))
                            return false;
                        tally.Take(v);
                        return true;
                    });
                    if (!ok)
                        return Fail(error);
                } else {
                    if (r.table->IsEOF())
                        return Fail(error);
                    tally.Take(r.number);
                }
            } else if (op == FOp::Sum && arg->op == FOp::If) {
                // The branch for expressions would work out the IF once; here it is worked out for
                // every row, and the total comes back as one part.
                double part = 0;
                if (!ConditionalSum(arg, part))
                    return false;
                tally.sum += part;
                ++tally.count;
                tally.any = true;
                tally.extreme = part;
            } else {
                if (!Eval(arg))
                    return false;
                tally.Take(arg->number);
            }
        }
        node->kind = kNumber;
        // When no value was taken the tally is still at its start, and all four functions give 0.
        if (op == FOp::Sum)
            node->number = tally.sum;
        else if (op == FOp::Avg)
            node->number = tally.Average();
        else
            node->number = tally.extreme;
        node->textStale = true;
        return true;
    }

    // SUM(IF(...)): the IF once per row of the first P_FIX table inside it.
    bool ConditionalSum(Node* ifNode, double& sum)
    {
        // Gathered once and then read anew for every row, since each move puts other values under
        // the same references.
        std::vector<Ref*> refs;
        EvalCollectRefs(ifNode->first, refs);
        MnDatabase* rows = nullptr;
        bool anyField = false;
        for (Ref* r : refs) {
            if (r->source != RefSource::Field)
                continue;
            anyField = true;
            if (r->hasFix && r->table) {
                rows = r->table;
                break;
            }
        }
        // An IF without any field adds nothing to the sum.
        if (!anyField)
            return true;
        auto once = [&] {
            for (Ref* r : refs)
                if (!Fetch(*r))
                    return false;
            // The default is 0 here and not m_ifDefault, so rows that fail the condition leave the
            // sum alone: SUM(IF(A>0,A)) over 5, -2 and 7 adds 5, 0 and 7 and gives 12.
            if (!EvalIf(ifNode, 0))
                return false;
            sum += ifNode->number;
            return true;
        };
        // With no P_FIX table involved the current records are the single row to judge.
        if (!rows)
            return once();
        // A row that fails ends the walk and leaves a message; the sum reached up to there is
        // kept.
        if (!ForEachUnitRow(rows, false, once))
            e.AddError("计算过程出错");
        return true;
    }

    // Works out the condition and then the chosen branch alone, so an error in the other branch
    // does no harm. Reduce has made sure of at least two arguments.
    bool EvalIf(Node* node, double defaultValue)
    {
        Node* condition = node->args[0];
        if (!Eval(condition))
            return false;
        bool yes = condition->number != 0;
        if (node->args.size() < 3 && !yes) {
            // Without a third argument the false case gives a number. A text in the true case
            // would let the kind of the result change from record to record, so it is refused in
            // both cases.
            if (StaticKindAfterBinding(node->args[1]) == kText)
                return Fail("IF函数出错");
            node->kind = kNumber;
            SetNumberValue(*node, defaultValue);
            return true;
        }
        Node* chosen = yes ? node->args[1] : node->args[2];
        if (!Eval(chosen))
            return false;
        if (node->args.size() < 3 && chosen->kind == kText)
            return Fail("IF函数出错");
        // Parents read this node and not the branch, so the value is copied up.
        CopyValue(*node, *chosen);
        return true;
    }

    int StaticKindAfterBinding(const Node* node) { return node->ref ? node->ref->kind : StaticKind(node); }

    // VSUM, VMAX, VMIN, VAVG.
    bool RangeAggregate(Node* node)
    {
        // Takes fields given as a column or row range, and expressions by their value; a single
        // field as argument is an error.
        FOp op = node->op;
        Tally tally;
        tally.wantMax = op == FOp::Vmax;
        for (std::size_t i = 0; i < node->args.size(); ++i) {
            Node* arg = node->args[i];
            // VMAX and VMIN name the error for the last argument; an earlier one fails without a
            // message.
            const char* error = op == FOp::Vsum   ? "函数加出错"
                                : op == FOp::Vavg ? "求区域平均值出错"
                                : i + 1 == node->args.size() ? (op == FOp::Vmax ? "求区域最大值出错" : "求区域最小值出错")
                                                             : nullptr;
            if (arg->ref && arg->ref->source == RefSource::Field) {
                Ref& r = *arg->ref;
                if (r.range != RangeForm::Column && r.range != RangeForm::Row)
                    return Fail(error);
                // The ends may come in either order: rows 3 to 7 and rows 7 to 3 both count 5
                // positions. A span of floating rows from 2 to 4 counts 3 visits.
                int positions = r.range == RangeForm::Row ? std::abs(r.lastRow - r.firstRow) + 1 : 1;
                int visits = r.floatSel == FloatSel::Span ? r.floatLast - r.floatFirst + 1 : 1;
                for (int p = 0; p < positions * visits; ++p) {
                    if (!ReadField(r))
                        return Fail(error);
                    tally.Take(r.number);
                }
            } else {
                if (!Eval(arg))
                    return false;
                tally.Take(arg->number);
            }
        }
        node->kind = kNumber;
        SetNumberValue(*node, op == FOp::Vsum ? tally.sum : op == FOp::Vavg ? tally.Average() : tally.extreme);
        return true;
    }

    // VOR, VAND over the positions of the left operand's range.
    bool RangeLogic(Node* node)
    {
        // The argument must be a comparison with a reference on its left. The right side is
        // evaluated once, before the positions are gone through.
        Node* cmp = node->args.empty() ? nullptr : node->args[0];
        if (!cmp || !IsComparisonOp(cmp->op) || !cmp->first->ref || !Eval(cmp->second))
            return false;
        Ref& r = *cmp->first->ref;
        int positions = r.range == RangeForm::Row ? std::abs(r.lastRow - r.firstRow) + 1 : 1;
        // The start is the result when no position decides: true for VAND, false for VOR.
        double result = node->op == FOp::Vand ? 1 : 0;
        for (int p = 0; p < positions; ++p) {
            if (r.source == RefSource::Field && !ReadField(r))
                return false;
            double outcome = 0;
            if ((r.kind == kText) != (cmp->second->kind == kText)) {
                // A text against a number gives 2, which counts as true: VOR ends with 2, and VAND
                // goes on to the next position.
                outcome = 2;
            } else if (r.kind == kText) {
                int c = TextOf(r).compare(TextOf(*cmp->second));
                // The order of the texts is turned into -1, 0 or 1 and compared with 0, so one
                // function serves both kinds.
                outcome = Compare(cmp->op, c < 0 ? -1.0 : c > 0 ? 1.0 : 0.0, 0.0);
            } else {
                outcome = Compare(cmp->op, r.number, cmp->second->number);
            }
            if (node->op == FOp::Vor && outcome != 0) {
                result = outcome;
                break;
            }
            if (node->op == FOp::Vand && outcome == 0) {
                result = 0;
                break;
            }
        }
        SetNumber(node, result);
        return true;
    }

    // Gives 1 or 0. The default stands for "greater or equal", so callers must pass comparison
    // operators alone.
    static double Compare(FOp op, double a, double b)
    {
        switch (op) {
        case FOp::Eq: return a == b;
        case FOp::Ne: return a != b;
        case FOp::Lt: return a < b;
        case FOp::Le: return a <= b;
        case FOp::Gt: return a > b;
        default: return a >= b;
        }
    }

    void SetNumber(Node* node, double value)
    {
        node->kind = kNumber;
        SetNumberValue(*node, value);
    }

    void SetText(Node* node, const std::string& text)
    {
        node->kind = kText;
        // Keeps a parent that reads this text as a number from seeing the node's value of an
        // earlier record.
        node->number = 0;
        node->text = text;
        node->textStale = false;
    }

    // The distance between two dates, whichever comes first: 20240228 and 20240301 give 2 because
    // of the leap day. An empty or unreadable date gives 0 and not a failure.
    bool Days(Node* node)
    {
        if (node->args.size() != 2)
            return false;
        for (Node* arg : node->args)
            if (!Eval(arg))
                return false;
        int y1, m1, d1, y2, m2, d2;
        const std::string& a = TextOf(*node->args[0]);
        const std::string& b = TextOf(*node->args[1]);
        double days = 0;
        if (!a.empty() && !b.empty() && EvalParseDate(a, y1, m1, d1) && EvalParseDate(b, y2, m2, d2))
            days = static_cast<double>(std::labs(EvalDayNumber(y1, m1, d1) - EvalDayNumber(y2, m2, d2)));
        SetNumber(node, days);
        return true;
    }

    bool In(Node* node)
    {
        const std::string& s = TextOf(*node->first);
        bool found = false;
        for (Node* item = node->second; item && !found; item = item->next) {
            // Two texts joined by "-" form a range with both ends included: 'B05' lies in
            // 'B01'-'B09'. The ends are read from the operands, since the value of the "-" node is
            // just its left text. Other items must be equal as texts.
            if (item->op == FOp::Minus && item->first->kind == kText && item->second->kind == kText)
                found = s.compare(TextOf(*item->first)) >= 0 && s.compare(TextOf(*item->second)) <= 0;
            else
                found = s == TextOf(*item);
        }
        SetNumber(node, found ? 1 : 0);
        return true;
    }

    // For operators whose left operand is a number. b is null for functions and the sign, and y is
    // then 0.
    bool NumberRules(Node* node, Node* a, Node* b)
    {
        double x = a ? a->number : 0, y = b ? b->number : 0;
        switch (node->op) {
        // The whole part at the start of the text: "12.7" gives 12, and a text without a leading
        // number 0.
        case FOp::Val: SetNumber(node, std::atoi(TextOf(*a).c_str())); return true;
        case FOp::Varval: SetNumber(node, 0); return true;
        case FOp::Sumdate: SetNumber(node, node->args.size() == 2); return true;
        case FOp::Lasty:
            CopyValue(*node, *a);
            return true;
        default:
            break;
        }
        double result = 0;
        // What has no case above is plain arithmetic on two numbers; an operation refused there
        // fails the evaluation.
        if (!EvalNumberOperation(node->op, x, y, result))
            return false;
        SetNumber(node, result);
        return true;
    }

    // For operators with a text on the left or a text as result. A number among the operands takes
    // part through its text, which TextOf makes when needed.
    bool TextRules(Node* node, Node* a, Node* b)
    {
        const std::string& s = a ? TextOf(*a) : TextOf(*node);
        switch (node->op) {
        case FOp::Plus: SetText(node, TextOf(*a) + TextOf(*b)); return true;
        case FOp::Minus: SetText(node, TextOf(*a)); return true;
        case FOp::Mul: SetNumber(node, 0); return true;
        case FOp::Div: return false;
        case FOp::Eq: case FOp::Ne: case FOp::Lt: case FOp::Le: case FOp::Gt: case FOp::Ge: {
            // Texts are ordered by their bytes, and the sign of the result is set against 0.
            int c = TextOf(*a).compare(TextOf(*b));
            SetNumber(node, Compare(node->op, c, 0));
            return true;
        }
        case FOp::Left: case FOp::Right: {
            std::size_t len = 0;
            std::string out;
            // A count beyond the length gives an empty text and not the whole one: LEFT('ABC',5)
            // is empty.
            if (EvalCount(node->args[1]->number, s.size(), len)) {
                if (node->op == FOp::Left)
                    EvalSlice(s, 0, len, out);
                else
                    EvalSlice(s, s.size() - len, s.size(), out);
            }
            SetText(node, out);
            return true;
        }
        case FOp::Middle: {
            std::size_t p = 0, n = 0;
            std::string out;
            // MIDDLE('ABCDE',2,3) passes with 1 + 3 <= 5 and cuts bytes 1 to 4, "BCD".
            // MIDDLE('ABCDE',4,3) would end at 6 and gives an empty text.
            if (EvalCount(node->args[1]->number, s.size(), p) && EvalCount(node->args[2]->number, s.size(), n) &&
                p - 1 + n <= s.size())
                EvalSlice(s, p - 1, p - 1 + n, out);
            SetText(node, out);
            return true;
        }
        // Counts bytes, so a Chinese character counts as 2.
        case FOp::Len: SetNumber(node, static_cast<double>(s.size())); return true;
        case FOp::Str: {
            std::string out;
            EvalNumberText(a->number, out);
            SetText(node, out);
            return true;
        }
        case FOp::Val: SetNumber(node, std::atoi(s.c_str())); return true;
        case FOp::Like: SetNumber(node, EvalLike(TextOf(*a), TextOf(*b))); return true;
        case FOp::Idc: SetText(node, EvalIdc(s)); return true;
        case FOp::Lasty:
            CopyValue(*node, *a);
            return true;
        case FOp::Varstr: case FOp::Codemean: case FOp::Taskid: case FOp::Taskdate: case FOp::Taskname:
        case FOp::Tablename: case FOp::Existtable: case FOp::Totalpage: case FOp::Isleaf:
            SetText(node, std::string());
            return true;
        default:
            return Fail("没有该操作符");
        }
    }

    // Most nodes are references: theirs is taken here, without the frame of
    // the operators' evaluation.
    bool Eval(Node* node)
    {
        if (node->ref) {
            node->kind = node->ref->kind;
            node->number = node->ref->number;
            return true;
        }
        return EvalOperator(node);
    }

    bool EvalOperator(Node* node)
    {
        // These evaluate their arguments themselves: an aggregate may need them once a row, and IF
        // must leave out the branch not chosen.
        switch (node->op) {
        case FOp::Sum: case FOp::Max: case FOp::Min: case FOp::Avg: return Aggregate(node);
        case FOp::Vsum: case FOp::Vmax: case FOp::Vmin: case FOp::Vavg: return RangeAggregate(node);
        case FOp::Vor: case FOp::Vand: return RangeLogic(node);
        case FOp::If: return EvalIf(node, e.m_ifDefault);
        case FOp::Days: return Days(node);
        default: break;
        }
        Node* a = nullptr;
        Node* b = nullptr;
        // Functions and the sign keep their operands in args, binary operators in first and
        // second.
        if (IsFunctionOp(node->op) || node->op == FOp::Neg) {
            for (Node* arg : node->args)
                if (!Eval(arg))
                    return false;
            a = node->args.empty() ? nullptr : node->args[0];
            // Handled before the choice below, which would send STR of a number to the number
            // rules.
            if (node->op == FOp::Str && a) {
                std::string out;
                EvalNumberText(a->number, out);
                SetText(node, out);
                return true;
            }
        } else {
            a = node->first;
            b = node->second;
            if (!Eval(a))
                return false;
            if (node->op == FOp::In) {
                // The items hang on one another through next, so each is evaluated before In
                // compares them.
                for (Node* item = b; item; item = item->next)
                    if (!Eval(item))
                        return false;
                return In(node);
            }
            if (!Eval(b))
                return false;
            // LIKE compares texts even when both sides are numbers, so it passes by the choice
            // below.
            if (node->op == FOp::Like)
                return TextRules(node, a, b);
        }
        // LEFT, RIGHT, MIDDLE and the others listed work on texts even when their argument is a
        // number.
        bool numberNode = !(node->op == FOp::Left || node->op == FOp::Right || node->op == FOp::Middle ||
                            node->op == FOp::Idc || node->op == FOp::Varstr || node->op == FOp::Codemean ||
                            node->op == FOp::Taskid || node->op == FOp::Taskdate || node->op == FOp::Taskname ||
                            node->op == FOp::Tablename);
        if ((node->op == FOp::Plus || node->op == FOp::Minus) && a && a->kind == kText)
            numberNode = false;
        // The left or first operand chooses the rules; the kind of the right one is not asked.
        if (numberNode && (!a || a->kind == kNumber))
            return NumberRules(node, a, b);
        return TextRules(node, a, b);
    }
};

bool CDbfFormulaEngine::GetBinaryField(MnDatabase*& table, int& field) const
{
    // A lone reference is a leaf without operands or arguments. The results are written on success
    // alone.
    if (!m_tree || !m_tree->ref || m_tree->first || m_tree->second || m_tree->next || !m_tree->args.empty())
        return false;
    // What Fetch reads for such a reference: its field of the table's
    // current record (a "last" reference keeps an earlier value instead).
    const Ref& r = *m_tree->ref;
    if (r.source != RefSource::Field || r.last || r.range != RangeForm::Single || r.kind != kNumber ||
        r.fieldType != 'B' || !r.table || r.field < 0)
        return false;
    table = r.table;
    field = r.field;
    return true;
}

// Every failure returns before text, number and kind are written, so the caller's values then stay
// as they were.
int CDbfFormulaEngine::Evaluate(std::string& text, double& number, int& kind, bool numberText)
{
    if (!m_tree)
        return 1;
    // A formula with a plan is run from its flat form, and its result is a number. When the plan
    // names a reference, that one's text becomes the result's text.
    if (m_plan) {
        double value = 0;
        const Ref* textOf = nullptr;
        if (!m_plan->Run(value, textOf))
            return 1;
        if (textOf)
            EvalResultText(textOf->text, text);
        else
            EvalNumberText(value, text);
        number = value;
        kind = kNumber;
        return 0;
    }
    Evaluator evaluator{*this};
    // Only a formula that is one field reference and nothing else can do
    // without the text: any operator may look at its operands' texts.
    const bool bareField = m_tree->ref && m_tree->ref->source == RefSource::Field && !m_tree->first &&
                           !m_tree->second && !m_tree->next && m_tree->args.empty();
    evaluator.numberText = numberText || !bareField;
    // The references must be read first, because Eval takes a leaf's value from its Ref without
    // looking at the table.
    if (!evaluator.FetchAll() || !evaluator.Eval(m_tree))
        return 1;
    if (!evaluator.numberText && m_tree->kind == kNumber) {
        text.clear();
        number = m_tree->number;
        kind = m_tree->kind;
        return 0;
    }
    if (!m_tree->ref && m_tree->textStale) {
        // A number's text is ASCII: made straight into the result.
        EvalNumberText(m_tree->number, text);
        number = m_tree->number;
        kind = m_tree->kind;
        return 0;
    }
    // What is left are text results and references, whose text is held in the Ref; TextOf finds it
    // in either place.
    EvalResultText(TextOf(*m_tree), text);
    number = m_tree->number;
    kind = m_tree->kind;
    return 0;
}

}  // namespace ZvTemplate
