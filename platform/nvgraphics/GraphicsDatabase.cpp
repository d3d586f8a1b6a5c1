/*
 * Keeps a tree of segments and the geometry in them, addressed by keys handed out in falling order
 * from one counter. A caller opens a segment by path or key, which puts it on a stack; inserts and
 * settings then go to the segment on top until it is closed. m_segments owns the segments and
 * m_items maps an item's key to its segment, so the two must change together. Markers wait in a
 * pending list, and code that reads or edits geometry calls RealizeMarkers first. Errors pass
 * through Fail to the handler, and removed keys go to the removal listeners.
 */
#include "nvgraphics/GraphicsDatabase.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "core/codepage.h"
#include "nvgraphics/SegmentRecord.h"
#include "nvgraphics/TextFold.h"

namespace nvgraphics {


namespace {

std::string KeyText(Key key) { return std::to_string(key); }

// A segment's geometry is in descending key order, so an item is found by
// halving: a job holds its points' markers in one segment.
template <class List>
auto FindIn(List& list, Key key)
{
    // The search stops at the first item whose key is not above the one sought. With keys -5, -7,
    // -9 a search for -7 stops on -7, while -8 stops on -9, fails the equality test and gives
    // end().
    const auto it = std::lower_bound(list.begin(), list.end(), key,
                                     [](const Geometry& g, Key k) { return g.key > k; });
    return it != list.end() && it->key == key ? it : list.end();
}

}  // namespace

GraphicsDatabase::GraphicsDatabase() { Reset(); }

GraphicsDatabase::~GraphicsDatabase()
{
    // Listeners get kNoKey once instead of a call for each key, so a listener has to read kNoKey
    // as the end of the whole database.
    for (auto& [id, listener] : m_removalListeners) listener(kNoKey);
}

GraphicsDatabase& GraphicsDatabase::Default()
{
    // Built on the first call and shared by later ones; C++ runs this initialisation once even
    // when threads race for it.
    static GraphicsDatabase instance;
    return instance;
}

void GraphicsDatabase::Reset()
{
    // Pending markers become records first, so that the listeners below hear of their keys as
    // well.
    RealizeMarkers();
    if (!m_removalListeners.empty()) {
        for (auto& [key, seg] : m_segments) {
            NotifyGeometryRemoved(seg->geometry);
            NotifyRemoved(key);
        }
    }
    // The key counter is not wound back here, so a key kept from before the reset cannot come to
    // name something new. The listeners stay registered too.
    m_segments.clear();
    m_items.clear();
    m_textures.clear();
    m_open.clear();
    m_log.clear();
    m_lastError = Error{};
    m_root = kNoKey;
    // A database that has used up its keys keeps no root; every later
    // operation then fails with InvalidKey or KeysExhausted.
    m_root = NewSegment(kNoKey, {});
}

// Gives null for an unknown key, kNoKey included, which lets callers climb from parent to parent
// until the result is null. Segments sit behind unique_ptr, so a pointer stays good while other
// segments are added.
GraphicsDatabase::Segment* GraphicsDatabase::Find(Key key)
{
    const auto it = m_segments.find(key);
    return it == m_segments.end() ? nullptr : it->second.get();
}

const GraphicsDatabase::Segment* GraphicsDatabase::Find(Key key) const
{
    const auto it = m_segments.find(key);
    return it == m_segments.end() ? nullptr : it->second.get();
}

// Segments and geometry draw on the same counter, so a key names one or the other. Because keys
// only fall, appending to a geometry list keeps it in the order FindIn needs.
Key GraphicsDatabase::NewKey()
{
    // The test comes before the cast, so the counter may step one below the smallest Key and then
    // stay there; each later call fails in the same way.
    if (m_nextKey < std::numeric_limits<Key>::min()) return kNoKey;
    return static_cast<Key>(m_nextKey--);
}

// The parent's child list gets the key in order of creation. An unnamed segment goes into that
// list but not into the name lookup, so it has to be reached by key.
Key GraphicsDatabase::NewSegment(Key parent, std::string_view name)
{
    const Key key = NewKey();
    if (key == kNoKey) return kNoKey;
    auto seg = std::make_unique<Segment>();
    seg->key = key;
    seg->parent = parent;
    seg->name = std::string(name);
    if (Segment* p = Find(parent)) {
        p->children.push_back(key);
        // The lookup holds the folded name while seg->name keeps the caller's spelling, so
        // "Points" and "points" lead to the same segment.
        if (!name.empty()) p->named.emplace(detail::FoldCase(name), key);
    }
    m_segments.emplace(key, std::move(seg));
    return key;
}

// Follows the path as far as segments exist, then makes the rest if create is set. A well-formed
// path that leads nowhere, without create, gives kNoKey and leaves error untouched; KeyByPath
// relies on that to tell absence from a mistake.
Key GraphicsDatabase::Resolve(std::string_view path, bool create, Error& error)
{
    path = detail::Trim(path);
    Key at;
    // "/a" and "?a" both start at the root. Alone, "/" is the root itself while "?" is refused.
    // Any other path starts at the segment on top of the open stack.
    if (!path.empty() && (path.front() == '/' || path.front() == '?')) {
        const bool query = path.front() == '?';
        path.remove_prefix(1);
        if (path.empty()) {
            if (query) {
                error = {ErrorCode::BadPath, "\"?\" names no segment"};
                return kNoKey;
            }
            return m_root;
        }
        at = m_root;
    } else {
        at = OpenKey();
        if (at == kNoKey) {
            error = {ErrorCode::NothingOpen, "relative path \"" + std::string(path) + "\" with no segment open"};
            return kNoKey;
        }
    }
    if (Find(at) == nullptr) {
        error = {ErrorCode::InvalidKey, "the database has no root segment"};
        return kNoKey;
    }

    // Every name is checked before anything is created, so a bad path
    // leaves the tree as it was.
    std::vector<std::string_view> names;
    // "a/./b" collects a and b. An empty piece is an error, so "a//b" and a trailing slash as in
    // "a/" are both refused.
    for (std::string_view rest = path;;) {
        const std::size_t slash = rest.find('/');
        const std::string_view name = detail::Trim(rest.substr(0, slash));
        if (name.empty()) {
            error = {ErrorCode::BadPath, "empty segment name in \"" + std::string(path) + "\""};
            return kNoKey;
        }
        if (name == "..") {
            error = {ErrorCode::BadPath, "\"..\" is not a segment name: \"" + std::string(path) + "\""};
            return kNoKey;
        }
        if (name != ".") names.push_back(name);
        if (slash == std::string_view::npos) break;
        rest.remove_prefix(slash + 1);
    }

    // When the loop ends, i counts the names already there and `at` is the last existing segment,
    // so creation carries on from that point. A path of "." alone leaves no names and returns its
    // starting segment.
    std::size_t i = 0;
    for (; i < names.size(); ++i) {
        const Segment* seg = Find(at);
        const auto it = seg->named.find(detail::FoldCase(names[i]));
        if (it == seg->named.end()) break;
        at = it->second;
    }
    if (i == names.size()) return at;
    if (!create) return kNoKey;

    // The last key needed is checked up front, so the path is made whole or not at all. With the
    // counter at -10 and three names missing, the keys are -10, -11 and -12, and -10 - 3 + 1 gives
    // that -12.
    const auto missing = static_cast<std::int64_t>(names.size() - i);
    if (m_nextKey - missing + 1 < std::numeric_limits<Key>::min()) {
        error = {ErrorCode::KeysExhausted, "no segment keys left"};
        return kNoKey;
    }
    for (; i < names.size(); ++i) at = NewSegment(at, names[i]);
    return at;
}

// Returns false in every case, so callers can write `return ok || Fail(...)`. The error is stored
// before the handler runs, and a later success does not clear it.
bool GraphicsDatabase::Fail(Error error)
{
    m_lastError = std::move(error);
    if (m_errorHandler) m_errorHandler(m_lastError);
    return false;
}

void GraphicsDatabase::Log(Call call)
{
    if (m_logCalls) m_log.push_back(std::move(call));
}

// Sets error only when the stack is empty. DeleteByKey and FlushContents refuse to remove an open
// segment, and Reset empties the stack, so the key on top still has its segment.
GraphicsDatabase::Segment* GraphicsDatabase::RequireOpen(Error& error)
{
    if (m_open.empty()) {
        error = {ErrorCode::NothingOpen, "no segment is open"};
        return nullptr;
    }
    return Find(m_open.back());
}

// A blank path makes a new unnamed segment on each call, inside the one that is open. Any other
// path opens the segment it names, and makes it and its missing parents if need be.
Key GraphicsDatabase::OpenSegment(std::string_view path)
{
    Error error;
    Key key = kNoKey;
    if (detail::Trim(path).empty()) {
        if (m_open.empty()) {
            error = {ErrorCode::NothingOpen, "a new unnamed segment needs an open segment to go in"};
        } else {
            key = NewSegment(m_open.back(), {});
            if (key == kNoKey) error = {ErrorCode::KeysExhausted, "no segment keys left"};
        }
    } else {
        key = Resolve(path, true, error);
    }
    if (key != kNoKey) m_open.push_back(key);
    // Failed calls are logged too, and before Fail, so the entry is already there when the error
    // handler runs.
    Log({CallKind::OpenByPath, key, std::string(path), 0, 0, key != kNoKey});
    if (key == kNoKey) Fail(std::move(error));
    return key;
}

// The converted text is a temporary that lasts until this full expression ends. The view is
// therefore good for the call, but the callee must copy what it wants to keep, as the log entry
// does. The other wide overloads work the same way.
Key GraphicsDatabase::OpenSegment(std::wstring_view path) { return OpenSegment(std::string_view(kv::wstring_to_utf8(path))); }

// The stack may hold the same segment more than once; each CloseSegment takes off one entry, so
// opens and closes have to pair up.
bool GraphicsDatabase::OpenSegmentByKey(Key key)
{
    const bool ok = Find(key) != nullptr;
    if (ok) m_open.push_back(key);
    Log({CallKind::OpenByKey, key, {}, 0, 0, ok});
    return ok || Fail({ErrorCode::InvalidKey, "no segment has the key " + KeyText(key)});
}

bool GraphicsDatabase::CloseSegment()
{
    // The key is read before the pop, so the log names the segment that was closed rather than the
    // one below it.
    const Key key = OpenKey();
    if (key != kNoKey) m_open.pop_back();
    Log({CallKind::Close, key, {}, 0, 0, key != kNoKey});
    return key != kNoKey || Fail({ErrorCode::NothingOpen, "close with no segment open"});
}

// A blank path or one that leads nowhere gives kNoKey without an error; a malformed path, or a
// relative one with nothing open, also goes to Fail. Nothing is created or logged.
Key GraphicsDatabase::KeyByPath(std::string_view path)
{
    if (detail::Trim(path).empty()) return kNoKey;
    Error error;
    const Key key = Resolve(path, false, error);
    if (error.code != ErrorCode::None) Fail(std::move(error));
    return key;
}

Key GraphicsDatabase::KeyByPath(std::wstring_view path) { return KeyByPath(std::string_view(kv::wstring_to_utf8(path))); }

bool GraphicsDatabase::IsValidKey(Key key) const { return Find(key) != nullptr; }

// Gives kNoKey both for the root and for an unknown key, so a loop that climbs with it ends either
// way.
Key GraphicsDatabase::ParentOf(Key key) const
{
    const Segment* seg = Find(key);
    return seg ? seg->parent : kNoKey;
}

std::string GraphicsDatabase::NameOf(Key key) const
{
    const Segment* seg = Find(key);
    return seg ? seg->name : std::string();
}

std::vector<Key> GraphicsDatabase::Subsegments(Key key) const
{
    const Segment* seg = Find(key);
    return seg ? seg->children : std::vector<Key>();
}

// Climbs from each open segment towards the root instead of walking down the subtree, so the cost
// is the open stack's size times the depth, however many segments lie below the key.
bool GraphicsDatabase::IsOpenAtOrBelow(Key key) const
{
    for (Key open : m_open) {
        for (Key k = open; k != kNoKey; k = ParentOf(k)) {
            if (k == key) return true;
        }
    }
    return false;
}

// Removes a segment with everything under it and does no check for open segments; callers must
// have made that check, or the open stack would keep keys that no longer exist.
void GraphicsDatabase::EraseSubtree(Key key)
{
    RealizeMarkers();
    Segment* seg = Find(key);
    if (seg == nullptr) return;
    // Unhooked from the parent first, so the tree above holds no key of a removed segment.
    // Segments further down need no such step, since their parents go as well.
    if (Segment* parent = Find(seg->parent)) {
        std::erase(parent->children, key);
        if (!seg->name.empty()) parent->named.erase(detail::FoldCase(seg->name));
    }
    // Iterative, so a deep tree cannot exhaust the stack.
    std::vector<Key> pending{key};
    while (!pending.empty()) {
        const Key k = pending.back();
        pending.pop_back();
        const auto it = m_segments.find(k);
        if (it == m_segments.end()) continue;
        // The child keys are copied out before the erase below frees the list that holds them.
        pending.insert(pending.end(), it->second->children.begin(), it->second->children.end());
        // Items leave m_items before the listeners hear of them, so a lookup made from a listener
        // no longer finds the key. The segment's own key is announced after its geometry, and its
        // subsegments follow as the work list reaches them.
        for (const Geometry& g : it->second->geometry) m_items.erase(g.key);
        for (const auto& inc : it->second->includes) m_items.erase(inc.first);
        NotifyGeometryRemoved(it->second->geometry);
        m_segments.erase(it);
        NotifyRemoved(k);
    }
}

// Takes the key of a segment, a geometry item or an include. Items may go while their segment is
// open; a segment may not go while it or one below it is open, and the root stays.
bool GraphicsDatabase::DeleteByKey(Key key)
{
    // Without this, the key of a marker just inserted would not yet be in m_items and would be
    // refused as unknown.
    RealizeMarkers();
    Error error;
    if (const auto item = m_items.find(key); item != m_items.end()) {
        Segment* seg = Find(item->second);
        if (!seg->includes.empty())
            std::erase_if(seg->includes, [key](const auto& inc) { return inc.first == key; });
        if (const auto it = FindIn(seg->geometry, key); it != seg->geometry.end()) {
            // One item out: its segment's index by place follows in place,
            // so a point edited or deleted in a job of a million costs no
            // index made anew at the next redraw.
            const auto position = static_cast<std::size_t>(it - seg->geometry.begin());
            // The erase ends the iterator's validity, which is why the position was worked out
            // first. If the index cannot take the item out, GeometryChanged is the fallback.
            seg->geometry.erase(it);
            if (seg->place && !seg->place->Remove(position)) seg->GeometryChanged();
        }
        // When the deleted item was the growing ink line, the next InsertInk has to begin a new
        // one.
        if (seg->ink == key) seg->ink = kNoKey;
        m_items.erase(item);
        NotifyRemoved(key);
        Log({CallKind::Delete, key, {}, 0, 0, true});
        return true;
    }
    if (Find(key) == nullptr) {
        error = {ErrorCode::InvalidKey, "no segment has the key " + KeyText(key)};
    } else if (key == m_root) {
        error = {ErrorCode::RootSegment, "the root segment cannot be deleted"};
    } else if (IsOpenAtOrBelow(key)) {
        error = {ErrorCode::SegmentIsOpen, "segment " + KeyText(key) + " or one below it is open"};
    }
    const bool ok = error.code == ErrorCode::None;
    if (ok) EraseSubtree(key);
    Log({CallKind::Delete, key, {}, 0, 0, ok});
    return ok || Fail(std::move(error));
}

// Parses the filter and makes its checks first, and changes the segment only when they all pass,
// so a refused call leaves the contents as they were. The segment itself may be open; its
// subsegments may not, if they are to go.
bool GraphicsDatabase::FlushContents(Key key, std::string_view filter)
{
    RealizeMarkers();
    bool subsegments = false;
    bool attributes = false;
    // The geometry kinds that go ("text,geometry" of a heads-up display;
    // "markers" alone).
    std::array<bool, 8> kinds{};
    std::string message;
    const bool parsed = detail::ForEachItem(filter, message, [&](std::string_view item) {
        const std::string word = detail::FoldCase(item);
        // The position in this list is the numeric value of the GeometryKind, so the two orders
        // must match. The singular words come from GeometryTypeName, so "marker" and "markers"
        // both work.
        static const char* const plural[8] = {"markers", "polylines", "text", "images",
                                              "circles", "circular arcs", "shells", "meshes"};
        if (word == "everything") {
            subsegments = attributes = true;
            kinds.fill(true);
        } else if (word == "subsegments" || word == "segments") {
            subsegments = true;
        } else if (word == "attributes") {
            attributes = true;
        } else if (word == "geometry") {
            kinds.fill(true);
        } else {
            for (std::size_t k = 0; k < kinds.size(); ++k) {
                if (word == plural[k] || word == GeometryTypeName(static_cast<GeometryKind>(k))) {
                    kinds[k] = true;
                    return true;
                }
            }
            message = "unknown flush filter: " + std::string(item);
            return false;
        }
        return true;
    });

    Error error;
    Segment* seg = Find(key);
    if (seg == nullptr) {
        error = {ErrorCode::InvalidKey, "no segment has the key " + KeyText(key)};
    } else if (!parsed) {
        error = {ErrorCode::BadOptions, message};
    } else if (subsegments) {
        // Checked for all children before the first is erased; otherwise an open one found late
        // would leave the flush half done.
        for (Key child : seg->children) {
            if (IsOpenAtOrBelow(child)) {
                error = {ErrorCode::SegmentIsOpen, "segment " + KeyText(child) + " or one below it is open"};
                break;
            }
        }
    }
    const bool ok = error.code == ErrorCode::None;
    if (ok) {
        // Attributes here means the visibility and the attribute set. User data and user options
        // stay.
        if (attributes) {
            seg->visibility = VisibilitySetting{};
            seg->attributes = Attributes{};
        }
        GeometryList gone, kept;
        // The split keeps the items in their order, so the kept list still has falling keys and
        // FindIn still works on it.
        for (Geometry& g : seg->geometry) (kinds[static_cast<std::size_t>(g.kind)] ? gone : kept).push_back(std::move(g));
        seg->geometry.swap(kept);
        // Needed even though PlacesOf compares counts: after three items go and three new ones
        // come, the count would match while the old index described other items.
        seg->GeometryChanged();
        for (const Geometry& g : gone) {
            m_items.erase(g.key);
            if (g.key == seg->ink) seg->ink = kNoKey;
        }
        // The listeners run after the segment's list and m_items are up to date, and `gone` keeps
        // the removed records alive until they have been told.
        NotifyGeometryRemoved(gone);
        if (subsegments) {
            // EraseSubtree edits the child list, so work from a copy.
            const std::vector<Key> children = seg->children;
            for (Key child : children) EraseSubtree(child);
        }
    }
    Log({CallKind::Flush, key, std::string(filter), 0, 0, ok});
    return ok || Fail(std::move(error));
}

bool GraphicsDatabase::FlushContents(Key key, std::wstring_view filter)
{
    return FlushContents(key, std::string_view(kv::wstring_to_utf8(filter)));
}

// A value already stored under the index is replaced. Without an open segment nothing is stored,
// but the attempt is still logged.
bool GraphicsDatabase::SetUserData(long index, std::intptr_t value)
{
    Error error;
    Segment* seg = RequireOpen(error);
    if (seg) seg->userData[index] = value;
    Log({CallKind::SetUserData, OpenKey(), {}, index, value, seg != nullptr});
    return seg != nullptr || Fail(std::move(error));
}

namespace {

// Strips spaces only, and lowers the letters A to Z only, so tabs and bytes of non-ASCII text stay
// as they are. " Red Ink " becomes "red ink".
std::string TrimmedLower(std::string_view text) {
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string out(text.substr(b, e - b));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// "a=1, b = x" into pairs; false when any part lacks a name or an "=".
bool ParseUserOptions(std::string_view text, std::vector<std::pair<std::string, std::string>>& out) {
    size_t pos = 0;
    // The test is <= so that a trailing comma is noticed: for "a=1," the next part starts at 4,
    // which equals the size, and this empty part has no "=", so the text is refused. Empty text
    // fails in the same way.
    while (pos <= text.size()) {
        size_t comma = text.find(',', pos);
        if (comma == std::string_view::npos) comma = text.size();
        std::string_view part = text.substr(pos, comma - pos);
        // The first "=" splits the part, so "a=b=c" gives the name "a" and the value "b=c". A
        // value may be empty, as in "a=", but it cannot contain a comma.
        const size_t eq = part.find('=');
        if (eq == std::string_view::npos) return false;
        std::string name = TrimmedLower(part.substr(0, eq));
        std::string value = TrimmedLower(part.substr(eq + 1));
        if (name.empty()) return false;
        out.emplace_back(std::move(name), std::move(value));
        pos = comma + 1;
    }
    return !out.empty();
}

}  // namespace

// The list is parsed in full before the first option is stored, so a bad part changes nothing.
// Options not named keep their values, and of a repeated name the last wins: "a=1,a=2" leaves 2.
bool GraphicsDatabase::SetUserOptions(std::string_view options)
{
    Error error;
    Segment* seg = RequireOpen(error);
    std::vector<std::pair<std::string, std::string>> pairs;
    bool ok = seg != nullptr;
    if (ok && !ParseUserOptions(options, pairs)) {
        error = {ErrorCode::BadOptions, "bad user options \"" + std::string(options) + "\""};
        ok = false;
    }
    if (ok)
        for (auto& [name, value] : pairs) seg->userOptions[name] = value;
    Log({CallKind::SetUserOptions, OpenKey(), std::string(options), 0, 0, ok});
    return ok || Fail(std::move(error));
}

// Looks at the segment's own options and not at its parents. The name goes through the same
// trimming and lowering as when it was stored, so " Layer" finds "layer". An option set to nothing
// gives an empty string, a missing one gives nullopt.
std::optional<std::string> GraphicsDatabase::UserOption(Key key, std::string_view name) const
{
    const Segment* seg = Find(key);
    if (seg == nullptr) return std::nullopt;
    const auto it = seg->userOptions.find(TrimmedLower(name));
    if (it == seg->userOptions.end()) return std::nullopt;
    return it->second;
}

std::optional<std::intptr_t> GraphicsDatabase::UserData(Key key, long index) const
{
    const Segment* seg = Find(key);
    if (seg == nullptr) return std::nullopt;
    const auto it = seg->userData.find(index);
    if (it == seg->userData.end()) return std::nullopt;
    return it->second;
}

// Searches the segment and then its parents, and the nearest value wins; UserData looks at the one
// segment only.
std::optional<std::intptr_t> GraphicsDatabase::NetUserData(Key key, long index) const
{
    // The key is tried as a segment first, because OwnerOf gives a segment's parent and would skip
    // the segment's own data. For geometry the search starts at the segment that holds it.
    const Key segment = Find(key) != nullptr ? key : OwnerOf(key);
    for (const Segment* seg = Find(segment); seg != nullptr; seg = Find(seg->parent)) {
        const auto it = seg->userData.find(index);
        if (it != seg->userData.end()) return it->second;
    }
    return std::nullopt;
}

// Options are read into a separate setting and merged only if the whole text parses, so a bad list
// leaves the segment's visibility alone.
bool GraphicsDatabase::SetVisibility(std::string_view options)
{
    Error error;
    Segment* seg = RequireOpen(error);
    VisibilitySetting setting;
    std::string message;
    if (seg && !ParseVisibilityOptions(options, setting, message)) {
        error = {ErrorCode::BadOptions, message};
        // From here on a null seg stands for any failure, so the one test covers both nothing open
        // and bad options.
        seg = nullptr;
    }
    if (seg) seg->visibility.Merge(setting);
    Log({CallKind::SetVisibility, OpenKey(), std::string(options), 0, 0, seg != nullptr});
    return seg != nullptr || Fail(std::move(error));
}

bool GraphicsDatabase::SetVisibility(std::wstring_view options)
{
    return SetVisibility(std::string_view(kv::wstring_to_utf8(options)));
}

bool GraphicsDatabase::UnSetVisibility()
{
    Error error;
    Segment* seg = RequireOpen(error);
    // A default setting has no part decided, so the segment goes back to what its parents say.
    if (seg) seg->visibility = VisibilitySetting{};
    Log({CallKind::UnSetVisibility, OpenKey(), {}, 0, 0, seg != nullptr});
    return seg != nullptr || Fail(std::move(error));
}

// Clears the named parts of the open segment's setting, which makes them inherited again; parts
// not named keep their own value.
bool GraphicsDatabase::UnSetOneVisibility(std::string_view parts)
{
    Error error;
    Segment* seg = RequireOpen(error);
    std::array<bool, kPartCount> which{};
    std::string message;
    if (seg && !ParsePartList(parts, which, message)) {
        error = {ErrorCode::BadOptions, message};
        seg = nullptr;
    }
    if (seg) {
        for (std::size_t i = 0; i < kPartCount; ++i) {
            if (which[i]) seg->visibility.parts[i].reset();
        }
    }
    Log({CallKind::UnSetOneVisibility, OpenKey(), std::string(parts), 0, 0, seg != nullptr});
    return seg != nullptr || Fail(std::move(error));
}

bool GraphicsDatabase::UnSetOneVisibility(std::wstring_view parts)
{
    return UnSetOneVisibility(std::string_view(kv::wstring_to_utf8(parts)));
}

// Gives the setting as stored, where a part without a value is inherited. Use EffectiveVisibility
// for what is really shown; nullopt here means that the key names no segment.
std::optional<VisibilitySetting> GraphicsDatabase::OwnVisibility(Key key) const
{
    const Segment* seg = Find(key);
    if (seg == nullptr) return std::nullopt;
    return seg->visibility;
}

// Climbs from the segment to the root and takes each part from the nearest segment that sets it.
// If a segment sets only faces and its parent sets faces and lines, faces come from the segment
// and lines from the parent. Parts that nobody sets keep Visibility's defaults.
std::optional<Visibility> GraphicsDatabase::EffectiveVisibility(Key key) const
{
    const Segment* seg = Find(key);
    if (seg == nullptr) return std::nullopt;
    Visibility result;
    std::array<bool, kPartCount> decided{};
    // Counts the parts still open, so the climb stops as soon as each one is decided.
    std::size_t left = kPartCount;
    for (; seg != nullptr && left > 0; seg = Find(seg->parent)) {
        for (std::size_t i = 0; i < kPartCount; ++i) {
            if (!decided[i] && seg->visibility.parts[i].has_value()) {
                result.parts[i] = *seg->visibility.parts[i];
                decided[i] = true;
                --left;
            }
        }
    }
    return result;
}

// ---- Geometry: markers and polylines, and the box around a subtree's.

namespace {

bool FinitePoint(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

Geometry Shape(GeometryKind kind, std::vector<Point3> points)
{
    Geometry g;
    g.kind = kind;
    g.points = std::move(points);
    return g;
}

}  // namespace

Key GraphicsDatabase::InsertMarker(float x, float y, float z)
{
    // A job's points put one marker each into the database: the key is
    // handed out now, the record is made when geometry is first asked for.
    const Point3 p{x, y, z};
    Segment* seg = m_open.empty() ? nullptr : Find(m_open.back());
    // Cases that must fail are handed to AddGeometry, which words the error, logs the call and
    // reports it. The same goes for running out of keys below, since NewKey fails again there.
    if (seg == nullptr || !FinitePoint(p)) return AddGeometry(Shape(GeometryKind::Marker, {p}));
    const Key key = NewKey();
    if (key == kNoKey) return AddGeometry(Shape(GeometryKind::Marker, {p}));
    m_pendingMarkers.push_back({seg->key, key, p});
    // Like other inserted geometry, a marker ends the ink line being drawn.
    seg->ink = kNoKey;
    if (m_logCalls) Log({CallKind::InsertGeometry, seg->key, std::string(), 1, 0, true});
    return key;
}

// Turns the waiting markers into records, in the order they were inserted. Const readers call it
// first, so a const call can append to segments and to m_items.
void GraphicsDatabase::RealizeMarkers() const
{
    if (m_pendingMarkers.empty()) return;
    // The records are the database's contents already in every respect a
    // caller can see; making them is no change to it, const or not.
    auto& self = const_cast<GraphicsDatabase&>(*this);
    std::vector<PendingMarker> pending;
    // The waiting list is emptied before the work starts, so a nested call returns at once and no
    // marker is made twice.
    pending.swap(m_pendingMarkers);
    self.m_items.reserve(m_items.size() + pending.size());
    Segment* seg = nullptr;
    for (const PendingMarker& m : pending) {
        // Runs of markers usually share a segment, so the lookup is repeated only when the segment
        // changes.
        if (seg == nullptr || seg->key != m.segment) seg = self.Find(m.segment);
        // A segment is only ever removed after its markers were made.
        if (seg == nullptr) continue;
        // GeometryChanged is not called for additions at the end: PlacesOf sees that the count has
        // grown and lets the index catch up.
        Geometry& g = seg->geometry.emplace_back();
        g.kind = GeometryKind::Marker;
        g.points.assign(1, m.point);
        g.key = m.key;
        self.m_items.emplace(m.key, m.segment);
    }
}

// A single point makes a marker.
Key GraphicsDatabase::InsertPolyline(const std::vector<Point3>& points)
{
    return AddGeometry(Shape(points.size() == 1 ? GeometryKind::Marker : GeometryKind::Polyline, points));
}

// Checks a record for its kind, gives it a key and appends it to the open segment. Geometry that
// fails a check takes no key and is not stored.
Key GraphicsDatabase::AddGeometry(Geometry geometry, bool endsInk)
{
    // Waiting markers hold higher keys than the one about to be handed out. They must enter the
    // list first, or its keys would no longer fall and FindIn would miss items.
    RealizeMarkers();
    Error error;
    Segment* seg = RequireOpen(error);
    const std::vector<Point3>& points = geometry.points;
    if (seg != nullptr) {
        if (points.empty()) {
            error = {ErrorCode::BadOptions, "geometry needs at least one point"};
        } else if (!std::all_of(points.begin(), points.end(), FinitePoint)) {
            error = {ErrorCode::BadOptions, "a coordinate is not a finite number"};
        } else if ((geometry.kind == GeometryKind::Circle || geometry.kind == GeometryKind::CircularArc) &&
                   points.size() != 3) {
            error = {ErrorCode::BadOptions, "a circle or an arc takes three points"};
        } else if (geometry.kind == GeometryKind::Image) {
            // The format sets the bytes per pixel, 3 for "rgb" and 4 for "rgba", so a 2 x 2 "rgb"
            // image needs exactly 12 bytes. Sizes are tested to be positive before they are cast
            // to unsigned.
            const std::size_t depth = geometry.format() == "rgb" ? 3 : geometry.format() == "rgba" ? 4 : 0;
            if (depth == 0)
                error = {ErrorCode::BadOptions, "unknown image format \"" + geometry.format() + "\""};
            else if (geometry.width <= 0 || geometry.height <= 0 ||
                     geometry.pixels().size() != depth * static_cast<std::size_t>(geometry.width) *
                                                   static_cast<std::size_t>(geometry.height))
                error = {ErrorCode::BadOptions, "image size and pixel count do not agree"};
        } else if (geometry.kind == GeometryKind::Mesh) {
            if (geometry.width < 2 || geometry.height < 2 ||
                points.size() != static_cast<std::size_t>(geometry.width) * static_cast<std::size_t>(geometry.height))
                error = {ErrorCode::BadOptions, "a mesh takes rows x columns points, each at least 2"};
        } else if (geometry.kind == GeometryKind::Shell) {
            // The list holds a count followed by that many vertex numbers for each face. {3,0,1,2,
            // 4,0,1,2,3} is two faces: i goes from 0 to 4 and then to 9, the end. An empty list
            // passes.
            const std::vector<int>& f = geometry.faces();
            for (std::size_t i = 0; i < f.size() && error.code == ErrorCode::None;) {
                const int n = f[i];
                // The count is tested against 3 first, so a negative one never reaches the cast.
                // At i = 4 in a list of 9, 9 - 4 - 1 leaves room for four vertices.
                if (n < 3 || f.size() - i - 1 < static_cast<std::size_t>(n)) {
                    error = {ErrorCode::BadOptions, "a face list entry is short or its count below 3"};
                    break;
                }
                for (int j = 1; j <= n; ++j) {
                    if (f[i + j] < 0 || static_cast<std::size_t>(f[i + j]) >= points.size()) {
                        error = {ErrorCode::BadOptions, "a face refers to a vertex that is not there"};
                        break;
                    }
                }
                i += static_cast<std::size_t>(n) + 1;
            }
        }
    }
    Key key = kNoKey;
    if (error.code == ErrorCode::None) {
        key = NewKey();
        if (key == kNoKey) error = {ErrorCode::KeysExhausted, "no keys left"};
    }
    const bool ok = error.code == ErrorCode::None;
    if (ok) {
        geometry.key = key;
        m_items.emplace(key, seg->key);
        seg->geometry.push_back(std::move(geometry));
        // With endsInk false the ink line stays current, and later InsertInk calls go on adding
        // points to it.
        if (endsInk) seg->ink = kNoKey;
    }
    Log({CallKind::InsertGeometry, OpenKey(), std::string(), static_cast<long>(points.size()), 0, ok});
    if (!ok) Fail(std::move(error));
    return key;
}

// Adds a point to the open segment's ink line, or starts one, and returns the line's key each
// time. The line is kept per segment, so ink in one segment does not disturb another's.
Key GraphicsDatabase::InsertInk(float x, float y, float z)
{
    RealizeMarkers();
    Error error;
    Segment* seg = RequireOpen(error);
    if (seg == nullptr) {
        Fail(std::move(error));
        return kNoKey;
    }
    const Point3 p{x, y, z};
    if (seg->ink != kNoKey) {
        // Appending bypasses AddGeometry, so the check for finite coordinates has to be made here
        // too.
        if (!FinitePoint(p)) {
            Fail({ErrorCode::BadOptions, "a coordinate is not a finite number"});
            return kNoKey;
        }
        for (Geometry& g : seg->geometry) {
            if (g.key == seg->ink) {
                g.points.push_back(p);
                // The line grows while the number of items stays the same, which the count test in
                // PlacesOf cannot notice, so the change must be announced.
                seg->GeometryChanged();
                Log({CallKind::InsertGeometry, seg->key, std::string("ink"), 1, 0, true});
                return g.key;
            }
        }
    }
    // A new line starts as a polyline of one point. InsertPolyline would make a marker of it, and
    // points added later would then belong to a marker.
    const Key key = AddGeometry(Shape(GeometryKind::Polyline, {p}));
    // Set after AddGeometry, which clears the mark when it stores the item.
    if (key != kNoKey) seg->ink = key;
    return key;
}

// Takes nothing away: the line drawn so far stays, and the next InsertInk begins another one.
bool GraphicsDatabase::RestartInk()
{
    Error error;
    Segment* seg = RequireOpen(error);
    if (seg == nullptr) return Fail(std::move(error));
    seg->ink = kNoKey;
    return true;
}

Key GraphicsDatabase::InsertText(float x, float y, float z, std::string_view text)
{
    Geometry g = Shape(GeometryKind::Text, {Point3{x, y, z}});
    g.detail().text = std::string(text);
    return AddGeometry(std::move(g));
}

Key GraphicsDatabase::InsertText(float x, float y, float z, std::wstring_view text)
{
    return InsertText(x, y, z, std::string_view(kv::wstring_to_utf8(text)));
}

Key GraphicsDatabase::InsertImage(float x, float y, float z, std::string_view format, int width, int height,
                                  const std::vector<std::uint8_t>& pixels)
{
    Geometry g = Shape(GeometryKind::Image, {Point3{x, y, z}});
    // Trimmed and folded here because AddGeometry compares the format with lower-case words; " RGB
    // " then passes as "rgb".
    g.detail().format = detail::FoldCase(detail::Trim(format));
    g.width = width;
    g.height = height;
    g.detail().pixels = pixels;
    return AddGeometry(std::move(g));
}

Key GraphicsDatabase::InsertCircle(const Point3& a, const Point3& b, const Point3& c)
{
    return AddGeometry(Shape(GeometryKind::Circle, {a, b, c}));
}

Key GraphicsDatabase::InsertCircularArc(const Point3& a, const Point3& b, const Point3& c)
{
    return AddGeometry(Shape(GeometryKind::CircularArc, {a, b, c}));
}

Key GraphicsDatabase::InsertShell(const std::vector<Point3>& points, const std::vector<int>& faces)
{
    Geometry g = Shape(GeometryKind::Shell, points);
    g.detail().faces = faces;
    return AddGeometry(std::move(g));
}

Key GraphicsDatabase::InsertShell(const std::vector<Point3>& points, const std::vector<int>& faces,
                                  const std::vector<float>& parameters)
{
    bool finite = true;
    // AddGeometry tests the points but not the parameters, so they are tested here. Four vertices
    // need eight values, u and v for each.
    for (float v : parameters) finite = finite && std::isfinite(v);
    if (parameters.size() != 2 * points.size() || !finite)
        return Fail({ErrorCode::BadOptions, "a shell needs u and v for each vertex"}), kNoKey;
    Geometry g = Shape(GeometryKind::Shell, points);
    g.detail().faces = faces;
    g.detail().parameters = parameters;
    return AddGeometry(std::move(g));
}

namespace {

// The faces' count in a shell's face list; -1 when the list is damaged.
int ShellFaceCount(const Geometry& g)
{
    // Steps over whole faces by count: {3,0,1,2, 4,0,1,2,3} gives 2. A negative count would move
    // the index backwards, so it ends the walk with -1.
    int count = 0;
    for (std::size_t i = 0; i < g.faces().size(); ++count) {
        const int n = g.faces()[i];
        if (n < 0) return -1;
        i += static_cast<std::size_t>(n) + 1;
    }
    return count;
}

}  // namespace

// Gives null unless the key is a shell's. The pointer leads into the segment's list, so use it
// before geometry is added or removed.
Geometry* GraphicsDatabase::FindShell(Key shell)
{
    RealizeMarkers();
    const auto it = m_items.find(shell);
    if (it == m_items.end()) return nullptr;
    GeometryList& list = Find(it->second)->geometry;
    const auto found = FindIn(list, shell);
    return found != list.end() && found->kind == GeometryKind::Shell ? &*found : nullptr;
}

bool GraphicsDatabase::SetShellFaceColour(Key shell, int face, int colourIndex)
{
    // A negative colour index takes the same way out as an unknown shell. To clear colours, use
    // SetShellFaceColours, which accepts -1.
    Geometry* g = colourIndex >= 0 ? FindShell(shell) : nullptr;
    if (g == nullptr) return Fail({ErrorCode::InvalidKey, "no shell face to colour"});
    // A shell's face list never changes once inserted: a colour list made
    // for it already holds its face count, so colouring the faces one by
    // one walks the list only once.
    const int faces = g->faceColours().empty() ? ShellFaceCount(*g) : static_cast<int>(g->faceColours().size());
    if (face < 0 || face >= faces) return Fail({ErrorCode::InvalidKey, "no shell face to colour"});
    // On first use each face gets -1, the mark for no colour of its own, and then the one face is
    // set.
    if (g->faceColours().size() != static_cast<std::size_t>(faces)) g->detail().faceColours.assign(static_cast<std::size_t>(faces), -1);
    g->detail().faceColours[static_cast<std::size_t>(face)] = colourIndex;
    return true;
}

// Replaces the colours of all faces at once, so the list must have one entry per face. A damaged
// face list counts as -1, which matches no size.
bool GraphicsDatabase::SetShellFaceColours(Key shell, std::vector<int> colourIndices)
{
    Geometry* g = FindShell(shell);
    if (g == nullptr || ShellFaceCount(*g) != static_cast<int>(colourIndices.size()))
        return Fail({ErrorCode::InvalidKey, "no shell with that many faces to colour"});
    // Negative values all become -1, so -7 and -1 both mean that the face has no colour of its
    // own.
    for (int& c : colourIndices) c = std::max(c, -1);
    g->detail().faceColours = std::move(colourIndices);
    return true;
}

bool GraphicsDatabase::SetShellEdgeColour(Key shell, int vertexA, int vertexB, int colourIndex)
{
    return SetShellEdgeColours(shell, {{vertexA, vertexB, colourIndex}});
}

// Colours edges given as {vertex, vertex, colour index}. One bad entry refuses the whole list
// before the first colour is stored; edges not listed keep the colour they had.
bool GraphicsDatabase::SetShellEdgeColours(Key shell, const std::vector<std::array<int, 3>>& edges)
{
    Geometry* g = FindShell(shell);
    const int n = g != nullptr ? static_cast<int>(g->points.size()) : 0;
    const bool valid = g != nullptr && std::all_of(edges.begin(), edges.end(), [n](const std::array<int, 3>& e) {
        return e[0] >= 0 && e[1] >= 0 && e[0] < n && e[1] < n && e[2] >= 0;
    });
    if (!valid) return Fail({ErrorCode::InvalidKey, "no shell edge to colour"});
    auto& colours = g->detail().edgeColours;
    // In key order, each edge's last colour: the map is then filled from
    // its end in one pass rather than searched for every edge.
    std::vector<std::pair<std::pair<int, int>, int>> sorted;
    sorted.reserve(edges.size());
    // The smaller vertex goes first, so {5,2} and {2,5} are the same edge.
    for (const auto& e : edges) sorted.push_back({{std::min(e[0], e[1]), std::max(e[0], e[1])}, e[2]});
    // The sort must be stable, because entries for the same edge have to keep the caller's order
    // for the last to win. {5,2,1} followed by {2,5,3} gives the edge 2-5 twice; the first is
    // skipped and colour 3 stays.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        if (i + 1 < sorted.size() && sorted[i + 1].first == sorted[i].first) continue;
        const auto at = colours.lower_bound(sorted[i].first);
        if (at != colours.end() && at->first == sorted[i].first)
            at->second = sorted[i].second;
        else
            colours.emplace_hint(at, sorted[i].first, sorted[i].second);
    }
    return true;
}

Key GraphicsDatabase::InsertMesh(int rows, int columns, const std::vector<Point3>& points)
{
    Geometry g = Shape(GeometryKind::Mesh, points);
    // Columns go into width and rows into height; AddGeometry then asks for their product, so 3
    // rows of 4 columns take 12 points.
    g.width = columns;
    g.height = rows;
    return AddGeometry(std::move(g));
}

// Empties a segment of its geometry and leaves subsegments, includes and attributes. Unlike
// FlushContents it writes no log entry, and the segment may be open.
bool GraphicsDatabase::FlushGeometry(Key key)
{
    RealizeMarkers();
    Segment* seg = Find(key);
    if (seg == nullptr) return Fail({ErrorCode::InvalidKey, "no segment has the key " + KeyText(key)});
    GeometryList gone;
    // The list is swapped out, so the segment is already empty and its keys unknown when the
    // listeners run, while the records live on in `gone`.
    gone.swap(seg->geometry);
    seg->GeometryChanged();
    for (const Geometry& g : gone) m_items.erase(g.key);
    seg->ink = kNoKey;
    NotifyGeometryRemoved(gone);
    return true;
}

// Gives null for the key of a segment or an include. The pointer leads into the segment's list, so
// do not keep it across an insert or a delete.
const Geometry* GraphicsDatabase::FindGeometry(Key key) const
{
    RealizeMarkers();
    const auto it = m_items.find(key);
    if (it == m_items.end()) return nullptr;
    const Segment* seg = Find(it->second);
    const auto g = FindIn(seg->geometry, key);
    return g != seg->geometry.end() ? &*g : nullptr;
}

std::string GraphicsDatabase::KeyType(Key key) const
{
    RealizeMarkers();
    if (Find(key) != nullptr) return "segment";
    if (const Geometry* g = FindGeometry(key)) return GeometryTypeName(g->kind);
    // A key still listed in m_items, but with no geometry behind it, belongs to an include, so
    // this test has to come last.
    if (m_items.count(key)) return "include";
    return {};
}

// For a segment this is its parent, so the root gives kNoKey just as an unknown key does.
Key GraphicsDatabase::OwnerOf(Key key) const
{
    RealizeMarkers();
    if (const Segment* seg = Find(key)) return seg->parent;
    const auto it = m_items.find(key);
    return it == m_items.end() ? kNoKey : it->second;
}

// Counts the points of one polyline, not the polylines in a segment. Any other key gives 0, a
// marker's included.
int GraphicsDatabase::PolylineCount(Key key) const
{
    const Geometry* g = FindGeometry(key);
    return g && g->kind == GeometryKind::Polyline ? static_cast<int>(g->points.size()) : 0;
}

// The names double as filter words in FlushContents and SearchContents, so changing one changes
// what those calls accept.
const char* GeometryTypeName(GeometryKind kind)
{
    switch (kind) {
    case GeometryKind::Marker: return "marker";
    case GeometryKind::Polyline: return "polyline";
    case GeometryKind::Text: return "text";
    case GeometryKind::Image: return "image";
    case GeometryKind::Circle: return "circle";
    case GeometryKind::CircularArc: return "circular arc";
    case GeometryKind::Shell: return "shell";
    case GeometryKind::Mesh: return "mesh";
    }
    return "";
}

// Lists the direct contents of one segment without going into its subsegments. A bad filter goes
// to Fail, while an unknown segment quietly gives an empty list.
std::vector<FoundItem> GraphicsDatabase::SearchContents(Key segment, std::string_view filter)
{
    RealizeMarkers();
    constexpr std::size_t kKinds = 8;
    std::array<bool, kKinds> kinds{};
    bool segments = false;
    std::string message;
    const bool parsed = detail::ForEachItem(filter, message, [&](std::string_view item) {
        const std::string word = detail::FoldCase(item);
        if (word == "everything") {
            kinds.fill(true);
            segments = true;
            return true;
        }
        if (word == "geometry") {
            kinds.fill(true);
            return true;
        }
        if (word == "segment" || word == "segments") {
            segments = true;
            return true;
        }
        static const char* const plural[kKinds] = {"markers", "polylines", "text", "images",
                                                    "circles", "circular arcs", "shells", "meshes"};
        for (std::size_t k = 0; k < kKinds; ++k) {
            if (word == plural[k] || word == GeometryTypeName(static_cast<GeometryKind>(k))) {
                kinds[k] = true;
                return true;
            }
        }
        message = "unknown search filter: " + std::string(item);
        return false;
    });
    std::vector<FoundItem> found;
    if (!parsed) {
        Fail({ErrorCode::BadOptions, message});
        return found;
    }
    const Segment* seg = Find(segment);
    if (seg == nullptr) return found;
    // Geometry comes first, in the order of insertion, and then the subsegments in the order of
    // their creation.
    for (const Geometry& g : seg->geometry)
        if (kinds[static_cast<std::size_t>(g.kind)]) found.push_back({g.key, GeometryTypeName(g.kind)});
    if (segments)
        for (Key child : seg->children) found.push_back({child, "segment"});
    return found;
}

namespace {

bool Matches(std::string_view pattern, std::string_view name)
{
    // Iterative wildcard match with one back-track point for the last "*".
    std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    // "a*c" against "abcc": the star first stands for nothing, then for "b", which lets c match
    // but leaves a letter over, then for "bc", which fits to the end. Going back to the last star
    // is enough, since a longer run for an earlier one could not help.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    // Stars left over match nothing, so "ab*" fits "ab"; any other rest of the pattern means no
    // match.
    return p == pattern.size();
}

}  // namespace

// Looks at direct children only. Pattern and names are both folded, so case does not count. An
// unnamed child has an empty name, which "*" matches.
std::vector<Key> GraphicsDatabase::SearchSubsegments(Key segment, std::string_view pattern) const
{
    std::vector<Key> found;
    const Segment* seg = Find(segment);
    if (seg == nullptr) return found;
    const std::string folded = detail::FoldCase(detail::Trim(pattern));
    for (Key child : seg->children) {
        const Segment* c = Find(child);
        if (Matches(folded, detail::FoldCase(c->name))) found.push_back(child);
    }
    return found;
}

// The listener is called with the key of each removed segment or geometry item, and the number
// returned is what RemoveRemovalListener takes. Numbers count upwards and are not given out twice.
int GraphicsDatabase::AddRemovalListener(RemovalListener listener)
{
    const int id = m_nextListener++;
    m_removalListeners.emplace_back(id, std::move(listener));
    return id;
}

void GraphicsDatabase::RemoveRemovalListener(int id)
{
    std::erase_if(m_removalListeners, [id](const auto& l) { return l.first == id; });
}

void GraphicsDatabase::NotifyRemoved(Key key)
{
    for (auto& [id, listener] : m_removalListeners) listener(key);
}

void GraphicsDatabase::NotifyGeometryRemoved(const GeometryList& geometry)
{
    // Saves walking a large list when nobody listens.
    if (m_removalListeners.empty()) return;
    for (const Geometry& g : geometry) NotifyRemoved(g.key);
}

// Returns copies, which stay good whatever happens to the segment later; GeometryAt avoids the
// copying.
std::vector<Geometry> GraphicsDatabase::GeometryOf(Key key) const
{
    RealizeMarkers();
    const Segment* seg = Find(key);
    return seg != nullptr ? std::vector<Geometry>(seg->geometry.begin(), seg->geometry.end()) : std::vector<Geometry>{};
}

// The reference is to the live list, so it shows later changes and ends with the segment. An
// unknown key gives a shared empty list, which looks the same as a segment without geometry.
const GeometryList& GraphicsDatabase::GeometryAt(Key key) const
{
    static const GeometryList none;
    RealizeMarkers();
    const Segment* seg = Find(key);
    return seg != nullptr ? seg->geometry : none;
}

// Builds the index by place on first use and afterwards brings it up to date. Callers must have
// made the pending markers first, or the index would miss them.
const PlaceIndex* GraphicsDatabase::PlacesOf(const Segment& seg) const
{
    // Positions are 32 bits: a segment past that is to be looked at whole.
    if (seg.geometry.empty() || seg.geometry.size() >= std::numeric_limits<std::uint32_t>::max()) return nullptr;
    // Items are added at the end only, so a higher count means that the index has to catch up: one
    // made for 1000 items is extended when there are 1005. A lower count, or an Append that fails,
    // makes it anew. Equal counts are taken as current, so other changes must go through
    // GeometryChanged.
    if (seg.place && seg.place->Count() != seg.geometry.size()) {
        if (seg.place->Count() > seg.geometry.size() || !seg.place->Append(seg.geometry)) seg.place.reset();
    }
    if (!seg.place) seg.place = std::make_unique<PlaceIndex>(seg.geometry);
    return seg.place.get();
}

// Makes the index ahead of the first query. An empty segment needs none and counts as done.
bool GraphicsDatabase::IndexPlaces(Key key) const
{
    RealizeMarkers();
    const Segment* seg = Find(key);
    return seg != nullptr && (seg->geometry.empty() || PlacesOf(*seg) != nullptr);
}

// False means that no answer was worked out, for an unknown segment or one too large to index, and
// not that the window is empty; `out` is cleared in either case.
bool GraphicsDatabase::GeometryInWindow(Key key, const WindowMap& map, const WindowBox& box,
                                         std::vector<WindowItem>& out) const
{
    out.clear();
    RealizeMarkers();
    const Segment* seg = Find(key);
    if (seg == nullptr) return false;
    if (seg->geometry.empty()) return true;
    const PlaceIndex* places = PlacesOf(*seg);
    if (places == nullptr) return false;
    // The two members are working storage lent to each query and shared by all of them, so queries
    // on one database must not overlap.
    places->Query(map, box, out, m_positions, m_seen);
    return true;
}

namespace {

// Whether the visibility shows a kind of geometry.
bool Shows(const Visibility& v, GeometryKind kind)
{
    // Shells and meshes count as shown when either their faces or their edges are. Polylines,
    // circles and arcs fall to the default and follow the lines setting.
    switch (kind) {
    case GeometryKind::Marker: return v.Shows(Part::Markers);
    case GeometryKind::Text: return v.Shows(Part::Text);
    case GeometryKind::Image: return v.Shows(Part::Images);
    case GeometryKind::Shell:
    case GeometryKind::Mesh: return v.Shows(Part::Faces) || v.Shows(Part::Edges);
    default: return v.Shows(Part::Lines);
    }
}

}  // namespace

// Puts a box around the stored points of the visible geometry in a subtree. A text or an image
// adds just its insertion point. When nothing counts, the result is false and min and max keep
// what the caller had in them.
bool GraphicsDatabase::ComputeCircumcuboid(Key key, Point3& min, Point3& max) const
{
    RealizeMarkers();
    if (Find(key) == nullptr) return false;
    bool any = false;
    Point3 lo, hi;
    // Depth-first over the subtree; the tree has no cycles, so a work list
    // is enough.
    std::vector<Key> pending{key};
    while (!pending.empty()) {
        const Segment* seg = Find(pending.back());
        pending.pop_back();
        if (seg == nullptr) continue;
        // A subsegment with a camera of its own (a heads-up display) is
        // drawn in another space.
        if (seg->key != key && seg->attributes.camera) continue;
        const std::optional<Visibility> shown = EffectiveVisibility(seg->key);
        for (const Geometry& g : seg->geometry) {
            // Only the item is skipped. The children are still visited, since a subsegment can
            // show what its parent hides.
            if (!Shows(*shown, g.kind)) continue;
            for (const Point3& p : g.points) {
                // The first point starts both corners; starting from a default point instead could
                // pull that point into the box.
                if (!any) {
                    lo = hi = p;
                    any = true;
                    continue;
                }
                lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y), std::fmin(lo.z, p.z)};
                hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y), std::fmax(hi.z, p.z)};
            }
        }
        pending.insert(pending.end(), seg->children.begin(), seg->children.end());
    }
    if (any) {
        min = lo;
        max = hi;
    }
    return any;
}

}  // namespace nvgraphics
