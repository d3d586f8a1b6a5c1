// The surface library's build and contour settings.
#include <cmath>
#include <mutex>

#include "nvsurface/nvsurface.h"

namespace {

struct Settings {
    double contourInterval = 2.0;
    double minZ = -100.0;
    double gridSize = 0.0;
    double maxSide = 0.0;
    int tinOrGrid = 0;
};

std::mutex& lock()
{
    static std::mutex m;
    return m;
}

Settings& settings()
{
    static Settings s;
    return s;
}

double get(double Settings::*field)
{
    std::lock_guard<std::mutex> guard(lock());
    return settings().*field;
}

void set(double Settings::*field, double value)
{
    if (!std::isfinite(value))
        return;
    std::lock_guard<std::mutex> guard(lock());
    settings().*field = value;
}

}  // namespace

double dmGetContourInterval() { return get(&Settings::contourInterval); }
void dmSetContourInterval(double interval) { set(&Settings::contourInterval, interval); }
double dmGetMinZ() { return get(&Settings::minZ); }
void dmSetMinZ(double elevation) { set(&Settings::minZ, elevation); }
double dmGetGridSize() { return get(&Settings::gridSize); }
void dmSetGridSize(double size) { set(&Settings::gridSize, size); }
double dmGetMaxside() { return get(&Settings::maxSide); }
void dmSetMaxside(double side) { set(&Settings::maxSide, side); }

int dmSetTinOrTgrid(int mode)
{
    std::lock_guard<std::mutex> guard(lock());
    const int previous = settings().tinOrGrid;
    settings().tinOrGrid = mode == 0 ? 0 : 1;
    return previous;
}

int dmGetTinOrTgrid()
{
    std::lock_guard<std::mutex> guard(lock());
    return settings().tinOrGrid;
}
