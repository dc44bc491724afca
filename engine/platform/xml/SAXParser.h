#pragma once

#include <cstddef>
#include <string>

namespace veved2d {

// Receives the events of one XML parse. The context is the SAXParser that
// delivers the call. Attributes alternate name and value and end with a null
// pointer. Text is not NUL-terminated in general; len counts its bytes. Every
// pointer is valid only during the call.
class SAXDelegator {
public:
    virtual ~SAXDelegator() {}
    virtual void startElement(void* ctx, const char* name, const char** atts) = 0;
    virtual void endElement(void* ctx, const char* name) = 0;
    virtual void textHandler(void* ctx, const char* s, int len) = 0;
};

// Event-style XML parsing into a delegate (not owned). A parser needs a
// delegate before it parses.
class SAXParser {
public:
    SAXParser();
    ~SAXParser();

    // The encoding is ignored (documents are UTF-8).
    bool init(const char* encoding);
    void setDelegator(SAXDelegator* delegator);

    // The file, read through the file utilities; false when it cannot be read.
    bool parse(const std::string& filename);
    // A document tree walk over exactly size bytes. Malformed input still
    // gives true, with the events for what the reader kept.
    bool parse(const char* xmlData, size_t dataLength);
    // A streaming parse of the buffer; false on malformed input (the events
    // already delivered stay delivered). Whitespace-only text between tags
    // gives no event, other text arrives whole up to the next tag, CDATA
    // content is dropped, and a reference other than the five predefined
    // entities and character references stays as written.
    bool parseInPlace(char* xmlData, size_t dataLength);

    static void startElement(void* ctx, const char* name, const char** atts);
    static void endElement(void* ctx, const char* name);
    static void textHandler(void* ctx, const char* name, int len);

private:
    SAXDelegator* _delegator;
};

} // namespace veved2d
