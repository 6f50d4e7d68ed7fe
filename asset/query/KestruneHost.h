#pragma once

// The contract between an asset host and the query module: the only header
// of the module a host includes. Host and module are built against this one
// definition; KESTRUNE_HOST_VERSION is raised whenever a member or an
// operation below changes, and a host refuses a module of another version
// before it makes any call.

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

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

// What host and module both know of a query parameter (query_param): its
// type from the type column's text (-1 when that is no whole number; only
// 0 to 6 are types) and the value its grid item shows before the user
// changes it, which is also what a run uses: type 0 the definition, 2 the
// definition's leading whole number (0 for none, clamped to int), 3 its
// leading decimal number with two decimals (0.00 for none or beyond
// double), 1 today as "yyyy-mm-dd", 4 to 6 the value (empty at first).
inline int KestruneParameterType(const std::string& text)
{
    char* end = nullptr;
    errno = 0;
    const long type = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno == ERANGE || type < 0 || type > 6)
        return -1;
    return static_cast<int>(type);
}

inline std::string KestruneParameterShownValue(int type, const std::string& value)
{
    char text[64];
    switch (type) {
    case 1: {
        const std::time_t now = std::time(nullptr);
        std::tm local{};
        localtime_r(&now, &local);
        std::strftime(text, sizeof text, "%Y-%m-%d", &local);
        return text;
    }
    case 2: {
        long long number = std::strtoll(value.c_str(), nullptr, 10);
        if (number > INT_MAX)
            number = INT_MAX;
        if (number < INT_MIN)
            number = INT_MIN;
        return std::to_string(number);
    }
    case 3: {
        double number = std::strtod(value.c_str(), nullptr);
        if (!std::isfinite(number))
            number = 0;
        char wide[400];  // the widest double has 309 digits
        std::snprintf(wide, sizeof wide, "%0.2f", number);
        return wide;
    }
    default:
        return value;
    }
}
