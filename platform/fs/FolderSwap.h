#pragma once

// Replacing a folder by a complete new one beside it, so that a kill at any
// moment leaves either the old or the new content under the folder's name,
// or the old content under the aside name with nothing in the folder's place
// (only when the file system cannot exchange two names in one step). Readers
// call Recover first, which puts such a lone aside folder back.

#include <string>

#include "platform/Export.h"

namespace FolderSwap {

// Puts fresh in target's place. With no target fresh is renamed. Otherwise
// the two are exchanged in one step (renameat2 RENAME_EXCHANGE) and the old
// content, now under fresh's name, is removed; where the file system cannot
// exchange, target is renamed to aside, fresh to target, and aside removed.
// A failure leaves target as it was (fresh is the caller's to remove) and
// its text in error.
PLATFORM_API bool Replace(const std::string& fresh, const std::string& target, const std::string& aside,
                          std::string& error);

// After a replacement cut short between its two renames: when target is
// missing and aside exists, aside becomes target again.
PLATFORM_API void Recover(const std::string& target, const std::string& aside);

// For tests: the hook runs right after the first step of a replacement (the
// exchange, or the first of the two renames); exchange false makes Replace
// take the two renames.
PLATFORM_API void SetTestHook(void (*hook)(), bool exchange);

}  // namespace FolderSwap
