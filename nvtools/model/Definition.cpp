/*
 * Writes a surface's triangulation as LandXML, reads the attributes of its start tag and hands out
 * its faces one by one. A face holds only point ids, so writing the faces depends on the points
 * being there. OnStartElement runs before OnEndElement, which marks the data loaded; CacheUnload
 * acts only on data so marked. FListStart must come before GetNextFList, as both move one cursor
 * kept in the list.
 */
#include "model/Definition.h"

#include <algorithm>

#include "core/tformat.h"
#include "model/EnumTypes.h"
#include "model/LXPnts.h"
#include "model/XmlAttr.h"

F::~F() = default;

Faces::Faces() : Object(nullptr) { setLoadFlag(kLoadCache); }

Faces::~Faces() = default;

void Faces::toXml(FStream& out) {
    bool any = false;
    // Looks ahead for one usable face, since a start tag already written could not be taken back.
    for (POSITION pos = m_faces.GetHeadPosition(); pos && !any;) {
        const F* face = m_faces.GetNext(pos);
        any = face && face->GetSize() >= 3;
    }
    if (!any) return;
    xmlattr::startTag(out, L"Faces");
    if (!m_name.IsEmpty()) xmlattr::text(out, L"name", m_name);
    if (!m_desc.IsEmpty()) xmlattr::text(out, L"desc", m_desc);
    if (m_state > 0 && m_state < EnumStateType::m_kNumValues) xmlattr::word<EnumStateType>(out, L"state", m_state);
    out.write(L">");
    for (POSITION pos = m_faces.GetHeadPosition(); pos;) {
        const F* face = m_faces.GetNext(pos);
        if (!face || face->GetSize() < 3) continue;
        CString ids;
        // Ids past the fourth are dropped: a face of five is written with its first four.
        const int n = std::min<int>(static_cast<int>(face->GetSize()), 4);
        for (int i = 0; i < n; ++i) {
            CString one;
            one.Format(i ? L" %u" : L"%u", face->GetAt(i));
            ids += one;
        }
        out.write(L"<F");
        if (face->isInvisible()) out.write(L" i=\"1\"");
        if (face->neighbourCount() > 0) {
            CString list;
            // A 0 is written too, so each entry keeps its side: 4, 0, 6 gives "4 0 6".
            for (int k = 0; k < face->neighbourCount(); ++k) {
                CString one;
                one.Format(k ? L" %u" : L"%u", face->neighbour(k));
                list += one;
            }
            out.write(L" n=\"");
            out.write(list.GetString());
            out.write(L"\"");
        }
        // 0 is a value and is written as b="0"; only -1 leaves the attribute out.
        if (face->breaklineSides() >= 0) {
            CString sides;
            sides.Format(L" b=\"%d\"", face->breaklineSides());
            out.write(sides.GetString());
        }
        out.write(L">");
        out.write(ids.GetString());
        out.write(L"</F>");
    }
    out.write(L"</Faces>");
}

int Faces::FListStart() {
    // The cursor belongs to the list, so a second walk restarts one still under way.
    m_cursor = m_faces.GetHeadPosition();
    return m_cursor ? 1 : 0;
}

int Faces::GetNextFList(int* a, int* b, int* c, int* d) {
    while (m_cursor) {
        // GetNext moves the cursor on before the face is tested, so a skipped face cannot stall
        // the loop.
        const F* face = m_faces.GetNext(m_cursor);
        if (!face || face->GetSize() < 3 || face->isInvisible()) continue;
        if (a) *a = static_cast<int>(face->GetAt(0));
        if (b) *b = static_cast<int>(face->GetAt(1));
        if (c) *c = static_cast<int>(face->GetAt(2));
        // The result is 1 with or without a fourth id, so only a value put in d beforehand tells
        // the two apart.
        if (face->GetSize() > 3 && d) *d = static_cast<int>(face->GetAt(3));
        return 1;
    }
    return 0;
}

Definition::Definition(Object* parent)
    : Object(nullptr),
      m_faces(std::make_unique<FacesCollection>()),
      m_features(std::make_unique<FeatureCollection>()) {
    setParent(parent);
    setLoadFlag(kLoadScan);
}

Definition::~Definition() {
    delete m_points;
    m_points = nullptr;
}

void Definition::toXml(FStream& out) {
    xmlattr::startTag(out, L"Definition");
    if (m_surfType.has) xmlattr::word<EnumSurfTypeEnum>(out, L"surfType", m_surfType.value);
    if (m_area2DSurf.has) xmlattr::real(out, L"area2DSurf", m_area2DSurf.value);
    if (m_area3DSurf.has) xmlattr::real(out, L"area3DSurf", m_area3DSurf.value);
    if (m_elevMax.has) xmlattr::real(out, L"elevMax", m_elevMax.value);
    if (m_elevMin.has) xmlattr::real(out, L"elevMin", m_elevMin.value);
    out.write(L">");
    // Faces name their points by id: without the points they are not written.
    if (m_points) {
        m_points->toXml(out);
        m_faces->toXml(out);
    }
    m_features->toXml(out);
    xmlattr::endTag(out, L"Definition");
}

void Definition::CacheUnload() {
    if (!isLoadedCache()) return;
    delete m_points;
    // Cleared so that the destructor does not delete the points again.
    m_points = nullptr;
    resetCache();
}

void Definition::OnStartElement(const XML_Char** atts) {
    CString text;
    double value = 0.0;
    // A leading number is enough: 12.5m reads as 12.5, while text without one leaves the attribute
    // as it was.
    if (xmlGetAttr(text, L"area2DSurf", atts) && _stscanf(text, L"%lf", &value) == 1) setArea2DSurf(value);
    if (xmlGetAttr(text, L"area3DSurf", atts) && _stscanf(text, L"%lf", &value) == 1) setArea3DSurf(value);
    if (xmlGetAttr(text, L"elevMax", atts) && _stscanf(text, L"%lf", &value) == 1) setElevMax(value);
    if (xmlGetAttr(text, L"elevMin", atts) && _stscanf(text, L"%lf", &value) == 1) setElevMin(value);
    if (xmlGetAttr(text, L"surfType", atts)) {
        // TIN gives 1 and is stored; tin matches no word, gives -1 and changes nothing.
        const int type = EnumSurfTypeEnum::parseString(text);
        if (type >= 0) setSurfType(type);
    }
    if (loadNDC() && getNDCkey() == 0) CreateNDCSegment(L"definition");
}

void Definition::OnEndElement() {
    if (loadCache()) setCache();
    if (loadNDC()) setNDC();
}
