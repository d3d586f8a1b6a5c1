#include "ui/CKVBaseApp.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <cwchar>
#include <string>

#include "core/files.h"
#include "resources/ResFormat.h"
#include "ui/CHiDpi.h"
#include "ui/CKVBaseMainFrame.h"
#include "ui/ImagingFactory.h"

IMPLEMENT_DYNCREATE(CKVBaseApp, CWinApp)

BEGIN_MESSAGE_MAP(CKVBaseApp, CWinApp)
END_MESSAGE_MAP()

namespace {

// Limits the length of a block in bytes and also sets how much of the file is carried over between
// reads.
constexpr size_t kVersionBlockMax = 4096;


// The value of name in a block's lines; false when absent.
bool BlockValue(const std::string& block, const std::string& name, std::string& value) {
    size_t start = 0;
    while (start < block.size()) {
        size_t end = block.find('\n', start);
        if (end == std::string::npos) {
            end = block.size();
        }
        std::string line = block.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        // The "=" must follow the name directly, so a longer name that merely starts the same does
        // not match: asked for "A", the line "AB=1" is passed over and "A=1" yields "1".
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == '=') {
            value = line.substr(name.size() + 1);
            return true;
        }
        start = end + 1;
    }
    return false;
}

// The lines of the first version block in the file that carries a
// translation entry; false when there is none or the file cannot be read.
bool ReadVersionBlock(const std::string& path, std::string& block) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Joined with its line end only here, so that this library's own copy of
    // the first line is never taken for a block.
    const std::string signature = std::string(kv::res::kVersionSignature) + '\n';
    const std::string translation = "\\VarFileInfo\\Translation";
    std::string window;
    char chunk[65536];
    while (in) {
        in.read(chunk, sizeof chunk);
        const std::streamsize got = in.gcount();
        if (got <= 0) {
            break;
        }
        window.append(chunk, static_cast<size_t>(got));
        size_t from = 0;
        for (size_t at = window.find(signature, from); at != std::string::npos; at = window.find(signature, from)) {
            // The whole block must be in the window before it is read.
            if (window.size() - at < kVersionBlockMax + signature.size() && in) {
                // Leaves the search to read another chunk. At the end of the file the stream tests
                // false, so a block shorter than the maximum is still examined.
                break;
            }
            const size_t begin = at + signature.size();
            size_t end = window.find('\0', begin);
            if (end == std::string::npos || end - begin > kVersionBlockMax) {
                // Without a zero byte within the limit, the block is cut at the maximum or at the
                // end of the window, whichever comes first.
                end = begin + std::min(kVersionBlockMax, window.size() - begin);
            }
            std::string candidate = window.substr(begin, end - begin);
            std::string value;
            if (BlockValue(candidate, translation, value)) {
                block = std::move(candidate);
                return true;
            }
            // The signature alone is not enough: a candidate without a translation line is skipped
            // and the search goes on one byte further.
            from = at + 1;
        }
        // Keep enough of the tail for a block that straddles two chunks.
        const size_t keep = kVersionBlockMax + signature.size();
        if (window.size() > keep) {
            // A block waiting for more data starts within the last keep bytes, because the break
            // above requires fewer than that many from its start. Cutting the front therefore
            // never removes it, and the window stays small for large files.
            const size_t cut = window.size() - keep;
            size_t next = window.find(signature, from);
            const size_t drop = next != std::string::npos && next < cut ? next : cut;
            window.erase(0, drop);
        }
    }
    return false;
}

// From the second "." on; the whole text when it has fewer than two.
std::wstring VersionTail(const CString* text) {
    const std::wstring& s = text->str();
    const size_t first = s.find(L'.');
    if (first == std::wstring::npos) {
        return s;
    }
    const size_t second = s.find(L'.', first + 1);
    return second == std::wstring::npos ? s : s.substr(second);
}

}  // namespace

namespace {
// The program object last made (not a detached stand-in), while it stands:
// KVGetApp answers it when it is the running program without a type check
// through the class hierarchy, which bulk work asks for a point at a time.
std::atomic<CKVBaseApp*> g_lastMade{nullptr};
}  // namespace

CKVBaseApp::CKVBaseApp() : m_pHiDpi(new CHiDpi) { g_lastMade.store(this); }

CKVBaseApp::CKVBaseApp(DetachedTag tag) : CWinApp(tag), m_pHiDpi(new CHiDpi) {}

CKVBaseApp::~CKVBaseApp() {
    CKVBaseApp* self = this;
    // Clears the pointer only if it still names this object; an application made later stays
    // recorded. The exchange overwrites its first argument on failure, which is why a local copy
    // of this is passed.
    g_lastMade.compare_exchange_strong(self, nullptr);
    ReleaseImagingFactory();
    delete m_pHiDpi;
    delete m_pButtonFontLarge;
    delete m_pButtonFontSmall;
}

// There is no component runtime to start on this platform: the imaging
// service is the library's own.
BOOL CKVBaseApp::InitInstance() { return TRUE; }

int CKVBaseApp::ExitInstance() {
    ReleaseImagingFactory();
    return CWinApp::ExitInstance();
}

// The defaults from here on mean "not offered": 0, null or empty, which callers have to expect
// from any hook the program leaves alone.
int CKVBaseApp::GetFontLarge() { return 0; }
int CKVBaseApp::IsDesktop() { return 0; }
int CKVBaseApp::GetScreenWidth() { return 0; }
int CKVBaseApp::GetScreenHeight() { return 0; }
CPoint CKVBaseApp::GetXGDialogPosition() { return CPoint(0, 0); }
CString CKVBaseApp::Calculator(CString, int) { return CString(); }
UINT CKVBaseApp::GetSIPType() { return 0; }
void CKVBaseApp::KeyPad(CWnd*, int, int) {}
CKeyMapDlg* CKVBaseApp::GetKeyMap() { return nullptr; }
int CKVBaseApp::OnAppAbout() { return 0; }
int CKVBaseApp::IsLandscape() { return 0; }
UINT CKVBaseApp::GetExtendedEditEnable() { return 0; }
UINT CKVBaseApp::GetInstType() { return 0; }
T2* CKVBaseApp::GetT2() { return nullptr; }
void CKVBaseApp::playSound(int) {}
structAppColours* CKVBaseApp::GetAppColoursPtr() { return nullptr; }
CString CKVBaseApp::GetProgramPath() { return CString(); }
HINSTANCE CKVBaseApp::GetResourceHandle() { return nullptr; }
HINSTANCE CKVBaseApp::GetResourceHandleImage() { return nullptr; }
NDCView* CKVBaseApp::GetNDCView() { return nullptr; }
int CKVBaseApp::GetLayoutMode() { return 0; }
TscStat* CKVBaseApp::GetState() { return nullptr; }
CSvPnts_KVBase* CKVBaseApp::GetPointsBase() { return nullptr; }
int CKVBaseApp::IsLanguageEnglish() { return 0; }
int CKVBaseApp::GetFullScreen() { return 0; }
Code4* CKVBaseApp::GetCodebase() { return nullptr; }
int CKVBaseApp::GetAlphaNumericID() { return 0; }
// Must be neutral for multiplication, since the scaling functions multiply by it; 0 would shrink
// the sizes to nothing.
double CKVBaseApp::GetDisplayScale() { return 1.0; }
int CKVBaseApp::GetShowToolTips() { return 1; }
FeatureControl* CKVBaseApp::EdFcfDoc_FindFeatNotDefault(const CString&) { return nullptr; }
CString CKVBaseApp::GetBuildProd() { return CString(); }
CString CKVBaseApp::GetBuildVer() { return CString(); }
int CKVBaseApp::crds_IsPntInUse(const wchar_t*, long*) { return 0; }
int CKVBaseApp::crds_readPnt(Pnt*) { return 0; }
CgPoint* CKVBaseApp::LxDoc_ResolvePntRefBase(const wchar_t*) { return nullptr; }
int CKVBaseApp::CEditEx_IsValidRanvex() { return 0; }
int CKVBaseApp::CEditEx_GetRanvexDist(CString*) { return 0; }
void CKVBaseApp::CEditEx_SetRanvexPost(CWnd*) {}
int CKVBaseApp::CEditEx_OpenDialogBar(CWnd*) { return 0; }
int CKVBaseApp::CEditEx_HideDialogBar(CWnd*) { return 0; }
int CKVBaseApp::CEditEx_PopupEditPntsDlg(CString*) { return 0; }
int CKVBaseApp::CEditEx_GetRanvexDeviceStr(CString*) { return 0; }
int CKVBaseApp::CEditEx_CreateMenu(UINT, CMenu*) { return 0; }
double CKVBaseApp::Util_GetScale(int) { return 1.0; }
// Not 0 like most defaults, because 0 is a real unit here and would cause conversions.
int CKVBaseApp::Util_GetOldUnits(int) { return -1; }
HBITMAP CKVBaseApp::LoadBitmapNV(UINT) { return nullptr; }
HICON CKVBaseApp::LoadIconNV(UINT) { return nullptr; }
UINT CKVBaseApp::GetProductType() { return 0; }
UINT CKVBaseApp::GetPlatformType() { return 0; }
void CKVBaseApp::PrintTrace(CString) {}
int CKVBaseApp::GetViewDebug() { return 0; }

// The cast gives null both when there is no main window and when it is of another class.
CKVBaseMainFrame* CKVBaseApp::GetMainFrame() const { return dynamic_cast<CKVBaseMainFrame*>(m_pMainWnd); }

int CKVBaseApp::IsHD() const { return m_pHiDpi->IsHD(); }

void CKVBaseApp::InitButtonFonts() {
    // Pointers handed out earlier by the font getters end here, so a window using them needs the
    // new fonts afterwards.
    delete m_pButtonFontLarge;
    delete m_pButtonFontSmall;
    m_pButtonFontLarge = nullptr;
    m_pButtonFontSmall = nullptr;

    LOGFONT desc{};
    // Copies one character less than the field holds; the zeroed structure supplies the
    // terminator.
    wcsncpy(desc.lfFaceName, L"Tahoma", LF_FACESIZE - 1);
    desc.lfPitchAndFamily = FF_SWISS;
    // Takes the scaler as it is now: 15 before InitScaling, 30 with a density of 192 and a display
    // scale of 1.0. Fonts made before scaling is set up keep the small size until this runs again.
    desc.lfHeight = m_pHiDpi->ScaleY(15);
    desc.lfWeight = FW_BOLD;
    m_pButtonFontLarge = new CFont;
    m_pButtonFontLarge->CreateFontIndirect(&desc);
    desc.lfHeight = m_pHiDpi->ScaleY(13);
    desc.lfWeight = FW_NORMAL;
    m_pButtonFontSmall = new CFont;
    m_pButtonFontSmall->CreateFontIndirect(&desc);
}

IImagingFactory* CKVBaseApp::GetImagingFactory() {
    if (m_pImagingFactory == nullptr) {
        m_pImagingFactory = KVCreateImagingFactory();
    }
    return m_pImagingFactory;
}

void CKVBaseApp::ReleaseImagingFactory() {
    if (m_pImagingFactory != nullptr) {
        m_pImagingFactory->Release();
        // Resetting the pointer makes a second release harmless, as when ExitInstance is followed
        // by the destructor, and lets GetImagingFactory make a new one.
        m_pImagingFactory = nullptr;
    }
}

int CKVBaseApp::GetExeVersion(CString* out) {
    wchar_t name[MAX_PATH] = {0};
    const DWORD length = GetModuleFileName(nullptr, name, MAX_PATH);
    // A length equal to the buffer size means the path was cut off, and a shortened path could
    // name a different file.
    if (length == 0 || length >= MAX_PATH) {
        return 0;
    }
    return GetDllVersion(CString(name), out);
}

int CKVBaseApp::GetDllVersion(const CString& file, CString* out) {
    std::string block;
    if (file.IsEmpty() || !ReadVersionBlock(file.ToUtf8(), block)) {
        return 0;
    }
    std::string value;
    if (!BlockValue(block, kv::res::kFileVersionKey, value)) {
        return 0;
    }
    // A null out is allowed and turns the call into a test for whether the file has a version.
    if (out != nullptr) {
        *out = CString::FromUtf8(value);
        out->Trim(L' ');
    }
    return 1;
}

int CKVBaseApp::GetDllList(std::vector<CString>* list) {
    if (list == nullptr) {
        return 1;
    }
    // The platform only decides whether the companion libraries are added; the resource library is
    // appended for every platform.
    const UINT platform = GetPlatformType();
    if (platform >= 1 && platform <= 6) {
        for (const wchar_t* name : {L"nvdatabase.dll", L"nvgraphics.dll", L"nvgraphics2.dll", L"nvimage.dll",
                                    L"nvmap.dll", L"nvsurface.dll", L"nvtools.dll"}) {
            list->push_back(CString(name));
        }
    }
    list->push_back(CString(L"nvresources.dll"));
    return 1;
}

int CKVBaseApp::CompareFileVersions(const CString* a, const CString* b) {
    if (a == nullptr || b == nullptr) {
        return 0;
    }
    return VersionTail(a) == VersionTail(b) ? 1 : 0;
}

void CKVBaseApp::SetMemoryStatusCheck(UINT) { m_memoryStatusCheck = 0; }

CKVBaseApp* KVGetApp() {
    CWinApp* running = AfxGetApp();
    // The running program is the one last made whenever it is one of ours.
    if (CKVBaseApp* made = g_lastMade.load(); made && running == static_cast<CWinApp*>(made)) return made;
    // Reached when the last object made is not the running program, for example when a second
    // application object was constructed; the type check then finds the right one.
    if (auto* app = dynamic_cast<CKVBaseApp*>(running)) {
        return app;
    }
    static CKVBaseApp standIn{CKVBaseApp::DetachedTag{}};
    return &standIn;
}
