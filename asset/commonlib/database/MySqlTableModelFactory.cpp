/*
 * Hands out table models by name from one instance, made on the first call, and answers null for
 * an unknown name.
 */
#include "asset/commonlib/database/MySqlTableModelFactory.h"

#include "table/TableModel.h"

std::unique_ptr<MySqlTableModelFactory> MySqlTableModelFactory::_instance;

MySqlTableModelFactory::MySqlTableModelFactory() = default;
MySqlTableModelFactory::~MySqlTableModelFactory() = default;

MySqlTableModelFactory* MySqlTableModelFactory::getInstance()
{
    if (!_instance)
        _instance.reset(new MySqlTableModelFactory());
    return _instance.get();
}

bool MySqlTableModelFactory::registerTableModel(const std::string& name, ZelkorTable::TableModel* model)
{
    // Both tests come before the unique_ptr takes the model, so a refused model is not deleted
    // here.
    if (!model || m_models.count(name))
        return false;
    m_models.emplace(name, std::unique_ptr<ZelkorTable::TableModel>(model));
    return true;
}

ZelkorTable::TableModel* MySqlTableModelFactory::getTableModel(const std::string& name)
{
    auto found = m_models.find(name);
    return found == m_models.end() ? nullptr : found->second.get();
}
