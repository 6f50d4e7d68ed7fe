#pragma once

// The process-wide registry of cipher providers by name. It is built while
// the library loads, with the RC4 provider registered under "WinAPICrypto"
// (the default) and under "QulFUSZsqcxr": stored values carry no provider
// name, so a value written under either name reads under both. Afterwards it
// is only read, so nothing is locked.

#include <list>
#include <map>
#include <memory>
#include <string>

#include "report/ReportExport.h"

class CryptoFactory;

class REPORT_API CryptoFactoryRegister {
public:
    virtual ~CryptoFactoryRegister();

    static CryptoFactoryRegister* getInstance();

    // Takes ownership of factory under name; a factory registered earlier
    // under the same name is deleted first. A null name or factory is
    // ignored (the factory is then deleted).
    void registerFactory(const char* name, CryptoFactory* factory);
    // registerFactory, then name becomes the default provider.
    void registerDefaultFactory(const char* name, CryptoFactory* factory);
    // The factory of name, still owned by the registry; null when none.
    CryptoFactory* getFactory(const char* name) const;
    // All provider names in ascending order.
    std::list<std::string> getAllFactories() const;
    std::string getDefaultFactoryName() const { return m_strDefaultName; }

    CryptoFactoryRegister(const CryptoFactoryRegister&) = delete;
    CryptoFactoryRegister& operator=(const CryptoFactoryRegister&) = delete;

private:
    CryptoFactoryRegister();

    std::map<std::string, std::unique_ptr<CryptoFactory>> m_factories;
    std::string m_strDefaultName;

    static std::unique_ptr<CryptoFactoryRegister> m_pInstance;
};

// Registers a factory at construction (for static registration).
class REPORT_API CryptoFactoryRegisterHelper {
public:
    CryptoFactoryRegisterHelper(const char* name, CryptoFactory* factory, int isDefault);
};
