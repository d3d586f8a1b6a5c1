#include "compute/parse_ids.h"

#include <climits>
#include <cwchar>
#include <vector>

#include "core/CString.h"
#include "compute/crds.h"
#include "compute/str_utils.h"

namespace {

constexpr size_t kMaxItems = 100;

struct Item {
    CString first;
    CString second;
};

std::vector<Item> g_list;

}  // namespace

void parse_freeMem() {
    g_list.clear();
    g_list.shrink_to_fit();
}

void parse_listStr(int /*order*/, const wchar_t* text) {
    parse_freeMem();
    if (text == nullptr || *text == L'\0') {
        return;
    }
    std::vector<wchar_t> buf(text, text + std::wcslen(text) + 1);
    str_whitespaceChop(buf.data());
    CString list(buf.data());
    list.Replace(L"..", L"-");

    const int length = list.GetLength();
    int pos = 0;
    Item current;
    while (pos < length && g_list.size() < kMaxItems) {
        const int blank = list.Find(L' ', pos);
        const int dash = list.Find(L'-', pos);
        if (blank >= 0 && (dash < 0 || blank < dash)) {
            const CString bound = list.Mid(pos, blank - pos);
            if (current.first.IsEmpty()) {
                current.first = bound;
            }
            current.second = bound;
            g_list.push_back(current);
            current = Item();
            pos = blank + 1;
        } else if (dash >= 0) {
            current.first = list.Mid(pos, dash - pos);
            pos = dash + 1;
        } else {
            const CString bound = list.Mid(pos);
            if (!bound.IsEmpty()) {
                if (current.first.IsEmpty()) {
                    current.first = bound;
                }
                current.second = bound;
                g_list.push_back(current);
            }
            break;
        }
    }
}

int parse_nameIsInList(const wchar_t* name) {
    const wchar_t* n = name != nullptr ? name : L"";
    for (const Item& item : g_list) {
        if (crds_nameIsInList(n, item.first, item.second) == 1) {
            return 1;
        }
    }
    return 0;
}

int parse_listCount() { return static_cast<int>(g_list.size()); }

bool parse_listItem(int index, const wchar_t** first, const wchar_t** second) {
    if (index < 0 || static_cast<size_t>(index) >= g_list.size()) {
        return false;
    }
    const Item& item = g_list[static_cast<size_t>(index)];
    if (first != nullptr) {
        *first = item.first.GetString();
    }
    if (second != nullptr) {
        *second = item.second.GetString();
    }
    return true;
}

int parse_idIsInList(long key) {
    if (g_list.empty()) {
        return 0;
    }
    // Stored points are keyed by int; a key beyond that has no point.
    const int k = key >= INT_MIN && key <= INT_MAX ? static_cast<int>(key) : 0;
    const CString name = key == k ? crds_idToStr(&k) : CString();
    return parse_nameIsInList(name);
}
