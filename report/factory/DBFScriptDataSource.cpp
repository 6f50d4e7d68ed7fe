/*
 * Serves scripts one unit at a time: the tables' models load and save the current unit, and
 * LoadData refills a table with that unit's data of a given period. Init must come first, as it
 * sets the list and pointers the other calls use; SetUnit or LoadUnit then fixes the unit that
 * LoadData and Update work on. Models built by LoadData are owned by m_models while the tables
 * hold plain pointers to them, so each is detached before it is deleted. An optional walk object,
 * shared with the models, tells them the list position of the unit being loaded.
 */
#include "report/factory/DBFScriptDataSource.h"

#include "report/database/FhDBFDatabase.h"
#include "report/factory/BusinessFactory.h"
#include "report/model/DBFTableModel.h"
#include "report/model/UnitWalk.h"
#include "report/tasktime/TaskTime.h"
#include "table/Table.h"
#include "table/TableModel.h"

CScriptDataSource::~CScriptDataSource() = default;

void CScriptDataSource::SetUnitWalk(const std::vector<std::string>*) {}

CDBFScriptDataSource::CDBFScriptDataSource() = default;

CDBFScriptDataSource::~CDBFScriptDataSource()
{
    CDBFScriptDataSource::Close();
}

void CDBFScriptDataSource::Init(const std::vector<CTable*>& tables, CBusinessFactory* factory,
                                CFhDatabase* database, CurrencyConfiguration* currency,
                                const Properties& properties, const CTaskTime* time)
{
    // Closing comes first so that the old models are detached before the list and settings change.
    // It also resets the period, so a null time leaves none behind.
    Close();
    m_tables = tables;
    m_pFactory = factory;
    m_pDatabase = database;
    m_pCurrency = currency;
    m_properties = properties;
    if (time)
        m_pTime = time->clone(0, 0, 0, 0, 0, 0);
}

void CDBFScriptDataSource::SetUnit(const char* unit)
{
    ModelAssignKey(m_strUnit, unit);
}

int CDBFScriptDataSource::LoadUnit(const char* unit)
{
    // The unit measured once, here: every model copies it by its length.
    SetUnit(unit);
    // The place must be set before the models load below. With the list A, B, C, loading A, X, B
    // gives the places 0, kNoPlace and 1: a unit out of turn does not advance m_nWalkNext, so the
    // walk resumes where it stood.
    if (m_walk) {
        const std::vector<std::string>& units = *m_walk->units;
        if (m_nWalkNext < units.size() && units[m_nWalkNext] == m_strUnit)
            m_walk->place = m_nWalkNext++;
        else
            m_walk->place = ModelUnitWalk::kNoPlace;
    }
    for (CTable* table : m_tables)
        if (ZelkorTable::TableModel* model = table ? table->GetTableModel() : nullptr)
            model->LoadKey(m_strUnit);
    return 1;
}

int CDBFScriptDataSource::Update()
{
    bool saved = true;
    // Save stands left of the && so that one failed table does not keep the later ones from being
    // saved.
    for (CTable* table : m_tables)
        if (ZelkorTable::TableModel* model = table ? table->GetTableModel() : nullptr)
            saved = model->Save(m_strUnit.c_str()) && saved;
    return saved ? 1 : 0;
}

void CDBFScriptDataSource::SetUnitWalk(const std::vector<std::string>* units)
{
    // An earlier walk is ended even when the new list is null or empty, which is how a caller
    // stops a walk.
    EndUnitWalk();
    if (!units || units->empty())
        return;
    m_walk = std::make_shared<ModelUnitWalk>();
    m_walk->units = units;
    m_nWalkNext = 0;
    // The models the tables have now; one made during the walk (LoadData of
    // another period) searches, as a model made at every unit would pay a
    // walk of its index each time.
    for (CTable* table : m_tables)
        if (auto* model = dynamic_cast<DBFTableModel*>(table ? table->GetTableModel() : nullptr))
            model->SetUnitWalk(m_walk);
}

void CDBFScriptDataSource::EndUnitWalk()
{
    // The models see it at their next lookup and drop what they found.
    if (m_walk)
        m_walk->over = true;
    m_walk.reset();
    m_nWalkNext = 0;
}

void CDBFScriptDataSource::DropModel(CTable* table)
{
    auto it = m_models.find(table);
    if (it == m_models.end())
        return;
    // The table is detached only while it still carries this model; a model set on it since then
    // stays.
    if (table->GetTableModel() == it->second.model.get())
        table->SetTableModel(nullptr);
    m_models.erase(it);
}

void CDBFScriptDataSource::LoadData(CTable* table, const CTaskTime* time)
{
    if (!table)
        return;
    const std::string period = time ? time->toString() : std::string();
    auto it = m_models.find(table);
    if (it != m_models.end() && it->second.period != period) {
        // DropModel erases the entry and so invalidates the iterator. Setting it to end() also
        // leads into the branch that builds a new model.
        DropModel(table);
        it = m_models.end();
    }
    if (it == m_models.end() && m_pFactory && time) {
        auto* dbf = dynamic_cast<CFhDBFDatabase*>(m_pDatabase);
        if (dbf && !dbf->GetTableDatabase(table, time)) {
            std::vector<CTable*> one{table};
            dbf->OpenDatabase(Properties(), one, time);
        }
        // This second lookup, not the result of OpenDatabase, decides whether the period can be
        // used.
        if (dbf && dbf->GetTableDatabase(table, time)) {
            std::unique_ptr<ZelkorTable::TableModel> model =
                m_pFactory->CreateTableModel(table, time, m_pDatabase, m_pCurrency, m_properties);
            if (model) {
                // The plain pointer must be handed over before the move, after which model.get()
                // would be null.
                table->SetTableModel(model.get());
                m_models[table] = LoadedModel{std::move(model), period};
            }
        }
    }
    // Clearing comes before loading, so no values of an earlier unit or period remain when there
    // is no model or no unit.
    table->ClearDataArea();
    if (ZelkorTable::TableModel* model = table->GetTableModel(); model && !m_strUnit.empty())
        model->Load(m_strUnit.c_str());
}

void CDBFScriptDataSource::Close()
{
    EndUnitWalk();
    // DropModel erases the entry it is given, so the loop takes the first one each time instead of
    // stepping an iterator.
    while (!m_models.empty())
        DropModel(m_models.begin()->first);
    m_pTime.reset();
    m_tables.clear();
    m_properties = Properties();
}
