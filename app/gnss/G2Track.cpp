// The GNSS monitor thread's requests to the user-interface thread: the
// tracked position on the map, panning to it and automatic recording.
#include "app/core/KestrovaApp.h"
#include "app/gnss/G2.h"
#include "app/gnss/G2Data.h"
#include "app/mapview/NDCView.h"

namespace {
NDCView* MapView()
{
    auto* app = dynamic_cast<CKestrovaApp*>(AfxGetApp());
    return app ? app->GetNDCView() : nullptr;
}
}  // namespace

int G2::GetData(G2Data& out) const
{
    if (!m_driver)
        return 0;
    // The drivers of this build publish no position yet.
    out = G2Data{};
    return 1;
}

void G2::OnSetTrack(const G2Data& data)
{
    if (!data.valid)
        return;
    if (NDCView* map = MapView())
        map->UpdateTrackedPosition(data.north, data.east, data.elevation, data.speed, data.heading);
}

int G2::PanToPosition()
{
    G2Data data;
    if (!GetData(data) || !data.valid)
        return 0;
    NDCView* map = MapView();
    if (!map)
        return 0;
    map->CenterOn(data.east, data.north);
    return 1;
}

int G2::AutoRecord()
{
    G2Data data;
    // Nothing is recorded without a position.
    if (!GetData(data) || !data.valid)
        return 0;
    return 0;
}
