/*
 * Keeps a list of planar offsets and moves it between memory, text files and map coordinates.
 * Reading clears the caller's list, then runs each line after the first through ParseOffsetLine
 * and appends those that give two numbers. Writing builds the whole text in memory from the
 * complete offsets and hands it over in one call. PlaceOffset stands apart from the list and turns
 * one offset about an origin.
 */
#include "app/figures/Pattern.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/files.h"

void PatternList::Clear()
{
    while (!IsEmpty())
        delete RemoveHead();
}

Pattern* PatternList::Append(double x, double y, int complete)
{
    auto* p = new Pattern;
    p->x = x;
    p->y = y;
    // Both flags are set together, so an offset appended with complete 0 still counts as not
    // given, whatever its x and y hold.
    p->hasX = p->hasY = complete ? 1 : 0;
    AddTail(p);
    return p;
}

Pattern* PatternList::At(int index) const
{
    if (index < 0)
        return nullptr;
    int i = 0;
    for (POSITION pos = GetHeadPosition(); pos; ++i) {
        Pattern* p = GetNext(pos);
        if (i == index)
            return p;
    }
    return nullptr;
}

int PatternList::RemoveAtIndex(int index)
{
    if (index < 0)
        return 0;
    int i = 0;
    for (POSITION pos = GetHeadPosition(); pos; ++i) {
        // GetNext moves pos on to the following entry, so the position of this one has to be kept
        // for RemoveAt.
        const POSITION here = pos;
        Pattern* p = GetNext(pos);
        if (i == index) {
            RemoveAt(here);
            delete p;
            return 1;
        }
    }
    return 0;
}

int PatternList::CountComplete() const
{
    int n = 0;
    for (POSITION pos = GetHeadPosition(); pos;)
        n += GetNext(pos)->IsComplete() ? 1 : 0;
    return n;
}

void PatternList::CopyFrom(const PatternList& other)
{
    // Without this test, copying a list onto itself would delete the offsets before they could be
    // copied.
    if (&other == this)
        return;
    Clear();
    for (POSITION pos = other.GetHeadPosition(); pos;) {
        const Pattern* p = other.GetNext(pos);
        AddTail(new Pattern(*p));
    }
}

namespace pattern {

namespace {

// Longest offset line read; what follows on a longer line is passed over.
constexpr std::size_t kMaxLine = 4096;

bool is_blank(char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// One number at p (after blanks), as "%lf" reads decimal text; p moves past
// it. Hexadecimal, infinities and NaN are not offsets.
bool read_number(const char*& p, const char* end, double& value)
{
    while (p < end && is_blank(*p))
        ++p;
    // std::from_chars takes a leading minus but not a plus, so a plus is stepped over here.
    if (p < end && *p == '+')
        ++p;
    const auto [next, ec] = std::from_chars(p, end, value, std::chars_format::general);
    if (ec != std::errc() || !std::isfinite(value))
        return false;
    p = next;
    return true;
}

}  // namespace

bool ParseOffsetLine(const char* line, double& x, double& y)
{
    if (!line)
        return false;
    const char* p = line;
    const char* end = line + std::strlen(line);
    // Both numbers go into locals first, so x and y keep their values when the line is refused.
    // The line "1.5,,2 7" gives 1.5 and 2.
    double a = 0.0, b = 0.0;
    if (!read_number(p, end, a) || !read_number(p, end, b))
        return false;
    x = a;
    y = b;
    return true;
}

int ReadPatternFile(const CString& path, PatternList& pattern)
{
    pattern.Clear();
    const std::string file = kv::resolve_path(path.GetString());
    std::error_code ec;
    // Some platforms open a directory as a stream without complaint, so it is turned away first;
    // the error_code overload keeps the test from throwing.
    if (file.empty() || std::filesystem::is_directory(file, ec))
        return 0;
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return 0;
    std::string line;
    bool first = true;
    while (in) {
        line.clear();
        // One line, of which at most kMaxLine bytes are kept.
        for (int c = in.get(); c != EOF && c != '\n'; c = in.get())
            if (line.size() < kMaxLine)
                line += static_cast<char>(c);
        // Ends the loop after a final newline. A last line without a newline also leaves the
        // stream at its end, but its text is not empty and is still parsed.
        if (!in && line.empty())
            break;
        if (first) {
            first = false;
            continue;
        }
        double x = 0.0, y = 0.0;
        if (ParseOffsetLine(line.c_str(), x, y))
            pattern.Append(x, y, 1);
    }
    return 1;
}

std::string PatternFileText(const PatternList& pattern)
{
    std::string text = kVersionLine;
    text += '\n';
    char buffer[128];
    for (POSITION pos = pattern.GetHeadPosition(); pos;) {
        const Pattern* p = pattern.GetNext(pos);
        if (!p->IsComplete())
            continue;
        // Written without the locale, as every reader expects a '.'.
        for (double v : {p->x, p->y}) {
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v, std::chars_format::fixed, 3);
            text.append(buffer, ec == std::errc() ? end : buffer);
            text += ',';
        }
        // The comma after the second number becomes the line end: 1.5 and -2 are written as
        // "1.500,-2.000" and a newline.
        text.back() = '\n';
    }
    return text;
}

int WritePatternFile(const CString& path, const PatternList& pattern)
{
    // The surveyor named the file: a file whose name differs only in letter
    // case is another one and is left alone.
    const std::string target = kv::resolve_named_path(path.GetString());
    if (target.empty())
        return 0;
    return kv::replace_file_contents(target, PatternFileText(pattern)) ? 1 : 0;
}

void PlaceOffset(double x, double y, double originEasting, double originNorthing, double rotation, double& easting,
                 double& northing)
{
    // With a rotation of a quarter turn, c is 0 and s is 1: the offset (5, 10) then lands 10 east
    // and 5 south of the origin.
    const double c = std::cos(rotation);
    const double s = std::sin(rotation);
    easting = originEasting + x * c + y * s;
    northing = originNorthing + y * c - x * s;
}

}  // namespace pattern
