/*
 * Keeps cipher factories by name. The two helper objects at the end register theirs during static
 * initialisation through getInstance, which creates the registry on first use. Entries own their
 * factories, so a pointer from getFactory ends with its entry.
 */
#include "report/crypto/CryptoFactoryRegister.h"

#include "report/crypto/Crypto.h"
#include "report/crypto/WinAPICrypto.h"

// Constant-initialised (null), so the registration below may run first.
std::unique_ptr<CryptoFactoryRegister> CryptoFactoryRegister::m_pInstance;

CryptoFactoryRegister::CryptoFactoryRegister() = default;

CryptoFactoryRegister::~CryptoFactoryRegister() = default;

CryptoFactoryRegister* CryptoFactoryRegister::getInstance()
{
    // Uses reset with new, as the constructor is private and std::make_unique could not reach it.
    if (!m_pInstance)
        m_pInstance.reset(new CryptoFactoryRegister());
    return m_pInstance.get();
}

void CryptoFactoryRegister::registerFactory(const char* name, CryptoFactory* factory)
{
    // Owned before the checks, so the early return deletes a factory that came without a name.
    std::unique_ptr<CryptoFactory> owned(factory);
    if (!name || !owned)
        return;
    m_factories[name] = std::move(owned);
}

void CryptoFactoryRegister::registerDefaultFactory(const char* name, CryptoFactory* factory)
{
    // Tested here as well, so that a refused factory does not change the default name.
    if (!name || !factory) {
        delete factory;
        return;
    }
    registerFactory(name, factory);
    m_strDefaultName = name;
}

CryptoFactory* CryptoFactoryRegister::getFactory(const char* name) const
{
    if (!name)
        return nullptr;
    auto it = m_factories.find(name);
    return it == m_factories.end() ? nullptr : it->second.get();
}

std::list<std::string> CryptoFactoryRegister::getAllFactories() const
{
    std::list<std::string> names;
    for (const auto& entry : m_factories)
        names.push_back(entry.first);
    return names;
}

CryptoFactoryRegisterHelper::CryptoFactoryRegisterHelper(const char* name, CryptoFactory* factory,
                                                         int isDefault)
{
    CryptoFactoryRegister* registry = CryptoFactoryRegister::getInstance();
    if (isDefault)
        registry->registerDefaultFactory(name, factory);
    else
        registry->registerFactory(name, factory);
}

namespace {

// Each entry gets a factory object of its own; one shared by two entries would be deleted twice.
const CryptoFactoryRegisterHelper g_winApiCryptoRegistration("WinAPICrypto", new WinAPICryptoFactory(), 1);
const CryptoFactoryRegisterHelper g_qulCryptoRegistration("QulFUSZsqcxr", new WinAPICryptoFactory(), 0);

}  // namespace
