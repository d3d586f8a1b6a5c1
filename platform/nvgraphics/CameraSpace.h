// The coordinate spaces of a view: a segment's own ("object") coordinates,
// those of the segment holding the camera ("world"), the window from -1 to 1
// with y up ("local window") and the window's pixels with y down ("local
// pixels").
#pragma once

#include <optional>
#include <string_view>

#include "nvgraphics/GraphicsAttributes.h"

namespace nvgraphics {

struct Point3;
struct WindowMap;

enum class Space { Object, World, LocalWindow, LocalPixels };
// "object", "world", "local window", "local pixels"; none for other text.
std::optional<Space> SpaceByName(std::string_view name);

// One camera on a window of a given size in pixels, worked out once: the
// projection of world points into the window and back. The field spans the
// window's -1..1 on both axes (the stretched reading the map draws by).
class CameraSpace {
public:
    CameraSpace(const Camera& camera, int widthPixels, int heightPixels);

    // World point to window -1..1 (x right, y up; z the depth in front of
    // the camera, world units); false behind a perspective camera.
    bool WorldToWindow(double x, double y, double z, double& wx, double& wy, double& depth) const;
    // Window -1..1 to the world point on the plane through the target
    // square to the viewing direction.
    void WindowToWorld(double wx, double wy, double& x, double& y, double& z) const;
    // Window -1..1 to pixels (y down) and back.
    void WindowToPixels(double wx, double wy, double& px, double& py) const;
    void PixelsToWindow(double px, double py, double& wx, double& wy) const;

    // Object coordinates under an affine modelling matrix straight to
    // window -1..1; none for a perspective camera or a matrix that is not
    // affine.
    std::optional<WindowMap> ObjectToWindow(const Matrix4& modelling) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }

private:
    double m_t[3], m_p[3], m_r[3], m_u[3], m_f[3];
    double m_halfWidth, m_halfHeight, m_focus;
    bool m_perspective;
    int m_width, m_height;
};

}  // namespace nvgraphics
