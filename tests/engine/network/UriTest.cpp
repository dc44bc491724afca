/*
 * Feeds whole URL texts to Uri::parse and compares the fields of the result with tables. Good
 * texts are listed with their expected fields, bad ones with the text alone, because a failed
 * parse is expected to give the same cleared result whatever the reason. Further tests check the
 * length limit from both sides and show that clear() empties a filled Uri.
 */
#include "engine/network/Uri.h"

#include <gtest/gtest.h>

#include <string>

using veved2d::network::Uri;

namespace {

struct UriCase {
    const char* text;
    bool valid;
    bool secure;
    const char* scheme;
    const char* userName;
    const char* password;
    // For a bracketed IPv6 address the two host fields differ: "[::1]" stays as written in host,
    // while hostName is the bare "::1". For other texts they are equal.
    const char* host;
    const char* hostName;
    bool hasAuthority;
    uint16_t port;
    // Built from the parsed parts, not copied from the text: "host:65537" is expected back as
    // "host:1", and "host:" as "host".
    const char* authority;
    const char* pathEtc;
    const char* path;
    const char* query;
    const char* fragment;
};

const UriCase kUriCases[] = {
    {"ws://example.com", true, false, "ws", "", "", "example.com", "example.com", true, 0, "example.com", "", "", "", ""},
    {"WSS://Example.com:8443/chat?x=1", true, true, "wss", "", "", "Example.com", "Example.com", true, 8443,
     "Example.com:8443", "/chat?x=1", "/chat", "x=1", ""},
    {"https://h/p#frag", true, true, "https", "", "", "h", "h", true, 0, "h", "/p#frag", "/p", "", "frag"},
    {"http://h/a/b?q=1&r=2#f", true, false, "http", "", "", "h", "h", true, 0, "h", "/a/b?q=1&r=2#f", "/a/b",
     "q=1&r=2", "f"},
    {"localhost:9000/socket", true, false, "", "", "", "localhost", "localhost", true, 9000, "localhost:9000",
     "/socket", "/socket", "", ""},
    {"ws://user:secret@host:81/p", true, false, "ws", "user", "secret", "host", "host", true, 81,
     "user:secret@host:81", "/p", "/p", "", ""},
    {"ws://user@host/p", true, false, "ws", "user", "", "host", "host", true, 0, "user@host", "/p", "/p", "", ""},
    {"ws://[::1]:8080/x", true, false, "ws", "", "", "[::1]", "::1", true, 8080, "[::1]:8080", "/x", "/x", "", ""},
    {"ws://[fe80::1]", true, false, "ws", "", "", "[fe80::1]", "fe80::1", true, 0, "[fe80::1]", "", "", "", ""},
    {"ws://host:65537/", true, false, "ws", "", "", "host", "host", true, 1, "host:1", "/", "/", "", ""},
    {"ws://host:/", true, false, "ws", "", "", "host", "host", true, 0, "host", "/", "/", "", ""},
    // "://" in the query only, after a scheme of its own: no authority.
    {"x:y?a=://", true, false, "x", "", "", "", "", false, 0, "", "y?a=://", "y", "a=://", ""},
    {"wss://h?only=query", true, true, "wss", "", "", "h", "h", true, 0, "h", "?only=query", "", "only=query", ""},
    // The placeholder scheme's text never appears in the result...
    {"h/p", true, false, "", "", "", "h", "h", true, 0, "h", "/p", "/p", "", ""},
    // ...except its "//" when the path holds a line break, which "." does not take.
    {"h/a\nb", true, false, "", "", "", "", "", false, 0, "", "//h/a\nb", "//h/a\nb", "", ""},
};

// Texts that give a cleared Uri.
const char* const kBadTexts[] = {
    "",
    "host/path?next=http://other",  // "://" only in the query: no placeholder, no scheme
    "1ws://host/",                  // a scheme starts with a letter
    "ws://host:12ab/",              // the port is digits only
    "ws://[::1/",                   // an unclosed bracket
    "ws://host:1:2/",               // a second port
    "ws://[::1]x/",                 // text after the bracketed host
};

} // namespace

TEST(UriTest, ParsesEveryFieldOfTheTable)
{
    for (const UriCase& c : kUriCases) {
        // Names the text in a failure message, since all rows share the same lines of checks.
        SCOPED_TRACE(c.text);
        const Uri uri = Uri::parse(c.text);
        EXPECT_EQ(uri.isValid, c.valid);
        EXPECT_EQ(uri.isSecure, c.secure);
        EXPECT_EQ(uri.scheme, c.scheme);
        EXPECT_EQ(uri.userName, c.userName);
        EXPECT_EQ(uri.password, c.password);
        EXPECT_EQ(uri.host, c.host);
        EXPECT_EQ(uri.hostName, c.hostName);
        EXPECT_EQ(uri.hasAuthority, c.hasAuthority);
        EXPECT_EQ(uri.port, c.port);
        EXPECT_EQ(uri.authority, c.authority);
        EXPECT_EQ(uri.pathEtc, c.pathEtc);
        EXPECT_EQ(uri.path, c.path);
        EXPECT_EQ(uri.query, c.query);
        EXPECT_EQ(uri.fragment, c.fragment);
    }
}

TEST(UriTest, FailuresGiveAClearedUri)
{
    for (const char* text : kBadTexts) {
        SCOPED_TRACE(text);
        const Uri uri = Uri::parse(text);
        EXPECT_FALSE(uri.isValid);
        EXPECT_FALSE(uri.isSecure);
        EXPECT_TRUE(uri.scheme.empty());
        EXPECT_TRUE(uri.host.empty());
        EXPECT_FALSE(uri.hasAuthority);
        EXPECT_EQ(uri.port, 0);
        EXPECT_TRUE(uri.authority.empty());
        EXPECT_TRUE(uri.pathEtc.empty());
    }
}

TEST(UriTest, RefusesTextsOverTheLengthLimit)
{
#if !defined(VEVED_ASAN)
    // The literal value is checked only without VEVED_ASAN; the checks below are computed from the
    // constant and hold for another limit too.
    EXPECT_EQ(Uri::kMaxLength, 8192u);
#endif
    const std::string base = "ws://host/";
    // The base has 10 characters, so kMaxLength - 10 letters bring the text to exactly the limit,
    // which is still accepted.
    const std::string atLimit = base + std::string(Uri::kMaxLength - base.size(), 'a');
    EXPECT_TRUE(Uri::parse(atLimit).isValid);
    EXPECT_EQ(Uri::parse(atLimit).path.size(), Uri::kMaxLength - 9);
    EXPECT_FALSE(Uri::parse(atLimit + "a").isValid);
    // Far past the limit: refused without running out of stack.
    EXPECT_FALSE(Uri::parse(base + std::string(1 << 20, 'a')).isValid);
}

TEST(UriTest, ClearReturnsToTheNewState)
{
    // Each part of this text is present and the scheme is secure, so every field checked below
    // differs from its cleared value before clear() runs.
    Uri uri = Uri::parse("wss://u:p@h:1/p?q#f");
    ASSERT_TRUE(uri.isValid);
    uri.clear();
    EXPECT_FALSE(uri.isValid);
    EXPECT_FALSE(uri.isSecure);
    EXPECT_FALSE(uri.hasAuthority);
    EXPECT_EQ(uri.port, 0);
    EXPECT_TRUE(uri.userName.empty() && uri.password.empty() && uri.fragment.empty() && uri.query.empty());
}
