// How a map view's camera field follows its window's size.
#pragma once

class NDCView;

namespace kv::mapview {

// A pixel of the view was read as a place on the map (a tap, a pick, a box):
// from now on a resize keeps the ground size of a pixel, so what the
// surveyor tapped stays where it was drawn. Until then a field set by Fit
// keeps the whole field in sight when the window's size changes, as when the
// bars take their room after a project opens.
void MarkPixelRead(const NDCView* view);

}  // namespace kv::mapview
