/*
 * Turns a camera into an orthonormal right, up and forward frame once, in the constructor, and
 * maps points between world, window and pixel coordinates with it. Offsets across the view are
 * measured from the target and depth from the camera position, so a point at the target's depth
 * has scale 1 in both projections. That is why WindowToWorld undoes WorldToWindow on the target
 * plane without knowing the projection. ObjectToWindow folds an affine modelling matrix into the
 * same mapping, and the pixel methods need only the window size.
 */
#include "nvgraphics/CameraSpace.h"

#include <algorithm>
#include <cmath>

#include "nvgraphics/GraphicsDatabase.h"
#include "nvgraphics/TextFold.h"

namespace nvgraphics {

namespace {

void Cross(const double* a, const double* b, double* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}
double Normalise(double* v)
{
    const double l = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (l > 0)
        for (int i = 0; i < 3; ++i) v[i] /= l;
    return l;
}

}  // namespace

std::optional<Space> SpaceByName(std::string_view name)
{
    const std::string folded = detail::FoldCase(detail::Trim(name));
    if (folded == "object") return Space::Object;
    if (folded == "world") return Space::World;
    if (folded == "local window") return Space::LocalWindow;
    if (folded == "local pixels") return Space::LocalPixels;
    return std::nullopt;
}

// Sizes below 1 become 1, which keeps PixelsToWindow from dividing by zero.
CameraSpace::CameraSpace(const Camera& c, int widthPixels, int heightPixels)
    : m_width(std::max(1, widthPixels)), m_height(std::max(1, heightPixels))
{
    for (int i = 0; i < 3; ++i) {
        m_t[i] = c.target[static_cast<std::size_t>(i)];
        m_p[i] = c.position[static_cast<std::size_t>(i)];
        m_f[i] = m_t[i] - m_p[i];
    }
    m_focus = Normalise(m_f);
    // A camera sitting on its target has no direction, so it looks down -z with a focus of 1; a
    // focus of 0 would shrink every perspective point to the centre.
    if (m_focus == 0) {
        m_f[0] = m_f[1] = 0;
        m_f[2] = -1;
        m_focus = 1;
    }
    const double up[3] = {c.up[0], c.up[1], c.up[2]};
    Cross(m_f, up, m_r);
    if (Normalise(m_r) == 0) {
        // An up vector along the viewing direction: any perpendicular does.
        const double alt[3] = {0, std::fabs(m_f[2]) < 0.9 ? 0.0 : 1.0, std::fabs(m_f[2]) < 0.9 ? 1.0 : 0.0};
        // The substitute is y when the view runs nearly along z and z otherwise, so it can't be
        // parallel to the view and the cross product keeps a length.
        Cross(m_f, alt, m_r);
        Normalise(m_r);
    }
    // Both inputs are unit length and perpendicular, so no normalising is needed. Looking along
    // (0,0,-1) with up (0,1,0) gives right (1,0,0) and up (0,1,0).
    Cross(m_r, m_f, m_u);
    m_halfWidth = c.width > 0 ? c.width / 2 : 0.5;
    m_halfHeight = c.height > 0 ? c.height / 2 : 0.5;
    m_perspective = c.projection == Projection::Perspective;
}

bool CameraSpace::WorldToWindow(double x, double y, double z, double& wx, double& wy, double& depth) const
{
    const double d[3] = {x - m_t[0], y - m_t[1], z - m_t[2]};
    depth = (x - m_p[0]) * m_f[0] + (y - m_p[1]) * m_f[1] + (z - m_p[2]) * m_f[2];
    double scale = 1.0;
    if (m_perspective) {
        if (depth <= 1e-9) return false;
        // With focus 10 and half width 5, a point 5 to the right lands at wx 1 at depth 10 but at
        // 0.5 at depth 20.
        scale = m_focus / depth;
    }
    wx = (d[0] * m_r[0] + d[1] * m_r[1] + d[2] * m_r[2]) * scale / m_halfWidth;
    wy = (d[0] * m_u[0] + d[1] * m_u[1] + d[2] * m_u[2]) * scale / m_halfHeight;
    return std::isfinite(wx) && std::isfinite(wy);
}

void CameraSpace::WindowToWorld(double wx, double wy, double& x, double& y, double& z) const
{
    const double sx = wx * m_halfWidth, sy = wy * m_halfHeight;
    x = m_t[0] + sx * m_r[0] + sy * m_u[0];
    y = m_t[1] + sx * m_r[1] + sy * m_u[1];
    z = m_t[2] + sx * m_r[2] + sy * m_u[2];
}

std::optional<WindowMap> CameraSpace::ObjectToWindow(const Matrix4& modelling) const
{
    const auto& m = modelling.m;
    // The bottom row must be exactly 0 0 0 1, since a linear map can't express a division by w or
    // by depth.
    if (m_perspective || m[12] != 0 || m[13] != 0 || m[14] != 0 || m[15] != 1) return std::nullopt;
    WindowMap map;
    for (int j = 0; j < 4; ++j) {
        double x = 0, y = 0;
        for (int i = 0; i < 3; ++i) {
            // Columns 0 to 2 give the factors for object x, y and z; column 3 is the constant
            // term, so the target is subtracted only there.
            const double a = m[static_cast<std::size_t>(i * 4 + j)] - (j == 3 ? m_t[i] : 0.0);
            x += m_r[i] * a;
            y += m_u[i] * a;
        }
        map.x[j] = x / m_halfWidth;
        map.y[j] = y / m_halfHeight;
    }
    return map;
}

void CameraSpace::WindowToPixels(double wx, double wy, double& px, double& py) const
{
    // At width 200, wx -1, 0 and 1 give pixels 0, 100 and 200; y is flipped because pixels count
    // downwards.
    px = (wx + 1.0) / 2.0 * m_width;
    py = (1.0 - wy) / 2.0 * m_height;
}

void CameraSpace::PixelsToWindow(double px, double py, double& wx, double& wy) const
{
    wx = px / m_width * 2.0 - 1.0;
    wy = 1.0 - py / m_height * 2.0;
}

}  // namespace nvgraphics
