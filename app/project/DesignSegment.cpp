/*
 * Holds an element's segment open for the life of a scope object, and draws point lists into the
 * open segment.
 */
#include "app/project/DesignSegment.h"

#include "app/mapview/NDCModel.h"
#include "model/Object.h"

DesignSegment::DesignSegment(Object& element, bool create)
{
    if (create && !element.getNDCkey())
        element.CreateNDCSegment(L"");
    m_model = NDCModel::Get();
    if (!m_model || !m_model->GetDatabase() || !element.getNDCkey())
        return;
    nvgraphics::GraphicsDatabase* db = m_model->GetDatabase();
    const auto key = static_cast<nvgraphics::Key>(element.getNDCkey());
    if (!db->OpenSegmentByKey(key))
        return;
    m_open = true;
    // Emptied only after the open succeeded, so a failed open leaves the old drawing.
    db->FlushGeometry(key);
}

DesignSegment::~DesignSegment()
{
    // Closes only what the constructor opened, which keeps opens and closes paired.
    if (m_open)
        m_model->GetDatabase()->CloseSegment();
}

void DrawPolyline(const std::vector<Pnt>& points, int shift)
{
    NDCModel* model = NDCModel::Get();
    if (!model)
        return;
    // Four points give three pieces; one or none draws nothing.
    for (std::size_t i = 1; i < points.size(); ++i)
        model->InsertLine(points[i - 1], points[i], shift);
}
