// The phone-credit balance record of GameData: the balance printed with "%f",
// its terminating zero and zero padding to whole 8-byte blocks (always at
// least one byte of padding after the zero), enciphered with DES in ECB mode
// (CreditCipher) and stored as data under "totalMoney2". "totalMoney" is an
// older location that is read when the new one is empty and never written.
#include "progress/GameData.h"

#include "progress/CreditCipher.h"
#include "progress/ProgressStore.h"

#include "kelp/base/Log.h"
#include "kelp/base/UserDefault.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kTotalMoney = "totalMoney2";
constexpr const char* kOldTotalMoney = "totalMoney";
constexpr float kMaxTotalMoney = 94.5f;
constexpr int kRecordCapacity = 64;
// moneyRecordLength marker for a stored record that cannot be used.
constexpr int kUnusableRecord = -1;
} // namespace

float GameData::getTotalMoney() {
    if (moneyRecordLength == 0) {
        kelp::UserDefault& s = ProgressStore::get();
        const char* key = kTotalMoney;
        kelp::Data d = s.getDataForKey(kTotalMoney);
        if (d.empty()) {
            key = kOldTotalMoney;
            d = s.getDataForKey(kOldTotalMoney);
        }
        if (d.empty()) return 0.0f;
        if (d.size() > static_cast<size_t>(kRecordCapacity) || d.size() % 8 != 0) {
            kelp::log("GameData: phone-credit record under \"%s\" has %d bytes, not whole DES blocks of at most %d; "
                      "reading the balance as 0",
                      key, static_cast<int>(d.size()), kRecordCapacity);
            moneyRecordLength = kUnusableRecord;
            return 0.0f;
        }
        std::memcpy(moneyRecord, d.data(), d.size());
        moneyRecordLength = static_cast<int>(d.size());
    }
    if (moneyRecordLength < 0) return 0.0f;

    char text[kRecordCapacity + 1] = {};
    std::memcpy(text, moneyRecord, static_cast<size_t>(moneyRecordLength));
    if (!CreditCipher::decrypt(reinterpret_cast<uint8_t*>(text), static_cast<size_t>(moneyRecordLength))) return 0.0f;
    text[moneyRecordLength] = '\0'; // a record without its zero still ends here
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // Deciphered under another key, or damaged, the text is noise: said once,
    // and the next raise writes a good record.
    if (end == text || !std::isfinite(v) || v < 0.0) {
        kelp::log("GameData: phone-credit record under \"%s\" does not decipher to a balance; reading it as 0",
                  kTotalMoney);
        moneyRecordLength = kUnusableRecord;
        return 0.0f;
    }
    if (!(v > 0.0)) return 0.0f;
    if (v > kMaxTotalMoney) return kMaxTotalMoney;
    return static_cast<float>(v);
}

void GameData::AddTotalMoney(float v) {
    if (std::isnan(v)) {
        kelp::log("GameData: AddTotalMoney ignored a value that is not a number");
        return;
    }
    float a = getTotalMoney() + v;
    if (a >= kMaxTotalMoney) a = kMaxTotalMoney;
    if (a < 0.0f) a = 0.0f;

    uint8_t record[kRecordCapacity] = {};
    const int length = std::snprintf(reinterpret_cast<char*>(record), sizeof record, "%f", static_cast<double>(a));
    const int n = length + 1; // with its terminating zero
    const int size = (n / 8 + 1) * 8;
    if (!CreditCipher::encrypt(record, static_cast<size_t>(size))) return;
    std::memcpy(moneyRecord, record, static_cast<size_t>(size));
    moneyRecordLength = size;
    ProgressStore::get().setDataForKey(kTotalMoney, kelp::Data(record, record + size));
}
