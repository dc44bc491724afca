/*
 * Checks DesCipher against OpenSSL's DES-ECB, which serves as the reference implementation. Random
 * keys and blocks go through both; for the default cipher, the bits of each byte are mirrored on
 * the way into and out of OpenSSL. The remaining tests pin what happens with odd lengths and keys,
 * show that changed tables alter the result yet still round-trip, and run the parser that reads
 * tables from text. The random generators have fixed seeds, so a failing round repeats.
 */
#include "scripting/lua-bindings/modules/cc/network/DesCipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <gtest/gtest.h>

#include <random>
#include <string>

using veved2d::DesCipher;
using veved2d::DesVariant;

namespace descipher {

// Takes two digits per byte; an odd last digit is dropped. std::stoi throws if a pair does not
// start with a hex digit.
std::string fromHex(const std::string& hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// Mirrors the bits inside each byte and leaves the byte order alone: 0x13 becomes 0xC8. Applying
// it twice gives the input back.
std::string reverseBits(const std::string& bytes)
{
    std::string out(bytes);
    for (char& c : out) {
        unsigned v = static_cast<unsigned char>(c);
        unsigned r = 0;
        for (int b = 0; b < 8; ++b)
            r |= ((v >> b) & 1u) << (7 - b);
        c = static_cast<char>(r);
    }
    return out;
}

// OpenSSL's DES-ECB without padding (legacy provider).
class OpenSslDes {
public:
    // Loading a provider explicitly stops OpenSSL from loading the default one by itself, hence
    // both are loaded. The members are initialised in declaration order, so the fetch runs once
    // the providers are there.
    OpenSslDes()
        : _legacy(OSSL_PROVIDER_load(nullptr, "legacy"))
        , _default(OSSL_PROVIDER_load(nullptr, "default"))
        , _cipher(EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr))
    {
    }
    ~OpenSslDes()
    {
        EVP_CIPHER_free(_cipher);
        if (_default)
            OSSL_PROVIDER_unload(_default);
        if (_legacy)
            OSSL_PROVIDER_unload(_legacy);
    }
    // Depends on the fetch alone; tests assert it before calling run, which needs the cipher.
    bool ok() const { return _cipher != nullptr; }

    // The key must hold at least 8 bytes, since only its pointer is passed. With padding off, the
    // input must be a multiple of 8 bytes.
    std::string run(const std::string& bytes, const std::string& key, bool encrypt) const
    {
        EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
        // EVP_CipherUpdate may write up to nearly a block more than its input, so there is one
        // block to spare; the resize below cuts it off.
        std::string out(bytes.size() + 8, '\0');
        int length = 0;
        int tail = 0;
        EVP_CipherInit_ex(ctx, _cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), nullptr,
                          encrypt ? 1 : 0);
        // With padding left on, encrypting 8 bytes would give 16, and decrypting would check and
        // strip a fill that is not there.
        EVP_CIPHER_CTX_set_padding(ctx, 0);
        EVP_CipherUpdate(ctx, reinterpret_cast<unsigned char*>(&out[0]), &length,
                         reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
        EVP_CipherFinal_ex(ctx, reinterpret_cast<unsigned char*>(&out[0]) + length, &tail);
        EVP_CIPHER_CTX_free(ctx);
        out.resize(static_cast<size_t>(length + tail));
        return out;
    }

private:
    OSSL_PROVIDER* _legacy;
    OSSL_PROVIDER* _default;
    EVP_CIPHER* _cipher;
};

// Uses one draw per byte and keeps its low 8 bits. The standard fixes the output of mt19937, so a
// seed gives the same bytes on every platform.
std::string randomBytes(std::mt19937& rng, size_t n)
{
    std::string out(n, '\0');
    for (char& c : out)
        c = static_cast<char>(rng() & 0xFF);
    return out;
}

TEST(DesCipherTest, MostSignificantFirstWithStandardTablesIsStandardDes)
{
    OpenSslDes openssl;
    ASSERT_TRUE(openssl.ok());
    const DesCipher standard(DesVariant::standard(false));
    struct Vector {
        const char* key;
        const char* plain;
        const char* cipher;
    };
    const Vector published[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0E329232EA6D0D73", "8787878787878787", "0000000000000000"},
    };
    for (const auto& v : published) {
        SCOPED_TRACE(v.key);
        const std::string key = fromHex(v.key);
        EXPECT_EQ(standard.encrypt(fromHex(v.plain), key), fromHex(v.cipher));
        EXPECT_EQ(standard.decrypt(fromHex(v.cipher), key), fromHex(v.plain));
        // Running the vectors through OpenSSL as well separates a wrong vector or helper from a
        // wrong DesCipher.
        EXPECT_EQ(openssl.run(fromHex(v.plain), key, true), fromHex(v.cipher));
    }
    std::mt19937 rng(45);
    for (int i = 0; i < 64; ++i) {
        const std::string key = randomBytes(rng, 8);
        // Lengths cycle through 8, 16, 24 and 32 bytes, so handling of several independent blocks
        // is covered too.
        const std::string blocks = randomBytes(rng, 8 * (1 + i % 4));
        EXPECT_EQ(standard.encrypt(blocks, key), openssl.run(blocks, key, true)) << i;
        // Random bytes serve as ciphertext here: without padding, any whole block can be
        // decrypted.
        EXPECT_EQ(standard.decrypt(blocks, key), openssl.run(blocks, key, false)) << i;
    }
}

TEST(DesCipherTest, LeastSignificantFirstIsStandardDesOnReversedBits)
{
    OpenSslDes openssl;
    ASSERT_TRUE(openssl.ok());
    // The response cipher with its default tables.
    const DesCipher cipher;
    std::mt19937 rng(7);
    for (int i = 0; i < 64; ++i) {
        const std::string key = randomBytes(rng, 8);
        const std::string blocks = randomBytes(rng, 8 * (1 + i % 3));
        EXPECT_EQ(cipher.decrypt(blocks, key),
                  reverseBits(openssl.run(reverseBits(blocks), reverseBits(key), false)))
            << i;
        EXPECT_EQ(cipher.encrypt(blocks, key),
                  reverseBits(openssl.run(reverseBits(blocks), reverseBits(key), true)))
            << i;
    }
    // The bit order alone moves it off the published vector.
    const std::string key = fromHex("133457799BBCDFF1");
    EXPECT_NE(cipher.encrypt(fromHex("0123456789ABCDEF"), key), fromHex("85E813540F0AB405"));
}

TEST(DesCipherTest, LengthsKeysAndFill)
{
    const DesCipher cipher;
    const std::string key = "pw5tx7kq";
    const std::string sixteen = "0123456789abcdef";
    struct Case {
        std::string input;
        size_t decrypted;
    };
    // Decryption refuses a length that is not a multiple of 8 by returning nothing: 7 and 13 bytes
    // give 0, while 8 and 16 keep their size.
    const Case cases[] = {{"", 0}, {"1234567", 0}, {"0123456789abc", 0}, {sixteen, 16}, {"12345678", 8}};
    for (const auto& c : cases)
        EXPECT_EQ(cipher.decrypt(c.input, key).size(), c.decrypted) << c.input.size();
    EXPECT_EQ(cipher.decrypt(sixteen, ""), "");
    EXPECT_EQ(cipher.encrypt("", key), "");
    EXPECT_EQ(cipher.encrypt("abc", ""), "");

    // 13 bytes encrypt to 16; they decrypt to the 13 and three zero bytes.
    const std::string thirteen = "hello, world!";
    const std::string encrypted = cipher.encrypt(thirteen, key);
    ASSERT_EQ(encrypted.size(), 16u);
    EXPECT_EQ(cipher.decrypt(encrypted, key), thirteen + std::string(3, '\0'));
    EXPECT_EQ(cipher.decrypt(cipher.encrypt(sixteen, key), key), sixteen);

    // A long key acts as its first 8 bytes, a short one as zero-filled.
    EXPECT_EQ(cipher.encrypt(sixteen, "pw5tx7kqXY"), cipher.encrypt(sixteen, key));
    // The explicit length 8 keeps the three zero bytes; without it the string would end after
    // "pw5tx".
    EXPECT_EQ(cipher.encrypt(sixteen, "pw5tx"), cipher.encrypt(sixteen, std::string("pw5tx\0\0\0", 8)));
    EXPECT_NE(cipher.encrypt(sixteen, "pw5tx"), cipher.encrypt(sixteen, key));
}

TEST(DesCipherTest, ScheduleAndKeySelectionAreParameters)
{
    const std::string key = "pw5tx7kq";
    const std::string plain = "0123456789abcdef";
    const DesVariant standard = DesVariant::standard(true);
    DesVariant rotated = standard;
    // 27 is the top of the range that the parser test below uses for rotations.
    rotated.rotations[3] = 27;
    DesVariant selected = standard;
    selected.pc2[10] = 9; // 9 is not among the standard entries
    const std::string base = DesCipher(standard).encrypt(plain, key);
    EXPECT_EQ(DesCipher().encrypt(plain, key), base);
    for (const DesVariant* variant : {&rotated, &selected}) {
        const DesCipher cipher(*variant);
        const std::string encrypted = cipher.encrypt(plain, key);
        EXPECT_NE(encrypted, base);
        // A Feistel cipher is undone by using its round keys in reverse, whatever schedule made
        // them, so the round trip must hold for altered tables as well.
        EXPECT_EQ(cipher.decrypt(encrypted, key), plain);
    }
}

TEST(DesCipherTest, TableSettingsParse)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // Blanks around a number are fine, but the count must match exactly and empty entries fail.
    // "00056" is refused although its value is within 1 to 56.
    const Case cases[] = {
        {"1,2,3", true},       {" 1 , 2,3 ", true}, {"1,2", false},  {"1,2,3,4", false}, {"1,2,", false},
        {"1,,3", false},       {"0,2,3", false},    {"1,2,57", false}, {"1,2,x", false},  {"", false},
        {"1,2,00056", false},  {"1;2;3", false},
    };
    for (const auto& c : cases) {
        // 99 lies outside 1 to 56, so finding it afterwards shows nothing was stored. In "1,2,x"
        // the first entry is good, yet out[0] must stay untouched.
        uint8_t out[3] = {99, 99, 99};
        EXPECT_EQ(veved2d::parseDesTable(c.text, 1, 56, out, 3), c.ok) << c.text;
        if (!c.ok) {
            EXPECT_EQ(out[0], 99) << c.text;
        }
    }
    uint8_t rotations[3] = {};
    // Zero passes here because the lower bound is 0; with a bound of 1, "0,2,3" failed above.
    ASSERT_TRUE(veved2d::parseDesTable("0,27,13", 0, 27, rotations, 3));
    EXPECT_EQ(rotations[1], 27);
    EXPECT_EQ(veved2d::responseDecryptionKey(), "pw5tx7kq");
}

} // namespace descipher
