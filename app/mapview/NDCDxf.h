// Reads an ASCII DXF drawing into the job's background layers: one layer
// object per DXF layer, and the layer's points, lines, polylines, arcs and
// texts drawn into its segment with their exact coordinates kept, so that
// the surveyor can pick them into the job.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "core/CString.h"

class DXFCollectionKV;
class DXFObjectKV;

class NDCDxf {
public:
    // Files larger than this are refused (bytes).
    static constexpr long long kMaxFileBytes = 256LL << 20;
    // Vertices of one polyline taken at most; the rest are dropped.
    static constexpr int kMaxVertices = 1 << 20;

    // layers: the collection the layers go into (owns this reader).
    explicit NDCDxf(DXFCollectionKV* layers);

    // Reads the file: every layer of the layer table (and every other layer
    // an entity names) through DXFCollectionKV::AddLayer, the entities into
    // their layer's segment, then each layer's colour and visibility. 1 when
    // read (a file cut short keeps what it held); 0 with the reason in
    // GetLastError for a file that cannot be opened, is binary, too large
    // or damaged (what was read before the damage stays).
    int ReadFile(const CString& path);
    const CString& GetLastError() const { return m_error; }
    // What the last ReadFile drew, and the entities it passed over.
    int GetEntityCount() const { return m_entities; }
    int GetSkippedCount() const { return m_skipped; }

private:
    struct Pair {
        int code = 0;
        std::string value;
        int line = 0;  // of the group code, from 1
    };
    struct LayerEntry {
        CString name;
        int colour = 7;
        int flags = 0;
    };

    // Splits the text into group pairs; false (with the error) when a group
    // code does not read.
    bool Tokenise(const std::string& text);
    void ReadLayerTable(std::size_t& at);
    void ReadEntities(std::size_t& at, bool draw);
    // The entity's pairs from at (its 0 pair) to the next 0 pair.
    std::vector<const Pair*> Entity(std::size_t& at) const;
    DXFObjectKV* Layer(const CString& name);
    // A name or text of the drawing in its own encoding.
    CString Text(const std::string& bytes) const;
    void Draw(const std::string& kind, const std::vector<const Pair*>& pairs, std::size_t& at);

    DXFCollectionKV* m_layers;
    CString m_path;
    CString m_error;
    std::vector<Pair> m_pairs;
    std::vector<LayerEntry> m_table;
    std::set<std::wstring> m_made;  // layers this read made
    bool m_utf8 = false;
    int m_entities = 0;
    int m_skipped = 0;
};
