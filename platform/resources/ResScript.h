// Reader of the resource script (resources/*.rc, described in
// resources/FORMAT.md) into the set of resources a module holds.
#pragma once

#include <cstdint>
#include <string>

#include "resources/ResFormat.h"

namespace kv::res {

// text: the script (UTF-8); baseDir: the folder the file references are
// relative to. False with "line N: reason" on the first error.
bool parse_script(const std::string& text, const std::string& baseDir, ResourceSet& set, std::string& error);

// The value of a style name the scripts may use (WS_CHILD, ES_NUMBER, ...).
bool style_value(const std::string& name, uint32_t& value);

}  // namespace kv::res
