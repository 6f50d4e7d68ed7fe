#pragma once

// A failing call of a recordset (IRecordset), with the driver's diagnostic
// as its text.

#include <stdexcept>
#include <string>

#include "reportengine/ado/VossiterExport.h"

class VOSSITER_API RecordsetError : public std::runtime_error {
public:
    explicit RecordsetError(const std::string& diagnostic);
    ~RecordsetError() override;
};
