#include "table/Command.h"

namespace ZelkorTable {

// Out of line, so that the type information of commands lives in the library.
Command::~Command() = default;

} // namespace ZelkorTable
