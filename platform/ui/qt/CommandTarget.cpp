/*
 * Registers, finds and runs the handlers of one command target. Entries live in a vector sorted by
 * ID, and a hash index maps an ID to its position there. Registration goes through At, which finds
 * or inserts the entry and rebuilds the index after an insertion. OnCommand and OnUpdateCommand
 * look the entry up through that index and report whether this target answered.
 */
#include "platform/ui/qt/CommandTarget.h"

#include <algorithm>

std::uint64_t CommandTarget::s_generation = 0;

CommandTarget::CommandTarget()
{
    ++s_generation;
}

CommandTarget::CommandTarget(const CommandTarget& other)
    : m_entries(other.m_entries), m_index(other.m_index), m_indexShift(other.m_indexShift)
{
    ++s_generation;
}

CommandTarget& CommandTarget::operator=(const CommandTarget& other)
{
    if (this != &other) {
        m_entries = other.m_entries;
        m_index = other.m_index;
        m_indexShift = other.m_indexShift;
        ++s_generation;
    }
    return *this;
}

CommandTarget::~CommandTarget()
{
    ++s_generation;
}

void CommandTarget::RebuildIndex()
{
    // At most half full, so a probe ends soon at a free slot.
    unsigned bits = 1;
    // Three entries need at least six slots, so bits grows to 3: eight slots and a shift of 29,
    // which leaves a hash of 0 to 7.
    while ((std::size_t{1} << bits) < 2 * m_entries.size())
        ++bits;
    m_indexShift = 32 - bits;
    m_index.assign(std::size_t{1} << bits, Slot{});
    const std::size_t mask = m_index.size() - 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        const auto id = static_cast<std::uint32_t>(m_entries[i].first);
        std::size_t slot = static_cast<std::size_t>((id * 2654435769u) >> m_indexShift);
        // On a collision the next slot is tried, wrapping at the end. Find must hash and step the
        // same way, or it would miss entries.
        while (m_index[slot].position != 0)
            slot = (slot + 1) & mask;
        m_index[slot] = Slot{m_entries[i].first, static_cast<std::uint32_t>(i + 1)};
    }
}

CommandTarget::Entry& CommandTarget::At(unsigned id)
{
    // Counted even when the ID exists, because the caller writes a handler through the returned
    // reference.
    ++s_generation;
    const auto found = std::lower_bound(m_entries.begin(), m_entries.end(), id,
                                        [](const auto& entry, unsigned key) { return entry.first < key; });
    if (found != m_entries.end() && found->first == id)
        return found->second;
    // Taken before the insertion, which invalidates the iterator.
    const auto position = found - m_entries.begin();
    m_entries.insert(found, {id, Entry{}});
    // An insertion shifts the later entries, so their stored positions are stale until the
    // rebuild.
    RebuildIndex();
    return m_entries[static_cast<std::size_t>(position)].second;
}

bool CommandTarget::OnCommand(unsigned id)
{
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
    const Entry* found = FindAnswer(state.id);
    if (found == nullptr)
        return false;
    Answer(*found, state);
    return true;
}

void CommandTarget::AddCommand(unsigned id, Handler handler)
{
    At(id).command = std::move(handler);
}

void CommandTarget::AddCommandRange(unsigned first, unsigned last,
                                    std::function<void(unsigned)> handler)
{
    // Both ends are included: 100 to 102 registers three commands, each holding its own copy of
    // the handler and its own ID.
    for (unsigned id = first; id <= last; ++id)
        At(id).command = [handler, id] { handler(id); };
}

void CommandTarget::AddUpdate(unsigned id, UpdateHandler handler)
{
    At(id).update = std::move(handler);
}
