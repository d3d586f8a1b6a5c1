#include "model/FStream.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/codepage.h"
#include "core/files.h"

namespace {

// Beyond this the buffered text is handed to the system; a document is
// otherwise written in one small piece per name, value and tag.
constexpr std::size_t kFlushSize = 64 * 1024;

std::string FolderOf(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// A name that no other stream of this or another process picks at the same
// time; O_EXCL settles any remaining clash.
std::string TempName(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    unsigned long long stamp =
        static_cast<unsigned long long>(std::chrono::steady_clock::now().time_since_epoch().count());
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".~%x.%x.%llx", static_cast<unsigned>(::getpid()),
                  counter.fetch_add(1), stamp & 0xFFFFFFFFull);
    return target + suffix;
}

}  // namespace

FStream::FStream(const wchar_t* path) : m_uncaught(std::uncaught_exceptions()) {
    m_failed = true;
    if (!path || !*path) return;
    // Backslashes and the letter case of existing folders as the device
    // spelled them.
    m_target = kv::resolve_path(path);
    if (m_target.empty()) return;
    // A link stays a link: the file it leads to is the one replaced.
    struct stat link {};
    if (::lstat(m_target.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        if (char* real = ::realpath(m_target.c_str(), nullptr)) {
            m_target = real;
            std::free(real);
        }
    }

    // The new file takes the old one's permissions. A file we may not write
    // is not replaced, as it could not be overwritten in place either.
    mode_t mode = 0666;
    struct stat st {};
    if (::stat(m_target.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode) || ::access(m_target.c_str(), W_OK) != 0) return;
        mode = st.st_mode & 07777;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string temp = TempName(m_target);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0) {
            m_fd = fd;
            m_temp = std::move(temp);
            m_failed = false;
            return;
        }
        if (errno != EEXIST) return;
    }
}

FStream::~FStream() {
    if (!m_closed) Close(std::uncaught_exceptions() <= m_uncaught);
}

bool FStream::GoOn() {
    if (m_failed || m_closed) return false;
    if (m_goOn && ++m_writes % 256 == 0 && !m_goOn()) {
        m_stopped = m_failed = true;
        return false;
    }
    return true;
}

void FStream::write(const wchar_t* text) {
    if (!text || !GoOn()) return;
    kv::append_utf8(m_buffer, text);
    if (m_buffer.size() >= kFlushSize) Flush();
}

void FStream::writeUtf8(std::string_view bytes) {
    if (!GoOn()) return;
    m_buffer += bytes;
    if (m_buffer.size() >= kFlushSize) Flush();
}

bool FStream::close() {
    if (!m_closed) Close(true);
    return m_saved;
}

bool FStream::Flush() {
    if (m_failed) return false;
    if (!m_buffer.empty()) {
        if (!WriteAll(m_fd, m_buffer.data(), m_buffer.size())) {
            m_failed = true;
            return false;
        }
        m_buffer.clear();
    }
    return true;
}

void FStream::Discard() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    if (!m_temp.empty()) ::unlink(m_temp.c_str());
    m_failed = true;
}

bool FStream::Close(bool keep) {
    m_closed = true;
    if (!keep || !Flush() || ::fsync(m_fd) != 0) {
        Discard();
        m_temp.clear();
        return false;
    }
    int fd = m_fd;
    m_fd = -1;
    if (::close(fd) != 0 || ::rename(m_temp.c_str(), m_target.c_str()) != 0) {
        Discard();
        m_temp.clear();
        return false;
    }
    m_temp.clear();
    // The rename is durable once the folder is synced; the new file is in
    // place either way, so a folder that cannot be synced is no failure.
    int dir = ::open(FolderOf(m_target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    m_saved = true;
    return true;
}

CString xmlEscape(const wchar_t* text) {
    CString out;
    if (!text) return out;
    std::wstring& s = out.str();
    for (const wchar_t* p = text; *p; ++p) {
        wchar_t c = *p;
        std::uint32_t cp = static_cast<std::uint32_t>(c);
        switch (c) {
        case L'&': s += L"&amp;"; continue;
        case L'<': s += L"&lt;"; continue;
        case L'>': s += L"&gt;"; continue;
        case L'"': s += L"&quot;"; continue;
        case L'\'': s += L"&apos;"; continue;
        case L'\t': s += L"&#9;"; continue;
        case L'\n': s += L"&#10;"; continue;
        case L'\r': s += L"&#13;"; continue;
        default: break;
        }
        bool allowed = (cp >= 0x20 && cp <= 0xD7FF) || (cp >= 0xE000 && cp <= 0xFFFD) ||
                       (cp >= 0x10000 && cp <= 0x10FFFF);
        if (allowed) s += c;
    }
    return out;
}
