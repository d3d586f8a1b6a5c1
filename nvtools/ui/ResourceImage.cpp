/*
 * Looks up a picture's bytes in the application's image module and passes them to a decoder. No
 * application, no module, no file and a refused decode all end in the same recording step.
 */
#include "ui/ResourceImage.h"

#include "resources/resources.h"
#include "ui/CKVBaseApp.h"
#include "ui/ResourceMisses.h"

namespace kv::nvui {

bool LoadResourceImage(kv::res::Kind kind, int imageId, const std::function<bool(const BYTE*, size_t)>& decode) {
    if (imageId <= 0) return false;
    CKVBaseApp* app = KVGetApp();
    const HINSTANCE module = app ? app->GetResourceHandleImage() : nullptr;
    const BYTE* data = nullptr;
    size_t size = 0;
    // The order matters: decode runs only after find_file has succeeded with data and size.
    if (module && kv::res::find_file(module, kind, static_cast<UINT>(imageId), data, size) && decode(data, size))
        return true;
    RecordMissingImage(imageId);
    return false;
}

bool LoadResourceImage(int imageId, kv::draw::PngPicture& picture) {
    return LoadResourceImage(kv::res::Kind::Image, imageId,
                             [&picture](const BYTE* data, size_t size) { return picture.load(data, size); });
}

}  // namespace kv::nvui
