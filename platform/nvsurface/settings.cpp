// The surface library's build and contour settings.
#include <cmath>
#include <mutex>

#include "nvsurface/nvsurface.h"
#include "nvsurface/settings.h"

namespace {

// Keeps one process-wide set of build and contour values behind a single mutex. Getters copy a
// value out under it, and a setter whose value fails its check leaves the old one in place without
// telling the caller. The grid size and the mode are checked against each other, so grid mode
// never stands with a cell size of 0.
struct Settings {
    double contourInterval = 2.0;
    double minZ = dmUnsetElevation;
    double gridSize = 0.0;
    double maxSide = 0.0;
    int tinOrGrid = 0;
};

std::mutex& lock() {
    static std::mutex m;
    return m;
}

Settings& settings() {
    static Settings s;
    return s;
}

double get(double Settings::*field) {
    std::lock_guard<std::mutex> guard(lock());
    return settings().*field;
}

// A contour interval of 0 would never end its levels, and a grid of cell 0
// would divide by it: such values are refused like those not a number.
template <class Valid>
void set(double Settings::*field, double value, Valid valid) {
    if (!std::isfinite(value)) return;
    std::lock_guard<std::mutex> guard(lock());
    // The check runs under the lock because the grid size's rule also reads the mode; it must not
    // call a getter, as the mutex is not recursive.
    if (valid(settings(), value)) settings().*field = value;
}

}  // namespace

void nvsurface::resetSettings() {
    std::lock_guard<std::mutex> guard(lock());
    settings() = Settings{};
}

double dmGetContourInterval() { return get(&Settings::contourInterval); }
void dmSetContourInterval(double interval) {
    set(&Settings::contourInterval, interval, [](const Settings&, double v) { return v > 0; });
}
double dmGetMinZ() { return get(&Settings::minZ); }
void dmSetMinZ(double elevation) {
    set(&Settings::minZ, elevation, [](const Settings&, double) { return true; });
}
double dmGetGridSize() { return get(&Settings::gridSize); }
void dmSetGridSize(double size) {
    set(&Settings::gridSize, size, [](const Settings& s, double v) { return v > 0 || (v == 0 && s.tinOrGrid == 0); });
}
double dmGetMaxside() { return get(&Settings::maxSide); }
void dmSetMaxside(double side) {
    set(&Settings::maxSide, side, [](const Settings&, double v) { return v >= 0; });
}

int dmSetTinOrTgrid(int mode) {
    std::lock_guard<std::mutex> guard(lock());
    const int previous = settings().tinOrGrid;
    const int wanted = mode == 0 ? 0 : 1;
    // With grid size 0, mode 5 becomes 1 and is refused, so the mode stays 0; the previous mode is
    // returned either way.
    if (wanted == 0 || settings().gridSize > 0) settings().tinOrGrid = wanted;
    return previous;
}

int dmGetTinOrTgrid() {
    std::lock_guard<std::mutex> guard(lock());
    return settings().tinOrGrid;
}
