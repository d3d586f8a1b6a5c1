#include "app/gnss/drivers/ModemControlRecord.h"

#include <cstdio>
#include <cstring>

namespace {

std::string Text(const char* s) { return s ? s : ""; }

}  // namespace

void ModemControlRecord::Reset()
{
    m_data.clear();
    m_type = 0;
    m_sum = 0;
    m_magic = kMagic;
}

int ModemControlRecord::SetData(const void* bytes, int length)
{
    m_data.clear();
    m_sum = 0;
    if (!bytes || length < 1 || length > kMaxData)
        return 0;
    const auto* b = static_cast<const unsigned char*>(bytes);
    m_data.assign(b, b + length);
    for (unsigned char c : m_data)
        m_sum += c;
    return 1;
}

void ModemControlRecord::MakeText(std::uint32_t type, const std::string& text)
{
    Reset();
    m_type = type;
    // The receiver reads the text up to its zero byte, which is sent too.
    SetData(text.c_str(), static_cast<int>(text.size() + 1));
}

void ModemControlRecord::MakeSocketAddress(const char* address, int port)
{
    MakeText(Socket, "socket://" + Text(address) + ":" + std::to_string(port));
}

void ModemControlRecord::MakeData(const void* bytes, int length)
{
    Reset();
    m_type = Data;
    SetData(bytes, length);
}

void ModemControlRecord::MakeClose()
{
    Reset();
    m_type = Disconnect;
}

void ModemControlRecord::MakeType27()
{
    Reset();
    m_type = Connect;
}

void ModemControlRecord::MakeGprsAttach(const char* user, const char* password, const char* apn, int number)
{
    MakeText(Bearer, Text(user) + "\n" + Text(password) + "\n" + Text(apn) + "\n" + std::to_string(number) + "\n");
}

void ModemControlRecord::MakeTcpConnect(const char* user, const char* password, const char* address, int port,
                                   const char* text)
{
    MakeText(NetworkLogin, Text(user) + "\n" + Text(password) + "\n" + Text(address) + "\n" + std::to_string(port) +
                               "\n" + Text(text) + "\n0\n0\n");
}

void ModemControlRecord::MakeNtripConnect(const char* user, const char* password, const char* caster, int port,
                                 const char* mountpoint, int sendNmea)
{
    MakeText(NtripLogin, Text(user) + "\n" + Text(password) + "\n" + Text(caster) + "\n" + std::to_string(port) +
                             "\n" + Text(mountpoint) + "\n" + std::to_string(sendNmea) + "\n10\n");
}

std::vector<unsigned char> ModemControlRecord::Head() const
{
    std::vector<unsigned char> head(kHeadSize, 0);
    const std::uint32_t words[5] = {m_magic, m_type, GetLength(), 0, m_sum};
    for (int w = 0; w < 5; ++w)
        for (int b = 0; b < 4; ++b)
            head[static_cast<size_t>(4 * w + b)] = static_cast<unsigned char>(words[w] >> (8 * b));
    return head;
}
