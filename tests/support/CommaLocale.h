// A locale whose decimal separator is a comma (de_DE.UTF-8), made for the
// test program in a folder of its own with the system's localedef, so that
// a machine with no locale generated (as Debian's base has none) still runs
// the tests of numbers written and read under it.
#pragma once

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

namespace kvtest {

class CommaLocaleFolder {
public:
    // Builds the locale once per program; empty error when it is there.
    static const CommaLocaleFolder& Get()
    {
        static const CommaLocaleFolder folder;
        return folder;
    }
    const std::string& error() const { return m_error; }
    const std::filesystem::path& path() const { return m_path; }

private:
    CommaLocaleFolder()
    {
        std::error_code ec;
        m_path = std::filesystem::temp_directory_path(ec) / ("kv-locale-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_path, ec);
        const std::string command = "localedef -i de_DE -f UTF-8 '" + (m_path / "de_DE.UTF-8").string() +
                                    "' >/dev/null 2>&1";
        if (ec)
            m_error = "cannot make a folder for the locale: " + ec.message();
        else if (std::system(command.c_str()) != 0)
            m_error = "localedef cannot build de_DE.UTF-8 (the package locales brings its definitions)";
    }
    ~CommaLocaleFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_path, ec);
    }
    std::filesystem::path m_path;
    std::string m_error;
};

// While it lives, `category` of the process is the comma locale; the one
// before is restored after. ok() false: the locale could not be had, why().
class CommaLocale {
public:
    explicit CommaLocale(int category = LC_ALL) : m_category(category)
    {
        const char* before = std::setlocale(category, nullptr);
        m_previous = before ? before : "C";
        const CommaLocaleFolder& folder = CommaLocaleFolder::Get();
        if (!folder.error().empty()) {
            m_why = folder.error();
            return;
        }
        ::setenv("LOCPATH", folder.path().c_str(), 1);
        m_set = std::setlocale(category, "de_DE.UTF-8") != nullptr;
        if (!m_set)
            m_why = "the C library does not accept the de_DE.UTF-8 locale built in " + folder.path().string();
    }
    ~CommaLocale()
    {
        std::setlocale(m_category, m_previous.c_str());
        ::unsetenv("LOCPATH");
    }
    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return m_set; }
    const std::string& why() const { return m_why; }

private:
    int m_category;
    std::string m_previous;
    std::string m_why;
    bool m_set = false;
};

}  // namespace kvtest
