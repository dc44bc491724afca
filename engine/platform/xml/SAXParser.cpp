/*
 * Feeds XML to a delegate as start, end and text events along two separate paths. The tree path
 * loads the whole document with tinyxml2 and walks it with a visitor; the streaming path first
 * rewrites the text, then pushes it through expat and joins the text pieces before delivery. Both
 * end in the parser's static forwards, which pass the event on with the parser as context. CDATA
 * content reaches the delegate from the tree walk but not from the stream.
 */
#include "engine/platform/xml/SAXParser.h"

#include "engine/base/Data.h"
#include "engine/base/Log.h"
#include "engine/platform/files/FileUtils.h"

#include <expat.h>
#include <tinyxml2.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <vector>

namespace veved2d {

// Reports a tinyxml2 document walk to a parser.
class XmlSaxHander : public tinyxml2::XMLVisitor {
public:
    explicit XmlSaxHander(SAXParser* parser) : _parser(parser) {}

    bool VisitEnter(const tinyxml2::XMLDocument&) override { return true; }
    bool VisitExit(const tinyxml2::XMLDocument&) override { return true; }

    // Flattens the linked attributes into the array form that expat also uses, so both paths look
    // alike to the delegate. One attribute x with value 1 gives x, 1, null; no attributes give a
    // lone null. Returning true lets tinyxml2 go on into the children.
    bool VisitEnter(const tinyxml2::XMLElement& element, const tinyxml2::XMLAttribute* firstAttribute) override
    {
        _attributes.clear();
        for (const tinyxml2::XMLAttribute* a = firstAttribute; a; a = a->Next()) {
            _attributes.push_back(a->Name());
            _attributes.push_back(a->Value());
        }
        _attributes.push_back(nullptr);
        SAXParser::startElement(_parser, element.Value(), _attributes.data());
        return true;
    }

    bool VisitExit(const tinyxml2::XMLElement& element) override
    {
        SAXParser::endElement(_parser, element.Value());
        return true;
    }

    bool Visit(const tinyxml2::XMLDeclaration&) override { return true; }
    bool Visit(const tinyxml2::XMLComment&) override { return true; }
    bool Visit(const tinyxml2::XMLUnknown&) override { return true; }

    // CDATA sections are text nodes in tinyxml2, so they come through here as well.
    bool Visit(const tinyxml2::XMLText& text) override
    {
        const char* value = text.Value();
        SAXParser::textHandler(_parser, value, static_cast<int>(std::strlen(value)));
        return true;
    }

private:
    SAXParser* _parser;
    std::vector<const char*> _attributes;
};

namespace saxparser_impl {

bool startsWith(const char* p, const char* end, const char* literal)
{
    // The remaining length is compared first, so memcmp does not read past the end.
    const size_t n = std::strlen(literal);
    return static_cast<size_t>(end - p) >= n && std::memcmp(p, literal, n) == 0;
}

bool isDigit(char c, bool hex)
{
    if (c >= '0' && c <= '9')
        return true;
    return hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
}

// Length of the reference the streaming parser translates at p (which holds
// '&'): a predefined entity or a character reference; 0 for anything else.
size_t translatedReferenceLength(const char* p, const char* end)
{
    static const char* const kEntities[] = {"&lt;", "&gt;", "&amp;", "&apos;", "&quot;"};
    for (const char* entity : kEntities) {
        if (startsWith(p, end, entity))
            return std::strlen(entity);
    }
    if (!startsWith(p, end, "&#"))
        return 0;
    // At least one digit and a closing semicolon are required, and only a lower-case x selects
    // hex. For &#65; the scan stops with q - p at 4, giving 5. The number itself is not checked
    // here; expat judges it.
    const char* q = p + 2;
    const bool hex = q < end && *q == 'x';
    if (hex)
        ++q;
    const char* digits = q;
    while (q < end && isDigit(*q, hex))
        ++q;
    if (q == digits || q >= end || *q != ';')
        return 0;
    return static_cast<size_t>(q - p + 1);
}

// Copies the construct at p up to and including the terminator (or to the
// end when it is missing).
const char* copyThrough(const char* p, const char* end, const char* terminator, std::string& out)
{
    const size_t n = std::strlen(terminator);
    const char* q = p;
    while (q < end && !startsWith(q, end, terminator))
        ++q;
    // A match means that the terminator fits, so q + n stays within end. Without one the rest is
    // copied unchanged and expat reports the unclosed construct.
    q = q < end ? q + n : end;
    out.append(p, static_cast<size_t>(q - p));
    return q;
}

// Past the document type declaration at p, internal subset included.
const char* skipDoctype(const char* p, const char* end)
{
    // Only a > outside quotes and brackets ends the declaration. In <!DOCTYPE a [<!ENTITY b
    // "x>">]> the first > is quoted, the second stands at depth 1, and the third, at depth 0, ends
    // it.
    int depth = 0;
    char quote = 0;
    for (; p < end; ++p) {
        const char c = *p;
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            ++depth;
        } else if (c == ']') {
            --depth;
        } else if (c == '>' && depth <= 0) {
            return p + 1;
        }
    }
    return end;
}

// Moves p past what it consumed, one byte or a whole reference. An ampersand that starts no
// translated reference is escaped, so &nbsp; goes out as &amp;nbsp; and expat decodes it back to
// &nbsp;.
void appendCharacter(const char*& p, const char* end, std::string& out)
{
    if (*p != '&') {
        out += *p++;
        return;
    }
    const size_t ref = translatedReferenceLength(p, end);
    if (ref) {
        out.append(p, ref);
        p += ref;
    } else {
        out += "&amp;";
        ++p;
    }
}

// The text that expat gets: references it would reject or expand are escaped
// so that they arrive as written, and the document type declaration is left
// out (it gives no event and declares nothing the parse uses).
std::string prepareForStreaming(const char* data, size_t size)
{
    std::string out;
    out.reserve(size + size / 32 + 16);
    const char* p = data;
    const char* end = data + size;
    while (p < end) {
        // Comments, CDATA and instructions are matched before the general tag branch because an
        // ampersand in them is literal and must not be escaped.
        if (*p != '<') {
            appendCharacter(p, end, out);
        } else if (startsWith(p, end, "<!--")) {
            p = copyThrough(p, end, "-->", out);
        } else if (startsWith(p, end, "<![CDATA[")) {
            p = copyThrough(p, end, "]]>", out);
        } else if (startsWith(p, end, "<?")) {
            p = copyThrough(p, end, "?>", out);
        } else if (startsWith(p, end, "<!DOCTYPE")) {
            p = skipDoctype(p, end);
        } else {
            out += *p++;
            // Only quoted values go through the escaping, and a > within quotes does not end the
            // tag. The closing quote also passes through appendCharacter, which copies it and
            // advances p.
            char quote = 0;
            while (p < end) {
                const char c = *p;
                if (quote) {
                    if (c == quote)
                        quote = 0;
                    appendCharacter(p, end, out);
                    continue;
                }
                out += c;
                ++p;
                if (c == '"' || c == '\'')
                    quote = c;
                else if (c == '>')
                    break;
            }
        }
    }
    return out;
}

bool isXmlSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Gathers expat's pieces of text so that each run between two tags reaches
// the delegate once.
struct StreamingHandler {
    SAXParser* parser = nullptr;
    std::string text;
    bool inCdata = false;

    // Delivers the gathered run unless it is empty or all whitespace, and empties it either way.
    // It has to run before the next event is sent, or the text would arrive after the tag that
    // follows it.
    void flush()
    {
        bool blank = true;
        for (char c : text) {
            if (!isXmlSpace(c)) {
                blank = false;
                break;
            }
        }
        if (!blank)
            SAXParser::textHandler(parser, text.c_str(), static_cast<int>(text.size()));
        text.clear();
    }

    static StreamingHandler* from(void* userData) { return static_cast<StreamingHandler*>(userData); }

    static void XMLCALL onStart(void* userData, const XML_Char* name, const XML_Char** atts)
    {
        StreamingHandler* h = from(userData);
        h->flush();
        SAXParser::startElement(h->parser, name, atts);
    }

    static void XMLCALL onEnd(void* userData, const XML_Char* name)
    {
        StreamingHandler* h = from(userData);
        h->flush();
        SAXParser::endElement(h->parser, name);
    }

    // expat may split one run over several calls and does not terminate the pieces, so they are
    // appended by length.
    static void XMLCALL onText(void* userData, const XML_Char* s, int len)
    {
        StreamingHandler* h = from(userData);
        if (!h->inCdata)
            h->text.append(s, static_cast<size_t>(len));
    }

    // Text before the section is delivered at once; the flag then drops the content, and text
    // after the section starts a new run. Comments and instructions split a run too.
    static void XMLCALL onCdataStart(void* userData)
    {
        StreamingHandler* h = from(userData);
        h->flush();
        h->inCdata = true;
    }

    static void XMLCALL onCdataEnd(void* userData) { from(userData)->inCdata = false; }

    static void XMLCALL onComment(void* userData, const XML_Char*) { from(userData)->flush(); }

    static void XMLCALL onInstruction(void* userData, const XML_Char*, const XML_Char*)
    {
        from(userData)->flush();
    }
};

} // namespace saxparser_impl

SAXParser::SAXParser() : _delegator(nullptr) {}

SAXParser::~SAXParser() = default;

bool SAXParser::init(const char* /*encoding*/)
{
    return true;
}

void SAXParser::setDelegator(SAXDelegator* delegator)
{
    _delegator = delegator;
}

bool SAXParser::parse(const std::string& filename)
{
    FileUtils* fs = FileUtils::getInstance();
    if (!fs)
        return false;
    Data data = fs->getDataFromFile(filename);
    if (data.isNull())
        return false;
    return parse(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()));
}

bool SAXParser::parse(const char* xmlData, size_t dataLength)
{
    if (!_delegator) {
        log("SAXParser::parse: no delegator set");
        return false;
    }
    // The true turns on entity translation. The result of Parse is not consulted: Accept returns
    // what the visitor returns, which is true throughout.
    tinyxml2::XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    doc.Parse(xmlData, dataLength);
    XmlSaxHander handler(this);
    return doc.Accept(&handler);
}

bool SAXParser::parseInPlace(char* xmlData, size_t dataLength)
{
    using saxparser_impl::StreamingHandler;
    if (!_delegator) {
        log("SAXParser::parseInPlace: no delegator set");
        return false;
    }
    if (!xmlData)
        return false;
    // The parse works on a rewritten copy, so the caller's buffer stays unchanged.
    const std::string text = saxparser_impl::prepareForStreaming(xmlData, dataLength);

    XML_Parser parser = XML_ParserCreate(nullptr);
    if (!parser)
        return false;
    // The callbacks get this object by address, so it must outlast the XML_Parse calls.
    StreamingHandler handler;
    handler.parser = this;
    XML_SetUserData(parser, &handler);
    XML_SetElementHandler(parser, &StreamingHandler::onStart, &StreamingHandler::onEnd);
    XML_SetCharacterDataHandler(parser, &StreamingHandler::onText);
    XML_SetCdataSectionHandler(parser, &StreamingHandler::onCdataStart, &StreamingHandler::onCdataEnd);
    XML_SetCommentHandler(parser, &StreamingHandler::onComment);
    XML_SetProcessingInstructionHandler(parser, &StreamingHandler::onInstruction);

    bool ok = true;
    size_t offset = 0;
    // XML_Parse takes an int length, so a larger text is fed in pieces of at most INT_MAX / 2
    // bytes.
    const size_t kChunk = static_cast<size_t>(INT_MAX / 2);
    // The body runs once even for an empty text, so that expat gets its final call and reports the
    // absent root element as an error.
    do {
        const size_t n = std::min(kChunk, text.size() - offset);
        const bool last = offset + n == text.size();
        if (XML_Parse(parser, text.data() + offset, static_cast<int>(n), last ? 1 : 0) != XML_STATUS_OK) {
            ok = false;
            break;
        }
        offset += n;
    } while (offset < text.size());
    XML_ParserFree(parser);
    return ok;
}

// ctx is the parser itself. The delegate is used without a null test, which is why the parse
// methods refuse to start when none is set.
void SAXParser::startElement(void* ctx, const char* name, const char** atts)
{
    static_cast<SAXParser*>(ctx)->_delegator->startElement(ctx, name, atts);
}

void SAXParser::endElement(void* ctx, const char* name)
{
    static_cast<SAXParser*>(ctx)->_delegator->endElement(ctx, name);
}

void SAXParser::textHandler(void* ctx, const char* name, int len)
{
    static_cast<SAXParser*>(ctx)->_delegator->textHandler(ctx, name, len);
}

} // namespace veved2d
