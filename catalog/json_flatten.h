#pragma once
// The path view of a read JSON document: every scalar under a path such as
// ".a.b[0]" (an object adds a dot before its members' names unless its own
// path already ends in one, an array element adds its index in brackets).
// Taking an object's members in byte order of their names, a repeated name
// keeps its last value only, and of scalars that spell the same path the
// first taken keeps it.

#include <functional>
#include <string_view>

#include "catalog/json_stream.h"

using JsonPathVisitor = std::function<void(std::string_view path, std::string_view value)>;

// Each path once, in ascending unsigned byte order.
void FlattenJsonDocument(const JsonDocument& document, const JsonPathVisitor& visit);
