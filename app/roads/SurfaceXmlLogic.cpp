/*
 * Pairs a definition's points with the vertices of a library triangulation, then lists the face
 * edges that triangulation lacks. Points go in first, MatchLibraryPoints sorts them and builds
 * both look-ups, AddTriangulationEdges records the library's edges and CollectMissingEdges holds
 * the faces against them. The later steps find points through the look-ups, so without a match
 * before them no edge is recorded at all.
 */
#include "app/roads/SurfaceXmlLogic.h"

#include <algorithm>

#include "kits/CProgressWnd.h"
#include "model/Definition.h"

namespace {

// Exact order by x, then y, then z: the library is handed exactly the
// doubles the definition holds, so equal points compare equal.
bool ComparePointDouble(const CPointDouble* a, const CPointDouble* b)
{
    if (a->x != b->x)
        return a->x < b->x;
    if (a->y != b->y)
        return a->y < b->y;
    return a->z < b->z;
}

bool Cancelled(CProgressWnd* progress) { return progress && !progress->PeekAndPump(); }

}  // namespace

void CLinePtrCollection::Add(CLinePtr* edge)
{
    if (!edge)
        return;
    // The set would swallow a repeated key but the vector would not, so callers ask Contains first
    // to keep GetCount right.
    m_index.insert(Key(edge->first->id, edge->second->id));
    m_edges.emplace_back(edge);
}

void CLinePtrCollection::AddEdge(CPointDouble* a, CPointDouble* b)
{
    // Neighbouring triangles share edges, and this check keeps each of them once.
    if (!a || !b || a->id == b->id || Contains(a->id, b->id))
        return;
    Add(a->id < b->id ? new CLinePtr(a, b) : new CLinePtr(b, a));
}

void CLinePtrCollection::AddTriangle(CPointDouble* a, CPointDouble* b, CPointDouble* c)
{
    AddEdge(a, b);
    AddEdge(b, c);
    AddEdge(c, a);
}

CSurfaceXmlLogic::CSurfaceXmlLogic() = default;

CSurfaceXmlLogic::~CSurfaceXmlLogic() = default;

void CSurfaceXmlLogic::AddPoint(int id, double easting, double northing, double elevation)
{
    m_points.push_back(std::make_unique<CPointDouble>(id, -1, easting, northing, elevation));
}

int CSurfaceXmlLogic::MatchLibraryPoints(int count, const double* x, const double* y, const double* z)
{
    // On 0 the look-ups stay as they were; no points on either side counts as a match.
    if (count < 0 || static_cast<std::size_t>(count) != m_points.size() || (count > 0 && (!x || !y || !z)))
        return 0;
    std::vector<std::unique_ptr<CPointDouble>> library;
    library.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        library.push_back(std::make_unique<CPointDouble>(i, i, x[i], y[i], z[i]));
    auto byCoordinates = [](const std::unique_ptr<CPointDouble>& a, const std::unique_ptr<CPointDouble>& b) {
        return ComparePointDouble(a.get(), b.get());
    };
    // Points are paired by rank in the two sorted lists, so both must hold the same coordinates.
    // With id 10 at x 5, id 11 at x 1 and library vertices 0 at x 1 and 1 at x 5, id 11 gets
    // vertex 0 and id 10 vertex 1. The stable sort pairs points of equal coordinates in the order
    // they came.
    std::stable_sort(m_points.begin(), m_points.end(), byCoordinates);
    std::stable_sort(library.begin(), library.end(), byCoordinates);
    m_byId.clear();
    m_byVertex.clear();
    for (std::size_t i = 0; i < m_points.size(); ++i) {
        m_byId[m_points[i]->id] = i;
        m_byVertex[library[i]->libraryIndex] = i;
        m_points[i]->libraryIndex = library[i]->libraryIndex;
    }
    return 1;
}

int CSurfaceXmlLogic::AddTriangulationEdges(int count, const std::vector<unsigned long>& ringList,
                                            const unsigned long* ringEnds, CProgressWnd* progress)
{
    if (count <= 0 || !ringEnds)
        return 1;
    unsigned long start = 0;
    for (int j = 0; j < count; ++j) {
        // A ring that runs past the list (or backwards) would read beyond
        // what the library gave; it is cut to the list.
        const unsigned long end = std::min<unsigned long>(ringEnds[j], ringList.size());
        if (start < end) {
            CPointDouble* centre = PointAtVertex(j);
            int b = static_cast<int>(ringList[start]);
            for (unsigned long k = start + 1; k < end; ++k) {
                if (Cancelled(progress))
                    return 0;
                const int c = static_cast<int>(ringList[k]);
                // A ring 4, 7, 9 around j gives the triangles j-4-7 and j-7-9; 9 and 4 are not
                // joined unless the ring repeats 4 at its end. A vertex without a point drops its
                // own edges, while the edge between the other two still counts.
                m_triangulation.AddTriangle(centre, PointAtVertex(b), PointAtVertex(c));
                b = c;
            }
        }
        // With ends 4, 2, 7 the second ring is empty and the third starts at 4, not at 2.
        start = std::max(start, end);
    }
    return 1;
}

int CSurfaceXmlLogic::CollectMissingEdges(Definition* definition, CProgressWnd* progress)
{
    if (!definition)
        return 0;
    FacesCollection& lists = definition->Faces();
    POSITION pos = lists.GetStartPosition();
    if (!pos)
        return 0;
    CString name;
    Faces* faces = nullptr;
    lists.GetNextAssoc(pos, name, faces);
    if (!faces || !faces->FListStart())
        return 0;
    int a = 0, b = 0, c = 0;
    while (true) {
        if (Cancelled(progress)) {
            m_missing.Clear();
            return 0;
        }
        if (!faces->GetNextFList(&a, &b, &c, nullptr))
            break;
        const int corners[3][2] = {{a, b}, {b, c}, {c, a}};
        for (const auto& edge : corners) {
            // Both collections are keyed by definition identifiers, since PointAtVertex returns
            // definition points, so face corners can be looked up directly.
            const int lo = std::min(edge[0], edge[1]);
            const int hi = std::max(edge[0], edge[1]);
            if (lo == hi || m_triangulation.Contains(lo, hi) || m_missing.Contains(lo, hi))
                continue;
            CPointDouble* first = PointById(lo);
            CPointDouble* second = PointById(hi);
            // A face naming a point the definition lacks has no edge to force.
            if (first && second)
                m_missing.Add(new CLinePtr(first, second));
        }
    }
    return m_missing.GetCount();
}

CPointDouble* CSurfaceXmlLogic::PointById(int id) const
{
    const auto it = m_byId.find(id);
    return it == m_byId.end() ? nullptr : m_points[it->second].get();
}

CPointDouble* CSurfaceXmlLogic::PointAtVertex(int vertex) const
{
    const auto it = m_byVertex.find(vertex);
    return it == m_byVertex.end() ? nullptr : m_points[it->second].get();
}
