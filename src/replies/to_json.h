#pragma once
// The wire form of each reply record: compact JSON, keys in a fixed order,
// every key present.

#include <string>

#include "replies/records.h"

namespace lumvale {

void to_json(std::string& out, const ColumnInfo& c);
std::string to_json(const ColumnInfo& c);
std::string to_json(const ParquetInfo& info);
std::string to_json(const ColumnStatistics& s);
// These consume the record: the rows' buffer becomes the reply.
std::string to_json(PreviewResult&& p);
std::string to_json(QueryResult&& q);

}  // namespace lumvale
