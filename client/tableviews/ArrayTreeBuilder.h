#pragma once

// A flat tree of strings: one root node per distinct string, its code and
// text the string, in ascending order; made once by the constructor.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/tableviews/MapTreeBuilder.h"

namespace Quarne {

class CArrayTreeBuilder : public CMapTreeBuilder {
public:
    explicit CArrayTreeBuilder(const std::vector<std::string>& strings);
    ~CArrayTreeBuilder() override;
    CArrayTreeBuilder(const CArrayTreeBuilder&) = delete;
    CArrayTreeBuilder& operator=(const CArrayTreeBuilder&) = delete;

    void Build() override {}
    int GetBuilderType() override { return 4; }
};

}  // namespace Quarne
