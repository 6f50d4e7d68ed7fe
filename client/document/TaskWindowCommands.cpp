#include "client/document/TaskWindowCommands.h"

#include <map>
#include <utility>

namespace {

struct WindowCommand {
    CTaskWindowCommands::Handler handler;
    CTaskWindowCommands::Available available;
};

// Set at start-up, before any document exists; the user-interface thread
// alone reads it.
std::map<unsigned, WindowCommand>& WindowCommandTable()
{
    static std::map<unsigned, WindowCommand> table;
    return table;
}

}  // namespace

void CTaskWindowCommands::Set(unsigned id, Handler handler, Available available)
{
    WindowCommandTable()[id] = {std::move(handler), std::move(available)};
}

void CTaskWindowCommands::Remove(unsigned id)
{
    WindowCommandTable().erase(id);
}

bool CTaskWindowCommands::IsAvailable(unsigned id)
{
    const auto found = WindowCommandTable().find(id);
    return found != WindowCommandTable().end() && found->second.handler &&
           (!found->second.available || found->second.available());
}

bool CTaskWindowCommands::Run(CQuorbinDoc& document, unsigned id)
{
    const auto found = WindowCommandTable().find(id);
    if (found == WindowCommandTable().end() || !found->second.handler)
        return false;
    // A copy: a handler may replace itself while it runs.
    const Handler handler = found->second.handler;
    handler(document, id);
    return true;
}
