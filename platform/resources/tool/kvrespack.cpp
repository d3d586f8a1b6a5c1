// Packs a resource script and the files it names into a module file:
//   kvrespack SCRIPT OUTPUT [--version A.B.C.D]
// The version given here wins over the script's VERSION line.
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "resources/ResFormat.h"
#include "resources/ResScript.h"

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 5 && std::string(argv[3]) == "--version")) {
        std::fprintf(stderr, "usage: kvrespack SCRIPT OUTPUT [--version A.B.C.D]\n");
        return 2;
    }
    const std::string script = argv[1];
    const std::string output = argv[2];
    std::ifstream in(script, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read\n", script.c_str());
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t slash = script.find_last_of('/');
    const std::string base = slash == std::string::npos ? "." : script.substr(0, slash);

    kv::res::ResourceSet set;
    std::string error;
    if (!kv::res::parse_script(text, base, set, error)) {
        std::fprintf(stderr, "%s: %s\n", script.c_str(), error.c_str());
        return 1;
    }
    if (argc == 5) set.version = argv[4];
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
