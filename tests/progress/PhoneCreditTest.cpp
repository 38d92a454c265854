// The phone-credit balance record: plain text layout and block sizes, the
// 94.5 cap, the older key, unusable records and the key setting.
#include "support/ProgressTestSupport.h"

#include "progress/CreditCipher.h"
#include "progress/GameData.h"

#include <nettle/des.h>

#include <cstring>

namespace {

// Checks the enciphered balance that GameData keeps in the store. Balances are raised through
// AddTotalMoney and the stored bytes deciphered here, or bytes are enciphered here and planted for
// getTotalMoney to read. Planted records and key settings must be in place before the first gd()
// call after a fresh start or reopen(), since that is when the balance is loaded. The key setting
// is an environment variable shared by the whole process.
class PhoneCreditTest : public testsupport::ProgressTest {
protected:
    // Clearing the variable here also covers a test that stopped at a failed assertion; otherwise
    // its key would carry over to later tests in the same process.
    void TearDown() override {
        ::unsetenv("DEEPSHOT_CREDIT_KEY");
        testsupport::ProgressTest::TearDown();
    }
    GameData* gd() { return GameData::sharedGameData(); }

    // Deciphers with nettle directly under the documented default key, so the
    // check does not go through the code under test.
    static std::string plainOf(const kelp::Data& record) {
        const uint8_t key[8] = {0x44, 0x73, 0x68, 0x74, 0x24, 0x63, 0x72, 0x31};
        des_ctx ctx;
        des_set_key(&ctx, key);
        std::string out(record.size(), '\0');
        // DES works on whole 8-byte blocks, so the record's size must be a multiple of 8.
        des_decrypt(&ctx, record.size(), reinterpret_cast<uint8_t*>(out.data()), record.data());
        return out;
    }
    // The caller pads the text to a multiple of 8 first; the tests below resize to 16.
    static kelp::Data cipherOf(std::string plain) {
        const uint8_t key[8] = {0x44, 0x73, 0x68, 0x74, 0x24, 0x63, 0x72, 0x31};
        des_ctx ctx;
        des_set_key(&ctx, key);
        kelp::Data out(plain.size());
        des_encrypt(&ctx, plain.size(), out.data(), reinterpret_cast<const uint8_t*>(plain.data()));
        return out;
    }
};

TEST_F(PhoneCreditTest, RecordIsTextZeroAndPaddingInWholeBlocks) {
    struct Case {
        float balance;
        const char* text;
        size_t bytes;
    };
    const Case cases[] = {
        {0.5f, "0.500000", 16}, // 8 characters + zero: one byte of padding into a second block
        {1.5f, "1.500000", 16},
        {94.5f, "94.500000", 16}, // 9 characters + zero
        {10.25f, "10.250000", 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        freshStore();
        gd()->AddTotalMoney(c.balance);
        const kelp::Data record = store().getDataForKey("totalMoney2");
        // Asserted before deciphering, which needs whole blocks. For "0.500000" the text and its
        // zero take 9 bytes, rounded up to 16.
        ASSERT_EQ(record.size(), c.bytes);
        std::string expected(c.text);
        // Fills the terminator and padding with zeros. The string comparison covers all 16 bytes,
        // so stray bytes after the text would fail.
        expected.resize(c.bytes, '\0');
        EXPECT_EQ(plainOf(record), expected);
        EXPECT_FLOAT_EQ(gd()->getTotalMoney(), c.balance);
    }
}

TEST_F(PhoneCreditTest, BalanceIsCappedAt94Point5) {
    gd()->AddTotalMoney(94.0f);
    // 94 + 1 would be 95, so this raise is cut to 94.5 rather than refused.
    gd()->AddTotalMoney(1.0f);
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 94.5f);
    gd()->AddTotalMoney(1.0f);
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 94.5f);
    reopen();
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 94.5f);
}

TEST_F(PhoneCreditTest, StoredValueAboveTheCapReadsAsTheCap) {
    std::string plain = "100.000000";
    plain.resize(16, '\0');
    // Planted directly because AddTotalMoney could not produce it; the cap therefore has to hold
    // on reading too.
    store().setDataForKey("totalMoney2", cipherOf(plain));
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 94.5f);
}

TEST_F(PhoneCreditTest, OlderKeyIsReadAndTheNextRaiseWritesTheNewOne) {
    std::string plain = "3.250000";
    plain.resize(16, '\0');
    const kelp::Data old = cipherOf(plain);
    store().setDataForKey("totalMoney", old);
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 3.25f);
    // Reading the older key does not copy it over; only a raise creates the new record.
    EXPECT_FALSE(store().hasKey("totalMoney2"));
    gd()->AddTotalMoney(1.0f);
    // Forces a load from the store, where totalMoney2 with 3.25 + 1 = 4.25 must win over the older
    // key still holding 3.25.
    reopen();
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 4.25f);
    EXPECT_EQ(store().getDataForKey("totalMoney"), old); // never written
}

TEST_F(PhoneCreditTest, UnusableRecordsReadZeroAndAreReplaced) {
    store().setDataForKey("totalMoney2", kelp::Data(12, 0xAB)); // not whole blocks
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 0.0f);
    EXPECT_TRUE(logged("12 bytes"));
    gd()->AddTotalMoney(2.0f);
    EXPECT_EQ(store().getDataForKey("totalMoney2").size(), 16u);
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 2.0f);

    reopen();
    // 72 is nine whole blocks, so the block check passes and only the length limit can refuse it.
    store().setDataForKey("totalMoney2", kelp::Data(72, 0)); // longer than a record can be
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 0.0f);
}

TEST_F(PhoneCreditTest, NegativeOrNonNumberRaisesKeepTheBalanceSane) {
    gd()->AddTotalMoney(5.0f);
    // 5 - 50 would be -45; the balance stops at 0 instead.
    gd()->AddTotalMoney(-50.0f);
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 0.0f);
    gd()->AddTotalMoney(3.0f);
    // Comparisons with a NaN are false, so range limits alone could let it through and spoil the
    // balance for good.
    gd()->AddTotalMoney(std::nanf(""));
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 3.0f);
}

TEST_F(PhoneCreditTest, KeySettingChangesTheCipher) {
    ::setenv("DEEPSHOT_CREDIT_KEY", "0123456789abcdef", 1);
    gd()->AddTotalMoney(7.0f);
    const kelp::Data record = store().getDataForKey("totalMoney2");
    EXPECT_NE(plainOf(record).substr(0, 8), "7.000000"); // not under the default key
    reopen();
    EXPECT_FLOAT_EQ(gd()->getTotalMoney(), 7.0f);
    // Read under the default key the record is noise and shows as 0, never garbage.
    ::unsetenv("DEEPSHOT_CREDIT_KEY");
    reopen();
    // The two bounds also rule out a NaN, which would fail both comparisons.
    EXPECT_GE(gd()->getTotalMoney(), 0.0f);
    EXPECT_LE(gd()->getTotalMoney(), 94.5f);
}

TEST_F(PhoneCreditTest, BadKeySettingFallsBackToTheDefault) {
    // One row for each reason to refuse: wrong length, a last character that is not a hex digit,
    // and well-formed hex that DES counts as weak.
    const char* bad[] = {"short", "0123456789abcdeg", "0101010101010101" /* weak key */};
    for (const char* value : bad) {
        SCOPED_TRACE(value);
        CreditCipher::Key k{};
        EXPECT_FALSE(CreditCipher::parseKey(value, k));
        ::setenv("DEEPSHOT_CREDIT_KEY", value, 1);
        // Cleared for each row, so an earlier row's complaint cannot satisfy the log check.
        clearLog();
        EXPECT_EQ(CreditCipher::currentKey(), CreditCipher::defaultKey());
        EXPECT_TRUE(logged("DEEPSHOT_CREDIT_KEY"));
    }
    CreditCipher::Key k{};
    // Sixteen hex digits give eight bytes in the order written, here equal to the default key.
    ASSERT_TRUE(CreditCipher::parseKey("4473687424637231", k));
    EXPECT_EQ(k, CreditCipher::defaultKey());
}

} // namespace
