/*
 * Parses JSON text without recursion and then measures its nesting with an explicit stack, so even
 * a very deep document cannot exhaust the call stack here.
 */
#include "engine/editor-support/studio/older/StudioJson.h"

#include <utility>
#include <vector>

namespace vevedstudio {

namespace {

bool withinDepth(const rapidjson::Value& root)
{
    std::vector<std::pair<const rapidjson::Value*, int>> stack{{&root, 1}};
    while (!stack.empty()) {
        const auto [value, depth] = stack.back();
        stack.pop_back();
        // The root counts as 1 and scalars are not counted, so 256 nested containers pass and 257
        // are refused.
        if (depth > kMaxJsonDepth)
            return false;
        if (value->IsObject()) {
            for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it)
                if (it->value.IsObject() || it->value.IsArray())
                    stack.emplace_back(&it->value, depth + 1);
        } else if (value->IsArray()) {
            for (const auto& element : value->GetArray())
                if (element.IsObject() || element.IsArray())
                    stack.emplace_back(&element, depth + 1);
        }
    }
    return true;
}

} // namespace

bool parseStudioJson(rapidjson::Document& doc, const char* text, size_t size)
{
    doc.Parse<rapidjson::kParseIterativeFlag>(text ? text : "", text ? size : 0);
    if (!doc.HasParseError() && withinDepth(doc))
        return true;
    // Callers that ignore the result can still look up members and find none.
    doc.SetObject();
    return false;
}

} // namespace vevedstudio
