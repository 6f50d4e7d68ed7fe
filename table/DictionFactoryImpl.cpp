/*
 * Keeps dictionaries in one ordered map that owns them and lends out plain pointers, which dangle
 * once deletion, replacement or clearing destroys their dictionary. Name lookups read the current
 * name, but ID lookups use the ID filed at adding, so a changed ID takes effect only when the
 * dictionary is added again.
 */
#include "table/DictionFactoryImpl.h"

#include "table/DictionImpl.h"

namespace ZelkorTable {

DictionFactoryImpl::~DictionFactoryImpl() = default;

void DictionFactoryImpl::AddDiction(Diction* diction)
{
    if (!diction)
        return;
    const std::string id = diction->GetID();
    // A dictionary whose ID changed after it was added would otherwise be
    // owned twice: it moves to its new ID.
    for (auto it = m_dictions.begin(); it != m_dictions.end(); ++it) {
        if (it->second.get() == diction) {
            if (it->first == id)
                return;
            // Ownership is given up before the erase, which would otherwise destroy the dictionary
            // about to be filed again.
            it->second.release();
            m_dictions.erase(it);
            break;
        }
    }
    m_dictions[id].reset(diction);
}

void DictionFactoryImpl::DeleteDiction(const char* id)
{
    // Null means the empty ID, and an unknown ID changes nothing.
    m_dictions.erase(id ? id : "");
}

Diction* DictionFactoryImpl::GetDiction(const char* name)
{
    const std::string wanted = name ? name : "";
    for (const auto& entry : m_dictions) {
        if (entry.second->GetName() == wanted)
            return entry.second.get();
    }
    return nullptr;
}

Diction* DictionFactoryImpl::GetDictionByID(const char* id)
{
    auto it = m_dictions.find(id ? id : "");
    return it == m_dictions.end() ? nullptr : it->second.get();
}

std::vector<Diction*> DictionFactoryImpl::GetAllDictions()
{
    std::vector<Diction*> all;
    all.reserve(m_dictions.size());
    for (const auto& entry : m_dictions) {
        if (!entry.first.empty())
            all.push_back(entry.second.get());
    }
    return all;
}

Diction* DictionFactoryImpl::CreateDiction()
{
    return new DictionImpl();
}

void DictionFactoryImpl::ClearAll()
{
    m_dictions.clear();
}

} // namespace ZelkorTable
