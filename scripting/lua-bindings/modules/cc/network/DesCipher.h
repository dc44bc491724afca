#pragma once

// DES in ECB mode as the servers encrypt response bodies: the standard
// structure and tables, with three things that vary: the order of bits in a
// byte (least significant first by default), the 16 left-rotation counts of
// the key schedule and the 48-entry key selection in place of PC-2. Their
// values come from the settings (cmake/VevedSettings.cmake); the defaults
// are the standard schedule and PC-2.
//
// The key is cut to 8 bytes or filled up with zero bytes. Nothing is
// removed after decryption: fill bytes of the last block stay.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace veved2d {

struct DesVariant {
    // Element 8i+j of a bit string is bit j of byte i counted from the least
    // significant bit when true, from the most significant bit when false.
    bool lsbFirst = true;
    // Per round, applied modulo 28.
    std::array<uint8_t, 16> rotations{};
    // Entries 1..56 into C followed by D.
    std::array<uint8_t, 48> pc2{};

    // The standard schedule and PC-2 with the given bit order.
    static DesVariant standard(bool lsbFirst);
    // The response cipher's: least significant bit first, the settings'
    // rotation counts and key selection.
    static const DesVariant& fromSettings();
};

// The key of decrypted response bodies (8 printable ASCII characters;
// the setting VEVED_RESPONSE_DECRYPTION_KEY). Never log it.
const std::string& responseDecryptionKey();

// Parses a comma-separated list of exactly count decimal numbers from low to
// high (spaces around items allowed); false (out untouched) otherwise.
bool parseDesTable(const std::string& text, uint8_t low, uint8_t high, uint8_t* out, size_t count);

class DesCipher {
public:
    // The response cipher (DesVariant::fromSettings()).
    DesCipher();
    explicit DesCipher(const DesVariant& variant);

    // Empty when the input or the key is empty or the input length is not a
    // multiple of 8; otherwise as long as the input.
    std::string decrypt(const std::string& bytes, const std::string& key) const;
    // Empty when the input or the key is empty; otherwise the input with its
    // last block filled up with zero bytes, encrypted.
    std::string encrypt(const std::string& bytes, const std::string& key) const;

    // 16 subkeys, each eight 6-bit groups (the first group in the value's
    // low six bits of element 0).
    using SubKeys = std::array<std::array<uint8_t, 8>, 16>;
    void buildSubKeys(const std::string& key, SubKeys& subKeys) const;
    void decryptBlock(uint8_t* block, const SubKeys& subKeys) const;
    void encryptBlock(uint8_t* block, const SubKeys& subKeys) const;

private:
    uint64_t loadBlock(const uint8_t* block) const;
    void storeBlock(uint64_t value, uint8_t* block) const;
    uint64_t rounds(uint64_t block, const SubKeys& subKeys, bool decrypting) const;

    DesVariant _variant;
};

} // namespace veved2d
