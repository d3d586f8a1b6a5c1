/*
 * Gives a surface's break lines a numbered drawing segment and keeps the shown and loaded flags in
 * step with it. The number is fixed at construction, so the segment name stays the same for the
 * element's lifetime.
 */
#include "app/project/SourceDataKV.h"

#include <atomic>

#include "app/project/ChainKV.h"
#include "app/project/DesignSegment.h"
#include "app/project/ProjectStrings.h"
#include "model/FStream.h"
#include "ui/CLoadStr.h"

namespace {
// Never decremented: each element of a run gets a segment name of its own.
std::atomic<int> g_created{0};
}  // namespace

SourceDataKV::SourceDataKV(Object* parent)
    : SourceData(parent), m_breakLines(std::make_unique<ChainCollectionKV>()), m_number(++g_created)
{
}

SourceDataKV::~SourceDataKV() = default;

CString SourceDataKV::SegmentName() const
{
    CString name;
    name.Format(CLoadStr(IDS_SOURCE_DATA_SEGMENT), m_number);
    return name;
}

void SourceDataKV::toXml(FStream& out) { out.write(L"<SourceData></SourceData>"); }

void SourceDataKV::CreateSegment()
{
    // The key test keeps a repeated call from making a second segment.
    if (loadNDC() && !getNDCkey())
        CreateNDCSegment(SegmentName().GetString());
}

void SourceDataKV::ShowAfterRead()
{
    if (loadNDC()) {
        setNDC();
        if (!isVisible())
            setVisible();
    }
    if (loadCache())
        setCache();
}

void SourceDataKV::CacheUnload()
{
    m_breakLines->DeleteAll();
    // Without a key no segment was made, so there is nothing to empty.
    if (getNDCkey())
        DesignSegment segment(*this, false);
    Object::CacheUnload();
}
