// Bytes as text that can stand in a web address's fragment or a page's
// storage item: base64 with "-" and "_" for "+" and "/", and no padding.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string Base64UrlEncode(const std::vector<uint8_t>& bytes);
// False for text that is not base64url (another character, a length that
// leaves a lone character, or stray bits in the last one), or that would
// decode to more than `maxBytes`.
bool Base64UrlDecode(std::string_view text, std::vector<uint8_t>& out, size_t maxBytes);
