/*
 * Turns enumeration values into words and back by position in each type's word table; survey roles
 * are written from their own table instead.
 */
#include "model/EnumTypes.h"

#include "model/FStream.h"

namespace enum_words {

std::int32_t parse(const CString& text, const wchar_t* const* words, std::int32_t count) {
    for (std::int32_t v = 0; v < count; ++v) {
        // Whole texts: a text with an embedded zero matches no word.
        if (text.str() == words[v]) return v;
    }
    return -1;
}

const wchar_t* word(std::int32_t value, const wchar_t* const* words, std::int32_t count) {
    if (value < 0 || value >= count) return L"";
    return words[value];
}

void write(std::int32_t value, const wchar_t* const* words, std::int32_t count, FStream& out) {
    if (value < 0 || value >= count) return;
    out.write(words[value]);
}

}  // namespace enum_words

// Value 8 lies past the eight words, so the shared write would drop it; its row here gives "staked
// out".
void EnumSurveyRoleType::streamOut(std::int32_t value, FStream& out) {
    if (const SurveyRoleInfo* row = FindSurveyRole(value)) out.write(row->word);
}
