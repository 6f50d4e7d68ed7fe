#pragma once

// Several commands as one undo step: executed in the order they were added,
// undone in reverse. The macro owns its commands; each was constructed (and
// so recorded its undo state) before the macro runs.

#include <memory>
#include <string>
#include <vector>

#include "table/Command.h"

namespace ZelkorTable {

class GRIVANE_API CommandMacro : public Command {
public:
    explicit CommandMacro(const char* name);
    ~CommandMacro() override;

    // Appends the command without executing it; the macro owns it.
    void Add(Command* command);

    std::string Name() const override { return m_strName; }
    void Execute() override;
    void Unexecute() override;

private:
    std::string m_strName;
    std::vector<std::unique_ptr<Command>> m_commands;
};

} // namespace ZelkorTable
