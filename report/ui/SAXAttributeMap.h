#pragma once

// The attributes of one XML element as an ordered map from local name to
// value, both UTF-8 as the reader decoded them. Entries already in the map
// keep their values, and of two attributes with one local name (p:name and
// q:name) the first one counts. Names compare byte for byte, so "Name" and
// "name" are two entries. An attribute without a local name is skipped.

#include <map>
#include <span>
#include <string>

#include "report/ReportExport.h"

namespace Xml {
struct SaxAttribute;
}

REPORT_API void ReadSAXAttributes(std::span<const Xml::SaxAttribute> attributes,
                                  std::map<std::string, std::string>& map);
