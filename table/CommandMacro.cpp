/*
 * Runs its commands forwards and undoes them backwards, so each undo meets the state its own
 * command left.
 */
#include "table/CommandMacro.h"

namespace ZelkorTable {

CommandMacro::CommandMacro(const char* name) : m_strName(name ? name : "") {}

CommandMacro::~CommandMacro() = default;

void CommandMacro::Add(Command* command)
{
    // Null is dropped, so both loops can dereference every entry.
    if (command)
        m_commands.emplace_back(command);
}

void CommandMacro::Execute()
{
    for (auto& command : m_commands)
        command->Execute();
}

void CommandMacro::Unexecute()
{
    for (auto it = m_commands.rbegin(); it != m_commands.rend(); ++it)
        (*it)->Unexecute();
}

} // namespace ZelkorTable
