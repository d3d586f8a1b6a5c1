// Point look-ups by name, number reading, 8-bit text, folder and file search,
// plane constructions and handheld recognition of the units object.
#include <charconv>
#include <cmath>
#include <fstream>
#include <string>

#include "app/core/SurveyUtility.h"
#include "compute/Pnt.h"
#include "core/files.h"
#include "core/msgbox.h"
#include "model/CgPoint.h"
#include "ui/CLoadStr.h"

namespace {

bool IsSeparator(wchar_t ch) { return ch == L'/' || ch == L'\\'; }

// Gives the index of the last separator of either kind, so "a/b\c" gives 3, or -1 for a bare name.
// FindFolder and FindFile cut the parent path at that index.
int LastSeparator(const CString& path) {
    for (int i = path.GetLength() - 1; i >= 0; --i)
        if (IsSeparator(path[i]))
            return i;
    return -1;
}

// The first line of a platform description file, lower case, at most 255
// characters; empty when it cannot be read.
CString ReadPlatformText(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string line;
    if (!in || !std::getline(in, line))
        return CString();
    // The limit counts UTF-8 bytes, as it is applied before the text is decoded.
    if (line.size() > 255)
        line.resize(255);
    CString text = CString::FromUtf8(line);
    text.TrimRight();
    text.MakeLower();
    return text;
}

}  // namespace

// With a host attached the message is the host's to show; the built-in box serves only when there
// is none.
void CSurveyUtility::ShowNotFound() const {
    if (m_host)
        m_host->ShowPointNotFound();
    else
        ShowNotFoundMessage();
}

void CSurveyUtility::ShowNotFoundMessage() {
    CLoadStr title(25072);
    CLoadStr message(25073);
    MessageBox(nullptr, message, title, MB_OK | MB_ICONEXCLAMATION);
}

// Without a host no name is known, so every look-up below ends as not found.
CgPoint* CSurveyUtility::LookUp(const CString& name) const {
    return m_host ? m_host->FindPoint(name) : nullptr;
}

// The message appears only when message is exactly 1, and an empty name fails silently even then.
int CSurveyUtility::CheckPointExists(const CString& name, int message) const {
    if (!name.IsEmpty() && LookUp(name))
        return 1;
    if (message == 1 && !name.IsEmpty())
        ShowNotFound();
    return 0;
}

// point is read as well as written: on entry *point must be null or a live point, since its name
// is asked for first. When the look-up fails, *point keeps its former value, so callers must go by
// the return value and not by a null test.
int CSurveyUtility::ResolvePointRef(const CString& name, CgPoint** point, int message) const {
    if (!point)
        return 0;
    if (*point && (*point)->getName() == name)
        return 1;
    CgPoint* found = name.IsEmpty() ? nullptr : LookUp(name);
    if (found) {
        *point = found;
        return 1;
    }
    if (message == 1 && !name.IsEmpty())
        ShowNotFound();
    return 0;
}

// A pnt that already bears the name is taken as current and is not filled again from the store, so
// changes made to the stored point since then do not reach it here. When the look-up fails, pnt is
// left as it was.
int CSurveyUtility::ReadPointById(const CString& name, Pnt* pnt, int message) const {
    if (!pnt)
        return 0;
    if (!name.IsEmpty() && pnt->GetIdTxt() == name)
        return 1;
    CgPoint* found = name.IsEmpty() ? nullptr : LookUp(name);
    if (found) {
        found->getPnt(pnt);
        return 1;
    }
    if (message == 1 && !name.IsEmpty())
        ShowNotFound();
    return 0;
}

// Reads as much of the front of the text as forms a number and ignores the rest: "12.5ft" gives
// 12.5 and "-.5x" gives -0.5. Text without digits gives 0.0, which a caller cannot tell from a
// typed zero; the overload with a Form reports refusal instead.
double CSurveyUtility::ParseNumber(const CString& text) {
    int i = 0;
    const int length = text.GetLength();
    while (i < length && iswspace(text[i]))
        ++i;
    // The longest start of the form [sign] digits [. digits]; the characters
    // are ASCII, so they go to the locale-free reader as they are.
    std::string number;
    // A plus sign is skipped and not copied, because std::from_chars does not accept one.
    if (i < length && (text[i] == L'+' || text[i] == L'-')) {
        if (text[i] == L'-')
            number += '-';
        ++i;
    }
    bool digits = false;
    // iswdigit may accept digits of other scripts in some locales; the bound of 128 keeps the
    // narrowing cast to ASCII.
    while (i < length && iswdigit(text[i]) && text[i] < 128) {
        number += static_cast<char>(text[i++]);
        digits = true;
    }
    if (i < length && text[i] == L'.') {
        std::string fraction = ".";
        int j = i + 1;
        while (j < length && text[j] >= L'0' && text[j] <= L'9')
            fraction += static_cast<char>(text[j++]);
        // A point counts only with a digit on at least one side: "5." and ".5" are numbers, while
        // "." and "-." leave digits false and end as 0.0.
        if (fraction.size() > 1 || digits) {
            number += fraction;
            digits = digits || fraction.size() > 1;
        }
    }
    if (!digits)
        return 0.0;
    if (number.size() > 1 && number.back() == '.')
        number.pop_back();
    double value = 0.0;
    auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (error == std::errc::result_out_of_range)
        return number[0] == '-' ? -HUGE_VAL : HUGE_VAL;
    return error == std::errc() ? value : 0.0;
}

bool CSurveyUtility::ParseNumber(const CString& text, double* value, kv::number::Form form) {
    return kv::number::Read(std::wstring_view(text.GetString(), static_cast<size_t>(text.GetLength())), value, form) ==
           kv::number::Refusal::Ok;
}

// Keeps the low byte of each character, so U+00E9 survives but U+0141 turns into "A". With a
// positive size the text is cut to size - 1 characters plus the closing zero: size 10 takes at
// most 9. A size of zero or less sets no limit, and the buffer must then hold the whole text and
// its zero.
void CSurveyUtility::ToAnsi(const CString& text, char* buffer, int size) {
    if (!buffer)
        return;
    int count = text.GetLength();
    if (size > 0 && count >= size - 1)
        count = size - 1;
    if (count < 0)
        count = 0;
    for (int i = 0; i < count; ++i)
        buffer[i] = static_cast<char>(text[i] & 0xFF);
    buffer[count] = 0;
}

// The reverse of ToAnsi: each byte becomes the character of the same code, 0 to 255. A count of
// zero or less means the bytes end at a zero; a positive count is taken exactly, zeros included.
// Null bytes leave out empty.
void CSurveyUtility::FromAnsi(const char* bytes, CString& out, int count) {
    out.Empty();
    if (!bytes)
        return;
    if (count <= 0) {
        count = 0;
        while (bytes[count])
            ++count;
    }
    std::wstring text(static_cast<size_t>(count), L'\0');
    // Going through unsigned char keeps bytes from 0x80 up positive; where char is signed, 0xE9
    // would otherwise be sign-extended to a different character.
    for (int i = 0; i < count; ++i)
        text[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[i]));
    out = CString(std::move(text));
}

CString CSurveyUtility::AnsiToString(const char* bytes, int count) {
    CString text;
    FromAnsi(bytes, text, count);
    return text;
}

// Only the first match is examined, and a plain file there counts as not found. On success
// m_foundFolder holds the parent, the name as the file system reports it and a closing slash:
// "/data/jobs/" is searched as "/data/jobs" and gives "/data/jobs/". A path without a separator
// returns 1 but leaves m_foundFolder empty.
int CSurveyUtility::FindFolder(const CString& path) {
    m_foundFolder.Empty();
    if (path.IsEmpty())
        return 0;
    CString search = path;
    // The closing separator has to go, as FindFirstFile does not take a path that ends in one. A
    // path that is only "/" becomes empty here and is refused below.
    if (IsSeparator(search[search.GetLength() - 1]))
        search.Truncate(search.GetLength() - 1);
    if (search.IsEmpty())
        return 0;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(search, &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    FindClose(find);
    if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
        return 0;
    const int separator = LastSeparator(search);
    if (separator >= 0)
        m_foundFolder.Format(L"%s/%s/", search.Left(separator).GetString(), data.cFileName);
    return 1;
}

// Passes over folders that match the pattern until a file turns up. As in FindFolder, a pattern
// without a separator can succeed with m_foundFile empty, so the return value is the answer.
int CSurveyUtility::FindFile(const CString& pattern) {
    m_foundFile.Empty();
    if (pattern.IsEmpty())
        return 0;
    WIN32_FIND_DATA data;
    HANDLE find = FindFirstFile(pattern, &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    bool found = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    while (!found && FindNextFile(find, &data))
        found = !(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
    FindClose(find);
    if (!found)
        return 0;
    const int separator = LastSeparator(pattern);
    if (separator >= 0)
        m_foundFile.Format(L"%s/%s", pattern.Left(separator).GetString(), data.cFileName);
    return 1;
}

// Computes the centre of the circle through the three points, where the perpendicular bisectors of
// 1-2 and 1-3 meet. For (0,0), (4,0), (0,2): c = 16, h = 4, d = 16, which gives the centre (2,1).
int CSurveyUtility::IntersectLines(double x1, double y1, double x2, double y2, double x3, double y3, double* cx,
                                   double* cy) {
    const double c = (x1 + x2) * (x2 - x1) + (y1 + y2) * (y2 - y1);
    const double h = (x1 + x3) * (x3 - x1) + (y1 + y3) * (y3 - y1);
    const double d = 2.0 * ((y3 - y2) * (x2 - x1) - (x3 - x2) * (y2 - y1));
    // d is zero when the points lie on one line or two coincide. The test is exact, so nearly
    // straight points still pass and give a very distant centre.
    if (d == 0.0)
        return 0;
    // Unless both outputs are given neither is written, and the call only tells whether a centre
    // exists.
    if (cx && cy) {
        *cx = (c * (y3 - y1) - h * (y2 - y1)) / d;
        *cy = (h * (x2 - x1) - c * (x3 - x1)) / d;
    }
    return 1;
}

// Treats both lines as endless, so the crossing may lie outside the given points. The lines
// (0,0)-(4,4) and (0,4)-(4,0) give den = -32, a = 0, b = -16 and the crossing (2,2).
int CSurveyUtility::LineLineIntersect(double x1, double y1, double x2, double y2, double x3, double y3, double x4,
                                      double y4, double* x, double* y) {
    const double den = (y3 - y4) * (x1 - x2) - (x3 - x4) * (y1 - y2);
    // den is the cross product of the two directions and grows with the distances between the
    // points, so the limit is not a fixed angle. On refusal x and y stay unwritten.
    if (std::fabs(den) <= 1e-08 || !x || !y)
        return 0;
    const double a = x1 * y2 - y1 * x2;
    const double b = x3 * y4 - y3 * x4;
    *x = (a * (x3 - x4) - b * (x1 - x2)) / den;
    *y = (a * (y3 - y4) - b * (y1 - y2)) / den;
    return 1;
}

// Solves for the endless line with the circle's centre moved to the origin, then moves the results
// back. The line (0,3)-(1,3) with a circle of radius 5 about (0,0) gives d = -3, disc = 16 and the
// points (4,3) and (-4,3). A tangent line has disc = 0 and gives the same point twice.
int CSurveyUtility::LineCircleIntersect(double x1, double y1, double x2, double y2, double cx, double cy, double r,
                                        double* xa, double* ya, double* xb, double* yb) {
    const double dx = x2 - x1;
    const double dy = y2 - y1;
    const double q = dx * dx + dy * dy;
    // Two equal points give no line, and would divide by zero below.
    if (!(q > 0.0))
        return 0;
    const double d = (x1 - cx) * (y2 - cy) - (x2 - cx) * (y1 - cy);
    const double disc = r * r * q - d * d;
    if (!(disc >= 0.0))
        return 0;
    // With this sign and the fabs below, point a is the one with the larger y whichever way the
    // line was given. On a horizontal line a is the one further along from point 1 towards point
    // 2.
    const double s = dy < 0.0 ? -1.0 : 1.0;
    const double root = std::sqrt(disc);
    // Each output may be null on its own.
    if (xa)
        *xa = (d * dy + s * dx * root) / q + cx;
    if (ya)
        *ya = (-d * dx + std::fabs(dy) * root) / q + cy;
    if (xb)
        *xb = (d * dy - s * dx * root) / q + cx;
    if (yb)
        *yb = (-d * dx - std::fabs(dy) * root) / q + cy;
    return 1;
}

// Ignores case and matches parts of names. The two names are not interchangeable: the first is
// looked for only in manufacturer, the second only in oem, whereas IsPs236Platform looks for its
// one name in both.
int CSurveyUtility::IsJuniperPlatform(const CString& manufacturer, const CString& oem) {
    CString m = manufacturer;
    CString o = oem;
    m.MakeLower();
    o.MakeLower();
    return (m.Find(L"juniper") >= 0 || o.Find(L"archer") >= 0) ? 1 : 0;
}

int CSurveyUtility::IsPs236Platform(const CString& manufacturer, const CString& oem) {
    CString m = manufacturer;
    CString o = oem;
    m.MakeLower();
    o.MakeLower();
    return (m.Find(L"ps236") >= 0 || o.Find(L"ps236") >= 0) ? 1 : 0;
}

// On Linux the platform's maker and model are those the firmware reports.
int CSurveyUtility::IsJuniperHandheld() const {
    // A description file that cannot be read gives an empty text, which matches nothing, so such a
    // machine is answered with 0.
    return IsJuniperPlatform(ReadPlatformText("/sys/class/dmi/id/sys_vendor"),
                             ReadPlatformText("/sys/class/dmi/id/product_name"));
}

int CSurveyUtility::IsPs236Handheld() const {
    return IsPs236Platform(ReadPlatformText("/sys/class/dmi/id/sys_vendor"),
                           ReadPlatformText("/sys/class/dmi/id/product_name"));
}

// The handheld makers' serial-number libraries and device-identifier calls
// exist only on their own devices; none of them is present on Linux, so no
// probe can answer and the type stays what it was.
void CSurveyUtility::DetectHandheldType() {}
