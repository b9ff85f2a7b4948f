#pragma once
// The CRC-32 (IEEE 802.3, as zlib and PNG) that the game's own small files carry as their check
// value: a flipped bit or a cut file no longer matches it.
#include <cstdint>
#include <string_view>

std::uint32_t Crc32(std::string_view bytes);
