#pragma once

// The process-wide registry of tree builders by number, the number a
// catalogue's type gives: filled at creation with the unit tree (-2), the
// custom tree (-4) and the dictionary trees (-3). The registry owns its
// builders; every caller asking for a number shares its builder.

#include <map>
#include <memory>

#include "asset/commonlib/TessilonExport.h"

namespace Tessilon {

class ITreeNodeBuilder;

class TESSILON_API TreeBuilderFactory {
public:
    virtual ~TreeBuilderFactory();
    TreeBuilderFactory(const TreeBuilderFactory&) = delete;
    TreeBuilderFactory& operator=(const TreeBuilderFactory&) = delete;

    static TreeBuilderFactory* getInstance();

    // False, and the caller keeps its builder, when the number is taken;
    // otherwise the registry takes the builder over.
    bool RegisterBuilder(int number, ITreeNodeBuilder* builder);
    // Null for a number never registered.
    ITreeNodeBuilder* getTreeBuilder(int number);

private:
    TreeBuilderFactory();

    static std::unique_ptr<TreeBuilderFactory> _instance;
    std::map<int, std::unique_ptr<ITreeNodeBuilder>> m_builders;
};

}  // namespace Tessilon
