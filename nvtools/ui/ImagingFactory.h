// The imaging service that decodes the PNG pictures of buttons, dialog
// headers and the keypad into 32-bit pixels for drawing.
#pragma once

#include <cstdint>

#include "core/wintypes.h"

#ifndef S_OK
typedef LONG HRESULT;
#define S_OK ((HRESULT)0L)
#define E_FAIL ((HRESULT)0x80004005L)
#define E_INVALIDARG ((HRESULT)0x80070057L)
#define E_OUTOFMEMORY ((HRESULT)0x8007000EL)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#endif

struct ImageInfo {
    UINT Width = 0;   // pixels
    UINT Height = 0;  // pixels
};

// A decoded picture, counted by references: the last Release deletes it.
class IImage {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    virtual HRESULT GetImageInfo(ImageInfo* info) = 0;
    // Width × Height pixels, rows from the top, each 0xAARRGGBB with its
    // colour not premultiplied by alpha.
    virtual const std::uint32_t* GetPixels() const = 0;

protected:
    virtual ~IImage() = default;
};

class IImagingFactory {
public:
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;
    // Decodes the PNG bytes: S_OK and a new image (one reference held by the
    // caller), or a failure and *image null.
    virtual HRESULT CreateImageFromBuffer(const void* buffer, UINT size, IImage** image) = 0;
    // The same for a file (path in UTF-8 on disk).
    virtual HRESULT CreateImageFromFile(const wchar_t* path, IImage** image) = 0;

protected:
    virtual ~IImagingFactory() = default;
};

// A new factory with one reference; null when none can be made.
IImagingFactory* KVCreateImagingFactory();
