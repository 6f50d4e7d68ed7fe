#pragma once

// One item of a catalogue file: a catalogue (the file's outermost items) or
// an item inside one. The type of an outermost catalogue names the tree
// builder that shows it; inside, 0 marks where units hang, 1 where
// dictionary codes hang. Items own their child items.
//
// A catalogue file makes items by the ten thousand, so an item is kept
// small: no virtual table (nothing derives from it, hence final), and its
// settings bag holds nothing beside its entries unless it was loaded. Items
// made with new come out of blocks of their own rather than a heap block
// each (Catalog.cpp); an item on the stack or inside another object is an
// ordinary one.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "table/Properties.h"

namespace Tessilon {

class TESSILON_API Catalog final {
public:
    Catalog() = default;
    ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    static void* operator new(std::size_t size);
    static void operator delete(void* memory) noexcept;

    std::string name;
    int type = -1;  // -1 when the file gives none
    Properties parameters;
    std::vector<std::unique_ptr<Catalog>> items;  // in document order
};

}  // namespace Tessilon
