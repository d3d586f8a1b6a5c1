// Finds the face edges of a LandXML surface definition that the surface
// library's own triangulation of the same points lacks, so that they can be
// forced into it as break lines and the library's surface keeps the
// LandXML triangles.
#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

class CProgressWnd;
class Definition;

// A point of the definition (its LandXML identifier) or of the library (its
// vertex index), easting x, northing y, elevation z in job units.
class CPointDouble {
public:
    CPointDouble(int id, int libraryIndex, double x, double y, double z)
        : id(id), libraryIndex(libraryIndex), x(x), y(y), z(z) {}
    virtual ~CPointDouble() = default;
    int id;
    int libraryIndex;  // -1 until matched
    double x, y, z;
};

// One undirected edge; the point with the smaller identifier first. Does
// not own its points.
class CLinePtr {
public:
    CLinePtr(CPointDouble* a, CPointDouble* b) : first(a), second(b) {}
    virtual ~CLinePtr() { first = second = nullptr; }
    bool Joins(int a, int b) const
    {
        return (first->id == a && second->id == b) || (first->id == b && second->id == a);
    }
    CPointDouble* first;
    CPointDouble* second;
};

// Owned edges in insertion order, with a look-up by their two identifiers.
class CLinePtrCollection {
public:
    virtual ~CLinePtrCollection() = default;
    bool Contains(int a, int b) const { return m_index.count(Key(a, b)) != 0; }
    // Takes the edge.
    void Add(CLinePtr* edge);
    // The edges a-b, b-c and c-a, each when both its points exist, they
    // differ and the edge is not held yet.
    void AddTriangle(CPointDouble* a, CPointDouble* b, CPointDouble* c);
    int GetCount() const { return static_cast<int>(m_edges.size()); }
    // Deletes every edge.
    void Clear()
    {
        m_index.clear();
        m_edges.clear();
    }
    CLinePtr* GetAt(int index) const { return m_edges[static_cast<std::size_t>(index)].get(); }

private:
    static std::uint64_t Key(int a, int b)
    {
        const std::uint32_t lo = static_cast<std::uint32_t>(a < b ? a : b);
        const std::uint32_t hi = static_cast<std::uint32_t>(a < b ? b : a);
        return (std::uint64_t(lo) << 32) | hi;
    }
    void AddEdge(CPointDouble* a, CPointDouble* b);

    std::vector<std::unique_ptr<CLinePtr>> m_edges;
    std::unordered_set<std::uint64_t> m_index;
};

class CSurfaceXmlLogic {
public:
    CSurfaceXmlLogic();
    virtual ~CSurfaceXmlLogic();
    CSurfaceXmlLogic(const CSurfaceXmlLogic&) = delete;
    CSurfaceXmlLogic& operator=(const CSurfaceXmlLogic&) = delete;

    // A definition point, in the definition's order (job units).
    void AddPoint(int id, double easting, double northing, double elevation);
    // Pairs every definition point with the library vertex of exactly the
    // same coordinates. 0 when the counts differ.
    int MatchLibraryPoints(int count, const double* x, const double* y, const double* z);
    // The library's triangles from its neighbour rings (the ring of vertex
    // j from ringEnds[j - 1], 0 for j = 0, to just before ringEnds[j]). 0
    // when the user cancelled in the progress window (may be null).
    int AddTriangulationEdges(int count, const std::vector<unsigned long>& ringList, const unsigned long* ringEnds,
                              CProgressWnd* progress);
    // Collects the edges of the definition's first face list missing from
    // the library's triangles, each once; their count. A cancel leaves none
    // collected and gives 0.
    int CollectMissingEdges(Definition* definition, CProgressWnd* progress);
    // The index-th missing edge, 0 <= index < CollectMissingEdges' count.
    CLinePtr* GetMissingEdge(int index) const { return m_missing.GetAt(index); }
    int GetMissingCount() const { return m_missing.GetCount(); }

    // The point of a LandXML identifier, or of a library vertex; null when
    // none is known.
    CPointDouble* PointById(int id) const;
    CPointDouble* PointAtVertex(int vertex) const;

private:
    std::vector<std::unique_ptr<CPointDouble>> m_points;
    std::unordered_map<int, std::size_t> m_byId;
    std::unordered_map<int, std::size_t> m_byVertex;
    CLinePtrCollection m_triangulation;
    CLinePtrCollection m_missing;
};
