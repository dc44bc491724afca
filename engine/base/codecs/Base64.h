#pragma once

// RFC 4648 base64 ("=" padding). Decoding skips every byte outside the
// alphabet (white space, line breaks) and stops at the first "=".

namespace veved2d {

// Decodes into out, which must hold inLength / 4 * 3 + 1 bytes; *outLength
// gets the bytes written. Returns 0 on success, 1 on an error (an incomplete
// final group, reported on standard error).
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char* out, unsigned int* outLength);

// Allocates inLength / 4 * 3 + 1 bytes with malloc and decodes into them;
// returns the decoded length. On an error *out is null and 0 is returned.
// The caller frees *out with free.
int base64DecodeAlloc(const unsigned char* in, unsigned int inLength, unsigned char** out);

// Encodes into out, which must hold (inLength + 2) / 3 * 4 + 1 bytes; the
// output is zero-terminated.
void base64Encode(const unsigned char* in, unsigned int inLength, char* out);

// Allocates and encodes; returns (inLength + 2) / 3 * 4 even when the
// allocation fails (then *out is null). The caller frees *out with free.
int base64EncodeAlloc(const unsigned char* in, unsigned int inLength, char** out);

} // namespace veved2d
