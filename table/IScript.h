#pragma once

// A script suite: the common script, the cross-table calculation and audit
// scripts, one calculation and one audit script per table, and the order in
// which the calculation scripts run. The book reader and writer carry a
// suite through this interface; the task model implements it.
//
// A null or empty table name names the cross-table script. Getters of a
// table without a script give the empty text (an implementation may add an
// empty entry for that table). copyTo sets, in this order: the name, the
// modification time, the cross-table audit and calculation scripts, the
// common script, the calculation sequence, then every per-table audit script
// and every per-table calculation script in table-name order.

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/types/Time.h"
#include "table/GrivaneExport.h"

class GRIVANE_API IScript {
public:
    virtual ~IScript() = default;

    // Reads the "scriptSuit" file at the path into this suite; false when it
    // cannot be read or parsed (the suite then keeps what it held).
    virtual bool loadXml(const char* path) = 0;
    // Writes the suite in the "scriptSuit" format; false on failure.
    virtual bool saveXml(std::ostream& out) = 0;
    virtual void copyTo(IScript* target) = 0;
    virtual std::string getName() = 0;
    virtual CTime getTimeModified() = 0;
    virtual std::string getAuditScript(const char* table) = 0;
    virtual std::string getCalcScript(const char* table) = 0;
    virtual std::vector<std::string> getCalcSequence() = 0;
    virtual std::string getCommonScript() = 0;
    virtual void setName(const char* name) = 0;
    virtual void setTimeModified(CTime time) = 0;
    virtual void setAuditScript(const char* table, const char* text) = 0;
    virtual void setCalcScript(const char* table, const char* text) = 0;
    virtual void setCalcSequence(const std::vector<std::string>& sequence) = 0;
    virtual void setCommonScript(const char* text) = 0;

protected:
    IScript() = default;
    IScript(const IScript&) = default;
    IScript& operator=(const IScript&) = default;
};
