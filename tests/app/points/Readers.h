// Independent readers of what the exports write (Python's csv, dbfread,
// pyshp, ezdxf and shapelib's shpdump), run as programs; a test whose
// reader is not installed skips with a message.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace kvtest {

// The output of a shell command; "(failed)" appended when it failed.
inline std::string shell(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p)
        return "(failed)";
    char buffer[512];
    while (size_t n = std::fread(buffer, 1, sizeof buffer, p))
        out.append(buffer, n);
    if (pclose(p) != 0)
        out += "(failed)";
    return out;
}

// The text as one word of a shell command.
inline std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// The Python that imports the modules: the one on the path, else the
// system's own, where the distribution's packages of the readers go; empty
// when neither does.
inline std::string python_with(const std::string& modules)
{
    for (const char* interpreter : {"python3", "/usr/bin/python3"}) {
        const std::string probe = std::string(interpreter) + " -c " + quoted("import " + modules) + " >/dev/null 2>&1";
        if (std::system(probe.c_str()) == 0)
            return interpreter;
    }
    return std::string();
}

inline bool has_python_module(const std::string& modules) { return !python_with(modules).empty(); }

inline bool has_program(const std::string& name)
{
    return std::system(("command -v " + quoted(name) + " >/dev/null 2>&1").c_str()) == 0;
}

// Runs a Python script that imports the modules on the arguments, its
// output as UTF-8.
inline std::string python(const std::string& modules, const std::string& script, const std::string& arguments)
{
    const std::string interpreter = python_with(modules);
    if (interpreter.empty())
        return "(no python with " + modules + ")";
    return shell("PYTHONIOENCODING=utf-8 " + interpreter + " -c " + quoted(script) + " " + arguments + " 2>&1");
}

}  // namespace kvtest
