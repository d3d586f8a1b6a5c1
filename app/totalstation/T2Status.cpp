// Why a measurement failed, in words: the driver's status words and the
// return codes of the remote-procedure-call instruments.
#include <iterator>

#include "app/totalstation/T2.h"
#include "app/totalstation/T2Text.h"
#include "ui/CLoadStr.h"

namespace {

// The instrument return codes that have a text, ascending: the n-th code
// (from 1) is message 14000 + n.
struct CodeRange {
    int first, last;
};
constexpr CodeRange kReturnCodes[] = {
    {0, 10},       {12, 18},      {20, 29},      {257, 261},    {266, 280},    {300, 309},    {316, 317},
    {326, 331},    {512, 519},    {522, 539},    {769, 791},    {798, 804},    {808, 808},    {818, 826},
    {1283, 1285},  {1288, 1294},  {1792, 1803},  {2305, 2321},  {3072, 3083},  {3085, 3087},  {3090, 3090},
    {3093, 3095},  {3099, 3110},  {8704, 8722},  {12544, 12544}, {13056, 13060},
};
constexpr unsigned kFirstCodeText = 14001;

constexpr const wchar_t kTargetMissing[] =
    L"Target not available on instrument.\r\n\r\nSelect or create a different Target in the Target Manager.";

}  // namespace

int T2::GetReturnCodeText(UINT model, int returnCode, CString* text)
{
    if (!t2text::IsRpcModel(model))
        return 0;
    unsigned n = 0;
    for (const CodeRange& r : kReturnCodes) {
        if (returnCode >= r.first && returnCode <= r.last) {
            if (text)
                *text = CLoadStr(kFirstCodeText + n + static_cast<unsigned>(returnCode - r.first));
            return 1;
        }
        n += static_cast<unsigned>(r.last - r.first + 1);
    }
    return 0;
}

int T2::GetStatusText(int status, int* callerStatus, int returnCode, CString* text, int* symbol) const
{
    if (!callerStatus || !text)
        return 0;
    auto withCode = [&](unsigned message) {
        CString codeText;
        if (returnCode != 0 && GetReturnCodeText(GetModelCode(), returnCode, &codeText))
            *text = codeText;
        else
            *text = CLoadStr(message);
    };
    switch (status) {
    case kStatusNoDistance:
        withCode(28450);
        return 1;
    case kStatusOutOfRange:
        *text = CLoadStr(28451);
        return 1;
    case 256:
        *text = CLoadStr(28452);
        return 1;
    case 2048:
        *text = CLoadStr(28470);
        return 1;
    case 4096:
        *text = CLoadStr(28449);
        return 1;
    case 8192:
        if (GetModelCode() == 0x20000001) {
            *text = CLoadStr(15562);
            if (symbol)
                *symbol = 10;
        } else {
            *text = CLoadStr(15639);
        }
        return 1;
    case kStatusCancelled:
        *text = CLoadStr(15854);
        return 1;
    case kStatusTargetMissing:
        *text = kTargetMissing;
        return 1;
    case kStatusNoAnswer:
        *text = CLoadStr(28453);
        return 1;
    case kStatusUnreadable:
        *text = CLoadStr(30005);
        return 1;
    case kStatusOtherInstrument:
        text->Format(CString(CLoadStr(30006)), GetInstrumentIdentity().GetString());
        return 1;
    default:
        break;
    }
    switch (*callerStatus) {
    case kStatusNoDistance:
        *text = CLoadStr(28447);
        break;
    case kCallerSearchFailed:
        *text = CLoadStr(25650);
        break;
    case 0x4000:
        *text = CLoadStr(15588);
        if (symbol)
            *symbol = 11;
        break;
    default:
        withCode(28453);
        break;
    }
    return 1;
}
