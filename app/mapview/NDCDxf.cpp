/*
 * Reads a DXF drawing into the map's layers, and writes points, figures and contours out as a DXF
 * drawing. For reading, Tokenise first turns the whole text into code and value pairs in m_pairs.
 * ReadFile then walks the sections with one index, which ReadLayerTable, ReadEntities, Entity and
 * Draw move forward by reference. Layers made on the way are noted in m_made, so that a stopped
 * read can take them out again. For writing, Put sends the text to a temporary file that is
 * renamed at the end, and falls silent after a failure or a stop. A stop in the progress window
 * makes either direction return 0.
 */
#include "app/mapview/NDCDxf.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <fstream>
#include <numbers>
#include <system_error>

#include "app/core/KestrovaApp.h"
#include "app/core/SurveyUtility.h"
#include "app/figures/Figures.h"
#include "app/mapview/DPStore.h"
#include "app/mapview/NDCModel.h"
#include "app/project/CgPointsKV.h"
#include "app/project/AutomapCollectionKV.h"
#include "app/project/DXFCollectionKV.h"
#include "app/project/LXDocKV.h"
#include "app/project/SurfacesKV.h"
#include "app/points/EdFcfDoc.h"
#include "compute/FeatureControl.h"
#include "compute/spline.h"
#include "compute/stacalc.h"
#include "kits/CProgressWnd.h"
#include "nvsurface/nvsurface.h"
#include "core/codepage.h"
#include "nvgraphics/GraphicsDatabase.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT IDS_DXF_CANNOT_OPEN = 28269;
constexpr UINT IDS_DXF_BINARY = 28270;
constexpr UINT IDS_DXF_DAMAGED = 28271;
constexpr UINT IDS_DXF_TOO_LARGE = 28272;
constexpr UINT IDS_DXF_CUT_SHORT = 28273;
constexpr UINT IDS_DXF_TOO_MANY_LAYERS = 15290;
constexpr UINT IDS_DXF_READ_TITLE = 28193;
// Lines, and entities, between two looks at the progress window.
constexpr int kLinesPerLook = 4096;
constexpr int kEntitiesPerLook = 256;

// Strips the carriage return at the end of a line as well as blanks and tabs, so files with either
// kind of line ending give the same values.
std::string Trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return std::string(s.substr(b, e - b));
}

// True when the whole text is one integer. Text that does not begin with a number leaves out
// untouched, which is how callers keep a default, but "12x" stores 12 and still returns false. A
// leading plus sign is refused.
bool ReadInt(const std::string& s, int& out)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A coordinate or angle; false for text that is not a finite number.
bool ReadDouble(const std::string& s, double& out)
{
    // from_chars takes no plus sign, so one is stepped over here. The finite test at the end
    // refuses "inf" and "nan", which from_chars does accept.
    const char* b = s.data();
    if (!s.empty() && *b == '+')
        ++b;
    const auto r = std::from_chars(b, s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size() && std::isfinite(out);
}


std::string Upper(std::string s)
{
    for (char& c : s)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return s;
}


// Colour indices of the map: a colour that would not show on the map's
// background is drawn in the foreground colour.
int MapColour(int colour)
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    const int foreground = app ? app->GetMapForeground() : 0;
    const int background = app ? app->GetMapBackground() : 255;
    const int scheme = app ? app->GetMapColourScheme() : 0;
    // Under scheme 2 the indices 7 and 255 give way to the foreground whatever the background is.
    // Under the other schemes a colour is replaced when it equals the background index.
    if ((scheme == 2 && (colour == 7 || colour == 255)) || colour == background)
        return foreground;
    return colour;
}

int ForegroundColour()
{
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetMapForeground() : 0;
}

// Azimuth from a to b: degrees clockwise from north (the y axis), 0 to 360.
double Azimuth(double ax, double ay, double bx, double by)
{
    // The east difference goes first, which makes north 0 and turns clockwise. A point due east
    // gives 90; one due west gives -90 and becomes 270 below.
    double a = std::atan2(bx - ax, by - ay) * 180.0 / std::numbers::pi;
    if (a < 0)
        a += 360.0;
    return a;
}

}  // namespace

NDCDxf::NDCDxf(DXFCollectionKV* layers) : m_layers(layers) {}

CString NDCDxf::Text(const std::string& s) const
{
    // Drawings from release 2007 on are UTF-8; older ones use the ANSI code
    // page.
    return m_utf8 ? CString::FromUtf8(s) : CString(kv::ansi_to_wstring(s).c_str());
}

// The model handed to Read while that read runs, otherwise the drawing model of the points.
NDCModel& NDCDxf::Model() const { return m_model ? *m_model : CgPointsKV::DrawingModel(); }

// The model is borrowed for the length of the call and forgotten afterwards. The caller's errors
// text is written when the result is not 1, and it can then be empty, as after a stop by the
// surveyor.
int NDCDxf::Read(NDCModel* model, const CString& path, CString* errors)
{
    m_model = model;
    const int read = ReadFile(path);
    m_model = nullptr;
    if (errors && read != 1)
        *errors = m_error;
    return read;
}

// Returns 1 when the drawing is loaded and 0 otherwise. State of an earlier read is cleared first,
// so one object can read several files in turn.
int NDCDxf::ReadFile(const CString& path)
{
    m_error.Empty();
    m_pairs.clear();
    m_table.clear();
    m_made.clear();
    m_entities = 0;
    m_skipped = 0;
    m_path = path;
    // Opened at its end so that tellg gives the size, which is checked against the limit before
    // memory for the text is taken.
    std::ifstream in(path.ToUtf8(), std::ios::binary | std::ios::ate);
    if (!in) {
        m_error.Format(CString(CLoadStr(IDS_DXF_CANNOT_OPEN)).GetString(), path.GetString());
        return 0;
    }
    const std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileBytes) {
        m_error = CString(CLoadStr(IDS_DXF_TOO_LARGE));
        return 0;
    }
    std::string text(static_cast<std::size_t>(size), '\0');
    in.seekg(0);
    in.read(text.data(), size);
    static constexpr char kBinary[] = "AutoCAD Binary DXF";
    // Compares the first 18 characters, without the terminating zero of the constant. A file
    // shorter than that does not match and goes on to the tokeniser.
    if (text.compare(0, sizeof kBinary - 1, kBinary) == 0) {
        m_error = CString(CLoadStr(IDS_DXF_BINARY));
        return 0;
    }
    if (!m_layers)
        return 0;
    m_sawEof = false;
    m_tableFull = false;
    m_cancelled = false;
    // A large drawing takes a while: the surveyor sees the read go on and
    // may stop it, and a stopped read leaves nothing of it loaded.
    CProgressWnd progress(nullptr, CString(CLoadStr(IDS_DXF_READ_TITLE)), TRUE, TRUE);
    progress.SetRange(0, 99, 1);
    // Shows the file name without its folder: in "/data/site.dxf" the last slash is at 5, so the
    // text starts at 6. Without a slash ReverseFind gives -1 and the whole path is shown.
    progress.SetText(path.Mid(path.ReverseFind(L'/') + 1));
    m_reading = &progress;
    // Clears m_reading on every way out of the function. It is declared after the progress window
    // and so destroyed before it, which leaves no moment when the pointer outlives the window.
    struct Done {
        CProgressWnd*& reading;
        ~Done() { reading = nullptr; }
    } done{m_reading};
    m_fileBytes = static_cast<std::size_t>(size);
    // Two different ends arrive here: damage, for which Tokenise has set the message, and a stop
    // by the surveyor, for which the message is emptied.
    if (!Tokenise(text)) {
        if (m_cancelled) {
            m_error.Empty();
            m_pairs.clear();
        }
        return 0;
    }
    // A drawing without its end-of-file record was cut short: nothing of it
    // is trusted.
    if (!m_sawEof) {
        m_error = CString(CLoadStr(IDS_DXF_CUT_SHORT));
        m_pairs.clear();
        return 0;
    }
    m_utf8 = false;
    // The release must be known before the first Text call, since it decides how layer names and
    // texts are decoded. Release names compare as plain text: "AC1015" sorts before "AC1021" and
    // means the ANSI code page, "AC1032" sorts after it and means UTF-8. A drawing without the
    // variable counts as ANSI.
    for (std::size_t i = 0; i + 1 < m_pairs.size(); ++i)
        if (m_pairs[i].code == 9 && Upper(m_pairs[i].value) == "$ACADVER") {
            m_utf8 = m_pairs[i + 1].code == 1 && Upper(Trim(m_pairs[i + 1].value)) >= "AC1021";
            break;
        }

    // The index moves inside the loop, not in its header: the section readers leave it behind
    // their ENDSEC. Sections other than TABLES and ENTITIES are passed over pair by pair until the
    // next SECTION.
    for (std::size_t at = 0; at < m_pairs.size();) {
        const Pair& p = m_pairs[at];
        if (p.code != 0 || Upper(p.value) != "SECTION") {
            ++at;
            continue;
        }
        ++at;
        const std::string name = at < m_pairs.size() && m_pairs[at].code == 2 ? Upper(m_pairs[at].value) : "";
        if (!name.empty())
            ++at;
        if (name == "TABLES") {
            ReadLayerTable(at);
            // One layer too many refuses the whole drawing, so the layers already made are removed
            // before the return.
            if (m_tableFull) {
                m_error = CString(CLoadStr(IDS_DXF_TOO_MANY_LAYERS));
                RemoveLayersOfThisRead();
                return 0;
            }
        } else if (name == "ENTITIES") {
            ReadEntities(at, true);
        }
        // ReadEntities returns early on a stop with its section unfinished, so the flag is tested
        // before the walk goes on.
        if (m_cancelled) {
            RemoveLayersOfThisRead();
            m_pairs.clear();
            m_error.Empty();
            return 0;
        }
    }

    // Each layer's look from the table: its colour, and hidden when the
    // table turns it off (negative colour) or marks it so (flags 65); a
    // frozen layer alone stays shown.
    nvgraphics::GraphicsDatabase& db = *DPDatabase();
    // Done after all sections, when the layers and their segments exist. If a name stands twice in
    // the table, the later entry settles colour and visibility. Layers made by an entity without a
    // table entry are not touched here.
    for (const LayerEntry& entry : m_table) {
        DXFObjectKV* layer = nullptr;
        if (!m_layers->Lookup(entry.name, layer) || !layer)
            continue;
        const int colour = MapColour(std::abs(entry.colour));
        // A layer without a segment, or a colour outside 0 to 255, skips the colouring; visibility
        // is still set below.
        if (layer->getNDCkey() != 0 && colour >= 0 && colour <= 255 &&
            db.OpenSegmentByKey(static_cast<nvgraphics::Key>(layer->getNDCkey()))) {
            db.SetColourByIndex("geometry,text", colour);
            db.CloseSegment();
        }
        // The flags are compared as a whole, not bit by bit: 65 hides the layer, while 1 or 64
        // alone leaves it shown.
        if (entry.colour < 0 || entry.flags == 65) {
            if (layer->isVisible())
                layer->resetVisible();
        } else if (!layer->isVisible()) {
            layer->setVisible();
        }
    }
    return 1;
}

// Undoes the layers noted in m_made. Each is taken out of the collection before it is deleted, so
// the collection never points at a freed layer. A name that is no longer found is passed over.
void NDCDxf::RemoveLayersOfThisRead()
{
    for (const std::wstring& name : m_made) {
        DXFObjectKV* layer = nullptr;
        if (m_layers->Lookup(CString(name.c_str()), layer) && layer) {
            m_layers->RemoveKey(CString(name.c_str()));
            layer->CacheUnload();
            delete layer;
        }
    }
    m_made.clear();
    m_table.clear();
}

// Splits the text into pairs of a group code line and a value line. False means damage or a stop.
// True with m_sawEof still false means the text ended without its EOF record, which ReadFile turns
// into an error.
bool NDCDxf::Tokenise(const std::string& text)
{
    std::size_t pos = 0;
    int line = 0;
    // Gives the next line without its line feed; a carriage return stays on it for the caller to
    // strip. A last line without a line feed runs to the end of the text.
    auto next = [&](std::string& out) {
        if (pos >= text.size())
            return false;
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        out.assign(text, pos, end - pos);
        pos = end + 1;
        ++line;
        return true;
    };
    std::string code, value;
    while (next(code)) {
        // The first half of the bar is the reading of the text.
        if (line % kLinesPerLook == 1 && !KeepReading(static_cast<int>(50.0 * pos / std::max<std::size_t>(1, m_fileBytes))))
            return false;
        const std::string trimmed = Trim(code);
        if (trimmed.empty() && pos >= text.size())
            break;  // a closing blank line
        // The number of the code line is kept before the value is read, so that the damage message
        // points at the code.
        const int codeLine = line;
        Pair pair;
        if (!ReadInt(trimmed, pair.code) || !next(value)) {
            // A file cut short after its last whole pair is read as far as
            // it goes; a group code that is not a number is damage.
            if (!ReadInt(trimmed, pair.code)) {
                m_error.Format(CString(CLoadStr(IDS_DXF_DAMAGED)).GetString(), codeLine);
                return false;
            }
            break;
        }
        // Text of group 1 keeps its blanks, since they belong to what is shown; just the carriage
        // return goes. "  A " stays as it is there, while a layer name under another code becomes
        // "A".
        pair.value = pair.code == 1 ? std::string(value.substr(0, value.size() - (!value.empty() && value.back() == '\r')))
                                    : Trim(value);
        pair.line = codeLine;
        // The EOF record is not stored, and whatever follows it is ignored.
        if (pair.code == 0 && Upper(pair.value) == "EOF") {
            m_sawEof = true;
            return true;
        }
        m_pairs.push_back(std::move(pair));
    }
    // Cut short: the last entity may have lost some of its values, so it is
    // dropped rather than drawn where it does not belong.
    while (!m_pairs.empty()) {
        const bool start = m_pairs.back().code == 0;
        m_pairs.pop_back();
        if (start)
            break;
    }
    return true;
}

// Takes the pair at the index and those after it up to the next code 0, and leaves the index on
// that next start. The result points into m_pairs, so m_pairs must not change while it is in use.
// At the end of the pairs the result is empty.
std::vector<const NDCDxf::Pair*> NDCDxf::Entity(std::size_t& at) const
{
    std::vector<const Pair*> out;
    if (at >= m_pairs.size())
        return out;
    out.push_back(&m_pairs[at++]);
    while (at < m_pairs.size() && m_pairs[at].code != 0)
        out.push_back(&m_pairs[at++]);
    return out;
}

// Starts behind the section's name and stops behind ENDSEC, or at the end of the pairs. On too
// many layers it returns at once with m_tableFull set.
void NDCDxf::ReadLayerTable(std::size_t& at)
{
    bool inLayers = false;
    LayerEntry working;
    working.colour = ForegroundColour();
    while (at < m_pairs.size()) {
        const Pair& p = m_pairs[at];
        const std::string value = p.code == 0 ? Upper(p.value) : std::string();
        if (p.code == 0 && value == "ENDSEC") {
            ++at;
            return;
        }
        if (p.code == 0 && value == "TABLE") {
            ++at;
            // The name pair after TABLE tells which table follows. LAYER records count while this
            // is true, so those of another table are passed over.
            inLayers = at < m_pairs.size() && m_pairs[at].code == 2 && Upper(m_pairs[at].value) == "LAYER";
            continue;
        }
        if (p.code == 0 && value == "ENDTAB") {
            inLayers = false;
            ++at;
            continue;
        }
        if (p.code == 0 && value == "LAYER" && inLayers) {
            // The working record is not cleared between entries: an entry
            // without a colour or flags keeps those of the one before.
            LayerEntry& entry = working;
            bool named = false;
            // Entity moves the index past the whole record, so a record without a name can be left
            // with a plain continue.
            for (const Pair* q : Entity(at)) {
                if (q->code == 2) {
                    entry.name = Text(q->value);
                    named = !entry.name.IsEmpty();
                } else if (q->code == 62) {
                    ReadInt(q->value, entry.colour);
                } else if (q->code == 70) {
                    ReadInt(q->value, entry.flags);
                }
            }
            if (!named)
                continue;
            if (static_cast<int>(m_table.size()) >= kMaxLayers) {
                m_tableFull = true;
                return;
            }
            // The layer is made here even when no entity will be drawn on it. An entry whose layer
            // could not be made is left out of the table.
            if (Layer(entry.name) != nullptr)
                m_table.push_back(entry);
            continue;
        }
        ++at;
    }
}

DXFObjectKV* NDCDxf::Layer(const CString& name)
{
    // A layer of this read is drawn into; one left from an earlier file or
    // read of the same name is replaced.
    DXFObjectKV* layer = nullptr;
    if (m_made.count(std::wstring(name.GetString())) && m_layers->Lookup(name, layer) && layer)
        return layer;
    // Noted before the layer is added, so that RemoveLayersOfThisRead covers it and the next
    // entity on the same name draws into it instead of replacing it.
    m_made.insert(std::wstring(name.GetString()));
    return m_layers->AddLayer(name, m_path);
}

// Moves the bar and lets the surveyor stop. The stop is kept in m_cancelled, so later calls in the
// same read also answer false. Without a progress window the read goes on.
bool NDCDxf::KeepReading(int percent)
{
    if (!m_reading)
        return true;
    m_reading->SetPos(percent);
    if (!m_reading->KeepAlive())
        m_cancelled = true;
    return !m_cancelled;
}

void NDCDxf::ReadEntities(std::size_t& at, bool draw)
{
    // Counts turns of the loop, which include stray pairs as well as entities.
    int seen = 0;
    while (at < m_pairs.size()) {
        // The second half is the drawing.
        if (++seen % kEntitiesPerLook == 0 &&
            !KeepReading(50 + static_cast<int>(49.0 * at / static_cast<double>(m_pairs.size()))))
            return;
        // A pair that does not start an entity has an empty kind and is stepped over below. That
        // keeps the loop moving when the section begins with loose values.
        const std::string kind = m_pairs[at].code == 0 ? Upper(m_pairs[at].value) : std::string();
        if (kind == "ENDSEC") {
            ++at;
            return;
        }
        if (kind.empty()) {
            ++at;
            continue;
        }
        // The index is already behind the entity when Draw gets it. Draw may move it further,
        // because the vertices of a POLYLINE follow as records of their own.
        const std::vector<const Pair*> pairs = Entity(at);
        if (draw)
            Draw(kind, pairs, at);
    }
}


CString NDCDxf::ReplaceControlCodes(const CString& text)
{
    // One kind of control code is replaced per text: the first kind found.
    struct Code {
        const wchar_t* code;
        const wchar_t* by;
    };
    static const Code kCodes[] = {{L"%%d", L"\u00b0"}, {L"%%D", L"\u00b0"}, {L"%%c", L"\u00d8"}, {L"%%C", L"\u00d8"},
                                  {L"%%p", L"\u00b1"}, {L"%%P", L"\u00b1"}, {L"%%o", L""},       {L"%%O", L""},
                                  {L"%%u", L""},       {L"%%U", L""}};
    CString out = text;
    for (const Code& c : kCodes) {
        if (out.Find(c.code) >= 0) {
            out.Replace(c.code, c.by);
            break;
        }
    }
    return out;
}

// Angles are in degrees counterclockwise from the x axis, and the arc runs counterclockwise from
// start to end. Returns kNoKey without drawing when the two angles differ by less than 0.1 or the
// radius is too small or not finite.
nvgraphics::Key NDCDxf::DrawArc(double cx, double cy, double z, double radius, double start, double end)
{
    if (start == end || std::fabs(end - start) < 0.1 || radius < 0.0001 || !std::isfinite(radius))
        return nvgraphics::kNoKey;
    // An arc across the x axis needs an end above its start, or its middle would fall on the wrong
    // side. From 350 to 10 the end becomes 370 and the middle 360, not 180.
    if (start > end)
        end += 360.0;
    const double rad = 0.017453292519942997;
    const double mean = (start + end) / 2.0;
    NDCModel& model = Model();
    auto on = [&](double a) {
        double p[3] = {cx + radius * std::cos(a * rad), cy + radius * std::sin(a * rad), z};
        model.ShiftToModel(p);
        return std::array<double, 3>{p[0], p[1], p[2]};
    };
    // The arc is handed on as start, middle and end point, each shifted to model coordinates by
    // itself.
    const auto s = on(start), m = on(mean), e = on(end);
    return DPInsertArc(".", s.data(), m.data(), e.data());
}

nvgraphics::Key NDCDxf::DrawBulge(const double* a, const double* b, double bulge)
{
    // The arc of the segment a-b whose bulge is the tangent of a quarter of
    // its included angle (negative: clockwise).
    const double x1 = a[0], y1 = a[1], x2 = b[0], y2 = b[1];
    // The bulge must not be 0; DrawVertices sorts those out before the call. For a = (0, 0), b =
    // (4, 0) and bulge 0.5, f is (2 - 0.5) / 2 = 0.75, the centre (2, 1.5) and the radius 2.5. The
    // arc then dips to y = -1, half the chord times the bulge.
    const double f = (1.0 / bulge - bulge) / 2.0;
    const double cx = ((x1 + x2) - (y2 - y1) * f) / 2.0;
    const double cy = ((y1 + y2) + (x2 - x1) * f) / 2.0;
    const double radius = std::hypot(x1 - cx, y1 - cy);
    // Turns an azimuth, clockwise from north, into the angle DrawArc expects. An azimuth of 270
    // gives -180, which the lines below bring to 180.
    double a1 = 90.0 - Azimuth(cx, cy, x1, y1);
    double a2 = 90.0 - Azimuth(cx, cy, x2, y2);
    if (a1 < 0)
        a1 += 360.0;
    if (a2 < 0)
        a2 += 360.0;
    double start = a1, end = a2;
    if (bulge < 0) {
        if (a1 < a2 && bulge < -1) {
            start = a2;
            end = a1 + 360.0;
        } else if (a1 > a2 || a2 - a1 > 180.0) {
            start = a2;
            end = a1;
        }
    } else if (a1 > a2 && bulge > 1) {
        end = a2 + 360.0;
    }
    // At the vertices' elevation, so that a picked arc keeps its height.
    return DrawArc(cx, cy, a[2], radius, start, end);
}

// Takes x, y, z triples in drawing coordinates with one bulge for each vertex, and returns how
// many pieces were drawn. With five vertices and a bulge on the third, that is a polyline over
// vertices 0 to 2, an arc from 2 to 3 and a polyline from 3 to 4: three pieces.
int NDCDxf::DrawVertices(std::vector<double>& points, const std::vector<double>& bulges)
{
    // Straight runs between bulged vertices as polylines, each bulged
    // segment as an arc.
    NDCModel& model = Model();
    const std::size_t n = points.size() / 3;
    int drawn = 0;
    auto run = [&](std::size_t from, std::size_t to) {  // vertices from..to, inclusive
        if (to <= from)
            return;
        // Shifted in a copy, because ShiftToModel changes the values in place. DrawBulge needs the
        // same vertices unshifted, as DrawArc does its own shift.
        std::vector<double> copy(points.begin() + static_cast<std::ptrdiff_t>(3 * from),
                                 points.begin() + static_cast<std::ptrdiff_t>(3 * (to + 1)));
        for (std::size_t i = 0; i + 2 < copy.size(); i += 3)
            model.ShiftToModel(&copy[i]);
        if (DPInsertPolyline(".", static_cast<int>(copy.size() / 3), copy.data()) != nvgraphics::kNoKey)
            ++drawn;
    };
    std::size_t from = 0;
    for (std::size_t i = 0; i < n; ++i) {
        if (bulges[i] == 0 || !std::isfinite(bulges[i]))
            continue;
        run(from, i);
        // A bulge on the last vertex has no segment to bend and is ignored.
        if (i + 1 < n && DrawBulge(&points[3 * i], &points[3 * (i + 1)], bulges[i]) != nvgraphics::kNoKey)
            ++drawn;
        from = i + 1;
    }
    // When the last vertex carried a bulge, from equals n and nothing is left to draw.
    if (from < n)
        run(from, n - 1);
    return drawn;
}

// First collects the values of the entity, then its vertices if it is a polyline, and only then
// decides whether to draw. The index is therefore behind the whole entity even when it is skipped.
// Each call adds one to either m_entities or m_skipped.
void NDCDxf::Draw(const std::string& kind, const std::vector<const Pair*>& pairs, std::size_t& at)
{
    CString layerName = L"0";
    double x[2] = {0, 0}, y[2] = {0, 0}, z[2] = {0, 0};
    double radius = 0, start = 0, end = 360, elevation = 0;
    // Colour 256 means the layer's colour and 0 the block's; neither gives the entity a colour of
    // its own below.
    int flags = 0, colour = 256;
    // One coordinate that does not read as a number clears ok, and the whole entity is skipped
    // instead of being drawn in a wrong place.
    bool ok = true, paper = false;
    std::string text;
    std::vector<double> vertices;  // LWPOLYLINE: x, y pairs
    std::vector<double> lwBulges;
    for (const Pair* p : pairs) {
        double v = 0;
        switch (p->code) {
        case 8: layerName = p->value.empty() ? CString(L"0") : Text(p->value); break;
        case 1: text = p->value; break;
        case 10:
            ok = ok && ReadDouble(p->value, v);
            x[0] = v;
            // Each group 10 opens a new vertex with y 0 and no bulge. The groups 20 and 42 that
            // follow fill in the latest one, so vertices and lwBulges stay in step, two numbers to
            // one.
            if (kind == "LWPOLYLINE")
                vertices.push_back(v), vertices.push_back(0), lwBulges.push_back(0);
            break;
        case 20: ok = ok && ReadDouble(p->value, v); y[0] = v; if (kind == "LWPOLYLINE" && !vertices.empty()) vertices.back() = v; break;
        case 30: ok = ok && ReadDouble(p->value, v); z[0] = v == -999999.0 ? 0.0 : v; break;
        case 11: ok = ok && ReadDouble(p->value, v); x[1] = v; break;
        case 21: ok = ok && ReadDouble(p->value, v); y[1] = v; break;
        case 31: ok = ok && ReadDouble(p->value, v); z[1] = v; break;
        case 38: ok = ok && ReadDouble(p->value, v); elevation = v == -999999.0 ? 0.0 : v; break;
        case 40: ok = ok && ReadDouble(p->value, v); radius = v; break;
        case 42:
            // A bulge that does not read as a number leaves the segment straight and does not
            // spoil the entity.
            if (kind == "LWPOLYLINE" && !lwBulges.empty() && ReadDouble(p->value, v))
                lwBulges.back() = v;
            break;
        case 50: ok = ok && ReadDouble(p->value, v); start = v; break;
        case 51: ok = ok && ReadDouble(p->value, v); end = v; break;
        case 62: ReadInt(p->value, colour); break;
        case 67: { int ps = 0; ReadInt(p->value, ps); paper = ps == 1; break; }
        case 70: ReadInt(p->value, flags); break;
        default: break;
        }
    }

    // The old-style polyline: its vertices follow as entities of their own;
    // the SEQEND's own paper-space mark decides whether it is drawn.
    std::vector<double> points;  // x, y, z
    std::vector<double> bulges;  // one per vertex: of the segment it starts
    if (kind == "POLYLINE") {
        paper = false;
        while (at < m_pairs.size()) {
            const std::string next = m_pairs[at].code == 0 ? Upper(m_pairs[at].value) : std::string();
            // Any record other than VERTEX ends the polyline. If it is not a SEQEND it stays
            // unread, so a polyline without its SEQEND does not swallow the next entity.
            if (next != "VERTEX") {
                if (next == "SEQEND") {
                    for (const Pair* p : Entity(at)) {
                        int ps = 0;
                        if (p->code == 67 && ReadInt(p->value, ps))
                            paper = ps == 1;
                    }
                }
                break;
            }
            double vx = 0, vy = 0, vz = 0, vb = 0;
            int vflags = 0;
            for (const Pair* p : Entity(at)) {
                if (p->code == 10)
                    ok = ok && ReadDouble(p->value, vx);
                else if (p->code == 20)
                    ok = ok && ReadDouble(p->value, vy);
                else if (p->code == 30)
                    ok = ok && ReadDouble(p->value, vz);
                else if (p->code == 42)
                    ReadDouble(p->value, vb);
                else if (p->code == 70)
                    ReadInt(p->value, vflags);
            }
            // Spline frame points and mesh faces are not part of the line.
            if ((vflags & (16 | 128)) == 0 && points.size() < 3u * kMaxVertices) {
                points.insert(points.end(), {vx, vy, vz});
                bulges.push_back(vb);
            }
        }
        // Meshes draw nothing.
        if ((flags & 1) == 0 && (flags & (16 | 64)) != 0)
            points.clear(), bulges.clear();
    } else if (kind == "LWPOLYLINE") {
        // The vertices hold x and y, so vertex i / 2 owns the bulge. The height comes from group
        // 38, one value for the whole polyline.
        for (std::size_t i = 0; i + 1 < vertices.size() && points.size() < 3u * kMaxVertices; i += 2) {
            points.insert(points.end(), {vertices[i], vertices[i + 1], elevation});
            bulges.push_back(lwBulges[i / 2]);
        }
    }

    const bool known = kind == "POINT" || kind == "LINE" || kind == "POLYLINE" || kind == "LWPOLYLINE" ||
                       kind == "ARC" || kind == "CIRCLE" || kind == "TEXT" || kind == "MTEXT";
    // Kinds that are not drawn, unreadable numbers and paper space entities count as skipped. The
    // test comes before Layer, so these do not create a layer.
    if (!known || !ok || paper) {
        ++m_skipped;
        return;
    }
    // Makes the layer when the table did not name it, so a drawing without a layer table can still
    // be shown.
    DXFObjectKV* layer = Layer(layerName);
    nvgraphics::GraphicsDatabase& db = *DPDatabase();
    if (!layer || layer->getNDCkey() == 0 || !db.OpenSegmentByKey(static_cast<nvgraphics::Key>(layer->getNDCkey()))) {
        ++m_skipped;
        return;
    }
    // An entity's own colour: a subsegment of the layer's segment.
    const bool ownColour = colour != 256 && colour != 0;
    if (ownColour && db.OpenSegment("") != nvgraphics::kNoKey)
        db.SetColourByIndex("geometry", MapColour(std::abs(colour)));
    NDCModel& model = Model();
    // Shifts a copy of the point to model coordinates; the values read from the entity stay as
    // they were.
    auto shifted = [&model](double px, double py, double pz) {
        double p[3] = {px, py, pz};
        model.ShiftToModel(p);
        return std::array<double, 3>{p[0], p[1], p[2]};
    };
    int drawn = 0;
    if (kind == "POINT") {
        const auto p = shifted(x[0], y[0], z[0]);
        drawn = DPInsertMarker(".", p[0], p[1], p[2]) != nvgraphics::kNoKey;
    } else if (kind == "LINE") {
        // Shorter than a centimetre: nothing to see or pick.
        if (std::sqrt((x[1] - x[0]) * (x[1] - x[0]) + (y[1] - y[0]) * (y[1] - y[0]) + (z[1] - z[0]) * (z[1] - z[0])) >=
            0.01) {
            const auto a = shifted(x[0], y[0], z[0]);
            const auto b = shifted(x[1], y[1], z[1]);
            const double line[6] = {a[0], a[1], a[2], b[0], b[1], b[2]};
            drawn = DPInsertPolyline(".", 2, line) != nvgraphics::kNoKey;
        }
    } else if (kind == "POLYLINE" || kind == "LWPOLYLINE") {
        // A closed polyline of more than two vertices closes back to its
        // first vertex, with that vertex's bulge.
        if ((flags & 1) && points.size() > 6) {
            points.insert(points.end(), {points[0], points[1], points[2]});
            // Keeps one bulge per vertex, as DrawVertices reads them by the same index. The former
            // last vertex now has a segment after it, so its own bulge takes effect.
            bulges.push_back(bulges.front());
        }
        if (points.size() >= 6)
            drawn = DrawVertices(points, bulges);
    } else if (kind == "ARC") {
        drawn = DrawArc(x[0], y[0], z[0], radius, start, end) != nvgraphics::kNoKey;
    } else if (kind == "CIRCLE") {
        if (radius >= 0.0001 && std::isfinite(radius)) {
            // The circle is given by three points, at 0, 90 and 180 degrees. Centre (10, 20) and
            // radius 5 give (15, 20), (10, 25) and (5, 20) before the shift.
            const auto a = shifted(x[0] + radius, y[0], z[0]);
            const auto b = shifted(x[0], y[0] + radius, z[0]);
            const auto c = shifted(x[0] - radius, y[0], z[0]);
            drawn = db.InsertCircle({static_cast<float>(a[0]), static_cast<float>(a[1]), static_cast<float>(a[2])},
                                    {static_cast<float>(b[0]), static_cast<float>(b[1]), static_cast<float>(b[2])},
                                    {static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2])}) !=
                    nvgraphics::kNoKey;
        }
    } else {
        const auto p = shifted(x[0], y[0], z[0]);
        // An empty text is drawn as a question mark, so that its place can still be seen. The
        // control codes are replaced after decoding, in the text as it will be shown.
        const CString shown = text.empty() ? CString(L"?") : ReplaceControlCodes(Text(text));
        drawn = db.InsertText(static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2]),
                              std::wstring_view(shown.GetString())) != nvgraphics::kNoKey;
    }
    if (ownColour)
        db.CloseSegment();
    db.CloseSegment();
    if (drawn)
        ++m_entities;
    else
        ++m_skipped;
}

// ---- Writing.

namespace {

constexpr UINT IDS_DXF_EXPORT_TITLE = 28191;
constexpr UINT IDS_DXF_EXPORT_POINTS = 28192;
constexpr UINT IDS_DXF_EXPORT_LINES = 28195;
constexpr UINT IDS_DXF_EXPORT_CONTOURS = 28196;

// Cap on the vertices one arc or spline span may write: a damaged radius
// must not run the export for ever.
constexpr int kMaxPieceVertices = 100000;

// A point without both plan coordinates, or with one that is not finite, cannot be placed in the
// drawing.
bool HasPlanPosition(double e, double n) { return e != UNSET_VALUE && n != UNSET_VALUE && std::isfinite(e) && std::isfinite(n); }

// The label height as the drawing carries it: the typed text when it is a
// positive number, else the number it starts with ("0.5m" gives 0.5, as the
// export keeps it), else the default. Other programs refuse a drawing whose
// heights do not read as numbers.
std::string HeightText(const CString& typed)
{
    const std::string text = Trim(kv::wstring_to_ansi(typed.GetString()));
    double h = 0;
    if (ReadDouble(text, h) && h > 0)
        return text;
    h = CSurveyUtility::ParseNumber(typed);
    // Written as a negated test so that a NaN fails it too and the default is used.
    if (!(h > 0) || !std::isfinite(h))
        return "0.2";
    char buffer[64];
    // Gives the shortest text that reads back as the same number, with a point as decimal sign
    // whatever the locale.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, h);
    return std::string(buffer, r.ptr);
}

// A layer name the surveyor left empty keeps the default: a drawing cannot
// hold a layer without a name.
void TakeLayer(const CString* given, CString& layer)
{
    if (!given)
        return;
    CString name = *given;
    name.Trim();
    if (!name.IsEmpty())
        layer = name;
}

std::string NarrowPath(const CString& path) { return kv::wstring_to_utf8(path.GetString()); }

}  // namespace

// After a failed write or a stop further calls do nothing. The writers can therefore put out long
// records without checking, and Write looks at the flags once at the end.
void NDCDxf::Put(std::string_view bytes)
{
    if (m_file && !m_writeFailed && !m_writeStopped && std::fwrite(bytes.data(), 1, bytes.size(), m_file) != bytes.size())
        m_writeFailed = true;
}

void NDCDxf::PutText(const CString& text)
{
    // The header names no release, so readers take the drawing's texts in
    // the ANSI code page.
    Put(kv::wstring_to_ansi(text.GetString()));
}

void NDCDxf::PutReal(double value, int decimals)
{
    // "%f" in the "C" locale, whatever the process locale is.
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
    // A number with more digits than the buffer holds, such as 1e80, is written as 0.0, so the
    // value line is never left empty.
    Put(r.ec == std::errc() ? std::string_view(buffer, static_cast<std::size_t>(r.ptr - buffer)) : "0.0");
}

void NDCDxf::PutInt(int value) { Put(std::to_string(value)); }

// Called once per item written, to move the bar and let the surveyor stop. Returns false from the
// stop on; without a progress window the answer stays true.
bool NDCDxf::Pump()
{
    if (!m_progress || m_writeStopped)
        return !m_writeStopped;
    m_progress->StepIt();
    // A stop writes nothing more: the file is removed at the end.
    if (!m_progress->PeekAndPump(FALSE))
        m_writeStopped = true;
    return !m_writeStopped;
}

CString NDCDxf::LayerOfCode(const CString& code) const
{
    // The codes given for the current Write come first, the application's document second. The two
    // colour lookups below choose in the same way.
    CEdFcfDoc* codes = m_codes;
    if (!codes) {
        CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        codes = app ? app->GetFeatureCodeDoc() : nullptr;
    }
    const FeatureControl* fc = codes && !code.IsEmpty() ? codes->FindCode(code) : nullptr;
    // An empty code, an unknown one and one without a layer all end on DEFAULT, which Write
    // declares in the layer table by asking for the empty code.
    return fc && !fc->c.layer.IsEmpty() ? fc->c.layer : CString(L"DEFAULT");
}

int NDCDxf::PointColourOfCode(const CString& code) const
{
    CEdFcfDoc* codes = m_codes;
    if (!codes) {
        CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        codes = app ? app->GetFeatureCodeDoc() : nullptr;
    }
    const FeatureControl* fc = codes ? codes->FindCode(code) : nullptr;
    return fc ? fc->b.markerColour : 0;
}

int NDCDxf::LineColourOfCode(const CString& code) const
{
    CEdFcfDoc* codes = m_codes;
    if (!codes) {
        CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
        codes = app ? app->GetFeatureCodeDoc() : nullptr;
    }
    const FeatureControl* fc = codes ? codes->FindCode(code) : nullptr;
    return fc ? fc->c.lineColour : 0;
}

// Writes one layer record with flags 0, colour 7 and a continuous line. Colours of the codes go on
// the entities instead.
void NDCDxf::WriteLayer(const CString& name)
{
    Put(" 0\nLAYER\n 2\n");
    PutText(name);
    Put("\n 70\n0\n 62\n7\n 6\nCONTINUOUS\n");
}

// Layer and colour come from the code in the point's description, so callers set the description
// before the call.
void NDCDxf::WriteVertex(const Pnt& point, int flags)
{
    const CString code = point.GetDesc();
    Put(" 0\nVERTEX\n 8\n");
    PutText(LayerOfCode(code));
    Put("\n 10\n");
    PutReal(point.easting);
    Put("\n 20\n");
    PutReal(point.northing);
    Put("\n 30\n");
    // A node without an elevation lies at 0 rather than at the unset value.
    PutReal(point.elevation == UNSET_VALUE || !std::isfinite(point.elevation) ? 0.0 : point.elevation);
    Put("\n 62\n");
    PutInt(LineColourOfCode(code));
    Put("\n 70\n");
    PutInt(flags);
    Put("\n");
}

void NDCDxf::WritePoints(const Options& options, CgPointsKV& points)
{
    const std::string height = HeightText(options.textHeight);
    // The height goes into the drawing as text; h is the same number, used to place the labels.
    double h = 0.2;
    ReadDouble(height, h);
    auto label = [&](const char* tenCode, const CString& text, const CString& layer, double x, double y, double z) {
        Put(" 0\nTEXT\n 1\n");
        PutText(text);
        Put("\n 8\n");
        PutText(layer);
        Put(tenCode);
        PutReal(x);
        Put("\n 20\n");
        PutReal(y);
        Put("\n 30\n");
        PutReal(z);
        Put("\n 40\n ");
        Put(height);
        Put("\n");
    };
    for (const auto& [name, point] : points.GetPointCollection()) {
        if (!point)
            continue;
        const double e = point->getEasting(), n = point->getNorthing();
        if (!HasPlanPosition(e, n)) {
            // Left out but counted, and the bar still takes its step, because its range is the
            // count of all points.
            ++m_skippedPoints;
            if (!Pump())
                return;
            continue;
        }
        const double rawZ = point->getElevation();
        // A point without an elevation is still written, at height 0, but gets no elevation label,
        // so the drawing does not claim a measured 0.
        const bool hasZ = rawZ != UNSET_VALUE && std::isfinite(rawZ);
        const double z = hasZ ? rawZ : 0.0;
        const CString code = point->getCode();
        Put(" 0\nPOINT\n 8\n");
        PutText(LayerOfCode(code));
        Put("\n 10\n");
        PutReal(e);
        Put("\n 20\n");
        PutReal(n);
        Put("\n 30\n");
        PutReal(z);
        Put("\n 62\n");
        PutInt(PointColourOfCode(code));
        Put("\n");
        // Labels start a quarter of the text height right of the point and go down 1.25 heights at
        // a time. With height 0.2 and a northing of 100 they stand at 100, 99.75, 99.5 and 99.25.
        // The step is taken only after a label was written, so a missing one leaves no gap.
        const double x = e + h / 4.0;
        double y = n;
        if (options.id == 1) {
            label("\n10\n", point->getName(), options.idLayer, x, y, z);
            y -= 1.25 * h;
        }
        if (options.description == 1 && !code.IsEmpty()) {
            label("\n 10\n", code, options.descriptionLayer, x, y, z);
            y -= 1.25 * h;
        }
        if (options.elevation == 1 && hasZ) {
            char text[64];
            const auto r = std::to_chars(text, text + sizeof text, rawZ, std::chars_format::fixed, 3);
            label("\n 10\n", CString(std::string(text, r.ptr).c_str()), options.elevationLayer, x, y, z);
            y -= 1.25 * h;
        }
        if (options.note == 1 && !point->getNote().IsEmpty())
            label("\n 10\n", point->getNote(), options.noteLayer, x, y, z);
        if (!Pump())
            return;
    }
}

void NDCDxf::WriteFigures(CFigures& figures, int splineResolution)
{
    for (FigInfo* figure = figures.GetFirstFigure(); figure; figure = figure->next) {
        // A figure needs two nodes to make a line. A shorter one is passed over but still moves
        // the bar.
        if (!figure->first || !figure->first->next) {
            if (!Pump())
                return;
            continue;
        }
        const CString code = figure->fc ? figure->fc->code : CString();
        const CString layer = LayerOfCode(code);
        const int colour = LineColourOfCode(code);
        Put(" 0\nPOLYLINE\n 8\n");
        PutText(layer);
        Put("\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 62\n");
        PutInt(colour);
        // Group 66 says that vertices follow, and flag 8 marks a 3D polyline. The vertices below
        // carry the matching flag 32.
        Put("\n 66\n1\n 70\n8\n");
        // Takes the point by value: the description is replaced by the figure's code for the
        // export, and the figure's own node stays unchanged.
        auto vertex = [&](Pnt p) {
            p.SetDesc(code);
            WriteVertex(p, 32);
        };
        int guard = 0;
        for (SegmentPnt* node = figure->first; node && guard < NDCDxf::kMaxVertices; node = node->next, ++guard) {
            // The type that marks an arc sits on its second node, so the look ahead from the first
            // node finds where one begins. The arc then takes three nodes: this one, the next and
            // the one after.
            const SegmentPnt* next = node->next;
            const bool arcStart = next && (next->type == SegmentPnt::kArc1 || next->type == SegmentPnt::kArc2 ||
                                           next->type == SegmentPnt::kArc3Point);
            if (arcStart) {
                // An arc begun and not ended is the straight line to its
                // middle node, as the map draws it.
                if (!next->next) {
                    vertex(node->pnt);
                    continue;
                }
                const SegmentPnt* after = next->next;
                int ok = 0;
                // For the three-point type the next node lies on the arc. For the other two types
                // it goes in as the node of a STACALC_ARC, with 1 for kArc2 and 0 for kArc1 as the
                // direction argument.
                if (next->type == SegmentPnt::kArc3Point)
                    ok = stacalc_initWithPnts(STACALC_ARC_3PNT, 0, 0.0, &node->pnt, nullptr, &next->pnt, nullptr,
                                              &after->pnt);
                else
                    ok = stacalc_initWithPnts(STACALC_ARC, next->type == SegmentPnt::kArc2 ? 1 : 0, 0.0, &node->pnt,
                                              nullptr, &next->pnt, nullptr, &after->pnt);
                const double radius = ok ? stacalc_getRadius() : UNSET_VALUE;
                if (ok && radius != UNSET_VALUE && radius > 0 && std::isfinite(radius)) {
                    // The length of one degree of arc, so the count of vertices does not depend on
                    // the radius. Radius 10 gives a step of about 0.1745, and a quarter circle of
                    // length 15.7 about 90 vertices.
                    const double step = radius * 6.2831853071796 / 360.0;
                    const double total = stacalc_getTotallen();
                    int n = 0;
                    // The distance is computed from n each time and not summed up, so rounding
                    // errors do not pile up. It stays below total; the arc's end node is left to
                    // the outer loop.
                    for (double s = 0; s < total && n < kMaxPieceVertices; s = ++n * step) {
                        Pnt p;
                        p.InitPnt();
                        if (stacalc_xy(s, 0.0, &p))
                            vertex(p);
                    }
                }
                // The arc's middle or centre node is no vertex of its own.
                node = node->next;
                continue;
            }
            // The first node starts the polyline whatever its type: a
            // figure begun with the spline command has a spline node there.
            if (CFigures::EndsSplineSpan(node)) {
                for (const Pnt& p : CFigures::SplineSpanVertices(node, static_cast<double>(splineResolution)))
                    vertex(p);
                vertex(node->pnt);
            } else if (node->type == SegmentPnt::kLine || !node->prev || !node->next) {
                vertex(node->pnt);
            }
        }
        Put(" 0\nSEQEND\n 8\n");
        PutText(layer);
        Put("\n 62\n");
        PutInt(colour);
        Put("\n");
        if (!Pump())
            return;
    }
}

void NDCDxf::WriteContours(SurfacesCollectionKV& sets, const double* origin)
{
    // The contour library writes to m_file itself and not through Put, so the two flags have to be
    // tested here.
    if (!m_file || m_writeFailed || m_writeStopped)
        return;
    std::fflush(m_file);
    // Hands over the file and the record patterns for the start, the end and each vertex of a
    // contour. The pattern for the start takes one number, the height, and the one for a vertex
    // takes three.
    dmContourDefineDXF(m_file, " 0\nPOLYLINE\n 8\nCONTOUR\n 10\n0.0\n 20\n0.0\n 30\n%f\n 66\n1\n 70\n0\n",
                       " 0\nSEQEND\n 8\nCONTOUR\n", " 0\nVERTEX\n 8\nCONTOUR\n 10\n%f\n 20\n%f\n 30\n%f\n 70\n0\n");
    POSITION pos = sets.GetStartPosition();
    while (pos) {
        CString key;
        Surfaces* stored = nullptr;
        sets.GetNextAssoc(pos, key, stored);
        auto* set = dynamic_cast<SurfacesKV*>(stored);
        if (!set)
            continue;
        POSITION inner = set->surfaces().GetStartPosition();
        while (inner) {
            CString name;
            SurfaceKV* surface = nullptr;
            set->surfaces().GetNextAssoc(inner, name, surface);
            // Surfaces whose lines are switched off in the map are left out of the drawing too.
            if (surface && surface->linesVisible())
                dmContour(surface->getNameChar(), 0, origin[0], origin[1], origin[2], 1);
        }
    }
    // Takes the file back from the library before Write closes it.
    dmContourDefineDXF(nullptr, nullptr, nullptr, nullptr);
    Pump();
}

// Gathers the choices and the data of the open document, then leaves the writing to the other
// Write. A layer name passed as null or blank keeps the default of Options.
int NDCDxf::Write(const CString& path, int lines, int points, int id, const CString* idLayer, int elevation,
                  const CString* elevationLayer, int description, const CString* descriptionLayer, int note,
                  const CString* noteLayer, const CString* textHeight, int contours)
{
    Options options;
    options.lines = lines;
    options.points = points;
    options.contours = contours;
    options.id = id;
    options.elevation = elevation;
    options.description = description;
    options.note = note;
    TakeLayer(idLayer, options.idLayer);
    TakeLayer(elevationLayer, options.elevationLayer);
    TakeLayer(descriptionLayer, options.descriptionLayer);
    TakeLayer(noteLayer, options.noteLayer);
    if (textHeight)
        options.textHeight = *textHeight;
    Sources sources;
    CKestrovaApp* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    LXDocKV& doc = TheLXDoc();
    sources.points = doc.GetActivePoints();
    sources.automap = &doc.Automap();
    sources.surfaces = &doc.surfaces();
    sources.figures = app ? app->GetFigures() : nullptr;
    sources.codes = app ? app->GetFeatureCodeDoc() : nullptr;
    sources.splineResolution = app ? app->GetViewRes() : 10;
    // Without a model the origin keeps the starting values of Sources.
    if (const NDCModel* model = NDCModel::Get()) {
        sources.origin[0] = model->GetOriginX();
        sources.origin[1] = model->GetOriginY();
        sources.origin[2] = model->GetOriginZ();
    }
    return Write(path, options, sources);
}

// Returns 1 when the whole drawing stands under its name, and 0 on a failure or a stop. A drawing
// already at that path stays as it was until the new one is complete.
int NDCDxf::Write(const CString& path, const Options& given, const Sources& sources)
{
    Options options = given;
    const Options defaults;
    // The default is put in first and then replaced by the given name if that is not blank: "
    // Roads " becomes "Roads", and a name of blanks gives the default.
    TakeLayer(&given.idLayer, options.idLayer = defaults.idLayer);
    TakeLayer(&given.elevationLayer, options.elevationLayer = defaults.elevationLayer);
    TakeLayer(&given.descriptionLayer, options.descriptionLayer = defaults.descriptionLayer);
    TakeLayer(&given.noteLayer, options.noteLayer = defaults.noteLayer);
    const std::string finalPath = NarrowPath(path);
    // Beside the final path, in the same folder, so that the rename at the end does not have to
    // cross to another file system.
    const std::string temporary = finalPath + ".tmp";
    m_file = std::fopen(temporary.c_str(), "wb");
    if (!m_file)
        return 0;
    m_codes = sources.codes;
    m_writeFailed = false;
    m_writeStopped = false;
    m_skippedPoints = 0;

    Put(" 0\nSECTION\n 2\nHEADER\n 9\n$PDMODE\n 70\n    3\n 9\n$PDSIZE\n 40\n");
    Put(HeightText(options.textHeight));
    Put("\n 0\nENDSEC\n");

    Put(" 0\nSECTION\n 2\nTABLES\n 0\nTABLE\n 2\nLAYER\n");
    // The empty code yields the DEFAULT layer, on which entities without a known code are put.
    WriteLayer(LayerOfCode(CString()));
    // The label layers are declared under the same options that make WritePoints use them.
    if (options.points == 1) {
        if (options.id == 1)
            WriteLayer(options.idLayer);
        if (options.elevation == 1)
            WriteLayer(options.elevationLayer);
        if (options.note == 1)
            WriteLayer(options.noteLayer);
        if (options.description == 1)
            WriteLayer(options.descriptionLayer);
    }
    if (sources.automap) {
        for (int i = 0; i < sources.automap->GetCount(); ++i) {
            const AutomapObjectKV* entry = sources.automap->GetAt(i);
            const FeatureControl* fc = entry ? entry->getFeature() : nullptr;
            if (!fc || fc->slot2 == 0)
                continue;
            const CString& name = fc->c.layer;
            // Names holding a blank or a dot are not declared here: "TREES" gets a record, "TREE
            // LINE" does not.
            if (!name.IsEmpty() && name.Find(L' ') < 0 && name.Find(L'.') < 0)
                WriteLayer(name);
        }
    }
    if (options.contours == 1)
        WriteLayer(L"CONTOUR");
    Put(" 0\nENDTAB\n 0\nENDSEC\n");
    Put(" 0\nSECTION\n 2\nENTITIES\n");

    // The progress window needs the main window to stand over.
    std::unique_ptr<CProgressWnd> progress;
    if (CWnd* frame = AfxGetMainWnd(); frame && frame->m_hWnd)
        progress = std::make_unique<CProgressWnd>(frame, CString(CLoadStr(IDS_DXF_EXPORT_TITLE)), TRUE, TRUE);
    // A plain pointer to the window owned above, null when there is none; Pump and the blocks
    // below allow for that.
    m_progress = progress.get();

    if (options.points == 1 && sources.points) {
        if (m_progress) {
            m_progress->SetText(CString(CLoadStr(IDS_DXF_EXPORT_POINTS)));
            // One step for each point, to match the one Pump that WritePoints makes for each. The
            // figures below are counted the same way, and the contours take a single step.
            m_progress->SetRange(0, sources.points->GetPointCount());
            m_progress->SetPos(0);
        }
        WritePoints(options, *sources.points);
    }
    if (options.lines == 1 && sources.figures) {
        if (m_progress) {
            m_progress->SetText(CString(CLoadStr(IDS_DXF_EXPORT_LINES)));
            m_progress->SetRange(0, sources.figures->GetFigureCount());
            m_progress->SetPos(0);
        }
        WriteFigures(*sources.figures, sources.splineResolution);
    }
    if (options.contours == 1 && sources.surfaces) {
        if (m_progress) {
            m_progress->SetText(CString(CLoadStr(IDS_DXF_EXPORT_CONTOURS)));
            m_progress->SetRange(0, 1);
            m_progress->SetPos(0);
        }
        WriteContours(*sources.surfaces, sources.origin);
    }
    // Read refuses a drawing without this EOF record. It needs no line feed, as the tokeniser
    // accepts a last line without one.
    Put(" 0\nENDSEC\n 0\nEOF");

    // Cleared before the window is destroyed, so m_progress never points at a window that is gone.
    m_progress = nullptr;
    progress.reset();
    m_codes = nullptr;
    // The error state has to be asked for before fclose, which ends the stream. It also shows a
    // failed write by the contour library, which Put does not see.
    const bool flushed = std::fflush(m_file) == 0 && !std::ferror(m_file);
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    // The rename stands last in the condition, so it is tried only when everything before it went
    // well. In all other cases the temporary file is removed.
    if (m_writeFailed || m_writeStopped || !flushed || !closed ||
        std::rename(temporary.c_str(), finalPath.c_str()) != 0) {
        std::remove(temporary.c_str());
        return 0;
    }
    return 1;
}
