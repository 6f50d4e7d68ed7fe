#pragma once

// The contract between an asset host and the query module: the only header
// of the module a host includes. Host and module are built against this one
// definition; KESTRUNE_HOST_VERSION is raised whenever a member or an
// operation below changes, and a host refuses a module of another version
// before it makes any call.

class IProperties;
class IUnit;
class QMainWindow;
class TableFactory;

namespace mysqlpp {
class Connection;
}
namespace ZelkorTable {
class DictionFactory;
}

#define KESTRUNE_HOST_VERSION 1

// What a host calls on a document template of the module, through its
// virtual table, so that a host that opened the library with dlopen needs
// no link symbols beyond the two entries below. The host owns the template
// and deletes it after its query windows are closed.
class IKestruneDocTemplate {
public:
    virtual ~IKestruneDocTemplate() = default;
    // Opens a query window for the query-setting type in the host's MDI
    // area; false when the document does not open (the module has said why).
    virtual bool OpenQueryWindow(const char* type) = 0;
};

// The entries a host looks up by name: the contract version the module was
// built for, compared before any other call, and the template made by
// CCreateQueryDocTemplate from the host's parameter (null, after a message,
// when the parameter is no MysqlKestruneParam).
#define KESTRUNE_HOST_VERSION_ENTRY "Kestrune_HostVersion"
#define KESTRUNE_GET_TEMPLATE_ENTRY "Kestrune_GetQueryDocTemplate"
class DllParam;
using KestruneHostVersionFn = int (*)();
using KestruneGetQueryDocTemplateFn = IKestruneDocTemplate* (*)(DllParam*);

// Defined by the host; the module only passes it on.
class DllParam {
public:
    virtual ~DllParam() = default;
};

// What the module needs from its host. The object must outlive every query
// window the module opens.
class MysqlKestruneParam : public DllParam {
public:
    mysqlpp::Connection* m_pConnection = nullptr;           // report statements, condition names
    ZelkorTable::DictionFactory* m_pDictionFactory = nullptr;
    TableFactory* m_pQueryTemplateFactory = nullptr;        // fills a document's template tables
    QMainWindow* m_pMainWindow = nullptr;                   // central widget: a QMdiArea

    virtual void Reserved1() {}
    // Fills the bag with the host's context values ("query", "querytype", "Units").
    virtual void GetContextProperties(IProperties* properties) = 0;
    virtual void Reserved3() {}
    // The host's unit hierarchy.
    virtual IUnit* GetUnitManager() = 0;
};
