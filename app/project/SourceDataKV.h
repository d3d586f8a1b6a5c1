// The source data of a surface: its break lines (chains keyed by name), loaded
// and dropped with the surface's data and drawn in a segment of their own.
#pragma once

#include <memory>

#include "app/project/AlignmentCollectionsKV.h"
#include "model/HeaderElements.h"

class SourceDataKV : public SourceData {
public:
    // parent: the surface.
    explicit SourceDataKV(Object* parent);
    SourceDataKV(const SourceDataKV&) = delete;
    SourceDataKV& operator=(const SourceDataKV&) = delete;
    // Deletes the break lines.
    ~SourceDataKV() override;

    ChainCollectionKV& BreakLines() { return *m_breakLines; }
    const ChainCollectionKV& BreakLines() const { return *m_breakLines; }
    // The running number that names this element's segment (1 for the
    // first made in the run).
    int Number() const { return m_number; }
    // The segment's name: "SourceData" with the running number.
    CString SegmentName() const;

    // "<SourceData></SourceData>": the break lines are not written.
    void toXml(FStream& out) override;
    // Makes the segment (when shown in 3D and not made yet).
    void CreateSegment();
    // End of reading: shown and loaded flags.
    void ShowAfterRead();
    // Deletes the break lines and empties the segment; flips the loaded flag.
    void CacheUnload() override;

private:
    std::unique_ptr<ChainCollectionKV> m_breakLines;
    int m_number = 0;
};
