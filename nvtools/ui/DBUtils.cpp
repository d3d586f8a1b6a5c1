#include "ui/DBUtils.h"

#include <cstring>
#include <cwctype>
#include <string>

#include "nvdatabase/nvdatabase.h"

int DBUtils::ConvertInteger(const CString& text) {
    const wchar_t* p = text.GetString();
    while (*p == L' ' || *p == L'\t') {
        ++p;
    }
    bool negative = false;
    if (*p == L'+' || *p == L'-') {
        negative = *p == L'-';
        ++p;
    }
    // Accumulated negatively so that INT_MIN reads; overflow saturates.
    long long value = 0;
    for (; *p >= L'0' && *p <= L'9'; ++p) {
        if (value > -2147483649LL) {
            value = value * 10 - (*p - L'0');
        }
    }
    if (!negative) {
        value = -value;
    }
    if (value > 2147483647LL) {
        return 2147483647;
    }
    if (value < -2147483648LL) {
        return -2147483647 - 1;
    }
    return static_cast<int>(value);
}

void DBUtils::ConvertString(const CString* text, char* buffer) {
    if (text == nullptr || buffer == nullptr) {
        return;
    }
    const std::string bytes = text->ToAnsi();
    std::memcpy(buffer, bytes.data(), bytes.size());
    buffer[bytes.size()] = '\0';
}

void DBUtils::ConvertString(const char* bytes, CString* text) {
    if (text == nullptr) {
        return;
    }
    *text = bytes != nullptr ? CString::FromAnsi(bytes) : CString();
}

void DBUtils::ConvertString(const Field4& field, CString* text) {
    if (text == nullptr) {
        return;
    }
    const char* bytes = field.ptr();
    *text = bytes != nullptr ? CString::FromAnsi(std::string_view(bytes, field.len())) : CString();
    text->TrimRight();
}

void DBUtils::ConvertString(const char* bytes, Field4& field) {
    field.assign(bytes != nullptr ? bytes : "");
}

void DBUtils::ConvertString(const CString* text, Field4& field) {
    const std::string bytes = text != nullptr ? text->ToAnsi() : std::string();
    field.assign(bytes.c_str(), static_cast<unsigned>(bytes.size()));
}

void DBUtils::ConvertString(CString text, Field4& field) { ConvertString(&text, field); }

void DBUtils::ConvertString(const Field4& field, char* buffer, int length) {
    if (buffer == nullptr || length < 1) {
        return;
    }
    const char* bytes = field.ptr();
    size_t n = bytes != nullptr ? field.len() : 0;
    if (n > static_cast<size_t>(length - 1)) {
        n = static_cast<size_t>(length - 1);
    }
    if (n > 0) {
        std::memcpy(buffer, bytes, n);
    }
    while (n > 0 && buffer[n - 1] == ' ') {
        --n;
    }
    buffer[n] = '\0';
}
