#pragma once

// An edit that can be taken back: it does itself, undoes itself and has a
// short name for menus. A command records what its Unexecute restores when
// it is constructed, so it is constructed right before it is executed.
// Whoever creates a command owns it until it is handed to a queue (through
// the table's Execute) or to a macro, which then delete it. Deleting a
// command never undoes it.

#include <string>

#include "table/GrivaneExport.h"

namespace ZelkorTable {

class GRIVANE_API Command {
public:
    virtual ~Command();
    virtual std::string Name() const = 0;
    virtual void Execute() = 0;
    virtual void Unexecute() = 0;

protected:
    Command() = default;
    Command(const Command&) = delete;
    Command& operator=(const Command&) = delete;
};

} // namespace ZelkorTable
