#include "reportengine/ReportDataSource.h"

// Out of line, so that the interface's type information lives in the library.
ReportDataSource::~ReportDataSource() = default;
ReportDirectField::~ReportDirectField() = default;

std::unique_ptr<ReportDirectField> ReportDataSource::GetDirectField(const CTable*, const std::string&)
{
    return nullptr;
}
