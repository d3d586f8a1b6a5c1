#include "app/gnss/drivers/MD5Context.h"

#include <nettle/md5.h>

struct MD5Context::State {
    md5_ctx ctx;
};

MD5Context::MD5Context() : m_state(std::make_unique<State>()) { Init(); }

MD5Context::~MD5Context() = default;

void MD5Context::Init() { md5_init(&m_state->ctx); }

void MD5Context::Update(const unsigned char* bytes, size_t length)
{
    if (bytes && length)
        md5_update(&m_state->ctx, length, bytes);
}

void MD5Context::Final(unsigned char digest[kDigestSize]) { md5_digest(&m_state->ctx, kDigestSize, digest); }
