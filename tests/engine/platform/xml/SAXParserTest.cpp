/*
 * Feeds short XML strings to the two entry points of SAXParser and compares the callbacks they
 * cause with expected logs. Malformed text given to parse still returns true but reports no
 * events, while parseInPlace reports events as it goes, so it returns false and keeps those sent
 * before the error. Both helpers record through a delegate that turns a callback into one string,
 * so order and content are checked by comparing one vector. A delegator has to be set before
 * parsing, or both entry points return false.
 */
#include "engine/platform/xml/SAXParser.h"

#include "engine/platform/files/FileUtils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

using veved2d::SAXParser;
using Strings = std::vector<std::string>;

namespace {

// Writes every event as one line: "<name a=v ...", ">name" or "'text'".
class RecordingDelegate : public veved2d::SAXDelegator {
public:
    void startElement(void* ctx, const char* name, const char** atts) override
    {
        contextSeen = ctx;
        std::string line = std::string("<") + name;
        // The array is flat, name then value, and ends with a null in a name slot, so the loop
        // steps by two and tests only names. For x="1" y='2' it holds x, 1, y, 2, null and adds "
        // x=1 y=2".
        for (int i = 0; atts[i]; i += 2)
            line += std::string(" ") + atts[i] + "=" + atts[i + 1];
        events.push_back(line);
    }
    void endElement(void*, const char* name) override { events.push_back(std::string(">") + name); }
    void textHandler(void*, const char* s, int len) override
    {
        // Copies by length into an owned string, so the log stays valid after the parser's buffer
        // is gone.
        events.push_back("'" + std::string(s, static_cast<size_t>(len)) + "'");
    }

    Strings events;
    void* contextSeen = nullptr;
};

Strings parseTree(const std::string& xml)
{
    RecordingDelegate d;
    SAXParser parser;
    parser.init("UTF-8");
    parser.setDelegator(&d);
    EXPECT_TRUE(parser.parse(xml.data(), xml.size()));
    return d.events;
}

// Takes the text by value because parseInPlace needs a writable buffer; the copy belongs to this
// call alone.
bool parseStreaming(std::string xml, Strings* events)
{
    RecordingDelegate d;
    SAXParser parser;
    parser.setDelegator(&d);
    // For an empty string &xml[0] still points at the terminator, so the empty case passes a valid
    // pointer with size 0.
    const bool ok = parser.parseInPlace(&xml[0], xml.size());
    *events = d.events;
    return ok;
}

TEST(SAXParserTree, ReportsElementsAttributesAndTextButNotDeclarationsOrComments)
{
    EXPECT_EQ(parseTree("<?xml version=\"1.0\"?><!DOCTYPE a><!-- note --><a x=\"1\" y='2'><b/>t &amp; u<!--c--></a>"),
              (Strings{"<a x=1 y=2", "<b", ">b", "'t & u'", ">a"}));
}

TEST(SAXParserTree, MalformedInputStillGivesTrue)
{
    // The b element is never closed. The true result is checked inside parseTree, and the empty
    // log shows that not even the start of a was reported.
    EXPECT_TRUE(parseTree("<a><b></a>").empty());
}

TEST(SAXParserTree, PassesTheParserAsContextAndReadsFiles)
{
    RecordingDelegate d;
    SAXParser parser;
    parser.setDelegator(&d);
    // The std::string overload takes a file path, not XML text; a file that can't be read gives
    // false and no events.
    EXPECT_FALSE(parser.parse(std::string("/no/such/file.xml")));
    EXPECT_TRUE(d.events.empty());

    const std::string xml = "<r/>";
    ASSERT_TRUE(parser.parse(xml.data(), xml.size()));
    EXPECT_EQ(d.contextSeen, &parser);
}

TEST(SAXParserStreaming, DeliveryRules)
{
    struct Case {
        const char* name;
        std::string xml;
        Strings events;
    } cases[] = {
        {"no attributes", "<a></a>", {"<a", ">a"}},
        {"empty element", "<a><b k=\"v\"/></a>", {"<a", "<b k=v", ">b", ">a"}},
        {"whitespace between tags", "<a>\n  <b/>\t\r\n</a>", {"<a", "<b", ">b", ">a"}},
        {"text kept whole", "<a>  one\ntwo  </a>", {"<a", "'  one\ntwo  '", ">a"}},
        {"entities joined into one run", "<a>x &lt; y &amp;&gt; &apos;&quot; &#65;&#x42;</a>",
         {"<a", "'x < y &> '\" AB'", ">a"}},
        {"unknown entity stays", "<a>&nbsp;&unknown; ok</a>", {"<a", "'&nbsp;&unknown; ok'", ">a"}},
        {"bare ampersand stays", "<a>fish & chips &#zz; &#;</a>", {"<a", "'fish & chips &#zz; &#;'", ">a"}},
        {"attribute references", "<a t=\"&lt;&foo;&amp;\"/>", {"<a t=<&foo;&", ">a"}},
        {"cdata dropped", "<a>x<![CDATA[<secret>]]>y</a>", {"<a", "'x'", "'y'", ">a"}},
        {"comments and instructions skipped", "<?xml version=\"1.0\"?><!--c--><a><?p q?>t<!--d--></a>",
         {"<a", "'t'", ">a"}},
        {"doctype declares nothing", "<!DOCTYPE a [<!ENTITY e \"boom\"><!ATTLIST a d CDATA \"x\">]><a>&e;</a>",
         {"<a", "'&e;'", ">a"}},
        {"byte order mark", "\xEF\xBB\xBF<a/>", {"<a", ">a"}},
        {"utf-8 character reference", "<a>&#x4E2D;</a>", {"<a", "'\xE4\xB8\xAD'", ">a"}},
    };
    for (const auto& c : cases) {
        Strings events;
        EXPECT_TRUE(parseStreaming(c.xml, &events)) << c.name;
        EXPECT_EQ(events, c.events) << c.name;
    }
}

TEST(SAXParserStreaming, MalformedInputStopsWithFalseKeepingEarlierEvents)
{
    Strings events;
    EXPECT_FALSE(parseStreaming("<a><b>text</c></a>", &events));
    // The end tag c does not match the open b. The run "text" just before it is missing from the
    // log, so only the two start events count as earlier ones.
    EXPECT_EQ(events, (Strings{"<a", "<b"}));
    // The last code point is 0x10FFFF, so this reference is one past the end of the range.
    EXPECT_FALSE(parseStreaming("<a>&#x110000;</a>", &events)) << "beyond the last code point";
    EXPECT_FALSE(parseStreaming("", &events));
}

TEST(SAXParserStreaming, NamesAndTextAreTerminatedDuringTheCall)
{
    struct Checker : veved2d::SAXDelegator {
        void startElement(void*, const char* name, const char** atts) override
        {
            ok = ok && std::strcmp(name, "elem") == 0 && atts[0] == nullptr;
        }
        void endElement(void*, const char*) override {}
        // Reads one character past the run, which holds only if the parser puts a terminator there
        // while the callback runs.
        void textHandler(void*, const char* s, int len) override { ok = ok && s[len] == '\0'; }
        bool ok = true;
    } checker;
    SAXParser parser;
    parser.setDelegator(&checker);
    char xml[] = "<elem>body</elem>";
    // The size leaves out the literal's own terminator, so the parser gets 17 characters.
    ASSERT_TRUE(parser.parseInPlace(xml, sizeof(xml) - 1));
    EXPECT_TRUE(checker.ok);
    EXPECT_STREQ(xml, "<elem>body</elem>") << "the caller's buffer reads as before";
}

TEST(SAXParserStreaming, RefusesToParseWithoutADelegator)
{
    SAXParser parser;
    char xml[] = "<a/>";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(parser.parseInPlace(xml, 4));
    EXPECT_FALSE(parser.parse(xml, 4));
    // Both refusals print into the same capture, so this finds the message if at least one of them
    // wrote it.
    EXPECT_NE(testing::internal::GetCapturedStdout().find("no delegator"), std::string::npos);
}

} // namespace
