// Image and string numbers the program asked the resource modules for and did
// not get: kept for the whole process so that tests can see which a dialog
// lacked, and told once per number on stderr so that a person running the
// program sees a gap in the resources ("image 594 missing").
#pragma once

#include <set>

namespace kv::nvui {

// Safe from any thread.
void RecordMissingImage(int imageId);
void RecordMissingString(unsigned stringId);

std::set<int> MissingImages();
std::set<unsigned> MissingStrings();
// Empties both sets; a number already told on stderr is not told again.
void ClearResourceMisses();

}  // namespace kv::nvui
