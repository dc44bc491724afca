/*
 * Cuts script text into words, variables, quoted strings, braces, colons and line ends, leaving
 * out comments and blanks. tokenize runs a state machine over the bytes, gathers a lexeme and
 * hands it to emit, which picks the kind from the text alone and appends the token. The caller's
 * list is added to and not cleared first. The previous character and the line number are updated
 * after a character is handled, so the states can look one character back.
 */
#include "engine/scene3d/particles/script/PUScriptLexer.h"

#include <cstdio>

namespace veved2d {

namespace {

// SlashSeen is a lexeme that so far holds just "/": the next character decides between a comment
// and a word such as "/a".
enum class State { Ready, LineComment, BlockComment, Word, Variable, Quoted, SlashSeen };

bool isNewline(char c)
{
    return c == '\r' || c == '\n';
}

// Both call sites test isNewline first, so there '\r' is taken as a line end and not as a blank.
bool isBlank(char c)
{
    return c == '\t' || c == '\r' || c == ' ';
}

// tokenize sends the two characters of "\r\n" as separate lexemes; dropping the repeated Newline
// leaves one token for the pair.
void emit(const std::string& lexeme, const std::string& source, int line, ScriptTokenList& tokens)
{
    auto token = std::make_unique<ScriptToken>();
    token->lexeme = lexeme;
    token->file = source;
    token->line = line;
    if (lexeme.size() == 1 && isNewline(lexeme[0]))
        token->kind = ScriptTokenKind::Newline;
    else if (lexeme == "{")
        token->kind = ScriptTokenKind::LeftBrace;
    else if (lexeme == "}")
        token->kind = ScriptTokenKind::RightBrace;
    else if (lexeme == ":")
        token->kind = ScriptTokenKind::Colon;
    else if (!lexeme.empty() && lexeme[0] == '$')
        token->kind = ScriptTokenKind::Variable;
    else if (lexeme.size() >= 2 && lexeme.front() == '"' && lexeme.back() == '"')
        token->kind = ScriptTokenKind::Quote;
    else
        token->kind = ScriptTokenKind::Word;
    // A run of line ends is one Newline.
    if (token->kind == ScriptTokenKind::Newline && !tokens.empty() && tokens.back()->kind == ScriptTokenKind::Newline)
        return;
    tokens.push_back(std::move(token));
}

} // namespace

void ScriptTokenizer::tokenize(const std::string& text, const std::string& source, ScriptTokenList& tokens)
{
    std::string lexeme;
    int line = 1;
    State state = State::Ready;
    char prev = 0;

    for (char c : text) {
        // Word and Variable share their rules; SlashSeen falls through to them.
        bool asWord = false;
        switch (state) {
        case State::Ready:
            if (c == '/' && prev == '/') {
                lexeme.clear();
                state = State::LineComment;
            } else if (c == '*' && prev == '/') {
                lexeme.clear();
                state = State::BlockComment;
            } else if (c == '"') {
                lexeme = c;
                state = State::Quoted;
            } else if (c == '$') {
                lexeme = c;
                state = State::Variable;
            } else if (isNewline(c)) {
                lexeme = c;
                emit(lexeme, source, line, tokens);
            } else if (!isBlank(c)) {
                lexeme = c;
                state = c == '/' ? State::SlashSeen : State::Word;
            }
            break;
        case State::LineComment:
            if (isNewline(c))
                state = State::Ready;
            break;
        case State::BlockComment:
            if (c == '/' && prev == '*')
                state = State::Ready;
            break;
        case State::SlashSeen:
            if (c == '/') {
                lexeme.clear();
                state = State::LineComment;
            } else if (c == '*') {
                lexeme.clear();
                state = State::BlockComment;
            } else {
                state = State::Word;
                asWord = true;
            }
            break;
        case State::Word:
        case State::Variable:
            asWord = true;
            break;
        case State::Quoted:
            // A backslash is held back until the next character. Before a quote it vanishes and
            // the quote joins the string, so "a\"b" keeps a"b between its quotes; before an
            // ordinary character it is put back, so \n stays a backslash and an n.
            if (c == '\\') {
                // only changes how the next character is taken
            } else if (c == '"' && prev == '\\') {
                lexeme += c;
            } else if (c == '"') {
                lexeme += c;
                emit(lexeme, source, line, tokens);
                state = State::Ready;
            } else {
                if (prev == '\\')
                    lexeme += '\\';
                lexeme += c;
            }
            break;
        }

        if (asWord) {
            // The delimiter ends the word and is a token of its own: "a{b" gives a, { and b.
            if (isNewline(c) || c == '{' || c == '}' || c == ':') {
                emit(lexeme, source, line, tokens);
                lexeme = c;
                emit(lexeme, source, line, tokens);
                state = State::Ready;
            } else if (isBlank(c)) {
                emit(lexeme, source, line, tokens);
                state = State::Ready;
            } else {
                lexeme += c;
            }
        }

        // Counted after the character is handled, so a word closed by a line end still carries its
        // own line. "\r\n" counts once, at the '\r'.
        if (c == '\r' || (c == '\n' && prev != '\r'))
            ++line;
        prev = c;
    }

    // A last word with no delimiter after it is emitted here; a string still open gives no token.
    if ((state == State::Word || state == State::Variable) && !lexeme.empty())
        emit(lexeme, source, line, tokens);
    else if (state == State::Quoted)
        std::printf("Exception\n");
}

} // namespace veved2d
