#include "ui/DBUtils.h"

#include <string>

#include "nvdatabase/nvdatabase.h"

void DBUtils::ConvertString(const CString* text, char* buffer) {
    if (text == nullptr || buffer == nullptr) {
        return;
    }
    const int length = text->GetLength();
    const wchar_t* s = text->GetString();
    for (int i = 0; i < length; ++i) {
        buffer[i] = static_cast<char>(static_cast<unsigned char>(s[i] & 0xFF));
    }
    buffer[length] = '\0';
}

void DBUtils::ConvertString(const char* bytes, CString* text) {
    if (text == nullptr) {
        return;
    }
    std::wstring wide;
    if (bytes != nullptr) {
        for (const char* p = bytes; *p != '\0'; ++p) {
            wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        }
    }
    *text = std::move(wide);
}

void DBUtils::ConvertString(const Field4& field, CString* text) {
    if (text == nullptr) {
        return;
    }
    const char* bytes = field.ptr();
    *text = bytes != nullptr ? CString::FromAnsi(std::string_view(bytes, field.len())) : CString();
    text->TrimRight();
}
