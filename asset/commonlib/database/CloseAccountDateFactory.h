#pragma once

// The process-wide registry of close-account objects by catalogue number;
// it owns what is registered. Number 0 holds a MysqlCloseAccountDate from
// the start, not yet initialised.

#include <map>
#include <memory>

#include "asset/commonlib/TessilonExport.h"

class ICloseAccountDate;

class TESSILON_API CloseAccountDateFactory {
public:
    ~CloseAccountDateFactory();
    CloseAccountDateFactory(const CloseAccountDateFactory&) = delete;
    CloseAccountDateFactory& operator=(const CloseAccountDateFactory&) = delete;

    static CloseAccountDateFactory* getInstance();

    // The object registered under the number, or null.
    ICloseAccountDate* getCloseAccountDate(int catalog);
    // Takes the object over; false, leaving it with the caller, when the
    // number is taken (or the object is null).
    [[nodiscard]] bool registerCloseAccountDate(ICloseAccountDate* object, int catalog);

private:
    CloseAccountDateFactory();
    static std::unique_ptr<CloseAccountDateFactory> _instance;
    std::map<int, std::unique_ptr<ICloseAccountDate>> m_objects;
};
