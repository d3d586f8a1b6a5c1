/*
 * Turns a road's staking choices into one line of text and back, and keeps those lines in a
 * project file. Keep reads the file, drops the road's earlier line, adds the one Line builds and
 * replaces the file. Restore finds the road's line by name and hands it to Apply, which looks the
 * named profile, template and surface up again in the job. Line and Apply share the field names,
 * so a key changed in one must change in the other. The road's stakeSetupLooked makes Restore do
 * its work once for a road object.
 */
#include "app/roads/RoadStakeSetup.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <vector>

#include "app/core/KestrovaApp.h"
#include "app/core/KestrovaDoc.h"
#include "app/mainframe/Prompt.h"
#include "app/project/AlignmentKV.h"
#include "app/project/CrossSectsKV.h"
#include "app/project/GradeModelKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/ProfAlignKV.h"
#include "app/project/ProjectStrings.h"
#include "app/project/SurfacesKV.h"
#include "app/rawdata/ProjectFiles.h"
#include "core/files.h"
#include "framework/CWinApp.h"
#include "ui/CLoadStr.h"

namespace RoadStakeSetup {

namespace {

// A file of this project holds a few roads; anything much larger is not ours.
constexpr std::streamsize kMaxFile = 1 << 20;
// Blank lines do not count towards this limit; ReadLines stops at whichever of the two limits it
// meets first.
constexpr size_t kMaxLines = 10000;

// Keeps a name from breaking the line apart: a tab would start a new field and "=" would end a key
// early. "%" is escaped too, so that a name already holding "%09" is written "%2509" and comes
// back as typed, not as a tab. UTF-8 bytes above 127 pass through unchanged.
std::string Escape(const std::string& text)
{
    std::string out;
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c == '%' || c == '\t' || c == '\r' || c == '\n' || c == '=') {
            // Just large enough: the percent sign, two hex digits and the closing null.
            char code[4];
            std::snprintf(code, sizeof code, "%%%02X", c);
            out += code;
        } else {
            out += ch;
        }
    }
    return out;
}

// Undoes Escape, and takes lower-case hex digits as well. A "%" without two hex digits after it is
// kept as plain text, so "5%" or "%4" at the end of a value reads as it stands.
std::string Unescape(const std::string& text)
{
    const auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() && hex(text[i + 1]) >= 0 && hex(text[i + 2]) >= 0) {
            out += static_cast<char>(hex(text[i + 1]) * 16 + hex(text[i + 2]));
            // With the loop's own step this passes all three characters of the code.
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Written without regard to the locale, so the decimal sign is a point on every device, as
// ReadNumber needs. 0.1 becomes "0.1", not a long row of digits.
std::string Number(double value)
{
    char buffer[64];
    // The shortest text that reads back as the same double.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return r.ec == std::errc() ? std::string(buffer, r.ptr) : std::string();
}

// The whole text must be one finite number: "12.5" reads, while "12.5m", an empty text and "inf"
// do not. On false, out keeps its value, and Apply relies on this to leave the road's own number
// in place.
bool ReadNumber(const std::string& text, double& out)
{
    double v = 0.0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v))
        return false;
    out = v;
    return true;
}

// Gives at least one part, even for an empty line, so NameOf may take front() without a test.
// Empty fields stay: two tabs in a row give an empty part between them.
std::vector<std::string> Split(const std::string& line)
{
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t tab = line.find('\t', start);
        out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    return out;
}

// The label the road settings give a grade line: its own name, else its
// profile's.
ProfAlignKV* FindProfile(AlignmentKV& road, const CString& label)
{
    ProfileCollection& profiles = road.getProfiles();
    for (POSITION pos = profiles.GetStartPosition(); pos;) {
        CString key;
        Profile* profile = nullptr;
        profiles.GetNextAssoc(pos, key, profile);
        if (!profile)
            continue;
        for (POSITION ap = profile->ProfAligns().GetStartPosition(); ap;) {
            CString name;
            ProfAlignKV* grade = nullptr;
            profile->ProfAligns().GetNextAssoc(ap, name, grade);
            // The profile's name counts only when the grade line has none of its own: an unnamed
            // grade in profile "FG" answers to "FG", but one named "FG left" answers only to that.
            // The first match in the collections' order is taken.
            if (grade && (grade->getName() == label || (grade->getName().IsEmpty() && profile->getName() == label)))
                return grade;
        }
    }
    return nullptr;
}

// The job's template of that name for this road.
GradeSurfaceKV* FindTemplate(const AlignmentKV& road, const CString& label)
{
    GradeModelCollectionKV& models = TheLXDoc().gradeModels();
    for (POSITION pos = models.GetHeadPosition(); pos;) {
        GradeModelKV* model = models.GetNext(pos);
        if (!model)
            continue;
        for (POSITION sp = model->getGradeSurfaces().GetStartPosition(); sp;) {
            CString key;
            GradeSurfaceKV* surface = nullptr;
            model->getGradeSurfaces().GetNextAssoc(sp, key, surface);
            // A template belongs to a road through its alignment reference, so one of the same
            // name made for another road is passed over.
            if (!surface || !surface->hasValue_AlignmentRef() || surface->getAlignmentRef() != road.getName())
                continue;
            const CString name = surface->hasValue_Name() ? surface->getName() : CString();
            // As for profiles, the model's name stands in only for a template without a name.
            if (name == label || (name.IsEmpty() && model->hasValue_Name() && model->getName() == label))
                return surface;
        }
    }
    return nullptr;
}

// The surface's keys: of its set in the job and of itself in its set (its
// name in its file), which stay when the name shown is one of its own.
bool SurfaceKeys(const Surface* surface, CString& setKey, CString& surfaceKey)
{
    // Finds the surface by its address, not its name, as two sets may hold surfaces of the same
    // name. Both keys are set together on true and left alone on false.
    SurfacesCollectionKV& sets = TheLXDoc().surfaces();
    for (POSITION pos = sets.GetStartPosition(); pos;) {
        CString key;
        Surfaces* stored = nullptr;
        sets.GetNextAssoc(pos, key, stored);
        auto* set = dynamic_cast<SurfacesKV*>(stored);
        if (!set)
            continue;
        for (POSITION inner = set->surfaces().GetStartPosition(); inner;) {
            CString name;
            SurfaceKV* held = nullptr;
            set->surfaces().GetNextAssoc(inner, name, held);
            if (held && static_cast<const Surface*>(held) == surface) {
                setKey = key;
                surfaceKey = name;
                return true;
            }
        }
    }
    return false;
}

// The job's surface of those keys.
Surface* FindSurfaceByKeys(const CString& setKey, const CString& surfaceKey)
{
    // Null when either key is unknown, or when the set stored under setKey is not a SurfacesKV.
    Surfaces* stored = nullptr;
    auto* set = TheLXDoc().surfaces().Lookup(setKey, stored) ? dynamic_cast<SurfacesKV*>(stored) : nullptr;
    SurfaceKV* surface = nullptr;
    return set && set->surfaces().Lookup(surfaceKey, surface) ? surface : nullptr;
}

// The job's surface of that name.
Surface* FindSurface(const CString& name)
{
    for (SurfaceKV* surface : TheLXDoc().surfaces().AllSurfaces())
        if (surface->getName() == name)
            return surface;
    return nullptr;
}

// The file's non-empty lines without their line ends; a file that cannot be opened gives none, the
// same as a project with nothing kept yet. It is opened as binary, so the "\r" of a Windows line
// end is still there and is taken off by hand.
std::vector<std::string> ReadLines(const CString& path)
{
    std::vector<std::string> lines;
    std::ifstream in(kv::resolve_path(path.GetString()), std::ios::binary);
    if (!in)
        return lines;
    std::string text(static_cast<size_t>(kMaxFile), '\0');
    in.read(text.data(), kMaxFile);
    text.resize(static_cast<size_t>(in.gcount()));
    std::istringstream stream(text);
    std::string line;
    while (lines.size() < kMaxLines && std::getline(stream, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The name is decoded before callers compare it, so a road named "A=B" is found although its line
// starts with "A%3DB".
std::string NameOf(const std::string& line) { return Unescape(Split(line).front()); }

}  // namespace

// The name comes first and without a key, since Apply and NameOf take the first part as the name.
// Most fields are written even when empty or 0; the surface keys and the design offset may be left
// out.
std::string Line(const AlignmentKV& road)
{
    std::string line = Escape(road.getName().ToUtf8());
    const auto field = [&line](const char* key, const std::string& value) {
        line += '\t';
        line += key;
        line += '=';
        line += Escape(value);
    };
    // The name goes out only while the profile itself is set, so a name left over from an earlier
    // choice is not kept. The template and surface names below follow the same rule.
    field("Profile", road.activeProfile ? road.activeProfileName.ToUtf8() : std::string());
    field("Sections", road.roadCrossSectFlag == 1 ? "1" : "0");
    field("SectionSurface", road.roadSectionSurfName.ToUtf8());
    field("Template", road.roadTemplateFlag == 1 ? "1" : "0");
    field("TemplateName", road.activeGradeSurface ? road.roadTemplateName.ToUtf8() : std::string());
    field("Surface", road.roadSurfaceFlag == 1 ? "1" : "0");
    field("SurfaceName", road.roadSurface ? road.roadSurface->getName().ToUtf8() : std::string());
    CString setKey, surfaceKey;
    // The keys are written beside the shown name because Apply looks by key first; a surface that
    // is in none of the job's sets is kept by name alone.
    if (road.roadSurface && SurfaceKeys(road.roadSurface, setKey, surfaceKey)) {
        field("SurfaceSet", setKey.ToUtf8());
        field("SurfaceKey", surfaceKey.ToUtf8());
    }
    field("Station", Number(road.stakeStation));
    field("Side", std::to_string(road.stakeStationSide));
    // Left out for this value, so that Apply leaves the road's design offset as it finds it.
    if (road.stakeDesignOffset != -99999999.0)
        field("DesignOffset", Number(road.stakeDesignOffset));
    field("Offset", Number(road.stakeOffset));
    field("ExtraOffset", Number(road.stakeExtraOffset));
    field("VerticalOffset", Number(road.stakeVertOffset));
    return line;
}

int Apply(AlignmentKV& road, const std::string& line, CString* missing)
{
    CString missingSurface;
    // Hands the surface's name to the caller on every way out, so missing is also emptied when
    // nothing is missing or the line is another road's.
    struct Tell {
        CString& from;
        CString* to;
        ~Tell()
        {
            if (to)
                *to = from;
        }
    } tell{missingSurface, missing};
    const std::vector<std::string> parts = Split(line);
    // The test comes before any change, so another road's line leaves this road untouched.
    if (parts.empty() || CString::FromUtf8(Unescape(parts.front())) != road.getName())
        return 0;
    std::map<std::string, std::string> values;
    for (size_t i = 1; i < parts.size(); ++i) {
        // The first "=" is the separator, as Escape writes one inside a value as "%3D". A part
        // without "=" is skipped, and of a repeated key the last value stands.
        const size_t eq = parts[i].find('=');
        if (eq != std::string::npos)
            values[parts[i].substr(0, eq)] = Unescape(parts[i].substr(eq + 1));
    }
    const auto text = [&values](const char* key) { return CString::FromUtf8(values[key]); };
    const auto flag = [&values](const char* key) { return values[key] == "1" ? 1 : 0; };
    const auto number = [&values](const char* key, double& out) {
        const auto it = values.find(key);
        return it != values.end() && ReadNumber(it->second, out);
    };

    // A profile that is not named, or is no longer in the road, leaves the active profile and its
    // names as they were.
    if (ProfAlignKV* grade = text("Profile").IsEmpty() ? nullptr : FindProfile(road, text("Profile"))) {
        road.activeProfile = grade;
        road.activeProfileName = road.roadProfileName = text("Profile");
    }
    road.roadCrossSectFlag = flag("Sections");
    road.roadSectionSurfName = text("SectionSurface");
    // Switched off first and set again only once the template is found, so the flag is never on
    // without a template behind it. The surface below is handled the same way.
    road.roadTemplateFlag = 0;
    if (GradeSurfaceKV* templ = text("TemplateName").IsEmpty() ? nullptr : FindTemplate(road, text("TemplateName"))) {
        road.activeGradeSurface = templ;
        road.roadTemplateName = text("TemplateName");
        road.roadTemplateFlag = flag("Template");
    }
    road.roadSurfaceFlag = 0;
    road.roadSurface = nullptr;
    // By the surface's keys; a line kept before they were written, by the
    // name it was shown with.
    Surface* surface = nullptr;
    // When a key was kept but finds nothing, the name is not tried: a different surface that
    // happens to bear the same name must not be staked to unnoticed.
    if (!text("SurfaceKey").IsEmpty())
        surface = FindSurfaceByKeys(text("SurfaceSet"), text("SurfaceKey"));
    else if (!text("SurfaceName").IsEmpty())
        surface = FindSurface(text("SurfaceName"));
    if (surface) {
        road.roadSurface = surface;
        road.roadSurfaceFlag = flag("Surface");
    } else if (flag("Surface")) {
        // Staked to a surface the project no longer has: the road's
        // heights come from another source, and the surveyor is told.
        missingSurface = text("SurfaceName").IsEmpty() ? text("SurfaceKey") : text("SurfaceName");
    }
    // Each number is taken only when its field is there and reads; otherwise the road keeps the
    // value it has.
    double v = 0.0;
    if (number("Station", v))
        road.stakeStation = v;
    // A missing or unknown side counts as kStationOnce.
    road.stakeStationSide = values["Side"] == "1" ? kStationBack : (values["Side"] == "2" ? kStationAhead : kStationOnce);
    if (number("DesignOffset", v))
        road.stakeDesignOffset = v;
    // The offset is held without a sign: "-3.5" is taken up as 3.5.
    if (number("Offset", v))
        road.stakeOffset = std::fabs(v);
    if (number("ExtraOffset", v))
        road.stakeExtraOffset = v;
    if (number("VerticalOffset", v))
        road.stakeVertOffset = v;
    return 1;
}

CString FilePath()
{
    // Any link of the chain may be null, such as when no document is open; the path is then empty,
    // and Keep and Restore treat that as nothing to read or write.
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    CKestrovaDoc* doc = app ? app->GetDocument() : nullptr;
    CProjectFiles* files = doc ? doc->GetProjectFiles() : nullptr;
    return files ? files->MakeProjectFilePath(L".roads") : CString();
}

bool Keep(const AlignmentKV& road, const CString& pathIn, int quiet)
{
    const CString path = pathIn.IsEmpty() ? FilePath() : pathIn;
    // Without a path or a road name there is nothing to keep, which counts as success and shows no
    // message.
    if (path.IsEmpty() || road.getName().IsEmpty())
        return true;
    std::string text;
    const std::string own = road.getName().ToUtf8();
    // Other roads' lines are copied as they were read, not decoded and rebuilt, so fields unknown
    // to this code survive. Every line of this road is dropped, and its new one goes to the end.
    for (const std::string& line : ReadLines(path))
        if (NameOf(line) != own)
            text += line + "\n";
    text += Line(road) + "\n";
    if (kv::replace_file_contents(kv::resolve_path(path.GetString()), text))
        return true;
    if (!quiet) {
        CString message;
        message.Format(CString(CLoadStr(IDS_ROAD_SETUP_NOT_KEPT)).GetString(), road.getName().GetString(),
                       path.GetString());
        TellSurveyor(CString(CLoadStr(IDS_ROAD_SETUP_TITLE)), message);
    }
    return false;
}

int Restore(AlignmentKV& road, const CString& pathIn)
{
    if (road.stakeSetupLooked)
        return 0;
    // Set before the file is read, so that a call arriving while the surveyor is being told
    // something returns at once. 1 means looked, and it turns to 2 below when a kept set-up was
    // taken up.
    road.stakeSetupLooked = 1;
    const CString path = pathIn.IsEmpty() ? FilePath() : pathIn;
    const std::string own = road.getName().ToUtf8();
    if (!path.IsEmpty()) {
        for (const std::string& line : ReadLines(path)) {
            CString missing;
            // The first line that names the road and applies ends the search.
            if (NameOf(line) == own && Apply(road, line, &missing)) {
                if (!missing.IsEmpty()) {
                    CString message;
                    message.Format(CString(CLoadStr(IDS_ROAD_SURFACE_MISSING)).GetString(), road.getName().GetString(),
                                   missing.GetString());
                    TellSurveyor(CString(CLoadStr(IDS_ROAD_SETUP_TITLE)), message);
                }
                // The station kept waits to be taken up by the next staking
                // of this road, however it is opened.
                road.stakeSetupLooked = 2;
                return 1;
            }
        }
    }
    // Nothing kept: a road that comes with cross-sections stakes them.
    CStringList labels;
    // Only for a road with none of the three sources on, so that a choice already made is not
    // replaced. The count above 0 is also what makes GetHead below valid.
    if (road.roadCrossSectFlag == 0 && road.roadTemplateFlag == 0 && road.roadSurfaceFlag == 0 &&
        road.CollectSurfaceLabels(labels) > 0) {
        road.roadCrossSectFlag = 1;
        if (road.roadSectionSurfName.IsEmpty())
            road.roadSectionSurfName = labels.GetHead();
    }
    // 0 also when the cross-sections were switched on here, since that did not come from a kept
    // set-up.
    return 0;
}

}  // namespace RoadStakeSetup
