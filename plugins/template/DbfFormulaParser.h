#pragma once

// The operator-precedence parser of CDbfFormulaEngine (inside the engine only).

#include "plugins/template/DbfFormulaTypes.h"

namespace ZvTemplate {

struct CDbfFormulaEngine::Parser {
    Parser(CDbfFormulaEngine& engine, bool secondPass) : m_engine(engine), m_second(secondPass) {}
    // The tree, or null when the pass fails.
    Node* Run();

private:
    bool Reduce(FOp op);
    bool TypeCheck() const;
    Node* NewNode(FOp op);

    CDbfFormulaEngine& m_engine;
    bool m_second;
    std::vector<FOp> m_ops;
    std::vector<Node*> m_values;
};

}  // namespace ZvTemplate
