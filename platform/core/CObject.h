// CObject: the common base of the framework's collections and of the
// program's own framework-style classes; also the collections' iteration
// handle POSITION.
#pragma once

#include "core/wintypes.h"

// Opaque handle to one element of a list or map; NULL ends an iteration.
struct kv_position_tag;
typedef kv_position_tag* POSITION;

// Objects of the framework are handled through pointers and never copied
// implicitly; a class that needs copying says how itself.
class CObject {
public:
    virtual ~CObject();

    CObject(const CObject&) = delete;
    CObject& operator=(const CObject&) = delete;

protected:
    CObject() = default;
};

namespace kv {
// What the collections do where the framework asserts: an index, count or
// position outside the collection throws std::out_of_range (with `operation`
// naming the call) instead of touching memory. Kept out of line so the
// exception type can change in one place.
[[noreturn]] void throw_collection_error(const char* operation);
}  // namespace kv
