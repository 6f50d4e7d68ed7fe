#include "platform/ui/qt/CommandTarget.h"

CommandTarget::~CommandTarget() = default;

bool CommandTarget::OnCommand(unsigned id)
{
    const auto found = m_commands.find(id);
    if (found == m_commands.end() || !found->second)
        return false;
    // A handler may replace the tables; run a copy.
    const Handler handler = found->second;
    handler();
    return true;
}

bool CommandTarget::OnUpdateCommand(CommandState& state)
{
    const auto update = m_updates.find(state.id);
    if (update != m_updates.end() && update->second) {
        const UpdateHandler handler = update->second;
        handler(state);
        return true;
    }
    if (m_commands.count(state.id) != 0) {
        state.enabled = true;
        return true;
    }
    return false;
}

void CommandTarget::AddCommand(unsigned id, Handler handler)
{
    m_commands[id] = std::move(handler);
}

void CommandTarget::AddCommandRange(unsigned first, unsigned last,
                                    std::function<void(unsigned)> handler)
{
    for (unsigned id = first; id <= last; ++id)
        m_commands[id] = [handler, id] { handler(id); };
}

void CommandTarget::AddUpdate(unsigned id, UpdateHandler handler)
{
    m_updates[id] = std::move(handler);
}
