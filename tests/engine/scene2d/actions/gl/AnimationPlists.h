/*
 * Builds the property list texts that the cache tests load as animation definitions. Small helpers
 * each wrap a string in one XML element, and their calls nest the way the elements do;
 * definitions() puts the complete files together and definition() picks one by name. The helpers
 * paste their arguments in unescaped, so text passed to them must already be valid inside XML. The
 * tests count frames, delays and log lines from these texts, so a change to an entry has to be
 * matched there.
 */
#pragma once

// Animation definition files for the cache tests (also written out as fuzz
// seeds). Sheets are named relative to the definition: "sheets/sheet.plist"
// next to it holds the frames red.png and green.png.

#include <string>
#include <vector>

namespace animtest {

// The body becomes the content of the top dictionary, so it has to be a run of complete pairs made
// by keyed().
inline std::string plistOf(const std::string& dictBody)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n" + dictBody
        + "</dict>\n</plist>\n";
}

// A property list stores a pair as two neighbouring elements, so the value must already be
// wrapped: keyed("loops", integer(3)) gives <key>loops</key><integer>3</integer> and a line break.
// It belongs inside a dictionary only.
inline std::string keyed(const std::string& key, const std::string& value)
{
    return "<key>" + key + "</key>" + value + "\n";
}

inline std::string dict(const std::string& body) { return "<dict>" + body + "</dict>"; }
inline std::string array(const std::string& body) { return "<array>" + body + "</array>"; }
inline std::string str(const std::string& s) { return "<string>" + s + "</string>"; }
// Takes the number as text, so the file holds exactly the digits given, with no rounding or
// formatting.
inline std::string real(const std::string& r) { return "<real>" + r + "</real>"; }
inline std::string integer(int i) { return "<integer>" + std::to_string(i) + "</integer>"; }

// The extra text lands in the same dictionary after the frame name, so it has to consist of
// keyed() pairs, such as the delay units or a notification.
inline std::string format2Frame(const std::string& name, const std::string& extra = std::string())
{
    return dict(keyed("spriteframe", str(name)) + extra);
}

// The sheets argument is a finished element and not a list of names, which lets the wrong-kinds
// definition pass plain text where an array belongs.
inline std::string properties(int format, const std::string& sheets)
{
    return keyed("properties", dict(keyed("format", integer(format)) + keyed("spritesheets", sheets)));
}

// The name serves both as the key for the lookup and as the file name the tests write.
struct Definition {
    const char* name;
    std::string text;
};

// Builds the whole list anew on each call and hands it over by value; nothing is shared between
// callers.
inline std::vector<Definition> definitions()
{
    const std::string sheetList = array(str("sheets/sheet.plist"));
    // Texts without properties() name neither a format nor a sheet, so a test using their frames
    // loads the sheet itself. The frame missing.png is in no sheet and stands for a failed lookup.
    return {
        {"format1.plist",
         plistOf(keyed("animations",
                       dict(keyed("walk", dict(keyed("frames", array(str("red.png") + str("green.png")))
                                               + keyed("delay", real("0.2"))))
                            + keyed("half", dict(keyed("frames", array(str("red.png") + str("missing.png")))
                                                 + keyed("delay", real("0.1"))))
                            + keyed("none", dict(keyed("frames", array(str("missing.png")))))
                            + keyed("empty", dict(keyed("frames", array(""))))))) },
        {"format2.plist",
         plistOf(properties(2, sheetList)
                 + keyed("animations",
                         dict(keyed("run",
                                    dict(keyed("delayPerUnit", real("0.1")) + keyed("loops", integer(3))
                                         + keyed("restoreOriginalFrame", "<true/>")
                                         + keyed("frames",
                                                 array(format2Frame("red.png",
                                                                    keyed("delayUnits", real("2"))
                                                                        + keyed("notification",
                                                                                dict(keyed("step", str("left")))))
                                                       + format2Frame("missing.png")
                                                       + format2Frame("green.png",
                                                                      keyed("delayUnits", real("1"))
                                                                          + keyed("notification", integer(7)))))))
                              + keyed("plain", dict(keyed("frames", array(format2Frame("red.png")))))
                              + keyed("zero", dict(keyed("loops", integer(0))
                                                   + keyed("frames", array(format2Frame("green.png")))))
                              + keyed("ghost", dict(keyed("frames", array(format2Frame("missing.png")))))))) },
        {"format3.plist",
         plistOf(properties(3, sheetList)
                 + keyed("animations", dict(keyed("walk3", dict(keyed("frames", array(str("red.png")))))))) },
        {"wrong-kinds.plist",
         plistOf(properties(2, str("sheets/sheet.plist"))
                 + keyed("animations",
                         dict(keyed("text", str("not an animation"))
                              + keyed("flat", dict(keyed("frames", str("red.png"))))
                              + keyed("mixed", dict(keyed("frames", array(str("red.png") + format2Frame("green.png")))))))) },
        {"animations-not-dict.plist", plistOf(keyed("animations", array(str("walk")))) },
        {"replace.plist",
         plistOf(keyed("animations",
                       dict(keyed("walk", dict(keyed("frames", array(str("green.png"))) + keyed("delay", real("0.5"))))))) },
    };
}

// Compares the names by content and returns a copy, since the list lives only as long as the loop.
// An unknown name gives an empty string.
inline std::string definition(const std::string& name)
{
    for (const Definition& d : definitions())
        if (name == d.name)
            return d.text;
    return std::string();
}

} // namespace animtest
