#pragma once

// The flat form of a bound formula tree (inside CDbfFormulaEngine only).
// Field formulas are evaluated once a record for tables of many records;
// most are numbers only: binary and number fields, number literals, the
// arithmetic and comparison operators, NOT, ABS, INT, IF and the LEN of a
// text. Such a tree is flattened once, when its fields are resolved, into
// the fields to read (each distinct field once, a text field only as its
// length) and a list of steps over slots of numbers, IF's branches as
// jumps. Running it gives what walking the tree gives, bit for bit, the
// result's text included; any other tree is walked.

#include <memory>
#include <vector>

#include "plugins/template/DbfFormulaTypes.h"

namespace ZvTemplate {

struct CDbfFormulaEngine::Plan {
    // The flat form of tree, or null when the tree holds anything else.
    // ifDefault is the value of an IF without ELSE whose condition fails.
    static std::unique_ptr<Plan> Make(Node* tree, double ifDefault);

    // Reads the fields of the tables' current records and runs the steps:
    // false when the walk would fail. textOf is the literal whose text the
    // result takes (IF passes a branch's value on as it is), or null when
    // the result's text is its number's.
    bool Run(double& number, const Ref*& textOf);

    // Every value has a slot: the fields read, the literals, then one for
    // each operator's result.
    enum class Step : unsigned char { Operator, Move, JumpIfZero, Jump };
    struct Instruction {
        Step step = Step::Operator;
        FOp op = FOp::End;
        int x = 0, y = 0;  // the operands' slots (a unary operator's y holds 0)
        int out = 0;       // the result's slot; a jump's instruction to go to
        // Move of a value the result may be (IF's branches): the text it
        // brings, set when tail.
        bool tail = false;
        const Ref* text = nullptr;
    };
    enum class ReadAs : unsigned char { Double, Number, Length };
    struct Read {
        std::size_t table = 0;
        const Ref* ref = nullptr;
        ReadAs as = ReadAs::Number;  // a binary double, a field's number, a text's length
    };
    // A table's end is asked once an evaluation, its record buffer found once.
    struct Table {
        MnDatabase* table = nullptr;
        const unsigned char* record = nullptr;
        std::size_t size = 0;
    };

    std::vector<Table> tables;
    std::vector<Read> reads;  // into slots 0 onwards
    std::vector<double> values;  // the slots
    std::vector<Instruction> code;
    int result = 0;  // the slot of the result
};

}  // namespace ZvTemplate
