// Copies a file kept in the instrument's memory (scan data) into a folder
// of the job: the instrument prepares it, it is fetched block by block as
// hexadecimal text and written behind a cancellable progress window.
#pragma once

#include "core/CString.h"

class T2;

// The decoded bytes of the block the instrument sent last.
struct TesselBlockBuffer {
    static constexpr int kCapacity = 3600;
    unsigned char data[kCapacity] = {};
    unsigned short length = 0;  // highest written position + 1

    void Clear();
    // data[position] := high, low as two hexadecimal digits; a position
    // outside the buffer is ignored.
    void PutHexByte(int position, char high, char low);
    // Decodes a block's text two characters at a time (an odd last one
    // pairs with a zero); false when it does not fit the buffer.
    bool Decode(const char* text, size_t length);
};

class CFileTransferTessel {
public:
    explicit CFileTransferTessel(T2* driver) : m_driver(driver) {}
    virtual ~CFileTransferTessel() = default;

    // Fetches the instrument's file into folder. 1 when the file came whole,
    // or the user cancelled or declined to overwrite; 0 with the reason in
    // error (when given) otherwise. A file that did not come whole is not
    // left behind.
    int Download(int device, const CString& fileName, int fileType, const CString& folder, CString* error);

    // '1'-'9', 'A'-'F', 'a'-'f' their values; anything else 0.
    static int HexDigitValue(char c);
    // The progress bar's step for a number of blocks.
    static int ProgressStep(int blocks);

    // The block size asked for (bytes) and the waits (seconds) for the
    // instrument to prepare the file.
    static constexpr int kBlockSize = 1800;
    static constexpr int kOpenWaitSeconds = 1000;

private:
    T2* m_driver;
};
