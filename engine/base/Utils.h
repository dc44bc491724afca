#pragma once

#include "engine/base/LanguageType.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {

class Data;

namespace utils {

// Saves the next drawn frame as an RGB image (top row first) to the file;
// a relative name goes under the writable path. The callback gets the
// result and the file written, on the main thread. A second request
// before that frame is dropped; a frame read while an earlier save is still
// running reports false.
void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename);

// Decimal text to double, keeping at most 7 digits after the decimal point.
// A null text gives 0.
double atof(const char* str);

// MD5 digest of the bytes as 32 lowercase hexadecimal digits; "" for an
// empty buffer.
std::string getDataMD5Hash(const Data& data);
// getDataMD5Hash of the whole file, found through the search paths; "" for
// an empty or missing file.
std::string getFileMD5Hash(const std::string& filename);

// Language of an ISO 639-1 code; only the first two characters count, so
// "zh-Hans" and "pt_BR" work. Unknown codes (and null) give ENGLISH.
LanguageType getLanguageTypeByISO2(const char* code);

// Base-10 integers separated by white space; parsing stops at the first
// other character ("1 -2 +3" gives 1, -2, 3; "1,2" gives 1). Out-of-range
// values are clamped.
std::vector<int> parseIntegerList(const std::string& intsString);

// Elapsed time from an arbitrary origin (not calendar time).
int64_t getTimeInMilliseconds();
double getTimeInSeconds();

} // namespace utils

// Smallest power of two not below x: 0 for 0 and negative values, the most
// negative int for values above 2^30.
int nextPOT(int x);

} // namespace veved2d
