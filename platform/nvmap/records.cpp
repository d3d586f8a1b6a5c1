// Definition records in their file layout: every field written and read as
// one unit of its width, little-endian, with no gaps between fields.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <tuple>
#include <type_traits>

#include "nvmap/nvmap.h"

namespace {

// Converts coordinate system, datum and ellipsoid definitions to and from fixed-size binary
// records. A writer collects all the fields in an Encoder, checks the total against the record's
// size and then writes the bytes in one call; a reader has a Decoder fetch the whole record before
// it fills any field. Both directions run through the same cs_fields, dt_fields or el_fields
// template, so the order of calls there is the file layout, and moving, adding or dropping a call
// changes the format for reading and writing alike.
class Encoder {
public:
    void text(const char* field, std::size_t width) { m_bytes.append(field, width); }
    void i16(short value)
    {
        // Going through the unsigned type keeps the bit pattern of negative values: -2 becomes
        // 0xFFFE and is stored as FE FF.
        const auto v = static_cast<std::uint16_t>(value);
        m_bytes.push_back(static_cast<char>(v & 0xFF));
        m_bytes.push_back(static_cast<char>(v >> 8));
    }
    void f64(double value)
    {
        std::uint64_t v = 0;
        std::memcpy(&v, &value, sizeof v);
        // The low byte goes first whatever the machine's own order: 1.0, held as
        // 0x3FF0000000000000, is stored as six zero bytes, then F0 and 3F.
        for (int i = 0; i < 8; ++i)
            m_bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
    // True means that stdio took every byte; they may still sit in the stream's buffer. A null
    // file gives false.
    bool flush(std::FILE* file) const
    {
        return file && std::fwrite(m_bytes.data(), 1, m_bytes.size(), file) == m_bytes.size();
    }
    std::size_t size() const { return m_bytes.size(); }

private:
    std::string m_bytes;
};

// Hands out the fields of one record in sequence, with m_at as the read position. The accessors do
// not compare m_at with the size, so ok() must be checked first and a field list must not take
// more bytes than the constructor was asked for.
class Decoder {
public:
    // The record is read whole first: a file that ends inside it fails.
    Decoder(std::FILE* file, std::size_t size) : m_bytes(size, '\0')
    {
        m_ok = file && std::fread(m_bytes.data(), 1, size, file) == size;
    }
    bool ok() const { return m_ok; }
    void text(char* field, std::size_t width)
    {
        std::memcpy(field, m_bytes.data() + m_at, width);
        m_at += width;
    }
    short i16()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
        m_at += 2;
        return static_cast<short>(static_cast<std::uint16_t>(p[0] | (p[1] << 8)));
    }
    double f64()
    {
        const auto* p = reinterpret_cast<const unsigned char*>(m_bytes.data() + m_at);
        m_at += 8;
        std::uint64_t v = 0;
        // Starts at the highest byte, so that the byte stored first ends up lowest, the reverse of
        // Encoder::f64.
        for (int i = 7; i >= 0; --i)
            v = (v << 8) | p[i];
        double value = 0.0;
        std::memcpy(&value, &v, sizeof value);
        return value;
    }
    void skip(std::size_t width) { m_at += width; }

private:
    std::string m_bytes;
    std::size_t m_at = 0;
    bool m_ok = false;
};

// One list of fields serves both directions: each accessor writes the field
// when encoding and fills it in when decoding.
template <class Codec>
auto field_ops(Codec& c)
{
    constexpr bool writing = std::is_same_v<Codec, Encoder>;
    // The width comes from sizeof, so the member must be a true character array; the whole array
    // is copied, including what follows a terminator.
    auto t = [&c](auto& field) { c.text(field, sizeof field); };
    auto f = [&c](auto& value) {
        if constexpr (writing)
            c.f64(value);
        else
            value = c.f64();
    };
    auto s = [&c](auto& value) {
        if constexpr (writing)
            c.i16(value);
        else
            value = c.i16();
    };
    return std::tuple{t, f, s};
}

template <class Codec, class Def>
void cs_fields(Codec& c, Def& d)
{
    auto [t, f, s] = field_ops(c);
    t(d.key_nm);
    t(d.dat_knm);
    t(d.elp_knm);
    t(d.prj_knm);
    t(d.group);
    t(d.carried120);
    t(d.carried144);
    t(d.unit);
    t(d.reserved208);
    for (auto& p : d.prj_prm)
        f(p);
    f(d.org_lng);
    f(d.org_lat);
    f(d.x_off);
    f(d.y_off);
    f(d.scl_red);
    f(d.carried448);
    f(d.carried456);
    f(d.carried464);
    f(d.carried472[0]);
    f(d.carried472[1]);
    f(d.carried488);
    f(d.carried496);
    f(d.carried504);
    f(d.carried512);
    // The four limits must share one array type for this list to compile; each is stored as its
    // first value, then its second.
    for (auto* pair : {&d.ll_min, &d.ll_max, &d.xy_min, &d.xy_max}) {
        f((*pair)[0]);
        f((*pair)[1]);
    }
    t(d.desc_nm);
    t(d.source);
    s(d.quad);
    s(d.carried714);
    s(d.carried716);
    s(d.protect);
    s(d.carried720);
    s(d.carried722);
    s(d.carried724);
    s(d.carried726);
}

// The old layout matches the present one up to to84_via and differs only in its tail.
template <class Codec, class Def>
void dt_fields(Codec& c, Def& d, bool oldLayout)
{
    constexpr bool writing = std::is_same_v<Codec, Encoder>;
    auto [t, f, s] = field_ops(c);
    t(d.key_nm);
    t(d.ell_knm);
    t(d.carried48);
    t(d.carried72);
    t(d.carried96);
    t(d.reserved144);
    f(d.delta_X);
    f(d.delta_Y);
    f(d.delta_Z);
    f(d.rot_X);
    f(d.rot_Y);
    f(d.rot_Z);
    f(d.bwscale);
    t(d.name);
    t(d.source);
    s(d.protect);
    s(d.to84_via);
    if (oldLayout) {
        if constexpr (!writing) {
            // The old tail is passed over, not interpreted. The extra values are zeroed so that
            // the caller's structure keeps nothing from earlier use.
            c.skip(12);
            d.extra[0] = d.extra[1] = d.extra[2] = 0.0;
        }
        return;
    }
    for (auto& e : d.extra)
        f(e);
}

template <class Codec, class Def>
void el_fields(Codec& c, Def& d)
{
    auto [t, f, s] = field_ops(c);
    t(d.key_nm);
    t(d.carried24);
    t(d.reserved30);
    f(d.e_rad);
    f(d.p_rad);
    f(d.flat);
    f(d.carried56);
    t(d.name);
    t(d.source);
    s(d.protect);
    for (auto& w : d.carried194)
        s(w);
}

}  // namespace

namespace nvmap {

bool WriteCsdef(std::FILE* file, const cs_Csdef_& def)
{
    Encoder e;
    // The cast only lets the shared field list accept the record: the Encoder's accessors read the
    // fields and do not change them.
    cs_fields(e, const_cast<cs_Csdef_&>(def));
    // The size is compared before anything is written, so a field list that no longer adds up to
    // the record size fails without touching the file.
    return e.size() == kCsdefFileSize && e.flush(file);
}

bool WriteDtdef(std::FILE* file, const cs_Dtdef_& def)
{
    Encoder e;
    dt_fields(e, const_cast<cs_Dtdef_&>(def), false);
    return e.size() == kDtdefFileSize && e.flush(file);
}

bool WriteEldef(std::FILE* file, const cs_Eldef_& def)
{
    Encoder e;
    el_fields(e, const_cast<cs_Eldef_&>(def));
    return e.size() == kEldefFileSize && e.flush(file);
}

// On failure def is left as it was, because decoding starts only once the full record is in
// memory. The other two readers work the same way.
bool ReadCsdef(std::FILE* file, cs_Csdef_& def)
{
    Decoder d(file, kCsdefFileSize);
    if (!d.ok())
        return false;
    cs_fields(d, def);
    return true;
}

bool ReadDtdef(std::FILE* file, cs_Dtdef_& def, bool oldLayout)
{
    Decoder d(file, oldLayout ? kDtdefOldFileSize : kDtdefFileSize);
    if (!d.ok())
        return false;
    dt_fields(d, def, oldLayout);
    return true;
}

bool ReadEldef(std::FILE* file, cs_Eldef_& def)
{
    Decoder d(file, kEldefFileSize);
    if (!d.ok())
        return false;
    el_fields(d, def);
    return true;
}

// Fills a fixed-width field with text and zeroes the rest; null text leaves it all zero. The field
// is cleared first, so text must not point into it.
void SetField(char* field, std::size_t width, const char* text)
{
    std::memset(field, 0, width);
    if (!text || width == 0)
        return;
    // One byte is kept for the terminator: 30 characters put into a field of 24 are cut to 23.
    const std::size_t n = std::min(std::strlen(text), width - 1);
    std::memcpy(field, text, n);
}

}  // namespace nvmap
