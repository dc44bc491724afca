/*
 * Constant tables that the generator in main.cpp checks against the live Lua state and then
 * prints. Lines join to scopes by comparing text: for each scope the generator pushes the Lua
 * table that the scope stands for, collects its function names, and reports each line of that
 * scope whose name is not among them. Scopes other than Rows then get a section of their own, with
 * their lines in array order; lines of Rows scopes are fetched one at a time while their class is
 * written. One problem is enough for the generator to exit with 1 before it writes or compares a
 * reference.
 */
#pragma once

// One line per function that no binding table describes: the client
// kernel's classes and modules, cc.utils, the host's globals, and the
// hand-written rows whose function a script passes. The generator fails when
// a registered function of a listed scope has no line here, or a line names
// nothing registered.

namespace lua_api_lines {

// The kind decides two things: how pushScope finds the Lua table, and whether the check also runs
// from registered function to line. The check from line to function runs for all kinds; the other
// way runs for Class, Module and Table. A new kind needs its own case in pushScope, whose switch
// has no default: functionNames pops one value after it, so a case that pushes nothing would upset
// the Lua stack.
enum class ScopeKind {
    // Found as a metatable under the scope's name in the Lua registry. The heading also gets the
    // base class, when luaBase finds one. Operators may have lines, as `__add` of cc.Integer64
    // does, but a registered name that begins with "__" is not reported when it has none.
    Class,   // a registry class (its function table)
    // Found by calling `require` in protected mode. When that fails, the error is recorded and nil
    // stands in for the table, so each line of the scope is reported as well: a failing "md5"
    // gives the require problem and one more for `sum`.
    Module,  // a module that require gives
    // The name is split at its dots and followed from the global table: "cc.utils" reads `cc`,
    // then `utils` in it. The walk stops at the first value that is not a table, which then counts
    // as having no functions, so the scope's lines are reported.
    Table,   // a table reached from the globals ("cc.utils")
    // The reverse check is left out because the global table also holds functions that are not the
    // host's, such as Lua's own library. The scope's name is not used to find the table; it only
    // joins the lines and makes the heading.
    Globals, // functions of the global table: only the listed names are checked
    // Looked up like Class, but no section is written and the name is not marked as seen here;
    // writeClass does both. It uses the line in two cases: a declared row whose entry in the class
    // table is another function, and a function that has no row. Without a line the first is a
    // problem, while the second is just listed by name.
    Rows,    // hand-written rows of a declared class: only the listed names are checked
};

// One entry is one section, or for Rows one set of names to check. Names should not repeat, since
// each entry prints all lines that match its name.
struct Scope {
    // Must equal Line::scope exactly, case included. It is also the lookup key: registry name,
    // `require` argument or dotted path, depending on the kind.
    const char* name;
    ScopeKind kind;
    // Copied unchanged as the Markdown paragraph under the heading, so backticks here are markup.
    // Not written for Rows.
    const char* about;
};

// Found by the pair of scope and name. lineOf returns the first match, so a second line for the
// same pair would show twice in a section but never under a class.
struct Line {
    // The check for stale lines goes through kScopes, so a line whose scope has no entry there is
    // not checked by it. Add the Scope together with its first line.
    const char* scope;
    // The key exactly as registered, since scripts call it by that spelling. Changing
    // `relaseSocket` here alone gives two problems: a line that names nothing, and a registered
    // function without its line. Names that begin with '.' are skipped when functions are
    // collected, so a line cannot name one.
    const char* name;
    // Printed right after the name, giving "- `getmain` `(cmd)` → number: the main command.";
    // under a class "written by hand" comes between. It has to start with the argument list and
    // hold no line break, which would split the list item. Adjacent literals join with nothing
    // between them, so a wrapped text keeps its space at the end of a piece.
    const char* text;
};

// The order here is the order of the sections. `protocal` and `CProtocal` are separate entries
// because their functions live in different tables: the one `require` gives and the metatable of
// the object that `create` returns.
constexpr Scope kScopes[] = {
    {"cc.CCmd_Data", ScopeKind::Class,
     "A game-server command: main and sub command, and the data, little-endian, texts as UTF-16LE fields of "
     "fixed units. Methods take the command first. A wrong argument count, or a read past the end, gives no "
     "value."},
    {"cc.CClientSocket", ScopeKind::Class,
     "One connection to a game server. Its function gets every event as a `cc.CCmd_Data`: main 0 with sub 1 "
     "connected, 2 error (`readword` gives the code), 3 closed; other packets with their own main and sub."},
    {"cc.Integer64", ScopeKind::Class,
     "A signed 64-bit integer, with Lua's arithmetic and comparison operators (new values) and methods that "
     "change it in place."},
    {"devinfo", ScopeKind::Module, "`require(\"devinfo\")`: what the client tells about the device."},
    {"md5", ScopeKind::Module, "`require(\"md5\")`: digests."},
    {"oo", ScopeKind::Module, "`require(\"oo\")`: a reversible scrambling of texts."},
    {"protocal", ScopeKind::Module,
     "`require(\"protocal\")`: commands read and written through protocol descriptions (the globals "
     "`proto<kind id>`), and text encodings."},
    {"CProtocal", ScopeKind::Class, "What `protocal.create()` gives; methods take it first."},
    {"cc.utils", ScopeKind::Table, "Called with `:` (`cc.utils:findChild(root, \"name\")`)."},
    {"_G", ScopeKind::Globals, "Globals of the host."},
    {"ccui.CheckBox", ScopeKind::Rows, ""},
    {"ccui.RadioButton", ScopeKind::Rows, ""},
    {"ccui.RadioButtonGroup", ScopeKind::Rows, ""},
    {"ccui.Slider", ScopeKind::Rows, ""},
    {"ccui.TextField", ScopeKind::Rows, ""},
    {"ccui.PageView", ScopeKind::Rows, ""},
    {"ccui.ScrollView", ScopeKind::Rows, ""},
    {"ccui.ListView", ScopeKind::Rows, ""},
    {"ccui.TabControl", ScopeKind::Rows, ""},
    {"cc.AtlasNode", ScopeKind::Rows, ""},
    {"cc.ParticleSystem", ScopeKind::Rows, ""},
    {"cc.SpriteBatchNode", ScopeKind::Rows, ""},
    {"cc.LayerColor", ScopeKind::Rows, ""},
    {"cc.DrawNode", ScopeKind::Rows, ""},
    {"cc.ParticleBatchNode", ScopeKind::Rows, ""},
    {"cc.MotionStreak", ScopeKind::Rows, ""},
    {"cc.Sprite", ScopeKind::Rows, ""},
    {"cc.Sprite3D", ScopeKind::Rows, ""},
};

// Shared by the setBlendFunc lines at the end of kLines. It names the declared form itself because
// writeClass prints this text in place of the row's forms once the class table holds another
// function.
constexpr const char* kTwoNumberBlendFunc =
    "`(src, dst)` → nothing: two numbers set the blend function; other arguments go to the declared form `(table BlendFunc)`.";

// Each scope scans the whole array, so grouping is for the reader, but the order within a scope is
// the printed order, except under a class, where the rows set it. A function newly registered in
// md5 as `foo` fails the generator with "md5.foo: registered without its line" until it is added
// here. Any change of text also makes --check fail until the reference is written again.
constexpr Line kLines[] = {
    // cc.CCmd_Data
    {"cc.CCmd_Data", "create",
     "`(length = 0)` → command: length 0 makes a growable command to push into (sent as long as what was "
     "pushed); another length a fixed one of that many zero bytes; outside 0..65535 nothing."},
    {"cc.CCmd_Data", "setcmdinfo", "`(cmd, main, sub [, time])` → nothing: sets the packet's main and sub command."},
    {"cc.CCmd_Data", "getmain", "`(cmd)` → number: the main command."},
    {"cc.CCmd_Data", "getsub", "`(cmd)` → number: the sub command."},
    {"cc.CCmd_Data", "gettime", "`(cmd)` → number: when the client queued an incoming command (seconds since 1970)."},
    {"cc.CCmd_Data", "getlen", "`(cmd)` → number: the bytes pushed (growable) or the size (fixed)."},
    {"cc.CCmd_Data", "getcurlen", "`(cmd)` → number: the read and write position."},
    {"cc.CCmd_Data", "pushbool", "`(cmd, value)` → nothing: one byte, 1 for a true value."},
    {"cc.CCmd_Data", "pushbyte", "`(cmd, n)` → nothing: one byte (the low 8 bits)."},
    {"cc.CCmd_Data", "pushword", "`(cmd, n)` → nothing: two bytes (the low 16 bits)."},
    {"cc.CCmd_Data", "pushshort", "`(cmd, n)` → nothing: two bytes (the low 16 bits)."},
    {"cc.CCmd_Data", "pushint", "`(cmd, n)` → nothing: four bytes, a signed 32-bit integer."},
    {"cc.CCmd_Data", "pushdword", "`(cmd, n)` → nothing: four bytes, the low 32 bits of the integer."},
    {"cc.CCmd_Data", "pushfloat", "`(cmd, x)` → nothing: a 4-byte float."},
    {"cc.CCmd_Data", "pushdouble", "`(cmd, x)` → x: an 8-byte double."},
    {"cc.CCmd_Data", "pushscore", "`(cmd, value)` → nothing: eight bytes, a `cc.Integer64` or a number."},
    {"cc.CCmd_Data", "pushstring",
     "`(cmd, text, units)` → nothing: exactly `units` UTF-16LE units, the text cut or padded with zero units."},
    {"cc.CCmd_Data", "resetread", "`(cmd)` → cmd: the position back to 0."},
    {"cc.CCmd_Data", "readbool", "`(cmd)` → boolean: one byte."},
    {"cc.CCmd_Data", "readbyte", "`(cmd)` → number: one byte, 0..255."},
    {"cc.CCmd_Data", "readword", "`(cmd)` → number: two bytes, 0..65535."},
    {"cc.CCmd_Data", "readshort", "`(cmd)` → number: two bytes, signed."},
    {"cc.CCmd_Data", "readint", "`(cmd)` → number: four bytes, signed."},
    {"cc.CCmd_Data", "readdword", "`(cmd)` → number: four bytes, unsigned."},
    {"cc.CCmd_Data", "readfloat", "`(cmd)` → number: a 4-byte float."},
    {"cc.CCmd_Data", "readdouble", "`(cmd)` → number: an 8-byte double."},
    {"cc.CCmd_Data", "readscore", "`(cmd, int64)` → int64: eight bytes stored into the given `cc.Integer64`."},
    {"cc.CCmd_Data", "readstring",
     "`(cmd [, units])` → text: `units` UTF-16LE units (without: the rest of the command) as UTF-8, up to the "
     "first zero unit."},
    // cc.CClientSocket
    {"cc.CClientSocket", "createSocket",
     "`(function)` → socket: a new connection that calls the function with each event; it lives until "
     "`relaseSocket` or `closeSocket`."},
    {"cc.CClientSocket", "connectSocket",
     "`(sock, host, port [, key])` → boolean: starts connecting; the outcome comes as an event (sub 1, or "
     "sub 2 with code 3)."},
    {"cc.CClientSocket", "sendData",
     "`(sock, cmd)` → boolean: sends the command as one packet (at most 16375 data bytes); false when not "
     "connected."},
    {"cc.CClientSocket", "relaseSocket", "`(sock)` → nothing: stops the connection and releases the socket."},
    {"cc.CClientSocket", "closeSocket",
     "`(sock)` → true: releases the socket only; the connection goes on delivering events."},
    {"cc.CClientSocket", "setheartbeatkeep",
     "`(sock, seconds)` → nothing: sends (10, 1) every that many seconds and reports code 9 when the server "
     "stays silent; 0 (the default) is off."},
    {"cc.CClientSocket", "setdelaytime", "`(sock, value)` → nothing: stored for the connection."},
    {"cc.CClientSocket", "setwaittime", "`(sock, seconds)` → nothing: stored for the connection."},
    {"cc.CClientSocket", "getCurrentTime", "`()` → number: the current time in seconds since 1970."},
    // cc.Integer64
    {"cc.Integer64", "new", "`([n])` → int64: 0, or the number truncated."},
    {"cc.Integer64", "__add", "`a + b` → a new int64."},
    {"cc.Integer64", "__sub", "`a - b` → a new int64."},
    {"cc.Integer64", "__mul", "`a * b` → a new int64."},
    {"cc.Integer64", "__div", "`a / b` → a new int64, truncated toward zero; b = 0 raises \"div by zero\"."},
    {"cc.Integer64", "__mod", "`a % b` → a new int64 with the sign of a; b = 0 raises \"mod by zero\"."},
    {"cc.Integer64", "__unm", "`-a` → a new int64."},
    {"cc.Integer64", "__pow", "`a ^ b` → a new int64; a negative b raises an error."},
    {"cc.Integer64", "__eq", "`a == b` → boolean."},
    {"cc.Integer64", "__lt", "`a < b` → boolean."},
    {"cc.Integer64", "__le", "`a <= b` → boolean."},
    {"cc.Integer64", "__tostring", "`tostring(a)` → the decimal text."},
    {"cc.Integer64", "getstring", "`(a [, base])` → text: the value written in that base (10 by default)."},
    {"cc.Integer64", "setvalue", "`(a, v)` → nothing: the value of another int64 or of a number."},
    {"cc.Integer64", "getvalue", "`(a)` → number: the value (exact up to 2^53)."},
    {"cc.Integer64", "add", "`(a, v)` → nothing: adds v in place."},
    {"cc.Integer64", "sub", "`(a, v)` → nothing: subtracts v in place."},
    {"cc.Integer64", "more", "`(a, v)` → boolean: a > v."},
    {"cc.Integer64", "less", "`(a, v)` → boolean: a < v."},
    {"cc.Integer64", "moreex", "`(a, v)` → boolean: a >= v."},
    {"cc.Integer64", "lessex", "`(a, v)` → boolean: a <= v."},
    // devinfo
    {"devinfo", "get", "`()` → six texts: device name, platform, system, network, \"Unknown\", the device id."},
    {"devinfo", "locale", "`()` → three texts: the locale name, the language and the country."},
    {"devinfo", "getDeviceType", "`()` → 0."},
    {"devinfo", "getPlazaVersion", "`()` → the number 101122051."},
    {"devinfo", "getGameVersion", "`(_, a, b, c)` → number: a version number made of a, b and c."},
    {"devinfo", "getUUID", "`()` → text: the device id."},
    {"devinfo", "stringToClip", "`(text)` → 1 when the text was put on the clipboard, else 0."},
    {"devinfo", "getIp", "`()` → text: an IPv4 address of this machine."},
    {"devinfo", "getAppVersion", "`()` → \"0.0.0.1\"."},
    {"devinfo", "getAppVersionByPlatform", "`()` → \"0.0.1\"."},
    {"devinfo", "isHasKxSdk", "`()` → true."},
    {"devinfo", "getIosType", "`()` → true."},
    {"devinfo", "getTiShenVersion", "`()` → true."},
    {"devinfo", "startPcKxSdk", "`(text)` → number: what the platform's start call returned."},
    // md5, oo
    {"md5", "sum", "`(text)` → text: the MD5 digest in hexadecimal."},
    {"oo", "EncryptA", "`(text)` → text: the text scrambled."},
    {"oo", "DecryptA", "`(text)` → text: what `EncryptA` was given."},
    // protocal
    {"protocal", "LoadAllProtocal", "`(ids)` → nothing: loads the description `proto<id>` of each kind id."},
    {"protocal", "create", "`()` → a `CProtocal`."},
    {"protocal", "SetCurGameKindID", "`(id)` → nothing: the kind whose descriptions are used."},
    {"protocal", "AnsiToUtf8", "`(text)` → text: GBK converted to UTF-8."},
    {"protocal", "Utf8ToAnsi", "`(text)` → text: UTF-8 converted to GBK."},
    {"protocal", "Encrypt", "`(text)` → text: the text packed."},
    {"CProtocal", "GetDataByFormat", "`(p, name, cmd)` → table: the command decoded by the named description, or nil."},
    {"CProtocal", "CreateDataByFormat",
     "`(p, main, sub, table, name [, lastText])` → `cc.CCmd_Data`: the table encoded by the named description."},
    {"CProtocal", "delete", "`(p)` → nothing: frees it (garbage collection does the same)."},
    // cc.utils
    {"cc.utils", "captureScreen",
     "`(function, file)` → nothing: saves the next frame to the file, then calls the function with "
     "success and the full path."},
    {"cc.utils", "findChild", "`(root, name or tag)` → node: the first match, depth-first, or nil."},
    {"cc.utils", "findChildren", "`(node, pattern)` → table: the nodes the name pattern matches."},
    // globals
    {"_G", "print", "`(...)` → nothing: writes nothing."},
    {"_G", "release_print", "`(...)` → nothing: logs the arguments, tab-separated, as a \"[LUA-print]\" line."},
    // hand-written rows a script passes a function to
    {"ccui.CheckBox", "addEventListener",
     "`(function)` → nothing: called with the sender and the event number (0 selected, 1 unselected)."},
    {"ccui.RadioButton", "addEventListener",
     "`(function)` → nothing: called with the button and the event number (0 selected, 1 unselected)."},
    {"ccui.RadioButtonGroup", "addEventListener",
     "`(function)` → nothing: called with the selected button, its index and the event number."},
    {"ccui.Slider", "addEventListener", "`(function)` → nothing: called with the sender and the event number."},
    {"ccui.TextField", "addEventListener",
     "`(function)` → nothing: called with the sender and the event number (0 attach, 1 detach, 2 insert, "
     "3 delete)."},
    {"ccui.PageView", "addEventListener", "`(function)` → nothing: called with the sender and the event number."},
    {"ccui.ScrollView", "addEventListener",
     "`(function)` → nothing: called with the sender and the scroll event number."},
    {"ccui.ListView", "addEventListener",
     "`(function)` → nothing: called with the sender and the event number (0 selection starts, 1 ends)."},
    {"ccui.TabControl", "setTabChangedEventListener",
     "`(function)` → the tab control: called with the tab index and the event number."},
    // hand-written rows that replaced a declared one
    {"cc.AtlasNode", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.ParticleSystem", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.SpriteBatchNode", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.LayerColor", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.DrawNode", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.ParticleBatchNode", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.MotionStreak", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.Sprite", "setBlendFunc", kTwoNumberBlendFunc},
    {"cc.Sprite3D", "setBlendFunc", kTwoNumberBlendFunc},
};

} // namespace lua_api_lines
