// Independent oracles for the conversion tests: GeographicLib's tools and
// the projection library's own command-line programs, run as separate
// processes. A test whose oracle is not installed skips and says which.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "nvmap/nvmap.h"

namespace nvtest {

// The conversion layer's last error, for a failed assertion's message.
inline std::string error_text()
{
    char text[260];
    return CS_errmsg(text, sizeof text);
}

// A number as the oracles are given it: enough decimals that no rounding of
// ours enters their answer.
inline std::string fmt(double v)
{
    char b[40];
    std::snprintf(b, sizeof b, "%.12f", v);
    return b;
}

inline bool have_tool(const std::string& tool)
{
    return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0;
}

// The numbers the tool writes for one line of input, in order; tabs and
// blanks both separate them.
inline std::vector<double> run_tool(const std::string& command, const std::string& input)
{
    char name[] = "/tmp/kvoracleXXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return {};
    ::close(fd);
    {
        std::ofstream f(name);
        f << input << "\n";
    }
    std::vector<double> out;
    if (std::FILE* p = ::popen((command + " < " + name + " 2>/dev/null").c_str(), "r")) {
        std::string text;
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, p))
            text += buffer;
        ::pclose(p);
        std::istringstream in(text);
        std::string word;
        while (in >> word) {
            char* end = nullptr;
            const double v = std::strtod(word.c_str(), &end);
            if (end && *end == '\0')
                out.push_back(v);
        }
    }
    std::remove(name);
    return out;
}

}  // namespace nvtest

#define KV_NEED_TOOL(tool)                                                                               \
    do {                                                                                                 \
        if (!nvtest::have_tool(tool))                                                                    \
            GTEST_SKIP() << "the independent oracle " << (tool) << " is not installed (proj-bin, "      \
                         << "geographiclib-tools)";                                                      \
    } while (0)
