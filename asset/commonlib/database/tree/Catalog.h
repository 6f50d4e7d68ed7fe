#pragma once

// One item of a catalogue file: a catalogue (the file's outermost items) or
// an item inside one. The type of an outermost catalogue names the tree
// builder that shows it; inside, 0 marks where units hang, 1 where
// dictionary codes hang. Items own their child items.

#include <memory>
#include <string>
#include <vector>

#include "asset/commonlib/TessilonExport.h"
#include "table/Properties.h"

namespace Tessilon {

class TESSILON_API Catalog {
public:
    Catalog();
    virtual ~Catalog();
    Catalog(const Catalog&) = delete;
    Catalog& operator=(const Catalog&) = delete;

    std::string name;
    int type = -1;  // -1 when the file gives none
    Properties parameters;
    std::vector<std::unique_ptr<Catalog>> items;  // in document order
};

}  // namespace Tessilon
