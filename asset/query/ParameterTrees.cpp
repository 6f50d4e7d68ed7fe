/*
 * Makes the trees that parameter drop-downs choose from: option texts become root nodes, and a
 * dictionary is wrapped in a catalogue of one item and built from there. The two stores keep
 * ownership and hand out raw pointers, so a repeated lookup returns the tree already built.
 */
#include "asset/query/ParameterTrees.h"

#include "asset/commonlib/database/tree/Catalog.h"
#include "asset/commonlib/database/tree/DictionTreeBuilder.h"
#include "platform/ui/WaitCursor.h"
#include "table/Diction.h"

namespace Kestrune {

ListTreeBuilder::ListTreeBuilder() = default;
ListTreeBuilder::~ListTreeBuilder() = default;

void ListTreeBuilder::SetItems(const std::vector<std::string>& items, IProperties*)
{
    // Texts already present are skipped, so "a", "b", "a" gives two roots; the empty parent id
    // makes each node a root.
    m_bInit = true;
    CWaitCursor wait;
    for (const std::string& item : items)
        if (!FindNode(item))
            AddNode(item, item, "");
}

// The dictionary's tree hangs under one catalogue item named after the
// dictionary, which the builder needs to hang codes somewhere.
struct DictionTreeBuilderCache::Entry {
    // Declared before the builder, which is given its address, so that it is destroyed after the
    // builder.
    Tessilon::Catalog catalog;
    Tessilon::DictionTreeBuilder builder;
};

DictionTreeBuilderCache& DictionTreeBuilderCache::GetInstance()
{
    static DictionTreeBuilderCache cache;
    return cache;
}

DictionTreeBuilderCache::DictionTreeBuilderCache() = default;
DictionTreeBuilderCache::~DictionTreeBuilderCache() = default;

Tessilon::DictionTreeBuilder* DictionTreeBuilderCache::GetBuilder(const std::string& name,
                                                                  ZelkorTable::DictionFactory* factory)
{
    if (auto found = m_entries.find(name); found != m_entries.end())
        return &found->second->builder;
    auto entry = std::make_unique<Entry>();
    if (ZelkorTable::Diction* diction = factory ? factory->GetDiction(name.c_str()) : nullptr) {
        auto item = std::make_unique<Tessilon::Catalog>();
        item->name = name;
        item->type = 1;
        entry->catalog.items.push_back(std::move(item));
        entry->builder.Init(&entry->catalog, diction, nullptr);
        entry->builder.Build();
    }
    // Taken before the move; the entry itself stays at its heap address, so the pointer remains
    // valid in the map.
    Tessilon::DictionTreeBuilder* builder = &entry->builder;
    m_entries.emplace(name, std::move(entry));
    return builder;
}

ListTreeBuilderRegistry& ListTreeBuilderRegistry::GetInstance()
{
    static ListTreeBuilderRegistry registry;
    return registry;
}

ListTreeBuilderRegistry::ListTreeBuilderRegistry() = default;
ListTreeBuilderRegistry::~ListTreeBuilderRegistry() = default;

void ListTreeBuilderRegistry::Register(const std::string& name, std::unique_ptr<ListTreeBuilder> builder)
{
    // A new name gives an empty slot. A replaced builder is retired instead of freed, because a
    // grid's companion may still point at it.
    std::unique_ptr<ListTreeBuilder>& slot = m_builders[name];
    if (slot)
        m_retired.push_back(std::move(slot));
    slot = std::move(builder);
}

ListTreeBuilder* ListTreeBuilderRegistry::Find(const std::string& name) const
{
    const auto found = m_builders.find(name);
    return found == m_builders.end() ? nullptr : found->second.get();
}

}  // namespace Kestrune
