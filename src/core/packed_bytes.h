// Little-endian values read from and written into packet and record bytes.
#pragma once

#include <cstdint>
#include <cstring>

// The bytes are widened to unsigned before shifting, so a top byte of 0x80 or more cannot overflow
// a signed int. Bytes 01 02 00 00 give 513.
inline int32_t GetInt(const uint8_t* p)
{
    return static_cast<int32_t>(static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                                static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24);
}
inline void PutInt(uint8_t* p, int32_t value)
{
    const uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; i++)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}
// The result is 0 to 65535 and is not sign-extended: FF FF gives 65535, not -1.
inline int GetShort(const uint8_t* p) { return p[0] | p[1] << 8; }
inline void PutShort(uint8_t* p, int value)
{
    p[0] = static_cast<uint8_t>(value);
    p[1] = static_cast<uint8_t>(value >> 8);
}
inline float GetFloat(const uint8_t* p)
{
    // The bit pattern is copied, not converted numerically.
    const uint32_t bits = static_cast<uint32_t>(GetInt(p));
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}
inline void PutFloat(uint8_t* p, float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    PutInt(p, static_cast<int32_t>(bits));
}
