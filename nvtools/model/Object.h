// The base of every element of the job document: parent link, element type,
// 3D segment key, display and load flags, and the virtual operations through
// which the program writes, validates, edits, describes, draws and caches an
// element without knowing its class.
#pragma once

#include <cstdint>

#include <expat.h>

#include "core/CString.h"
#include "core/wintypes.h"

class FStream;
class CGridCtrl;

// Index of an element's name in the element-name table of the program's
// LandXML reader.
typedef int LandXMLElemType;
// The element type of an element that has none of its own.
inline constexpr LandXMLElemType kLandXMLElemNone = 71;

class Object {
public:
    // Bits of the load-flag word.
    enum LoadFlag : std::uint32_t {
        kLoadNDC = 0x1,
        kLoadDB = 0x2,
        kLoadCache = 0x4,
        kIsLoadedNDC = 0x8,
        kIsLoadedDB = 0x10,
        kIsLoadedCache = 0x20,
        kLoadScan = 0x80,
        kEdgesVisible = 0x200,
        kIsSelected = 0x400,
        kIsVisible = 0x800,
        kFacesVisible = 0x1000,
        kLinesVisible = 0x2000,
        kMarkersVisible = 0x4000,
        kTextVisible = 0x8000,
    };
    // loadNDC, loadCache and isVisible.
    static constexpr std::uint32_t kDefaultLoadFlags = 0x805;

    // parent: the owning element (not owned), may be null.
    explicit Object(Object* parent);
    // Copies every field: the copy has the same parent and the same 3D
    // segment.
    Object(const Object& other);
    Object& operator=(const Object& other);
    // Releases nothing: the 3D segment, the parent and the current
    // sub-element stay as they are.
    virtual ~Object();

    // ---- The element's virtual operations.

    // Writes the element as XML; the base writes nothing.
    virtual void toXml(FStream& out);
    // 1 when the element is complete and consistent; the base answers 1.
    virtual int IsValid();
    // A click in an editing grid (row, column: cells); 1 when handled. The
    // base does not handle it.
    virtual int OnGridClick(CGridCtrl* grid, int row, int col);
    // A value given back by an input the element asked for; the base ignores
    // it.
    virtual void InputCallback(int code, void* data, LONG lParam, DWORD wParam);
    // The heads-up text describing the element; the base asks its parent and
    // leaves the text as it is when there is none.
    virtual void getHUDInfo(CString& info);
    // Creates the element's 3D segment as an unnamed subsegment of its
    // parent's (name: not used by the base). Does nothing when there is no
    // parent or the parent has no segment.
    virtual void CreateNDCSegment(const wchar_t* name);
    // Sets loadNDC and loadCache.
    virtual void CacheLoad();
    // Inverts isLoadedCache.
    virtual void CacheUnload();

    // ---- Fields.
    LandXMLElemType getType() const { return m_type; }
    void setType(LandXMLElemType type) { m_type = type; }
    Object* getParent() const { return m_parent; }
    void setParent(Object* parent) { m_parent = parent; }
    Object* getCurrent() const { return m_current; }
    void setCurrent(Object* current) { m_current = current; }
    // The key of the element's segment in the graphics database; 0: none.
    long getNDCkey() const { return m_ndcKey; }
    void setNDCkey(long key) { m_ndcKey = key; }

    // ---- The load-flag word. The queries answer non-zero when the bit is
    // set; isVisible and the part-visibility queries answer exactly 0 or 1.
    void setLoadFlag(int flags) { m_loadFlags = static_cast<std::uint32_t>(flags); }
    int loadAny() const { return static_cast<int>(m_loadFlags); }
    int loadNDC() const { return Bit(kLoadNDC); }
    int isLoadedNDC() const { return Bit(kIsLoadedNDC); }
    int loadDB() const { return Bit(kLoadDB); }
    int isLoadedDB() const { return Bit(kIsLoadedDB); }
    int loadCache() const { return Bit(kLoadCache); }
    int isLoadedCache() const { return Bit(kIsLoadedCache); }
    int loadScan() const { return Bit(kLoadScan); }
    int isSelected() const { return Bit(kIsSelected); }
    int isVisible() const { return Bit(kIsVisible) ? 1 : 0; }
    int facesVisible() const { return Bit(kFacesVisible) ? 1 : 0; }
    int linesVisible() const { return Bit(kLinesVisible) ? 1 : 0; }
    int edgesVisible() const { return Bit(kEdgesVisible) ? 1 : 0; }
    int markersVisible() const { return Bit(kMarkersVisible) ? 1 : 0; }
    int textVisible() const { return Bit(kTextVisible) ? 1 : 0; }

    // These change the word only, never the 3D segment. The resets of
    // isLoadedNDC, isLoadedCache and isSelected invert their bit (callers
    // call them while it is set); the part-visibility resets clear theirs.
    void setNDC() { m_loadFlags |= kIsLoadedNDC; }
    void resetNDC() { m_loadFlags ^= kIsLoadedNDC; }
    void setCache() { m_loadFlags |= kIsLoadedCache; }
    void resetCache() { m_loadFlags ^= kIsLoadedCache; }
    void setSelected() { m_loadFlags |= kIsSelected; }
    void resetSelected() { m_loadFlags ^= kIsSelected; }
    void setFacesVisible() { m_loadFlags |= kFacesVisible; }
    void resetFacesVisible() { m_loadFlags &= ~std::uint32_t(kFacesVisible); }
    void setLinesVisible() { m_loadFlags |= kLinesVisible; }
    void resetLinesVisible() { m_loadFlags &= ~std::uint32_t(kLinesVisible); }
    void setEdgesVisible() { m_loadFlags |= kEdgesVisible; }
    void resetEdgesVisible() { m_loadFlags &= ~std::uint32_t(kEdgesVisible); }
    void setMarkersVisible() { m_loadFlags |= kMarkersVisible; }
    void resetMarkersVisible() { m_loadFlags &= ~std::uint32_t(kMarkersVisible); }
    void setTextVisible() { m_loadFlags |= kTextVisible; }
    void resetTextVisible() { m_loadFlags &= ~std::uint32_t(kTextVisible); }

    // Set (or invert) isVisible, then bring the 3D segment in line.
    void setVisible();
    void resetVisible();
    // Brings the 3D segment's visibility in line with the flags; nothing
    // when the element has no segment.
    void UpdateVisibility();

    // ---- The dirty word: bit 0 marks a changed element; resetDirty inverts
    // it.
    void markDirty() { m_dirty |= 1u; }
    int isDirty() const { return static_cast<int>(m_dirty & 1u); }
    void resetDirty() { m_dirty ^= 1u; }

    // Looks up an attribute in the list the XML parser hands to a start
    // handler (name and value in turn, UTF-8, ending with a null name). The
    // first attribute whose name equals `name` without regard to case gives
    // its value to `value` and the answer 1; without one the answer is 0 and
    // `value` is left as it was.
    static int xmlGetAttr(CString& value, const wchar_t* name, const XML_Char** atts);

private:
    int Bit(std::uint32_t bit) const { return static_cast<int>(m_loadFlags & bit); }

    // Pointers first, then the 32-bit words, so that no padding is carried
    // by every element of a large job.
    Object* m_current = nullptr;
    Object* m_parent = nullptr;
    long m_ndcKey = 0;
    std::int32_t m_reserved = 0;
    std::uint32_t m_loadFlags = kDefaultLoadFlags;
    std::uint32_t m_dirty = 0;
    LandXMLElemType m_type = kLandXMLElemNone;
};
