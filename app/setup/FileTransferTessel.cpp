/*
 * Runs one transfer as a fixed conversation: open the file, ask for its blocks by number from 1,
 * then close. Commands and replies pass through the T2 driver, which also holds the return code,
 * the block count and the buffer that the loop reads after each request. The buffer helpers turn
 * pairs of hexadecimal digits into bytes and track how many are filled. Each block is written as
 * it arrives, and a partial file is removed when the loop stops early.
 */
#include "app/setup/FileTransferTessel.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/mainframe/Prompt.h"
#include "app/rawdata/ProjectFiles.h"
#include "app/totalstation/T2.h"
#include "kits/CProgressWnd.h"
#include "ui/CLoadStr.h"

namespace {

constexpr UINT kOverwriteTitle = 16089;
constexpr UINT kOverwriteQuestion = 16090;
constexpr UINT kOpenFailed = 16091;
constexpr UINT kWriteFailed = 16092;
constexpr UINT kProgressTitle = 16093;
constexpr UINT kProgressText = 27613;

// Text to the instrument's 8-bit code page; what it cannot hold becomes '?'.
std::string Narrow(const CString& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i) {
        const wchar_t c = text[i];
        out.push_back(c < 256 ? static_cast<char>(c) : '?');
    }
    return out;
}

// Passes no progress window to the driver, so during the block loop a cancel is noticed between
// blocks and not inside a wait.
int Send(T2* driver, const std::string& line, int waitSeconds)
{
    return driver->SendAndWait(line.c_str(), static_cast<int>(line.size()), driver->GetRow().separator, waitSeconds,
                               nullptr, CString(), nullptr, 1, nullptr);
}

}  // namespace

void TesselBlockBuffer::Clear()
{
    std::memset(data, 0, sizeof(data));
    length = 0;
}

void TesselBlockBuffer::PutHexByte(int position, char high, char low)
{
    if (position < 0 || position >= kCapacity)
        return;
    data[position] = static_cast<unsigned char>(CFileTransferTessel::HexDigitValue(high) * 16 +
                                                CFileTransferTessel::HexDigitValue(low));
    // length only grows here, so a short block decoded after a longer one would keep the old tail
    // unless Clear came first.
    if (position >= length)
        length = static_cast<unsigned short>(position + 1);
}

bool TesselBlockBuffer::Decode(const char* text, size_t count)
{
    // The pair count is rounded up before the check: 7200 characters make 3600 bytes and fit, 7201
    // need 3601 and are refused before a byte is written. The text A1F gives 0xA1 and then 0xF0,
    // as the absent low digit counts as zero.
    if (!text || (count + 1) / 2 > static_cast<size_t>(kCapacity))
        return false;
    for (size_t i = 0; i < count; i += 2)
        PutHexByte(static_cast<int>(i / 2), text[i], i + 1 < count ? text[i + 1] : '\0');
    return true;
}

int CFileTransferTessel::HexDigitValue(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

int CFileTransferTessel::ProgressStep(int blocks)
{
    // 250 blocks give step 10 and a bar of 25 steps; exactly 1000 still give 10, while 1001 give
    // 100 and a bar of 10.
    if (blocks > 1000)
        return 100;
    if (blocks > 100)
        return 10;
    return 1;
}

int CFileTransferTessel::Download(int device, const CString& fileName, int fileType, const CString& folder,
                                  CString* error)
{
    if (!m_driver)
        return 0;
    CString dir = folder;
    while (!dir.IsEmpty() && (dir.Right(1) == L"/" || dir.Right(1) == L"\\"))
        dir = dir.Left(dir.GetLength() - 1);
    const CString path = dir + L"/" + fileName;
    CString message;
    if (!CProjectFiles::PathExists(dir, nullptr) && !CProjectFiles::CreateFolder(dir, &message)) {
        if (error)
            *error = message;
        return 0;
    }
    // Declining returns before anything is sent, so the existing file stays as it is and there is
    // no transfer to close.
    if (CProjectFiles::FileExists(path)) {
        CPrompt prompt(CString(CLoadStr(kOverwriteTitle)), 4);
        if (prompt.AskYesNo(CString(CLoadStr(kOverwriteQuestion)), 1) != 1)
            return 1;
    }

    char open[512];
    std::snprintf(open, sizeof(open), "%%R1Q,23313,23313:%d,%d,\"%s\",%d\r\n", device, fileType,
                  Narrow(fileName).c_str(), kBlockSize);
    int result = 0;
    // The instrument may take long to prepare a large file: the wait shows
    // the cancellable window, so the surveyor is never held without a way out.
    CProgressWnd* bar = m_driver->ShowProgress(1, 1, CString(CLoadStr(kProgressTitle)),
                                               CString(CLoadStr(kProgressText)));
    const int answered = m_driver->SendAndWait(open, static_cast<int>(std::strlen(open)), m_driver->GetRow().separator,
                                               kOpenWaitSeconds, bar, CString(), nullptr, 1, nullptr);
    const int blocks = answered ? m_driver->GetDownloadBlockCount() : 0;
    // Cancel is tested before the block count, since an abandoned wait may leave no blocks and
    // would then be reported as a failed open.
    if (bar && bar->Cancelled()) {
        result = 1;
    } else if (blocks <= 0) {
        if (error)
            *error = CLoadStr(kOpenFailed);
    } else if (FILE* out = std::fopen(path.ToUtf8().c_str(), "wb"); !out) {
        if (error)
            *error = CLoadStr(kWriteFailed);
    } else {
        const int step = ProgressStep(blocks);
        bar = m_driver->ShowProgress(1, blocks / step, CString(CLoadStr(kProgressTitle)),
                                     CString(CLoadStr(kProgressText)));
        result = 1;
        bool keep = true;
        for (int i = 1; i <= blocks; ++i) {
            // Emptying the buffer first makes a zero length mean that this request brought no
            // data; otherwise the previous block could be written twice.
            m_driver->ClearBlockBuffer();
            const int got = Send(m_driver, "%R1Q,23314,23314:" + std::to_string(i) + "\r\n", 0);
            const TesselBlockBuffer* buffer = m_driver->GetBlockBuffer();
            // A block that did not come would leave a hole in the file: the
            // file is not kept and the transfer reports the failure.
            if (!got || m_driver->GetReturnCode() != 0 || !buffer || buffer->length == 0) {
                if (error)
                    *error = CLoadStr(kOpenFailed);
                result = 0;
                keep = false;
                break;
            }
            if (std::fwrite(buffer->data, 1, buffer->length, out) != buffer->length) {
                if (error)
                    *error = CLoadStr(kWriteFailed);
                result = 0;
                keep = false;
                break;
            }
            if (bar) {
                if (i % step == 0)
                    bar->StepIt();
                bar->PeekAndPump(FALSE);
                // A cancel leaves result at 1 but clears keep, so the caller sees no error while
                // the partial file is still removed.
                if (bar->Cancelled()) {
                    keep = false;
                    break;
                }
            }
        }
        std::fclose(out);
        // Removal comes after fclose because Windows refuses to delete a file that this handle
        // still holds open.
        if (!keep)
            std::remove(path.ToUtf8().c_str());
    }
    m_driver->HideProgress();
    // The transfer is closed on the instrument whatever came of it; the
    // close needs no preparing, so the usual reply wait will do.
    Send(m_driver, "%R1Q,23305,23305:0\r\n", 0);
    return result;
}
