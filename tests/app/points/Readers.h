// Independent readers of what the exports write (Python's csv, dbfread,
// pyshp, ezdxf and shapelib's shpdump), run as programs; a test whose
// reader is not installed skips with a message.
#pragma once

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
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

// A stored point's coordinates in job units.
struct StoredXYZ {
    double n = 0.0, e = 0.0, z = 0.0;
};

// The points a plain raw-data log stores, read as the text it is: a name's
// last "SP" record gives its coordinates, a "DP" record after it removes it.
inline std::map<std::string, StoredXYZ> points_in_log(const std::string& log)
{
    std::map<std::string, StoredXYZ> points;
    std::istringstream in(log);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("DP,PN", 0) == 0) {
            points.erase(line.substr(5));
            continue;
        }
        if (line.rfind("SP,PN", 0) != 0)
            continue;
        StoredXYZ p;
        std::string name;
        std::istringstream fields(line.substr(3));
        for (std::string field; std::getline(fields, field, ',');) {
            if (field.rfind("PN", 0) == 0)
                name = field.substr(2);
            else if (field.rfind("N ", 0) == 0)
                p.n = std::strtod(field.c_str() + 2, nullptr);
            else if (field.rfind("E ", 0) == 0)
                p.e = std::strtod(field.c_str() + 2, nullptr);
            else if (field.rfind("EL", 0) == 0)
                p.z = std::strtod(field.c_str() + 2, nullptr);
            else if (field.rfind("--", 0) == 0)
                break;
        }
        if (!name.empty())
            points[name] = p;
    }
    return points;
}

// The points of a project's point table as dbfread reads them; the error
// text in `error` when the reader failed.
inline std::map<std::string, StoredXYZ> points_in_table(const std::string& table, std::string& error)
{
    const std::string out = python(
        "dbfread",
        "import sys, dbfread\nfor r in dbfread.DBF(sys.argv[1]): print(r['NAME'].strip(), repr(r['NORTH']), "
        "repr(r['EAST']), repr(r['ELEVATION']))",
        quoted(table));
    std::map<std::string, StoredXYZ> points;
    error.clear();
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string name;
        StoredXYZ p;
        if (fields >> name >> p.n >> p.e >> p.z)
            points[name] = p;
        else
            error += line + "\n";
    }
    return points;
}

// The table against the log, point by point: empty when the table holds
// exactly the points the log stores, each at the log's coordinates (the
// log writes four decimals); else the first differences, one a line.
inline std::string compare_table_with_log(const std::map<std::string, StoredXYZ>& table,
                                          const std::map<std::string, StoredXYZ>& log)
{
    std::string out;
    int told = 0;
    auto tell = [&](const std::string& text) {
        if (++told <= 10)
            out += text + "\n";
    };
    for (const auto& [name, p] : table) {
        const auto it = log.find(name);
        if (it == log.end()) {
            tell("point " + name + " is in the table, not in the log");
            continue;
        }
        const StoredXYZ& q = it->second;
        if (std::fabs(p.n - q.n) > 6e-5 || std::fabs(p.e - q.e) > 6e-5 || std::fabs(p.z - q.z) > 6e-5)
            tell("point " + name + " differs: table " + std::to_string(p.n) + " " + std::to_string(p.e) + " " +
                 std::to_string(p.z) + ", log " + std::to_string(q.n) + " " + std::to_string(q.e) + " " +
                 std::to_string(q.z));
    }
    for (const auto& [name, q] : log)
        if (!table.count(name))
            tell("point " + name + " is in the log, not in the table");
    if (told > 10)
        out += std::to_string(told - 10) + " more differences\n";
    return out;
}

// Points whose names differ only by case, with descriptions of several
// words (one with a doubled blank and a comma), at grid coordinates in
// metres ten apart.
struct CasedPoint {
    const wchar_t* name;
    double n, e, z;
    const wchar_t* desc;
};
inline constexpr CasedPoint kCasedPoints[] = {
    {L"P1", 5431000.125, 612000.250, 215.150, L"MANHOLE COVER"},
    {L"p1", 5431010.500, 612020.750, 211.150, L"manhole cover"},
    {L"D1", 5430990.000, 611990.000, 209.000, L"DROP INLET TYPE C"},
    {L"d1", 5430980.000, 611980.000, 208.500, L"drop  inlet, grate"},
};

}  // namespace kvtest
