#pragma once

#include "engine/base/LanguageType.h"
#include "engine/base/math/Geometry.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace veved2d {

class Data;
class Node;
class Sprite;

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

// Union of the world-space content boxes of the node and its visible
// descendants (an invisible child hides its subtree); the zero rectangle
// when none has content.
Rect getCascadeBoundingBox(Node* node);

// A sprite of the whole image encoded in the base64 text, on a texture of
// its own with nearest filtering; null when the text is no image.
Sprite* createSpriteFromBase64(const char* base64String);
// The same through the texture cache: the texture under the key is used
// when there is one, otherwise the decoded image is cached under it.
Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key);

// Depth first: all direct children of a node are looked at before the
// first child's subtree. Null for a null root, an empty name or tag -1.
Node* findChild(Node* levelRoot, const std::string& name);
Node* findChild(Node* levelRoot, int tag);
// Every node the child-enumeration pattern selects, in its order.
std::vector<Node*> findChildren(const Node& node, const std::string& name);

// Elapsed time from an arbitrary origin (not calendar time); milliseconds
// read from the installed Clock.
int64_t getTimeInMilliseconds();
double getTimeInSeconds();

} // namespace utils

// Smallest power of two not below x: 0 for 0 and negative values, the most
// negative int for values above 2^30.
int nextPOT(int x);

} // namespace veved2d
