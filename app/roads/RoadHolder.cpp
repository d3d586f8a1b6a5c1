#include "app/roads/RoadHolder.h"

#include "app/project/AlignmentKV.h"

#include <algorithm>
#include <vector>

namespace {

// User-interface thread only, as every road dialog. Never destroyed: the
// application's own holders (its staking manager) and the job document's
// roads go after every function's static, and still reach the list.
std::vector<RoadHolder*>& Holders()
{
    static auto* holders = new std::vector<RoadHolder*>();
    return *holders;
}

}  // namespace

RoadHolder::RoadHolder()
{
    Holders().push_back(this);
}

RoadHolder::~RoadHolder()
{
    auto& holders = Holders();
    holders.erase(std::remove(holders.begin(), holders.end(), this), holders.end());
}

void RoadHolder::ForgetEverywhere(const AlignmentKV* alignment)
{
    // A copy: a holder may go while it is told.
    const std::vector<RoadHolder*> holders = Holders();
    for (RoadHolder* holder : holders)
        if (std::find(Holders().begin(), Holders().end(), holder) != Holders().end())
            holder->ForgetAlignment(alignment);
}

void RoadHolder::ForgetSurfaceEverywhere(const Surface* surface)
{
    if (!surface)
        return;
    AlignmentKV::ForgetRoadSurface(surface);
    const std::vector<RoadHolder*> holders = Holders();
    for (RoadHolder* holder : holders)
        if (std::find(Holders().begin(), Holders().end(), holder) != Holders().end())
            holder->ForgetSurface(surface);
}
