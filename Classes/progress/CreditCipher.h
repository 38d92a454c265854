#pragma once
// DES (FIPS 46-3) in ECB mode over the phone-credit balance record, through
// nettle.
//
// The key is a setting: the environment variable DEEPSHOT_CREDIT_KEY, sixteen
// hexadecimal digits (8 bytes, parity bits ignored). Unset, it is the default
// key below, which every install has used, so existing records stay readable;
// a value that is not 16 hex digits or is a weak DES key is ignored with a log
// line. Changing the key makes records written under the old one read as 0.
#include <array>
#include <cstddef>
#include <cstdint>

namespace CreditCipher {

using Key = std::array<uint8_t, 8>;

/// The key the record is written with: the setting, or the default.
Key currentKey();
/// The default of the setting.
Key defaultKey();
/// Parses 16 hex digits into a key; false for anything else or a weak key.
bool parseKey(const char* text, Key& out);

/// In place, block by block; false (data untouched) when length is not a
/// whole number of 8-byte blocks.
bool encrypt(uint8_t* data, size_t length);
bool decrypt(uint8_t* data, size_t length);

} // namespace CreditCipher
