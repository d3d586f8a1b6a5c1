// Packs a resource script and the files it names into a module file:
//   kvrespack SCRIPT OUTPUT [--version A.B.C.D] [--part SCRIPT]...
// The version given here wins over the script's VERSION line. Parts are
// further scripts of the same module (one per area of the program, so that
// areas keep their texts and dialogs apart); a number given twice anywhere
// is an error.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "resources/ResFormat.h"
#include "resources/ResScript.h"

namespace {

std::string number_text(uint32_t number) { return std::to_string(number); }
template <class K>
std::string number_text(const std::pair<K, uint32_t>& key) { return std::to_string(key.second); }

template <class Map>
bool merge_map(Map& into, Map&& from, const char* kind, std::string& error) {
    for (auto& entry : from) {
        if (into.count(entry.first)) {
            error = std::string(kind) + " (" + number_text(entry.first) + ") given twice across the scripts";
            return false;
        }
    }
    for (auto& entry : from) into.emplace(entry.first, std::move(entry.second));
    return true;
}

bool merge(kv::res::ResourceSet& into, kv::res::ResourceSet&& from, std::string& error) {
    if (!merge_map(into.strings, std::move(from.strings), "a string number", error)) return false;
    if (!merge_map(into.dialogs, std::move(from.dialogs), "a dialog number", error)) return false;
    if (!merge_map(into.menus, std::move(from.menus), "a menu number", error)) return false;
    if (!merge_map(into.files, std::move(from.files), "a file number", error)) return false;
    if (!from.version.empty()) {
        if (!into.version.empty() && into.version != from.version) {
            error = "two different versions";
            return false;
        }
        into.version = from.version;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    auto usage = [] {
        std::fprintf(stderr, "usage: kvrespack SCRIPT OUTPUT [--version A.B.C.D] [--part SCRIPT]...\n");
        return 2;
    };
    if (argc < 3) return usage();
    std::vector<std::string> scripts{argv[1]};
    const std::string output = argv[2];
    std::string version;
    for (int i = 3; i < argc; i += 2) {
        if (i + 1 >= argc) return usage();
        const std::string option = argv[i];
        if (option == "--version")
            version = argv[i + 1];
        else if (option == "--part")
            scripts.emplace_back(argv[i + 1]);
        else
            return usage();
    }

    kv::res::ResourceSet set;
    std::string error;
    for (const std::string& script : scripts) {
        std::ifstream in(script, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "%s: cannot read\n", script.c_str());
            return 1;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t slash = script.find_last_of('/');
        const std::string base = slash == std::string::npos ? "." : script.substr(0, slash);
        // Each script is read on its own and then added, so a later part
        // neither replaces the earlier ones nor repeats one of their numbers.
        kv::res::ResourceSet part;
        if (!kv::res::parse_script(text, base, part, error) || !merge(set, std::move(part), error)) {
            std::fprintf(stderr, "%s: %s\n", script.c_str(), error.c_str());
            return 1;
        }
    }
    if (!version.empty()) set.version = version;
    const std::string& script = scripts.front();
    std::vector<uint8_t> bytes;
    if (!kv::res::pack(set, bytes, error)) {
        std::fprintf(stderr, "%s: %s\n", script.c_str(), error.c_str());
        return 1;
    }
    // Through a temporary file, so an interrupted build never leaves half a module.
    const std::string temporary = output + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::fprintf(stderr, "%s: cannot write\n", temporary.c_str());
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "%s: cannot rename into place\n", output.c_str());
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
