/*
 * Implements a device context on top of a Canvas. The selected objects, colours, origins and clip
 * live in a Shared record, which contexts attached to the same handle have in common. A drawing
 * call converts logical coordinates with to_canvas, turns the selected objects into pen, brush and
 * font specs, and draws while an Op sets the clip and keeps a section's pixels in step. The canvas
 * comes from the resolver, from SetTarget or from the selected bitmap, with a one-pixel canvas
 * otherwise. Selected handles are reference counted, and a change of clip or target must be
 * followed by clip_changed, because drawing_clip remembers its result.
 */
#include "draw/CDC.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <utility>

#include "core/screen.h"
#include "draw/GdiObject.h"

using namespace kv::draw;

namespace kv::draw {

namespace {
// Guards g_resolver only. Attach copies the resolver under this lock and calls the copy after
// letting go, so a resolver may take its time or call set_dc_resolver itself.
std::mutex g_resolverMutex;
DcResolver g_resolver;

std::shared_ptr<Canvas> null_canvas() {
    thread_local std::shared_ptr<Canvas> c = std::make_shared<RecordingCanvas>(1, 1, false);
    return c;
}
}  // namespace

// Takes effect for handles attached from now on; a handle that already has live shared state keeps
// the target it was given.
void set_dc_resolver(DcResolver resolver) {
    std::lock_guard<std::mutex> lock(g_resolverMutex);
    g_resolver = std::move(resolver);
}

}  // namespace kv::draw

namespace {

// Rectangles that only touch count as disjoint, and a disjoint pair gives the all-zero rectangle
// instead of one with crossed edges.
RECT intersect(const RECT& a, const RECT& b) {
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return RECT{0, 0, 0, 0};
    return r;
}

RECT normalized(int x1, int y1, int x2, int y2) {
    return RECT{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
}

// Null for no handle as well as for another kind of object, so callers can test the result alone.
BitmapData* bitmap_of(HGDIOBJ h) { return h && h->type == OBJ_BITMAP ? h->bitmap.get() : nullptr; }

}  // namespace

// Brackets one drawing call: brings a section's pixels in, sets the clip,
// and writes the pixels back afterwards.
class CDC::Op {
public:
    explicit Op(const CDC& dc) : m_dc(dc), canvas(dc.m_sh->target.canvas.get()), clip(dc.drawing_clip()) {
        // Only a memory context with a section selected needs this, and only when the section's
        // bytes and the canvas image are separate memory; an aliased section already shares its
        // pixels.
        if (BitmapData* b = m_dc.m_sh->memory ? bitmap_of(m_dc.m_sh->state.bitmap) : nullptr; b && b->dib && !b->aliased) {
            m_dib = b;
            // The order cairo expects when pixels change behind its back: finish pending drawing,
            // replace the pixels, then report the change. Otherwise drawing could go on with stale
            // content.
            canvas->flush();
            b->dib_to_image();
            canvas->mark_dirty();
        }
        // Set for each operation, since the clip may have changed since the last one and the
        // canvas may serve several contexts.
        canvas->set_clip(&clip);
    }
    // Pending drawing has to reach the image before it is copied into the section's bytes, or the
    // program would read bytes that miss the last operation.
    ~Op() {
        if (m_dib) {
            canvas->flush();
            m_dib->image_to_dib();
        }
    }
    Op(const Op&) = delete;
    Op& operator=(const Op&) = delete;

private:
    const CDC& m_dc;
    BitmapData* m_dib = nullptr;

public:
    Canvas* canvas;
    // The context's own: no call made while the operation draws changes it.
    const Region& clip;
};

namespace {

// Handles attached to contexts, with the state they share.
std::mutex g_sharedMutex;
// Callers hold g_sharedMutex. The map is never destroyed, so contexts that die during program exit
// can still use it, and its weak pointers do not keep a context's state alive.
std::map<HDC, std::weak_ptr<void>>& attached() {
    static auto* m = new std::map<HDC, std::weak_ptr<void>>;
    return *m;
}

}  // namespace

CDC::Shared::Shared() {
    target.canvas = null_canvas();
    acquire_state(state);
}

// Ownership of the bitmap is given up first, while the object is still held, so that another
// context can select it. The default bitmap is deleted last, after the selected and saved states
// have dropped their references to it.
CDC::Shared::~Shared() {
    if (BitmapData* b = bitmap_of(state.bitmap); b && b->owner == this) b->owner = nullptr;
    release_state(state);
    for (State& s : saved) release_state(s);
    ::DeleteObject(defaultBitmap);
}

CDC::CDC() : m_sh(std::make_shared<Shared>()) {}

CDC::~CDC() {
    // Acts on memory contexts only; for an attached one it returns at once and leaves the state to
    // the other contexts that share it.
    DeleteDC();
    // The wrappers only borrowed their handles. Clearing them keeps the wrappers' destructors from
    // deleting objects that belong to others.
    for (auto& t : m_temps) t->m_hObject = nullptr;
}

// Pen, brush and font are filled in from the stock objects, so they are present from the start. A
// bitmap has no such default and may stay null.
void CDC::acquire_state(State& s) {
    if (!s.pen) s.pen = GetStockObject(BLACK_PEN);
    if (!s.brush) s.brush = GetStockObject(WHITE_BRUSH);
    if (!s.font) s.font = GetStockObject(DEFAULT_GUI_FONT);
    for (HGDIOBJ* h : {&s.pen, &s.brush, &s.font, &s.bitmap})
        if (*h) *h = acquire(*h);
}

void CDC::release_state(State& s) {
    for (HGDIOBJ* h : {&s.pen, &s.brush, &s.font, &s.bitmap}) {
        release(*h);
        *h = nullptr;
    }
}

// Two contexts attached to one handle see each other's selections, colours and clip, because the
// second takes over the Shared record of the first while any holder is alive. TRUE says only that
// the handle was not null: without an answer from the resolver the context keeps the one-pixel
// canvas.
BOOL CDC::Attach(HDC hDC) {
    m_hDC = hDC;
    if (!hDC) return FALSE;
    {
        std::lock_guard<std::mutex> lock(g_sharedMutex);
        auto& slot = attached()[hDC];
        if (auto existing = std::static_pointer_cast<Shared>(slot.lock())) {
            m_sh = existing;
            return TRUE;
        }
        m_sh = std::make_shared<Shared>();
        // Stored before the sweep below, which would otherwise find this slot expired and erase
        // it.
        slot = m_sh;
        // Forget handles whose contexts are all gone; their numbers come back.
        for (auto it = attached().begin(); it != attached().end();)
            it = it->second.expired() ? attached().erase(it) : std::next(it);
    }
    // Called outside both locks, so that the resolver may itself attach contexts without a
    // deadlock.
    DcResolver resolver;
    {
        std::lock_guard<std::mutex> lock(g_resolverMutex);
        resolver = g_resolver;
    }
    DcTarget target;
    if (resolver && resolver(hDC, target) && target.canvas) SetTarget(target);
    return TRUE;
}

HDC CDC::Detach() {
    HDC h = m_hDC;
    m_hDC = nullptr;
    // This object starts over with fresh state, while others attached to the handle keep the old
    // record. A context without a handle, such as a memory context, keeps its state.
    if (h) m_sh = std::make_shared<Shared>();
    return h;
}

void CDC::SetTarget(const DcTarget& target) {
    m_sh->target = target;
    if (!m_sh->target.canvas) m_sh->target.canvas = null_canvas();
    clip_changed();
}

// The argument is not used: a memory context is 32 bits deep whatever it is to be compatible with.
// It starts with a 1 by 1 bitmap, so a real one must be selected before drawing shows. A second
// call fails until DeleteDC.
BOOL CDC::CreateCompatibleDC(CDC*) {
    if (m_sh->memory) return FALSE;
    m_sh->memory = true;
    m_sh->defaultBitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    set_selected(m_sh->state.bitmap, m_sh->defaultBitmap);
    return TRUE;
}

BOOL CDC::DeleteDC() {
    if (!m_sh->memory) return FALSE;
    // Saved levels hold references to bitmaps too. They are dropped here, while the levels
    // themselves and their pens, brushes and fonts stay until RestoreDC or the end of the state.
    for (State& s : m_sh->saved) {
        release(s.bitmap);
        s.bitmap = nullptr;
    }
    // Deselected before the default bitmap is deleted below, as it may be the one selected.
    set_selected(m_sh->state.bitmap, nullptr);
    m_sh->memory = false;
    ::DeleteObject(m_sh->defaultBitmap);
    m_sh->defaultBitmap = nullptr;
    m_sh->target = DcTarget{null_canvas(), {0, 0}, std::nullopt};
    clip_changed();
    return TRUE;
}

// The slot must be one of the members of the current state, as the bitmap slot is recognised by
// its address. The old bitmap loses its owner before the release, after which the object may be
// gone.
void CDC::set_selected(HGDIOBJ& slot, HGDIOBJ h) {
    if (slot == h) return;
    const bool isBitmap = &slot == &m_sh->state.bitmap;
    if (isBitmap)
        if (BitmapData* old = bitmap_of(slot); old && old->owner == m_sh.get()) old->owner = nullptr;
    HGDIOBJ held = h ? acquire(h) : nullptr;
    release(slot);
    slot = held;
    if (isBitmap) bitmap_changed();
}

// Makes this context the bitmap's owner and replaces the whole target, including any origin and
// clip of the former one. Without a bitmap, or with one that has no image, drawing goes to the
// one-pixel canvas.
void CDC::bitmap_changed() {
    BitmapData* b = bitmap_of(m_sh->state.bitmap);
    if (b) b->owner = m_sh.get();
    if (b && !b->image.empty())
        m_sh->target = DcTarget{make_cairo_canvas(b->image), {0, 0}, std::nullopt};
    else
        m_sh->target = DcTarget{null_canvas(), {0, 0}, std::nullopt};
    clip_changed();
}

// Looks for the program's own object first, then for a wrapper made earlier, and makes a new one
// last, so repeated calls for one handle give the same pointer. The result belongs to the context:
// callers must not delete it or keep it longer than the context.
CGdiObject* CDC::wrapper(HGDIOBJ h, UINT type) const {
    if (!h) return nullptr;
    if (CGdiObject* p = CGdiObject::FromHandlePermanent(h)) return p;
    for (auto& t : m_temps)
        if (t->m_hObject == h) return t.get();
    std::unique_ptr<CGdiObject> w;
    switch (type) {
    case OBJ_PEN:
        w = std::make_unique<CPen>();
        break;
    case OBJ_BRUSH:
        w = std::make_unique<CBrush>();
        break;
    case OBJ_FONT:
        w = std::make_unique<CFont>();
        break;
    case OBJ_BITMAP:
        w = std::make_unique<CBitmap>();
        break;
    default:
        w = std::make_unique<CGdiObject>();
    }
    // Not entered in the owners' map: the context owns the wrapper, not the handle.
    w->m_hObject = h;
    // Held by unique_ptr, so pointers already handed out stay valid when the vector grows.
    m_temps.push_back(std::move(w));
    return m_temps.back().get();
}

// Returns the handle selected before, or null when nothing was changed. A region is the exception:
// it is copied into the clip, and the returned value is the kind of region, not a handle.
HGDIOBJ CDC::SelectObject(HGDIOBJ h) {
    GdiObject* o = live(h);
    if (!o) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (o->type) {
    case OBJ_PEN:
        slot = &m_sh->state.pen;
        break;
    case OBJ_BRUSH:
        slot = &m_sh->state.brush;
        break;
    case OBJ_FONT:
        slot = &m_sh->state.font;
        break;
    case OBJ_BITMAP:
        // Other contexts draw on the canvas of their target, which a bitmap cannot replace.
        if (!m_sh->memory) return nullptr;
        slot = &m_sh->state.bitmap;
        break;
    case OBJ_REGION: {
        CRgn tmp;
        tmp.m_hObject = h;
        const int r = SelectClipRgn(&tmp);
        // The temporary only borrows the caller's region; left in place, the handle would be
        // deleted with it.
        tmp.m_hObject = nullptr;
        return reinterpret_cast<HGDIOBJ>(static_cast<intptr_t>(r));
    }
    default:
        return nullptr;
    }
    HGDIOBJ previous = *slot;
    // Comes before the owner test, so selecting the current object again succeeds and changes
    // nothing.
    if (previous == h) return previous;
    // One context at a time, as the bitmap's pixels have one owner.
    if (o->type == OBJ_BITMAP && o->bitmap->owner && o->bitmap->owner != m_sh.get()) return nullptr;
    set_selected(*slot, h);
    return previous;
}

// The typed forms select nothing and return null for a null argument; otherwise the former object
// comes back through wrapper, so it can be selected again later.
CPen* CDC::SelectObject(CPen* p) {
    HGDIOBJ prev = p ? SelectObject(p->m_hObject) : nullptr;
    return static_cast<CPen*>(wrapper(prev, OBJ_PEN));
}
CBrush* CDC::SelectObject(CBrush* p) {
    HGDIOBJ prev = p ? SelectObject(p->m_hObject) : nullptr;
    return static_cast<CBrush*>(wrapper(prev, OBJ_BRUSH));
}
CFont* CDC::SelectObject(CFont* p) {
    HGDIOBJ prev = p ? SelectObject(p->m_hObject) : nullptr;
    return static_cast<CFont*>(wrapper(prev, OBJ_FONT));
}
CBitmap* CDC::SelectObject(CBitmap* p) {
    HGDIOBJ prev = p ? SelectObject(p->m_hObject) : nullptr;
    return static_cast<CBitmap*>(wrapper(prev, OBJ_BITMAP));
}
CGdiObject* CDC::SelectObject(CGdiObject* p) {
    if (!p) return nullptr;
    const UINT type = p->GetObjectType();
    // Regions are refused here, since the handle form would return a number that wrapper would
    // take for a handle.
    if (type == OBJ_REGION) return nullptr;
    return wrapper(SelectObject(p->m_hObject), type);
}
CGdiObject* CDC::SelectStockObject(int nIndex) {
    HGDIOBJ h = GetStockObject(nIndex);
    if (!h) return nullptr;
    return wrapper(SelectObject(h), h->type);
}

HGDIOBJ CDC::GetCurrentObject(UINT type) const {
    switch (type) {
    case OBJ_PEN:
        return m_sh->state.pen;
    case OBJ_BRUSH:
        return m_sh->state.brush;
    case OBJ_FONT:
        return m_sh->state.font;
    case OBJ_BITMAP:
        return m_sh->state.bitmap;
    default:
        return nullptr;
    }
}
CPen* CDC::GetCurrentPen() const { return static_cast<CPen*>(wrapper(m_sh->state.pen, OBJ_PEN)); }
CBrush* CDC::GetCurrentBrush() const { return static_cast<CBrush*>(wrapper(m_sh->state.brush, OBJ_BRUSH)); }
CFont* CDC::GetCurrentFont() const { return static_cast<CFont*>(wrapper(m_sh->state.font, OBJ_FONT)); }
CBitmap* CDC::GetCurrentBitmap() const { return static_cast<CBitmap*>(wrapper(m_sh->state.bitmap, OBJ_BITMAP)); }

COLORREF CDC::SetTextColor(COLORREF c) { return std::exchange(m_sh->state.textColor, c); }
COLORREF CDC::SetBkColor(COLORREF c) { return std::exchange(m_sh->state.bkColor, c); }
// An unknown mode gives 0 and leaves the current one; neither valid mode is 0, so the results
// cannot be confused.
int CDC::SetBkMode(int mode) {
    if (mode != TRANSPARENT && mode != OPAQUE) return 0;
    return std::exchange(m_sh->state.bkMode, mode);
}
UINT CDC::SetTextAlign(UINT flags) { return std::exchange(m_sh->state.textAlign, flags); }
int CDC::SetPolyFillMode(int mode) {
    if (mode != ALTERNATE && mode != WINDING) return 0;
    return std::exchange(m_sh->state.polyFillMode, mode);
}
int CDC::SetStretchBltMode(int mode) {
    if (mode < BLACKONWHITE || mode > HALFTONE) return 0;
    return std::exchange(m_sh->state.stretchMode, mode);
}

// No clip_changed is needed when an origin moves: the clip is stored in device coordinates and
// stays where it is.
CPoint CDC::SetViewportOrg(int x, int y) { return std::exchange(m_sh->state.viewportOrg, CPoint(x, y)); }
CPoint CDC::OffsetViewportOrg(int dx, int dy) {
    return SetViewportOrg(m_sh->state.viewportOrg.x + dx, m_sh->state.viewportOrg.y + dy);
}
CPoint CDC::SetWindowOrg(int x, int y) { return std::exchange(m_sh->state.windowOrg, CPoint(x, y)); }

// There is no scaling, only a shift. With a viewport origin of 10 and a window origin of 4,
// logical 5 becomes device 11; DPtoLP takes the same 6 away again.
void CDC::LPtoDP(LPPOINT pts, int count) const {
    for (int i = 0; pts && i < count; ++i) {
        pts[i].x += m_sh->state.viewportOrg.x - m_sh->state.windowOrg.x;
        pts[i].y += m_sh->state.viewportOrg.y - m_sh->state.windowOrg.y;
    }
}

void CDC::DPtoLP(LPPOINT pts, int count) const {
    for (int i = 0; pts && i < count; ++i) {
        pts[i].x -= m_sh->state.viewportOrg.x - m_sh->state.windowOrg.x;
        pts[i].y -= m_sh->state.viewportOrg.y - m_sh->state.windowOrg.y;
    }
}

// Goes one step further than LPtoDP by adding the place of the context's device origin on the
// canvas. With the target's origin at 100, device 11 lies at canvas 111.
POINT CDC::to_canvas(int x, int y) const {
    return POINT{x + m_sh->state.viewportOrg.x - m_sh->state.windowOrg.x + m_sh->target.origin.x,
                 y + m_sh->state.viewportOrg.y - m_sh->state.windowOrg.y + m_sh->target.origin.y};
}

RECT CDC::to_canvas(const RECT& r) const {
    const POINT a = to_canvas(r.left, r.top), b = to_canvas(r.right, r.bottom);
    return RECT{a.x, a.y, b.x, b.y};
}

// The returned level counts from 1 and is the number to pass to RestoreDC.
int CDC::SaveDC() {
    State copy = m_sh->state;
    // The live state and the copy are released separately, so each needs a reference of its own.
    for (HGDIOBJ* h : {&copy.pen, &copy.brush, &copy.font, &copy.bitmap})
        if (*h) h[0]->refs.fetch_add(1);
    m_sh->saved.push_back(std::move(copy));
    return static_cast<int>(m_sh->saved.size());
}

BOOL CDC::RestoreDC(int nSavedDC) {
    const int count = static_cast<int>(m_sh->saved.size());
    // Negative numbers count back from the newest: with three levels saved, -1 means level 3 and
    // -3 means level 1. Zero gives 4 and fails the test below.
    const int level = nSavedDC < 0 ? count + 1 + nSavedDC : nSavedDC;
    if (level < 1 || level > count) return FALSE;
    while (static_cast<int>(m_sh->saved.size()) > level) {
        release_state(m_sh->saved.back());
        m_sh->saved.pop_back();
    }
    // The saved references move into the live state without being counted again. The level itself
    // is used up and cannot be restored twice.
    State s = std::move(m_sh->saved.back());
    m_sh->saved.pop_back();
    const HGDIOBJ oldBitmap = m_sh->state.bitmap;
    // Must precede the releases, after which the old bitmap may no longer exist. From there on
    // oldBitmap is only compared, not followed.
    if (BitmapData* b = bitmap_of(oldBitmap); b && b->owner == m_sh.get()) b->owner = nullptr;
    for (HGDIOBJ* h : {&m_sh->state.pen, &m_sh->state.brush, &m_sh->state.font, &m_sh->state.bitmap}) release(*h);
    m_sh->state = std::move(s);
    clip_changed();
    // The same bitmap keeps its canvas and only gets its owner back; a different one needs a new
    // canvas.
    if (m_sh->state.bitmap != oldBitmap) bitmap_changed();
    else if (BitmapData* b = bitmap_of(m_sh->state.bitmap)) b->owner = m_sh.get();
    return TRUE;
}

// ---------------------------------------------------------------------------
// Clipping.

const Region& CDC::drawing_clip() const {
    // The clip is the canvas area cut by the target's clip and then by the program's own, all in
    // canvas coordinates. The result refers to the memo, so the clip must not be changed while an
    // Op still uses it.
    Shared::ClipMemo& memo = m_sh->clipMemo;
    const Canvas* canvas = m_sh->target.canvas.get();
    const SIZE size = canvas->size();
    // Canvas and size are compared here because the canvas may be resized without this context
    // hearing of it; other changes must be reported through clip_changed.
    if (memo.valid && memo.canvas == canvas && memo.size.cx == size.cx && memo.size.cy == size.cy) return memo.region;
    Region out(RECT{0, 0, size.cx, size.cy});
    if (m_sh->target.clip) out = Region::combine(out, *m_sh->target.clip, RGN_AND);
    if (m_sh->state.clip) {
        Region user = *m_sh->state.clip;
        // The program's clip is in device coordinates and has to be moved to where the context
        // lies on the canvas.
        user.offset(m_sh->target.origin.x, m_sh->target.origin.y);
        out = Region::combine(out, user, RGN_AND);
    }
    memo.region = std::move(out);
    memo.canvas = canvas;
    memo.size = size;
    memo.valid = true;
    return memo.region;
}

// The drawable area in device coordinates, used as the starting clip when none is set. A canvas
// 200 wide with the origin at 50 gives -50 to 150. Of the target's clip only the bounding box
// counts here.
RECT CDC::device_bounds() const {
    const SIZE size = m_sh->target.canvas->size();
    RECT base{0, 0, size.cx, size.cy};
    if (m_sh->target.clip) base = intersect(base, m_sh->target.clip->box());
    base.left -= m_sh->target.origin.x;
    base.right -= m_sh->target.origin.x;
    base.top -= m_sh->target.origin.y;
    base.bottom -= m_sh->target.origin.y;
    return base;
}

int CDC::SelectClipRgn(CRgn* pRgn) {
    if (!pRgn) {
        m_sh->state.clip.reset();
        clip_changed();
        return SIMPLEREGION;
    }
    GdiObject* o = live(pRgn->m_hObject);
    if (!o || o->type != OBJ_REGION) return RGN_ERROR;
    // A copy in device coordinates, so the caller may change or delete the region afterwards.
    m_sh->state.clip = o->region;
    clip_changed();
    // The whole region is kept, but the result describes only the part inside the drawable area,
    // so a region wholly outside it reports as empty.
    return Region::combine(*m_sh->state.clip, Region(device_bounds()), RGN_AND).kind();
}

int CDC::SelectClipRgn(CRgn* pRgn, int nMode) {
    // Only this mode accepts a null region, which removes the clip; the others need a second
    // region to combine with.
    if (nMode == RGN_COPY) return SelectClipRgn(pRgn);
    GdiObject* o = pRgn ? live(pRgn->m_hObject) : nullptr;
    if (!o || o->type != OBJ_REGION || nMode < RGN_AND || nMode > RGN_DIFF) return RGN_ERROR;
    const Region current = m_sh->state.clip ? *m_sh->state.clip : Region(device_bounds());
    m_sh->state.clip = Region::combine(current, o->region, nMode);
    clip_changed();
    return m_sh->state.clip->kind();
}

int CDC::IntersectClipRect(int x1, int y1, int x2, int y2) {
    RECT r{x1, y1, x2, y2};
    // Converted before it is stored, so later changes of the origins do not move the clip.
    LPtoDP(&r);
    const Region current = m_sh->state.clip ? *m_sh->state.clip : Region(device_bounds());
    m_sh->state.clip = Region::combine(current, Region(r), RGN_AND);
    clip_changed();
    return m_sh->state.clip->kind();
}

int CDC::ExcludeClipRect(int x1, int y1, int x2, int y2) {
    RECT r{x1, y1, x2, y2};
    LPtoDP(&r);
    // Taking a rectangle out needs something to take it from: without a clip that is the whole
    // drawable area.
    const Region current = m_sh->state.clip ? *m_sh->state.clip : Region(device_bounds());
    m_sh->state.clip = Region::combine(current, Region(r), RGN_DIFF);
    clip_changed();
    return m_sh->state.clip->kind();
}

int CDC::GetClipBox(LPRECT r) const {
    if (!r) return RGN_ERROR;
    // A copy, as the shift below must not move the remembered clip. The box then goes from canvas
    // to device and on to logical coordinates.
    Region clip = drawing_clip();
    clip.offset(-m_sh->target.origin.x, -m_sh->target.origin.y);
    *r = clip.box();
    DPtoLP(r);
    return clip.kind();
}

BOOL CDC::PtVisible(int x, int y) const {
    const POINT p = to_canvas(x, y);
    return drawing_clip().contains(p.x, p.y);
}

BOOL CDC::RectVisible(LPCRECT r) const {
    if (!r) return FALSE;
    RECT c = to_canvas(*r);
    // A rectangle with swapped corners is put in order first, since as a region it would otherwise
    // cover nothing.
    c = normalized(c.left, c.top, c.right, c.bottom);
    return !Region::combine(drawing_clip(), Region(c), RGN_AND).empty();
}

// ---------------------------------------------------------------------------
// Shapes.

PenSpec CDC::pen_spec() const {
    PenSpec p;
    if (GdiObject* o = m_sh->state.pen) {
        p.style = static_cast<int>(o->pen.lopnStyle & PS_STYLE_MASK);
        // Width 0 is the thinnest pen and draws one pixel wide.
        p.width = std::max<LONG>(1, o->pen.lopnWidth.x);
        p.color = o->pen.lopnColor;
    }
    return p;
}

// Anything that is not a brush, null included, becomes the null brush, so the shape is drawn
// without a fill.
BrushSpec CDC::brush_spec(HGDIOBJ brush) const {
    BrushSpec b;
    if (brush && brush->type == OBJ_BRUSH) {
        b.style = static_cast<int>(brush->brush.lbStyle);
        b.color = brush->brush.lbColor;
        b.hatch = static_cast<int>(brush->brush.lbHatch);
    } else {
        b.style = BS_NULL;
    }
    return b;
}

LOGFONT CDC::font_spec() const {
    if (GdiObject* o = m_sh->state.font) return o->font;
    return default_font();
}

// The position is kept in logical coordinates and converted only when LineTo draws, so a change of
// origin in between moves the start of the line too.
CPoint CDC::MoveTo(int x, int y) { return std::exchange(m_sh->state.pos, CPoint(x, y)); }

BOOL CDC::LineTo(int x, int y) {
    Op op(*this);
    op.canvas->path({to_canvas(m_sh->state.pos.x, m_sh->state.pos.y), to_canvas(x, y)}, false, pen_spec(), BrushSpec{BS_NULL},
                    ALTERNATE);
    m_sh->state.pos = CPoint(x, y);
    return TRUE;
}

// Neither starts from the current position nor moves it, unlike LineTo.
BOOL CDC::Polyline(const POINT* pts, int nCount) {
    if (!pts || nCount < 2) return FALSE;
    std::vector<POINT> v;
    for (int i = 0; i < nCount; ++i) v.push_back(to_canvas(pts[i].x, pts[i].y));
    Op op(*this);
    op.canvas->path(v, false, pen_spec(), BrushSpec{BS_NULL}, ALTERNATE);
    return TRUE;
}

BOOL CDC::Polygon(const POINT* pts, int nCount) {
    if (!pts || nCount < 2) return FALSE;
    std::vector<POINT> v;
    for (int i = 0; i < nCount; ++i) v.push_back(to_canvas(pts[i].x, pts[i].y));
    Op op(*this);
    op.canvas->path(v, true, pen_spec(), brush_spec(m_sh->state.brush), m_sh->state.polyFillMode);
    return TRUE;
}

BOOL CDC::Rectangle(int x1, int y1, int x2, int y2) {
    const RECT r = to_canvas(normalized(x1, y1, x2, y2));
    const PenSpec pen = pen_spec();
    const BrushSpec brush = brush_spec(m_sh->state.brush);
    Op op(*this);
    if (!pen.visible()) {
        // Without an outline the fill stops one pixel short, as the outline would have.
        op.canvas->fill_rect(RECT{r.left, r.top, r.right - 1, r.bottom - 1}, brush);
        return TRUE;
    }
    op.canvas->fill_rect(r, brush);
    const int inset = pen.width / 2;
    // The outline's centre line is drawn inwards so that a wide pen stays inside the rectangle.
    // With a width of 3 on 0 to 10, inset is 1 and the sides run at 1 and 8, covering pixels 0 to
    // 2 and 7 to 9.
    const LONG l = r.left + inset, t = r.top + inset, rr = r.right - 1 - (pen.width - 1 - inset), b = r.bottom - 1 - (pen.width - 1 - inset);
    op.canvas->path({{l, t}, {rr, t}, {rr, b}, {l, b}}, true, pen, BrushSpec{BS_NULL}, ALTERNATE);
    return TRUE;
}

BOOL CDC::RoundRect(int x1, int y1, int x2, int y2, int x3, int y3) {
    const RECT r = to_canvas(normalized(x1, y1, x2, y2));
    // The last two arguments are the full width and height of the corner ellipse, so they are
    // halved, and limited to half the box so that opposite corners cannot overlap.
    const double rx = std::min(std::abs(x3) / 2.0, (r.right - r.left) / 2.0);
    const double ry = std::min(std::abs(y3) / 2.0, (r.bottom - r.top) / 2.0);
    // The corners as short polylines: enough segments that no facet shows.
    std::vector<POINT> v;
    // A radius of 20 gives 10 segments a corner; small corners get at least 4.
    const int steps = std::max(4, static_cast<int>(std::max(rx, ry) / 2));
    // Corner centres in the order top right, top left, bottom left, bottom right, matching angles
    // that grow from 0 by 90 degrees a corner. The sine is subtracted below because y grows
    // downwards.
    const double cx[4] = {r.right - 1 - rx, r.left + rx, r.left + rx, r.right - 1 - rx};
    const double cy[4] = {r.top + ry, r.top + ry, r.bottom - 1 - ry, r.bottom - 1 - ry};
    for (int q = 0; q < 4; ++q)
        for (int i = 0; i <= steps; ++i) {
            const double a = (q * 90.0 + 90.0 * i / steps) * 3.14159265358979323846 / 180.0;
            v.push_back(POINT{static_cast<LONG>(std::lround(cx[q] + rx * std::cos(a))),
                              static_cast<LONG>(std::lround(cy[q] - ry * std::sin(a)))});
        }
    Op op(*this);
    op.canvas->path(v, true, pen_spec(), brush_spec(m_sh->state.brush), ALTERNATE);
    return TRUE;
}

// Common body of the four round shapes: 0 is the ellipse, 1 the arc, 2 the pie and other values
// the chord. The last two points matter for the open shapes only, and an arc is drawn without a
// fill.
BOOL CDC::shape(int kind, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    const RECT box = to_canvas(normalized(x1, y1, x2, y2));
    Op op(*this);
    if (kind == 0) {
        op.canvas->ellipse(box, pen_spec(), brush_spec(m_sh->state.brush));
        return TRUE;
    }
    const ArcKind k = kind == 1 ? ArcKind::Arc : kind == 2 ? ArcKind::Pie : ArcKind::Chord;
    op.canvas->arc(box, to_canvas(x3, y3), to_canvas(x4, y4), k, pen_spec(),
                   k == ArcKind::Arc ? BrushSpec{BS_NULL} : brush_spec(m_sh->state.brush));
    return TRUE;
}

BOOL CDC::Ellipse(int x1, int y1, int x2, int y2) { return shape(0, x1, y1, x2, y2, 0, 0, 0, 0); }
BOOL CDC::Arc(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return shape(1, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Pie(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return shape(2, x1, y1, x2, y2, x3, y3, x4, y4);
}
BOOL CDC::Chord(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4) {
    return shape(3, x1, y1, x2, y2, x3, y3, x4, y4);
}

// Uses the given brush without selecting it. A brush whose object no longer exists draws nothing.
void CDC::FillRect(LPCRECT r, CBrush* pBrush) {
    if (!r || !pBrush) return;
    GdiObject* b = live(pBrush->m_hObject);
    if (!b) return;
    Op op(*this);
    op.canvas->fill_rect(to_canvas(*r), brush_spec(b));
}

void CDC::FillSolidRect(LPCRECT r, COLORREF clr) {
    if (!r) return;
    // Like the original, the background colour becomes the fill colour.
    m_sh->state.bkColor = clr;
    Op op(*this);
    op.canvas->fill_rect(to_canvas(*r), BrushSpec{BS_SOLID, clr, 0});
}

void CDC::FillSolidRect(int x, int y, int cx, int cy, COLORREF clr) {
    const RECT r{x, y, x + cx, y + cy};
    FillSolidRect(&r, clr);
}

void CDC::FrameRect(LPCRECT r, CBrush* pBrush) {
    if (!r || !pBrush || r->right <= r->left || r->bottom <= r->top) return;
    GdiObject* b = live(pBrush->m_hObject);
    if (!b) return;
    const RECT c = to_canvas(*r);
    const BrushSpec s = brush_spec(b);
    Op op(*this);
    // Four strips one pixel thick, just inside the rectangle: with a right edge of 10 the last one
    // covers column 9. The selected pen plays no part.
    op.canvas->fill_rect(RECT{c.left, c.top, c.right, c.top + 1}, s);
    op.canvas->fill_rect(RECT{c.left, c.bottom - 1, c.right, c.bottom}, s);
    op.canvas->fill_rect(RECT{c.left, c.top, c.left + 1, c.bottom}, s);
    op.canvas->fill_rect(RECT{c.right - 1, c.top, c.right, c.bottom}, s);
}

void CDC::Draw3dRect(int x, int y, int cx, int cy, COLORREF tl, COLORREF br) {
    const RECT c = to_canvas(RECT{x, y, x + cx, y + cy});
    Op op(*this);
    // The strips in the first colour stop one pixel short, so the top right and bottom left
    // corners take the second colour.
    op.canvas->fill_rect(RECT{c.left, c.top, c.right - 1, c.top + 1}, BrushSpec{BS_SOLID, tl, 0});
    op.canvas->fill_rect(RECT{c.left, c.top, c.left + 1, c.bottom - 1}, BrushSpec{BS_SOLID, tl, 0});
    op.canvas->fill_rect(RECT{c.right - 1, c.top, c.right, c.bottom}, BrushSpec{BS_SOLID, br, 0});
    op.canvas->fill_rect(RECT{c.left, c.bottom - 1, c.right, c.bottom}, BrushSpec{BS_SOLID, br, 0});
}

void CDC::Draw3dRect(LPCRECT r, COLORREF tl, COLORREF br) {
    if (r) Draw3dRect(r->left, r->top, r->right - r->left, r->bottom - r->top, tl, br);
}

void CDC::DrawFocusRect(LPCRECT r) {
    if (!r || r->right - r->left < 2 || r->bottom - r->top < 2) return;
    const RECT c = to_canvas(*r);
    Op op(*this);
    op.canvas->path({{c.left, c.top}, {c.right - 1, c.top}, {c.right - 1, c.bottom - 1}, {c.left, c.bottom - 1}}, true,
                    PenSpec{PS_DOT, 1, RGB(0, 0, 0)}, BrushSpec{BS_NULL}, ALTERNATE);
}

BOOL CDC::FillRgn(CRgn* pRgn, CBrush* pBrush) {
    GdiObject* rg = pRgn ? live(pRgn->m_hObject) : nullptr;
    GdiObject* b = pBrush ? live(pBrush->m_hObject) : nullptr;
    if (!rg || !b || rg->type != OBJ_REGION) return FALSE;
    const BrushSpec s = brush_spec(b);
    Op op(*this);
    // The region is read in logical coordinates here and shifted by the origins, whereas
    // SelectClipRgn takes regions in device coordinates.
    for (const RECT& r : rg->region.rects()) op.canvas->fill_rect(to_canvas(r), s);
    return TRUE;
}

BOOL CDC::PaintRgn(CRgn* pRgn) {
    GdiObject* rg = pRgn ? live(pRgn->m_hObject) : nullptr;
    if (!rg || rg->type != OBJ_REGION) return FALSE;
    const BrushSpec s = brush_spec(m_sh->state.brush);
    Op op(*this);
    for (const RECT& r : rg->region.rects()) op.canvas->fill_rect(to_canvas(r), s);
    return TRUE;
}

BOOL CDC::GradientFill(const TRIVERTEX* v, ULONG nVertices, const void* pMesh, ULONG nMesh, DWORD dwMode) {
    if (!v || !pMesh || (dwMode != GRADIENT_FILL_RECT_H && dwMode != GRADIENT_FILL_RECT_V)) return FALSE;
    const auto* mesh = static_cast<const GRADIENT_RECT*>(pMesh);
    // The indices are checked for the whole mesh before anything is drawn, so a bad entry does not
    // leave half a picture.
    for (ULONG i = 0; i < nMesh; ++i)
        if (mesh[i].UpperLeft >= nVertices || mesh[i].LowerRight >= nVertices) return FALSE;
    Op op(*this);
    for (ULONG i = 0; i < nMesh; ++i) {
        const TRIVERTEX& a = v[mesh[i].UpperLeft];
        const TRIVERTEX& b = v[mesh[i].LowerRight];
        // The vertex that is first in the gradient's direction gives the starting colour.
        const bool vertical = dwMode == GRADIENT_FILL_RECT_V;
        const bool aFirst = vertical ? a.y <= b.y : a.x <= b.x;
        const TRIVERTEX& f = aFirst ? a : b;
        const TRIVERTEX& t = aFirst ? b : a;
        const RECT r = to_canvas(normalized(a.x, a.y, b.x, b.y));
        // Vertex colours have 16 bits a channel, of which the upper 8 are used: 0xFF00 becomes
        // 0xFF.
        op.canvas->gradient(r, RGB(f.Red >> 8, f.Green >> 8, f.Blue >> 8), RGB(t.Red >> 8, t.Green >> 8, t.Blue >> 8),
                            vertical);
    }
    return TRUE;
}

// ---------------------------------------------------------------------------
// Text.

CSize CDC::GetTextExtent(LPCTSTR s, int nCount) const {
    const LOGFONT lf = font_spec();
    const TEXTMETRIC tm = m_sh->target.canvas->metrics(lf);
    // Without text the width is 0 but the line height is still given. Otherwise the text ends at
    // its terminator even when the count is larger.
    if (!s || nCount <= 0) return CSize(0, tm.tmHeight);
    return CSize(m_sh->target.canvas->text_width(std::wstring(s, wcsnlen(s, static_cast<size_t>(nCount))), lf),
                 tm.tmHeight);
}

BOOL CDC::GetTextMetrics(LPTEXTMETRIC tm) const {
    if (!tm) return FALSE;
    *tm = m_sh->target.canvas->metrics(font_spec());
    return TRUE;
}

// Expects canvas coordinates of the text's top left corner and an Op around the call, which has
// set the clip.
void CDC::text_line(int x, int y, const std::wstring& text) {
    m_sh->target.canvas->text(x, y, text, font_spec(), m_sh->state.textColor, m_sh->state.bkMode == OPAQUE, m_sh->state.bkColor);
}

BOOL CDC::TextOut(int x, int y, LPCTSTR s, int nCount) {
    if (!s || nCount < 0) return FALSE;
    return ExtTextOut(x, y, 0, nullptr, s, static_cast<UINT>(nCount), nullptr);
}

BOOL CDC::ExtTextOut(int x, int y, UINT nOptions, LPCRECT lpRect, LPCTSTR s, UINT nCount, const int* lpDx) {
    const std::wstring text = s ? std::wstring(s, wcsnlen(s, nCount)) : std::wstring();
    const LOGFONT lf = font_spec();
    const TEXTMETRIC tm = m_sh->target.canvas->metrics(lf);
    int width = 0;
    // lpDx needs an entry for each character used. The sum of the advances replaces the measured
    // width, so alignment agrees with the spacing drawn.
    if (lpDx)
        for (size_t i = 0; i < text.size(); ++i) width += lpDx[i];
    else
        width = m_sh->target.canvas->text_width(text, lf);
    const UINT align = m_sh->state.textAlign;
    // TA_CENTER contains the bit of TA_RIGHT, so it is tested first and as a whole; TA_BASELINE
    // and TA_BOTTOM below are related in the same way. For text 50 wide at x = 100, centring
    // starts it at 75 and right alignment at 50.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= tm.tmAscent;
    else if (align & TA_BOTTOM)
        y -= tm.tmHeight;
    // The clip the text's rectangle narrows is given back afterwards; text
    // without one leaves it alone.
    const bool narrowed = lpRect && (nOptions & ETO_CLIPPED);
    std::optional<Region> saved;
    if (narrowed) {
        saved = m_sh->state.clip;
        IntersectClipRect(lpRect);
    }
    {
        // Built after the clip was narrowed, because an Op reads the clip when it is made, and
        // ended by this block before the old clip returns.
        Op op(*this);
        if (lpRect && (nOptions & ETO_OPAQUE)) op.canvas->fill_rect(to_canvas(*lpRect), BrushSpec{BS_SOLID, m_sh->state.bkColor, 0});
        const POINT p = to_canvas(x, y);
        if (!lpDx) {
            text_line(p.x, p.y, text);
        } else {
            int cx = p.x;
            for (size_t i = 0; i < text.size(); ++i) {
                text_line(cx, p.y, text.substr(i, 1));
                cx += lpDx[i];
            }
        }
    }
    if (narrowed) {
        m_sh->state.clip = std::move(saved);
        clip_changed();
    }
    return TRUE;
}

namespace {

// The text as shown: '&' marks an access key and "&&" is one '&'.
std::wstring strip_prefix(const std::wstring& s) {
    std::wstring out;
    for (size_t i = 0; i < s.size(); ++i) {
        // Skipping the first '&' lets whatever follows through, even another '&'; one at the very
        // end has nothing to mark and is dropped. "A&&B&" becomes "A&B".
        if (s[i] == L'&' && i + 1 < s.size()) ++i;
        else if (s[i] == L'&') continue;
        out += s[i];
    }
    return out;
}

}  // namespace

// Shapes the text in stages: prefixes and tabs, splitting into lines, ellipses, then measuring or
// drawing. The result is the distance from the top of the rectangle to the bottom of the text.
int CDC::DrawText(LPCTSTR lpszString, int nCount, LPRECT lpRect, UINT nFormat) {
    if (!lpszString || !lpRect) return 0;
    std::wstring text = nCount < 0 ? std::wstring(lpszString) : std::wstring(lpszString, wcsnlen(lpszString, static_cast<size_t>(nCount)));
    Canvas& canvas = *m_sh->target.canvas;
    const LOGFONT lf = font_spec();
    const TEXTMETRIC tm = canvas.metrics(lf);
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;
    if (!(nFormat & DT_NOPREFIX)) text = strip_prefix(text);
    if (nFormat & DT_EXPANDTABS) {
        std::wstring expanded;
        for (wchar_t c : text) {
            // Fills up to the next multiple of 8 characters: after two characters a tab becomes 6
            // spaces, after eight it becomes 8.
            if (c == L'\t')
                expanded.append(8 - expanded.size() % 8, L' ');
            else
                expanded += c;
        }
        text = expanded;
    }
    auto width_of = [&](const std::wstring& s) { return canvas.text_width(s, lf); };
    const int boxWidth = std::max<int>(0, lpRect->right - lpRect->left);

    // Lines: split at line breaks unless single-line, then wrapped at spaces.
    std::vector<std::wstring> lines;
    if (nFormat & DT_SINGLELINE) {
        std::wstring one;
        for (wchar_t c : text)
            if (c != L'\r' && c != L'\n') one += c;
        lines.push_back(one);
    } else {
        // Starting with one entry, empty text still counts as a line. "\r\n", a lone "\r" and a
        // lone "\n" are one break each.
        std::vector<std::wstring> paragraphs(1);
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == L'\r') {
                if (i + 1 < text.size() && text[i + 1] == L'\n') ++i;
                paragraphs.emplace_back();
            } else if (text[i] == L'\n') {
                paragraphs.emplace_back();
            } else {
                paragraphs.back() += text[i];
            }
        }
        for (const std::wstring& para : paragraphs) {
            if (!(nFormat & DT_WORDBREAK) || width_of(para) <= boxWidth) {
                lines.push_back(para);
                continue;
            }
            size_t pos = 0;
            while (pos < para.size()) {
                // The longest run of whole words from pos that fits.
                size_t end = pos, fit = std::wstring::npos;
                // Tries one more word at a time. For "one two three" in a box that holds "one
                // two", fit goes to 3 and then 7, the full 13 is too wide, and the line ends at 7.
                while (end <= para.size()) {
                    size_t next = para.find(L' ', end);
                    if (next == std::wstring::npos) next = para.size();
                    if (width_of(para.substr(pos, next - pos)) > boxWidth) break;
                    fit = next;
                    if (next == para.size()) break;
                    end = next + 1;
                }
                if (fit == std::wstring::npos) {
                    // The first word does not fit: it stands alone (broken
                    // where it overflows for edit-control text).
                    size_t next = para.find(L' ', pos);
                    if (next == std::wstring::npos) next = para.size();
                    if (nFormat & DT_EDITCONTROL) {
                        // Takes at least one character even when it is wider than the box, as the
                        // loop would otherwise not advance.
                        size_t n = 1;
                        while (pos + n < next && width_of(para.substr(pos, n + 1)) <= boxWidth) ++n;
                        next = pos + n;
                    }
                    fit = next;
                }
                lines.push_back(para.substr(pos, fit - pos));
                // The spaces at the break are dropped, so the next line starts with a word.
                pos = fit;
                while (pos < para.size() && para[pos] == L' ') ++pos;
            }
        }
    }

    const int boxHeight = std::max<int>(0, lpRect->bottom - lpRect->top);
    if ((nFormat & DT_END_ELLIPSIS) && (nFormat & DT_WORDBREAK) && !(nFormat & (DT_SINGLELINE | DT_CALCRECT)) &&
        lineHeight > 0 && static_cast<int>(lines.size()) * lineHeight > boxHeight) {
        // Wrapped text taller than the box ends, on its last whole line, in
        // an ellipsis.
        const size_t keep = std::max<size_t>(1, static_cast<size_t>(boxHeight / lineHeight));
        if (keep < lines.size()) {
            lines.resize(keep);
            std::wstring& last = lines.back();
            while (!last.empty() && width_of(last + L"...") > boxWidth) last.pop_back();
            while (!last.empty() && last.back() == L' ') last.pop_back();
            last += L"...";
        }
    }
    // All three flags shorten a line at its end here. The last line of the wrapped case above was
    // already cut to fit and normally passes unchanged.
    if (nFormat & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS)) {
        for (std::wstring& line : lines) {
            if (width_of(line) <= boxWidth) continue;
            std::wstring cut = line;
            while (!cut.empty() && width_of(cut + L"...") > boxWidth) cut.pop_back();
            line = cut + L"...";
        }
    }

    int maxWidth = 0;
    for (const std::wstring& line : lines) maxWidth = std::max(maxWidth, width_of(line));
    const int height = text.empty() ? 0 : static_cast<int>(lines.size()) * lineHeight;
    // Measures only: left and top stay, right and bottom are moved to enclose the text, and
    // nothing is drawn.
    if (nFormat & DT_CALCRECT) {
        lpRect->right = lpRect->left + (text.empty() ? 0 : maxWidth);
        lpRect->bottom = lpRect->top + height;
        return height;
    }
    if (text.empty()) return 0;

    int y = lpRect->top;
    // Vertical placement applies to single lines only; several lines start at the top. In a box 40
    // high, a line of 16 is centred 12 below the top, and the result is 28.
    if (nFormat & DT_SINGLELINE) {
        if (nFormat & DT_VCENTER)
            y = lpRect->top + (lpRect->bottom - lpRect->top - lineHeight) / 2;
        else if (nFormat & DT_BOTTOM)
            y = lpRect->bottom - lineHeight;
    }
    const int result = y - lpRect->top + height;
    const bool narrowed = !(nFormat & DT_NOCLIP);
    std::optional<Region> saved;
    if (narrowed) {
        // Saved and narrowed before the Op is built, as in ExtTextOut, and given back once it has
        // ended.
        saved = m_sh->state.clip;
        IntersectClipRect(lpRect);
    }
    {
        Op op(*this);
        op.canvas->note_draw_text(text, to_canvas(*lpRect), nFormat);
        for (const std::wstring& line : lines) {
            const int w = width_of(line);
            int x = lpRect->left;
            if (nFormat & DT_CENTER)
                x = lpRect->left + (lpRect->right - lpRect->left - w) / 2;
            else if (nFormat & DT_RIGHT)
                x = lpRect->right - w;
            const POINT p = to_canvas(x, y);
            if (!line.empty()) text_line(p.x, p.y, line);
            y += lineHeight;
        }
    }
    if (narrowed) {
        m_sh->state.clip = std::move(saved);
        clip_changed();
    }
    return result;
}

// ---------------------------------------------------------------------------
// Pixels and copies.

BOOL CDC::BitBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, DWORD dwRop) {
    // Equal source and destination sizes make this a plain copy without scaling.
    return StretchBlt(x, y, nWidth, nHeight, pSrcDC, xSrc, ySrc, nWidth, nHeight, dwRop);
}

BOOL CDC::StretchBlt(int x, int y, int nWidth, int nHeight, CDC* pSrcDC, int xSrc, int ySrc, int nSrcWidth,
                     int nSrcHeight, DWORD dwRop) {
    // These operations do not read a source, so the source context may be null for them.
    const bool needSrc = dwRop != DSTINVERT && dwRop != BLACKNESS && dwRop != WHITENESS && dwRop != PATCOPY;
    if (needSrc && !pSrcDC) return FALSE;
    if (dwRop == PATCOPY) return PatBlt(x, y, nWidth, nHeight, dwRop);
    const POINT d0 = to_canvas(x, y), d1 = to_canvas(x + nWidth, y + nHeight);
    RECT srcRect{};
    const Image* src = nullptr;
    if (needSrc) {
        const POINT s0 = pSrcDC->to_canvas(xSrc, ySrc), s1 = pSrcDC->to_canvas(xSrc + nSrcWidth, ySrc + nSrcHeight);
        srcRect = RECT{s0.x, s0.y, s1.x, s1.y};
        // The source's Op ends before the destination's begins, so the two do not overlap. The
        // flush puts pending drawing into the image about to be read.
        if (pSrcDC != this) {
            // Bring the source's section pixels in before reading them.
            Op srcOp(*pSrcDC);
            src = pSrcDC->m_sh->target.canvas->image();
            pSrcDC->m_sh->target.canvas->flush();
        } else {
            src = m_sh->target.canvas->image();
        }
    }
    Op op(*this);
    // Within one context the source is the destination's own image, whose pixels the Op has just
    // brought in; pending drawing must be finished before it is read directly.
    if (src) op.canvas->flush();
    op.canvas->blit(RECT{d0.x, d0.y, d1.x, d1.y}, src, srcRect, dwRop, m_sh->state.stretchMode, &op.clip);
    return TRUE;
}

BOOL CDC::PatBlt(int x, int y, int nWidth, int nHeight, DWORD dwRop) {
    const RECT r = to_canvas(normalized(x, y, x + nWidth, y + nHeight));
    Op op(*this);
    switch (dwRop) {
    case PATCOPY:
        op.canvas->fill_rect(r, brush_spec(m_sh->state.brush));
        return TRUE;
    case BLACKNESS:
    case WHITENESS:
    case DSTINVERT:
        op.canvas->blit(r, nullptr, RECT{}, dwRop, m_sh->state.stretchMode, &op.clip);
        return TRUE;
    // Other raster operations are refused, and nothing is drawn for them.
    default:
        return FALSE;
    }
}

COLORREF CDC::SetPixel(int x, int y, COLORREF crColor) {
    const POINT p = to_canvas(x, y);
    Op op(*this);
    // A pixel outside the clip is left alone and reported with CLR_INVALID, which the masked
    // colour returned below cannot equal.
    if (!op.clip.contains(p.x, p.y)) return CLR_INVALID;
    op.canvas->set_pixel(p.x, p.y, crColor, &op.clip);
    return crColor & 0xFFFFFF;
}

COLORREF CDC::GetPixel(int x, int y) const {
    const POINT p = to_canvas(x, y);
    // Reading needs an Op as well, so that bytes the program wrote straight into a section are
    // seen.
    Op op(*this);
    if (!op.clip.contains(p.x, p.y)) return CLR_INVALID;
    return op.canvas->get_pixel(p.x, p.y);
}

BOOL CDC::DrawPicture(const kv::draw::Image& picture, LPCRECT rect) {
    if (!rect || picture.empty()) return FALSE;
    const RECT r = to_canvas(*rect);
    // An empty or reversed rectangle is refused here, not put in order as Rectangle does.
    if (r.right <= r.left || r.bottom <= r.top) return FALSE;
    Op op(*this);
    op.canvas->picture(r, picture, &op.clip);
    return TRUE;
}

int CDC::GetDeviceCaps(int nIndex) const {
    // The answers describe the screen whatever the context draws on, so a memory context reports
    // the screen's size, not its bitmap's.
    const kv::ScreenGeometry m = kv::screen_geometry();
    switch (nIndex) {
    case HORZRES:
        return m.width;
    case VERTRES:
        return m.height;
    case HORZSIZE:
        // Millimetres from pixels: 1920 pixels at 96 dots per inch are 20 inches, or 508 mm.
        return static_cast<int>(std::lround(m.width * 25.4 / m.dpi));
    case VERTSIZE:
        return static_cast<int>(std::lround(m.height * 25.4 / m.dpi));
    case LOGPIXELSX:
    case LOGPIXELSY:
        return m.dpi;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    case NUMCOLORS:
        // The Windows answer for devices with more than 8 bits a pixel, which have no fixed number
        // of colours.
        return -1;
    default:
        return 0;
    }
}
