#pragma once

// The record numbers that MnDatabase::FindRec gives for a long list of unit
// keys, found in one walk of the index in key order instead of one search
// of the tree a key: a complete sum looks up nearly every key of a table,
// and a search costs many times a step of the walk.
//
// A key of ASCII bytes (the usual unit code) is its own GBK form and, no
// longer than the index's key length, is matched against the walk's keys as
// it is; the walk hands back ASCII keys only for ASCII index keys (a byte
// that is no ASCII comes back as UTF-8 or an escape, never as ASCII), and
// hands them back in byte order. Any other key (empty, longer, with bytes
// that are no ASCII), and every key the walk could not tell of (a walk that
// stopped early or met keys out of order), is looked up with FindRec itself.

#include <list>
#include <string>
#include <vector>

#include "dbf/Database.h"
#include "report/ReportExport.h"

namespace UnitRecordFinder {

// When the walk costs less than the searches: the keys are a good part of
// the index's.
REPORT_API bool WorthAWalk(MnDatabase& file, std::size_t keys);

// FindRec(key.c_str()) for every key, in the keys' order.
REPORT_API std::vector<long> FindAll(MnDatabase& file, const std::list<std::string>& keys);
REPORT_API std::vector<long> FindAll(MnDatabase& file, const std::vector<std::string>& keys);

}  // namespace UnitRecordFinder
