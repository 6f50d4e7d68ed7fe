#include "platform/ui/qt/CommandTarget.h"

#include <algorithm>

CommandTarget::~CommandTarget() = default;

CommandTarget::Entry* CommandTarget::Find(unsigned id)
{
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                        [](const auto& entry, unsigned key) { return entry.first < key; });
    return found != m_entries.end() && found->first == id ? &found->second : nullptr;
}

CommandTarget::Entry& CommandTarget::At(unsigned id)
{
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                        [](const auto& entry, unsigned key) { return entry.first < key; });
    if (found != m_entries.end() && found->first == id)
        return found->second;
    return m_entries.insert(found, {id, Entry{}})->second;
}

bool CommandTarget::OnCommand(unsigned id)
{
    if (m_entries.empty())
        return false;
    const Entry* found = Find(id);
    if (found == nullptr || !found->command)
        return false;
    // A handler may replace the tables; run a copy.
    const Handler handler = found->command;
    handler();
    return true;
}

bool CommandTarget::OnUpdateCommand(CommandState& state)
{
    if (m_entries.empty())
        return false;
    const Entry* found = Find(state.id);
    if (found == nullptr)
        return false;
    if (found->update) {
        found->update(state);
        return true;
    }
    if (found->command) {
        state.enabled = true;
        return true;
    }
    return false;
}

void CommandTarget::AddCommand(unsigned id, Handler handler)
{
    At(id).command = std::move(handler);
}

void CommandTarget::AddCommandRange(unsigned first, unsigned last,
                                    std::function<void(unsigned)> handler)
{
    for (unsigned id = first; id <= last; ++id)
        At(id).command = [handler, id] { handler(id); };
}

void CommandTarget::AddUpdate(unsigned id, UpdateHandler handler)
{
    At(id).update = std::move(handler);
}
