// The picture a button shows while disabled, by its number in the image module.
#pragma once

class CCeButtonST;

namespace kv::nvui {

// Gives button the picture `imageId` to show while disabled, side in design
// pixels (scaled for the display). 0, or a number the module lacks (recorded
// as missing), leaves the button greying its own picture.
void SetDisabledImage(CCeButtonST& button, int imageId, int side);

}  // namespace kv::nvui
