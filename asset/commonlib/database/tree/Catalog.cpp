#include "asset/commonlib/database/tree/Catalog.h"

#include <utility>

namespace Tessilon {

Catalog::Catalog() = default;

Catalog::~Catalog()
{
    // Freed item by item: one call per level would run out of stack on a
    // deep tree.
    std::vector<std::unique_ptr<Catalog>> pending = std::move(items);
    while (!pending.empty()) {
        std::unique_ptr<Catalog> item = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<Catalog>& child : item->items)
            pending.push_back(std::move(child));
        item->items.clear();
    }
}

}  // namespace Tessilon
