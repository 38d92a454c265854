/*
 * Turns a key setting into a DES key schedule and runs whole blocks through it in place. Both
 * directions resolve the key afresh on each call and keep no schedule, so a record deciphers only
 * while the setting yields the key it was written with.
 */
#include "progress/CreditCipher.h"

#include "kelp/base/Log.h"

#include <nettle/des.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace CreditCipher {
namespace {

constexpr const char* kSetting = "DEEPSHOT_CREDIT_KEY";

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool setUp(des_ctx& ctx) {
    const Key k = currentKey();
    return des_set_key(&ctx, k.data()) == 1;
}

} // namespace

Key defaultKey() {
    // "Dsht$cr1": the key records have been written with from the start.
    return Key{0x44, 0x73, 0x68, 0x74, 0x24, 0x63, 0x72, 0x31};
}

bool parseKey(const char* text, Key& out) {
    if (!text || std::strlen(text) != 16) return false;
    Key k{};
    // Two digits make one byte, high half first: "4a" gives 4 * 16 + 10 = 74.
    for (size_t i = 0; i < 8; ++i) {
        const int hi = hexDigit(text[2 * i]);
        const int lo = hexDigit(text[2 * i + 1]);
        if (hi < 0 || lo < 0) return false;
        k[i] = static_cast<uint8_t>(hi * 16 + lo);
    }
    // A trial schedule, discarded afterwards; out is assigned only once it succeeds, so a failed
    // parse leaves it unchanged.
    des_ctx ctx;
    if (des_set_key(&ctx, k.data()) != 1) return false; // weak key
    out = k;
    return true;
}

Key currentKey() {
    const char* text = std::getenv(kSetting);
    if (!text || !*text) return defaultKey();
    Key k{};
    if (parseKey(text, k)) return k;
    // Logged once per distinct bad value, so a misconfigured install says so
    // without flooding the log on every read of the balance.
    static std::string reported;
    if (reported != text) {
        reported = text;
        kelp::log("%s is not 16 hex digits of a usable DES key; using the default key", kSetting);
    }
    return defaultKey();
}

bool encrypt(uint8_t* data, size_t length) {
    // Length 0 passes this check and succeeds without changing anything.
    if (!data || length % DES_BLOCK_SIZE != 0) return false;
    des_ctx ctx;
    if (!setUp(ctx)) return false;
    des_encrypt(&ctx, length, data, data);
    return true;
}

// True does not prove the key matched: ECB carries no checksum, so getTotalMoney must judge the
// resulting text itself.
bool decrypt(uint8_t* data, size_t length) {
    if (!data || length % DES_BLOCK_SIZE != 0) return false;
    des_ctx ctx;
    if (!setUp(ctx)) return false;
    des_decrypt(&ctx, length, data, data);
    return true;
}

} // namespace CreditCipher
