#pragma once

// XXTEA (corrected block TEA) over 32-bit words, and its byte-oriented
// packaging for encrypted files: bytes packed little-endian into words, the
// last word zero-filled, and the plaintext length carried in an extra word.

#include <cstdint>
#include <cstddef>

namespace veved2d {

// Encrypts or decrypts n words in place under a 128-bit key (delta
// 0x9E3779B9, 6 + 52 / n rounds). A block of fewer than two words is left
// unchanged.
void xxteaEncryptBlock(uint32_t* v, size_t n, const uint32_t key[4]);
void xxteaDecryptBlock(uint32_t* v, size_t n, const uint32_t key[4]);

// The key bytes as the four key words: a shorter key is padded with zero
// bytes, a longer one cut to its first 16 bytes.
void xxteaKeyWords(const unsigned char* key, size_t keyLength, uint32_t words[4]);

// Packs the plaintext and its length word and encrypts them. Returns a new
// malloc'ed buffer of *outLength bytes (a multiple of 4), or null with
// *outLength 0 for empty input or when memory runs out.
unsigned char* xxteaEncrypt(const unsigned char* data, size_t length, const unsigned char* key, size_t keyLength,
                            size_t* outLength);

// Decrypts what xxteaEncrypt made. The last decrypted word is the plaintext
// length L, valid when 4n - 7 <= L <= 4n - 4 for n words. Returns a new
// malloc'ed buffer of L bytes plus a terminating zero byte, or null with
// *outLength 0 (empty input, an invalid length word, no memory).
unsigned char* xxteaDecrypt(const unsigned char* data, size_t length, const unsigned char* key, size_t keyLength,
                            size_t* outLength);

} // namespace veved2d
