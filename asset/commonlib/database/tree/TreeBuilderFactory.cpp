/*
 * Sets up the one shared registry with its three builders on the first getInstance call and finds
 * a builder by its number afterwards. Later calls to getInstance return the same object with
 * whatever has been registered since.
 */
#include "asset/commonlib/database/tree/TreeBuilderFactory.h"

#include "asset/commonlib/database/tree/CustomTreeBuilder.h"
#include "asset/commonlib/database/tree/DictionTreeBuilderManager.h"
#include "asset/commonlib/database/tree/UnitTreeBuilder.h"

namespace Tessilon {

std::unique_ptr<TreeBuilderFactory> TreeBuilderFactory::_instance;

TreeBuilderFactory::TreeBuilderFactory() = default;
TreeBuilderFactory::~TreeBuilderFactory() = default;

TreeBuilderFactory* TreeBuilderFactory::getInstance()
{
    if (!_instance) {
        _instance.reset(new TreeBuilderFactory());
        _instance->RegisterBuilder(-2, new UnitTreeBuilder());
        _instance->RegisterBuilder(-4, new CustomTreeBuilder());
        _instance->RegisterBuilder(-3, new DictionTreeBuilderManager());
    }
    return _instance.get();
}

bool TreeBuilderFactory::RegisterBuilder(int number, ITreeNodeBuilder* builder)
{
    auto found = m_builders.find(number);
    // An entry that holds null counts as free, so it can still be filled. A refused builder is
    // left untouched, which is why the caller keeps it.
    if (found != m_builders.end() && found->second)
        return false;
    m_builders[number].reset(builder);
    return true;
}

ITreeNodeBuilder* TreeBuilderFactory::getTreeBuilder(int number)
{
    auto found = m_builders.find(number);
    return found == m_builders.end() ? nullptr : found->second.get();
}

}  // namespace Tessilon
