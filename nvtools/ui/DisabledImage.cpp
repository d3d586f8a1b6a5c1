#include "ui/DisabledImage.h"

#include "draw/Png.h"
#include "kits/CCeButtonST.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseApp.h"
#include "ui/ResourceImage.h"

namespace kv::nvui {

void SetDisabledImage(CCeButtonST& button, int imageId, int side) {
    kv::draw::PngPicture picture;
    CKVBaseApp* app = KVGetApp();
    if (!app || !LoadResourceImage(imageId, picture)) {
        button.SetDisabledIcon(kv::draw::Image{}, 0, 0);
        return;
    }
    const CHiDpi* dpi = app->GetHiDpi();
    button.SetDisabledIcon(picture.pixels(), dpi ? dpi->ScaleX(side) : side, dpi ? dpi->ScaleY(side) : side);
}

}  // namespace kv::nvui
