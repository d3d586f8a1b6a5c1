// Out-of-line parts of the collections: CObject's key function and the
// error the collections raise where the framework asserts.
#include <stdexcept>
#include <string>

#include "core/collections.h"

CObject::~CObject() = default;

void kv::throw_collection_error(const char* operation) {
    throw std::out_of_range(std::string(operation) + ": index, count or position outside the collection");
}
