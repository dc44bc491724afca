/*
 * Gathers the engine's free helper functions: MD5 digests, text-to-number parsing, language
 * lookup, elapsed time, node-tree searches and bounds, sprites from base64 text, and saving a
 * frame to a file. Only the frame capture keeps state here: captureScreen arms a one-shot
 * listener, the listener runs a render command after the next draw, onCaptureScreen reads the
 * pixels, and an I/O task writes them before the completion callback reports. At most one request
 * waits while one capture is being saved.
 */
#include "engine/base/Utils.h"

#include "engine/base/process/AsyncTaskPool.h"
#include "engine/base/codecs/Base64.h"
#include "engine/base/Clock.h"
#include "engine/base/Data.h"
#include "engine/base/Director.h"
#include "engine/base/events/EventDispatcher.h"
#include "engine/base/events/EventListenerCustom.h"
#include "engine/base/math/AffineTransform.h"
#include "engine/platform/files/FileUtils.h"
#include "engine/platform/view/GL.h"
#include "engine/platform/view/GLView.h"
#include "engine/platform/image/Image.h"
#include "engine/renderer/commands/CustomCommand.h"
#include "engine/renderer/Renderer.h"
#include "engine/renderer/textures/Texture2D.h"
#include "engine/renderer/textures/TextureCache.h"
#include "engine/scene2d/nodes/Node.h"
#include "engine/scene2d/sprites/Sprite.h"

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>

namespace veved2d {

namespace {

// --- MD5 (RFC 1321) ---

constexpr uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// Rotation per step, as [round][i % 4]: step 21 is in round 1 with i % 4 = 1, so it rotates by 9.
constexpr int kMd5Shifts[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// n must stay within 1 to 31, since shifting a 32-bit value by 32 is undefined; the shift table
// holds 4 to 23.
uint32_t rotateLeft(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

void md5Block(uint32_t state[4], const unsigned char block[64])
{
    uint32_t m[16];
    // Words are built lowest byte first whatever the machine's byte order: 01 02 03 04 becomes
    // 0x04030201. The casts precede the shifts because a byte promoted to int could overflow when
    // shifted by 24.
    for (int i = 0; i < 16; ++i) {
        m[i] = static_cast<uint32_t>(block[i * 4]) | (static_cast<uint32_t>(block[i * 4 + 1]) << 8) |
               (static_cast<uint32_t>(block[i * 4 + 2]) << 16) | (static_cast<uint32_t>(block[i * 4 + 3]) << 24);
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        // Index of the message word. Each round visits all 16 words once in its own order: round 1
        // starts with 1, 6, 11 and round 2 with 5, 8, 11.
        int g;
        switch (round) {
        case 0:
            f = (b & c) | (~b & d);
            g = i;
            break;
        case 1:
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
            break;
        case 2:
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
            break;
        default:
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
            break;
        }
        // The four words move along by one place. The new b needs this step's a, so a is
        // overwritten last, from the d saved here.
        const uint32_t next = d;
        d = c;
        c = b;
        b = b + rotateLeft(a + f + kMd5Sines[i] + m[g], kMd5Shifts[round][i % 4]);
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
}

std::string md5Hex(const unsigned char* bytes, size_t size)
{
    uint32_t state[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    size_t offset = 0;
    for (; offset + 64 <= size; offset += 64)
        md5Block(state, bytes + offset);

    // Padding: 0x80, zeros, then the bit length as 64-bit little-endian.
    unsigned char tail[128] = {};
    const size_t rest = size - offset;
    std::memcpy(tail, bytes + offset, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the length take 9 bytes after the rest: 55 bytes still fit one block (55 +
    // 9 = 64), while 56 need a second.
    const size_t tailSize = rest < 56 ? 64 : 128;
    const uint64_t bitLength = static_cast<uint64_t>(size) * 8u;
    for (int i = 0; i < 8; ++i)
        tail[tailSize - 8 + i] = static_cast<unsigned char>(bitLength >> (8 * i));
    for (size_t t = 0; t < tailSize; t += 64)
        md5Block(state, tail + t);

    char hex[33];
    // Each state word is printed lowest byte first, so 0x67452301 would give 01234567. Every call
    // also writes a terminator that the next pair overwrites; the last one lands in hex[32].
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + i * 2, 3, "%02x", static_cast<unsigned>((state[i / 4] >> (8 * (i % 4))) & 0xFFu));
    return std::string(hex, 32);
}

struct IsoLanguage {
    const char* code;
    LanguageType language;
};

// Compared in this order; the first match wins.
constexpr IsoLanguage kIsoLanguages[] = {
    {"zh", LanguageType::CHINESE},   {"ja", LanguageType::JAPANESE},  {"fr", LanguageType::FRENCH},
    {"it", LanguageType::ITALIAN},   {"de", LanguageType::GERMAN},    {"es", LanguageType::SPANISH},
    {"nl", LanguageType::DUTCH},     {"ru", LanguageType::RUSSIAN},   {"hu", LanguageType::HUNGARIAN},
    {"pt", LanguageType::PORTUGUESE}, {"ko", LanguageType::KOREAN},   {"ar", LanguageType::ARABIC},
    {"nb", LanguageType::NORWEGIAN}, {"pl", LanguageType::POLISH},    {"tr", LanguageType::TURKISH},
    {"uk", LanguageType::UKRAINIAN}, {"ro", LanguageType::ROMANIAN},  {"bg", LanguageType::BULGARIAN},
    {"be", LanguageType::BELARUSIAN}};

void monotonicTime(int64_t& seconds, int64_t& microseconds)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    seconds = static_cast<int64_t>(now.tv_sec);
    microseconds = static_cast<int64_t>(now.tv_nsec / 1000);
}

} // namespace

namespace utils {

namespace capture_detail {

// Non-null while a request waits for its frame. It holds its own reference, so isRegistered can
// still be asked after the dispatcher has let go of the listener.
EventListenerCustom* s_captureScreenListener = nullptr;
// Static because the renderer is given its address, so it has to outlive the call that adds it.
CustomCommand s_captureScreenCommand;
// Set from before the pixel read until the completion callback has returned, which keeps a second
// capture from overwriting s_saveResult before the first is reported.
bool s_captureScreenInProgress = false;
bool s_saveResult = false;

using CaptureCallback = std::function<void(bool, const std::string&)>;

// Reads the frame just drawn and hands the image to the I/O queue.
void onCaptureScreen(const CaptureCallback& afterCaptured, const std::string& filename)
{
    if (s_captureScreenInProgress) {
        if (afterCaptured)
            afterCaptured(false, filename);
        return;
    }
    s_captureScreenInProgress = true;

    // Without a view the size and scale are zero, so the read is skipped and the request fails. A
    // 960 x 640 frame at zoom 1 and retina factor 2 is read as 1920 x 1280 pixels.
    GLView* view = Director::getInstance()->getOpenGLView();
    const Size frameSize = view ? view->getFrameSize() : Size::ZERO;
    const float scale = view ? view->getFrameZoomFactor() * static_cast<float>(view->getRetinaFactor()) : 0.0f;
    // The frame is at most 65536 a side, the zoom factor within its range.
    const int width = static_cast<int>(frameSize.width * scale);
    const int height = static_cast<int>(frameSize.height * scale);

    Image* image = nullptr;
    if (width > 0 && height > 0) {
        const size_t rowBytes = static_cast<size_t>(width) * 4;
        std::vector<unsigned char> pixels(rowBytes * static_cast<size_t>(height));
        // Rows must be packed without gaps to fit the buffer: at width 3 a row has 12 bytes, which
        // an alignment of 8 would pad to 16.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());

        std::vector<unsigned char> flipped(pixels.size());
        // GL returns the bottom row first, so the rows are mirrored: with height 3, row 0 goes to
        // 2 and row 2 to 0.
        for (int row = 0; row < height; ++row) {
            std::memcpy(&flipped[static_cast<size_t>(height - 1 - row) * rowBytes],
                        &pixels[static_cast<size_t>(row) * rowBytes], rowBytes);
        }

        image = new Image();
        if (!image->initWithRawData(flipped.data(), static_cast<ssize_t>(flipped.size()), width, height, 8)) {
            image->release();
            image = nullptr;
        }
    }
    if (!image) {
        if (afterCaptured)
            afterCaptured(false, "");
        s_captureScreenInProgress = false;
        return;
    }

    auto* fileUtils = FileUtils::getInstance();
    const std::string outputFile =
        fileUtils->isAbsolutePath(filename) ? filename : fileUtils->getWritablePath() + filename;

    // The last lambda does the save on the I/O queue and drops the image reference it was handed.
    // The first lambda then reports the result and ends the capture. Both copy what they need
    // because they can run after this function has returned.
    AsyncTaskPool::getInstance()->enqueue(
        AsyncTaskPool::TaskType::TASK_IO,
        [afterCaptured, outputFile](void*) {
            if (afterCaptured)
                afterCaptured(s_saveResult, outputFile);
            s_captureScreenInProgress = false;
        },
        nullptr,
        [image, outputFile]() {
            s_saveResult = image->saveToFile(outputFile, true);
            image->release();
        });
}

} // namespace capture_detail

void captureScreen(const std::function<void(bool, const std::string&)>& afterCaptured, const std::string& filename)
{
    using namespace capture_detail;
    // A listener still registered means an earlier request is waiting; the new one is dropped
    // without a call to its callback.
    if (s_captureScreenListener) {
        if (s_captureScreenListener->isRegistered())
            return;
        // The director was reset before the frame came: the request is gone.
        s_captureScreenListener->release();
        s_captureScreenListener = nullptr;
    }

    s_captureScreenCommand.init(std::numeric_limits<float>::max());
    s_captureScreenCommand.func = [afterCaptured, filename] { onCaptureScreen(afterCaptured, filename); };

    auto* director = Director::getInstance();
    s_captureScreenListener = director->getEventDispatcher()->addCustomEventListener(
        Director::EVENT_AFTER_DRAW, [](EventCustom*) {
            auto* d = Director::getInstance();
            // Emptying the static pointer and removing the listener makes this a one-shot: one
            // frame is captured, and captureScreen accepts a new request from here on.
            EventListenerCustom* listener = s_captureScreenListener;
            s_captureScreenListener = nullptr;
            d->getEventDispatcher()->removeEventListener(listener);
            // Not released while its own callback runs.
            listener->autorelease();
            d->getRenderer()->addCommand(&s_captureScreenCommand);
            d->getRenderer()->render();
        });
    s_captureScreenListener->retain();
}

double atof(const char* str)
{
    if (!str)
        return 0.0;
    constexpr size_t kBufferSize = 256;
    char buf[kBufferSize];
    std::strncpy(buf, str, kBufferSize - 1);
    buf[kBufferSize - 1] = '\0';
    // With the point at index pos, the seven digits kept are pos + 1 to pos + 7, so the cut is at
    // pos + 8: "3.14159265358" becomes "3.1415926".
    if (char* dot = std::strchr(buf, '.')) {
        size_t pos = static_cast<size_t>(dot - buf);
        if (pos + 8 < kBufferSize)
            buf[pos + 8] = '\0';
    }
    return std::strtod(buf, nullptr);
}

std::string getDataMD5Hash(const Data& data)
{
    if (data.isNull())
        return std::string();
    return md5Hex(data.getBytes(), static_cast<size_t>(data.getSize()));
}

std::string getFileMD5Hash(const std::string& filename)
{
    const FileUtils* fs = FileUtils::getInstance();
    return fs ? getDataMD5Hash(fs->getDataFromFile(filename)) : std::string();
}

LanguageType getLanguageTypeByISO2(const char* code)
{
    if (!code)
        return LanguageType::ENGLISH;
    // The match is case-sensitive, so "ZH" ends as ENGLISH, as does "en", which has no entry. A
    // one-letter code matches nothing.
    for (const IsoLanguage& entry : kIsoLanguages) {
        if (std::strncmp(code, entry.code, 2) == 0)
            return entry.language;
    }
    return LanguageType::ENGLISH;
}

std::vector<int> parseIntegerList(const std::string& intsString)
{
    std::vector<int> result;
    const char* p = intsString.c_str();
    for (;;) {
        char* end = nullptr;
        // strtol skips leading white space and moves end past the number. If it finds no digits,
        // end stays at p, which covers both the end of the text and a foreign character.
        const long value = std::strtol(p, &end, 10);
        if (end == p)
            break;
        result.push_back(value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value));
        p = end;
    }
    // strtol reports overflow through errno; clearing it keeps that from reaching a caller's later
    // check.
    errno = 0;
    return result;
}

int64_t getTimeInMilliseconds() { return Clock::getInstance()->nowNanoseconds() / 1000000; }

// Reads the system's monotonic clock directly, not the Clock behind getTimeInMilliseconds, so
// readings from the two should not be mixed in one interval.
double getTimeInSeconds()
{
    int64_t seconds = 0;
    int64_t microseconds = 0;
    monotonicTime(seconds, microseconds);
    return static_cast<double>(seconds) + static_cast<double>(microseconds) / 1000000.0;
}

// Merges the children's boxes, found by recursion, with the node's own. node must not be null, and
// its own visible flag is not consulted.
Rect getCascadeBoundingBox(Node* node)
{
    Rect box;
    bool hasContent = false;
    // The first box replaces the zero rectangle instead of merging with it; otherwise a lone 50 x
    // 50 box at (100, 100) would grow to 150 x 150 from the origin.
    auto take = [&box, &hasContent](const Rect& rect) {
        if (hasContent) {
            box.merge(rect);
        } else {
            box = rect;
            hasContent = true;
        }
    };
    for (Node* child : node->getChildren()) {
        if (!child->isVisible())
            continue;
        // Already in world space, so it is merged without a transform.
        const Rect childBox = getCascadeBoundingBox(child);
        if (childBox.size.width > 0.0f && childBox.size.height > 0.0f)
            take(childBox);
    }
    const Size& size = node->getContentSize();
    if (size.width > 0.0f && size.height > 0.0f)
        take(applyAffineTransformToRect(Rect(0.0f, 0.0f, size.width, size.height),
                                        node->getNodeToWorldAffineTransform()));
    return box;
}

namespace base64sprite_detail {

// The image encoded in the text; null when it does not decode.
Image* decodeImage(const char* base64String)
{
    if (!base64String)
        return nullptr;
    unsigned char* decoded = nullptr;
    const int length = base64DecodeAlloc(reinterpret_cast<const unsigned char*>(base64String),
                                         static_cast<unsigned int>(std::strlen(base64String)), &decoded);
    // The decoded buffer is freed whether or not the image could be read from it, and free accepts
    // null. On success the caller owns the image's reference and must release it.
    auto* image = new Image();
    const bool ok = decoded && length > 0 && image->initWithImageData(decoded, length);
    std::free(decoded);
    if (!ok) {
        image->release();
        return nullptr;
    }
    return image;
}

} // namespace base64sprite_detail

Sprite* createSpriteFromBase64(const char* base64String)
{
    Image* image = base64sprite_detail::decodeImage(base64String);
    if (!image)
        return nullptr;
    auto* texture = new Texture2D();
    const bool ok = texture->initWithImage(image);
    image->release();
    Sprite* sprite = nullptr;
    if (ok) {
        texture->setAliasTexParameters();
        sprite = Sprite::createWithTexture(texture);
    }
    // Drops the creation reference on both paths; after success the texture lives by the reference
    // the sprite holds.
    texture->release();
    return sprite;
}

Sprite* createSpriteFromBase64Cached(const char* base64String, const char* key)
{
    TextureCache* cache = Director::getInstance()->getTextureCache();
    const std::string cacheKey = key ? key : "";
    // On a hit the text is not looked at, so a different image needs a different key.
    Texture2D* texture = cache->getTextureForKey(cacheKey);
    if (!texture) {
        Image* image = base64sprite_detail::decodeImage(base64String);
        if (!image)
            return nullptr;
        texture = cache->addImage(image, cacheKey);
        image->release();
        if (!texture)
            return nullptr;
    }
    return Sprite::createWithTexture(texture);
}

namespace findchild_detail {

// The type of the key picks the overload, which lets depthFirst serve both names and tags.
Node* directChild(Node* parent, const std::string& name)
{
    return parent->getChildByName(name);
}

Node* directChild(Node* parent, int tag)
{
    return parent->getChildByTag(tag);
}

// A node's direct children first, then each child's subtree in order.
template <class Key>
Node* depthFirst(Node* levelRoot, const Key& key)
{
    // levelRoot itself is not tested. If the root has children A and B, and both B and a child of
    // A match, B is returned.
    if (Node* found = directChild(levelRoot, key))
        return found;
    for (Node* child : levelRoot->getChildren()) {
        if (Node* found = depthFirst(child, key))
            return found;
    }
    return nullptr;
}

} // namespace findchild_detail

Node* findChild(Node* levelRoot, const std::string& name)
{
    if (!levelRoot || name.empty())
        return nullptr;
    return findchild_detail::depthFirst(levelRoot, name);
}

Node* findChild(Node* levelRoot, int tag)
{
    if (!levelRoot || tag == -1)
        return nullptr;
    return findchild_detail::depthFirst(levelRoot, tag);
}

std::vector<Node*> findChildren(const Node& node, const std::string& name)
{
    std::vector<Node*> found;
    // Returning false lets the enumeration go on. The pointers are stored without a reference, so
    // they are good only while the nodes live.
    node.enumerateChildren(name, [&found](Node* match) {
        found.push_back(match);
        return false;
    });
    return found;
}

} // namespace utils

int nextPOT(int x)
{
    if (x <= 0)
        return 0;
    // Copies the highest set bit into all lower ones, then adds 1: 5 gives 4 (100), filled to 7
    // (111), then 8. Subtracting 1 first keeps a power of two as it is: 8 gives 7, then 8.
    // Unsigned arithmetic lets the sum reach 2^31 without signed overflow.
    uint32_t v = static_cast<uint32_t>(x) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

} // namespace veved2d
