#pragma once

#include <memory>
#include <string>
#include <vector>

namespace veved2d {

enum class ScriptTokenKind {
    LeftBrace = 0,
    RightBrace = 1,
    Colon = 2,
    Variable = 3,
    Word = 4,
    Quote = 5,
    Newline = 6,
};

// One token of a particle or material script: the text as read (a quoted
// string keeps its quotes, a variable its "$"), the file and the line on
// which it was completed.
struct ScriptToken {
    std::string lexeme;
    std::string file;
    ScriptTokenKind kind = ScriptTokenKind::Word;
    int line = 0;
};

using ScriptTokenList = std::vector<std::unique_ptr<ScriptToken>>;

// The byte lexer of the script language: one pass, one character of
// look-behind. Its only message is "Exception" on standard output for a
// quoted string still open at the end of the text.
class ScriptTokenizer {
public:
    void tokenize(const std::string& text, const std::string& source, ScriptTokenList& tokens);
};

} // namespace veved2d
