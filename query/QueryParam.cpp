/*
 * Stores the task environment that the query documents read through g_pQueryParam, and creates its
 * single shared instance. The setters only store: they tell nobody, so a document that already
 * took a value, such as the dictionaries in SetTables, keeps the old one until it asks again.
 */
#include "query/QueryParam.h"

#include <memory>

#include "report/tasktime/TaskTimeManagerRegister.h"

CQueryParam::CQueryParam() = default;
CQueryParam::CQueryParam(const CQueryParam& other) = default;
// Copies share the objects behind the pointers; only the texts, the table list and the suite are
// held by value.
CQueryParam& CQueryParam::operator=(const CQueryParam& other) = default;
CQueryParam::~CQueryParam() = default;

void CQueryParam::SetRootDir(const char* dir) { m_strRootDir = dir ? dir : ""; }
std::string CQueryParam::GetRootDir() const { return m_strRootDir; }
std::vector<CTable*> CQueryParam::GetTables() const { return m_tables; }
void CQueryParam::SetTables(const std::vector<CTable*>& tables) { m_tables = tables; }
ZelkorTable::DictionFactory* CQueryParam::GetDictFactory() const { return m_pDictFactory; }
void CQueryParam::SetDictFactory(ZelkorTable::DictionFactory* factory) { m_pDictFactory = factory; }

void CQueryParam::SetScript(IScript* script)
{
    // Null is ignored and the held suite stays, unlike the text setters above and below, where
    // null empties the text.
    if (script)
        script->copyTo(&m_script);
}

void CQueryParam::GetScript(IScript* script)
{
    if (script)
        m_script.copyTo(script);
}

IUnitManager* CQueryParam::GetUnitManager() const { return m_pUnitManager; }
void CQueryParam::SetUnitManager(IUnitManager* units) { m_pUnitManager = units; }
CBusinessFactory* CQueryParam::GetBusinessFactory() const { return m_pBusinessFactory; }
void CQueryParam::SetBusinessFactory(CBusinessFactory* factory) { m_pBusinessFactory = factory; }
CFhDatabase* CQueryParam::GetFhDatabase() const { return m_pDatabase; }
void CQueryParam::SetFhDatabase(CFhDatabase* database) { m_pDatabase = database; }
void CQueryParam::SetCurTaskTime(CTaskTime* time) { m_pCurTaskTime = time; }
CTaskTime* CQueryParam::GetCurTaskTime() const { return m_pCurTaskTime; }
void CQueryParam::SetTaskTimeManager(CTaskTimeManager* manager) { m_pTaskTimeManager = manager; }
CTaskTimeManager* CQueryParam::GetTaskTimeManager() const { return m_pTaskTimeManager; }
QMainWindow* CQueryParam::GetCommandBars() const { return m_pCommandBars; }
void CQueryParam::SetCommandBars(QMainWindow* bars) { m_pCommandBars = bars; }
void CQueryParam::SetTaskInfo(DfFhTaskInfo* info) { m_pTaskInfo = info; }
DfFhTaskInfo* CQueryParam::GetTaskInfo() { return m_pTaskInfo; }
void CQueryParam::SetTaskPath(const char* path) { m_strTaskPath = path ? path : ""; }
std::string CQueryParam::GetTaskPath() { return m_strTaskPath; }
void CQueryParam::SetDBName(const char* name) { m_strDBName = name ? name : ""; }
std::string CQueryParam::GetDBName() { return m_strDBName; }
void CQueryParam::SetHost(Query::IQueryHost* host) { m_pHost = host; }
Query::IQueryHost* CQueryParam::GetHost() const { return m_pHost; }

namespace {

// The module's statics: the period-manager register first, then the
// environment, which goes with them.
std::unique_ptr<CQueryParam> MakeQueryParam()
{
    (void)CTaskTimeManagerRegister::getInstance();
    return std::make_unique<CQueryParam>();
}

// Has to stand above g_pQueryParam: statics of one source file are initialized from top to bottom,
// and the pointer is taken from this one.
std::unique_ptr<CQueryParam> s_queryParam = MakeQueryParam();

} // namespace

// Null until this line has run, so an initializer in another source file may still find it null.
// It does not own the object; s_queryParam does, so nobody may delete through it.
CQueryParam* g_pQueryParam = s_queryParam.get();
