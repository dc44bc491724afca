/*
 * Parses braced text into points, sizes and rectangles. Points and sizes share one template that
 * asks parseNumberPair for two floats, which relies on splitBracedPair to check the shape; a
 * rectangle is first cut into two such pairs. A malformed shape returns false up the chain and
 * ends as the ZERO value.
 */
#include "engine/base/formats/GeometryParsers.h"

#include "engine/base/CheckedNumbers.h"
#include "engine/base/Utils.h"

#include <vector>

namespace veved2d {

namespace {

// Splits "{a,b}" into its two non-empty pieces; the pair may have text around
// it but no braces inside it.
bool splitBracedPair(const std::string& text, std::vector<std::string>& pieces)
{
    if (text.empty())
        return false;
    const std::size_t left = text.find('{');
    const std::size_t right = text.find('}');
    if (left == std::string::npos || right == std::string::npos || right < left)
        return false;
    const std::string content = text.substr(left + 1, right - left - 1);
    // content ends at the first '}', so only a '{' can turn up here: "{{1,2}" gives "{1,2" and
    // fails.
    if (content.empty() || content.find_first_of("{}") != std::string::npos)
        return false;

    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = content.find(',', start);
        if (comma == std::string::npos) {
            pieces.push_back(content.substr(start));
            break;
        }
        pieces.push_back(content.substr(start, comma - start));
        start = comma + 1;
    }
    // "{3,4}" gives "3" and "4"; "{1,2,3}" gives three pieces and "{3,}" an empty second one, and
    // both fail. pieces is emptied then, so no partial result is left.
    if (pieces.size() != 2 || pieces[0].empty() || pieces[1].empty()) {
        pieces.clear();
        return false;
    }
    return true;
}

bool parseNumberPair(const std::string& text, float& first, float& second)
{
    std::vector<std::string> pieces;
    if (!splitBracedPair(text, pieces))
        return false;
    first = checked::toFloat(utils::atof(pieces[0].c_str()));
    second = checked::toFloat(utils::atof(pieces[1].c_str()));
    return true;
}

// A Vec2 or Size from a braced pair; the zero value when malformed.
template <typename Pair>
Pair pairFromString(const std::string& str)
{
    float first = 0.0f;
    float second = 0.0f;
    if (!parseNumberPair(str, first, second))
        return Pair::ZERO;
    return Pair(first, second);
}

} // namespace

Vec2 pointFromString(const std::string& str)
{
    return pairFromString<Vec2>(str);
}

Size sizeFromString(const std::string& str)
{
    return pairFromString<Size>(str);
}

Rect rectFromString(const std::string& str)
{
    if (str.empty())
        return Rect::ZERO;
    const std::size_t left = str.find('{');
    std::size_t right = str.find('}');
    // Steps to the third '}', the outer closing one. The npos test matters because npos + 1 wraps
    // to 0 and would restart the search.
    for (int i = 1; i < 3 && right != std::string::npos; ++i)
        right = str.find('}', right + 1);
    if (left == std::string::npos || right == std::string::npos || right < left)
        return Rect::ZERO;

    const std::string content = str.substr(left + 1, right - left - 1);
    const std::size_t pointEnd = content.find('}');
    if (pointEnd == std::string::npos)
        return Rect::ZERO;
    // Starting at pointEnd skips the comma inside the point. For "{{3,4},{30,40}}" content is
    // "{3,4},{30,40}", pointEnd is 4 and comma 5, which leaves "{3,4}" and "{30,40}".
    const std::size_t comma = content.find(',', pointEnd);
    if (comma == std::string::npos)
        return Rect::ZERO;

    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    if (!parseNumberPair(content.substr(0, comma), x, y) || !parseNumberPair(content.substr(comma + 1), width, height))
        return Rect::ZERO;
    return Rect(x, y, width, height);
}

} // namespace veved2d
