/*
 * Rewrites SQL written with :NAME parameters into the positional ? form the server takes, and
 * records the names in the order of the marks. A single pass over the text copies quoted literals,
 * q-literals, quoted identifiers and comments unchanged, so a colon or question mark inside them
 * is never taken as a marker. Text whose first words mark it as PSQL is returned untouched.
 * upperCaseName applies the same ASCII-only upper-casing used for the recorded names, so lookups
 * by name match them.
 */
#include "firebird/NamedParameters.h"

#include <cctype>

namespace rendo::fb {

namespace {

bool isAsciiLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool isNameStart(char c)
{
    return isAsciiLetter(c) || c == '_';
}

bool isNamePart(char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '$';
}

char upper(char c)
{
    // Only a to z change, so bytes above 127 of multibyte text pass through as they are.
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Skips blanks and comments from pos; returns the next word upper-cased.
std::string nextWord(std::string_view sql, std::size_t& pos)
{
    for (;;) {
        while (pos < sql.size() && std::isspace(static_cast<unsigned char>(sql[pos])) != 0) {
            ++pos;
        }
        // A line comment runs to its newline; an unterminated block comment takes the rest of the
        // text.
        if (sql.substr(pos, 2) == "--") {
            const std::size_t end = sql.find('\n', pos);
            pos = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (sql.substr(pos, 2) == "/*") {
            const std::size_t end = sql.find("*/", pos + 2);
            pos = end == std::string_view::npos ? sql.size() : end + 2;
        } else {
            break;
        }
    }
    std::string word;
    // Only letters form a word, so "create or alter" yields CREATE, then OR.
    while (pos < sql.size() && isAsciiLetter(sql[pos])) {
        word += upper(sql[pos++]);
    }
    return word;
}

bool isPsql(std::string_view sql)
{
    std::size_t pos = 0;
    const std::string first = nextWord(sql, pos);
    // These two count as PSQL whatever follows, so an ALTER TABLE text is passed whole as well.
    if (first == "ALTER" || first == "RECREATE") {
        return true;
    }
    const std::string second = nextWord(sql, pos);
    if (first == "EXECUTE") {
        return second == "BLOCK";
    }
    if (first == "CREATE") {
        // OR stands for CREATE OR ALTER and is accepted whatever object follows it.
        return second == "PROCEDURE" || second == "TRIGGER" || second == "FUNCTION" ||
               second == "PACKAGE" || second == "OR";
    }
    return false;
}

char closingQuoteDelimiter(char open)
{
    switch (open) {
        case '(':
            return ')';
        case '{':
            return '}';
        case '[':
            return ']';
        case '<':
            return '>';
        default:
            return open;
    }
}

// Index just past a quoted run that starts at pos with quote; a doubled quote
// stays inside. An unterminated run reaches the end.
std::size_t skipQuoted(std::string_view sql, std::size_t pos, char quote)
{
    std::size_t i = pos + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            // A doubled quote is an escaped quote, so 'it''s' ends after its last quote, not after
            // the second one.
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1;
        }
        ++i;
    }
    return sql.size();
}

}  // namespace

std::string upperCaseName(std::string_view name)
{
    std::string upperCased(name);
    for (char& c : upperCased) {
        c = upper(c);
    }
    return upperCased;
}

TranslatedSql translateNamedParameters(std::string_view sql)
{
    TranslatedSql result;
    if (isPsql(sql)) {
        result.sql = sql;
        return result;
    }
    result.sql.reserve(sql.size());
    std::size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        const char next = i + 1 < sql.size() ? sql[i + 1] : '\0';
        std::size_t end = i + 1;
        if (c == '\'' || c == '"') {
            end = skipQuoted(sql, i, c);
        } else if ((c == 'q' || c == 'Q') && next == '\'' && (i == 0 || !isNamePart(sql[i - 1]))) {
            end = sql.size();
            if (i + 2 < sql.size()) {
                // The character after q' opens the literal, and its partner followed by a quote
                // closes it, so q'{a'b}' ends just after }'. Without such a pair the literal runs
                // to the end of the text.
                const char close = closingQuoteDelimiter(sql[i + 2]);
                for (std::size_t k = i + 3; k + 1 < sql.size(); ++k) {
                    if (sql[k] == close && sql[k + 1] == '\'') {
                        end = k + 2;
                        break;
                    }
                }
            }
        } else if (c == '-' && next == '-') {
            const std::size_t lineEnd = sql.find('\n', i);
            end = lineEnd == std::string_view::npos ? sql.size() : lineEnd + 1;
        } else if (c == '/' && next == '*') {
            const std::size_t commentEnd = sql.find("*/", i + 2);
            end = commentEnd == std::string_view::npos ? sql.size() : commentEnd + 2;
        } else if (c == ':' && isNameStart(next)) {
            std::string name;
            std::size_t k = i + 1;
            while (k < sql.size() && isNamePart(sql[k])) {
                // Names are upper-cased as they are read, so :id and :ID are the same parameter.
                name += upper(sql[k++]);
            }
            result.sql += '?';
            result.names.push_back(std::move(name));
            i = k;
            continue;
        } else if (c == '?') {
            // A ? written in the text keeps its slot with an empty name, so name positions stay
            // aligned with the server's parameters; the mark itself is copied below.
            result.names.emplace_back();
        }
        result.sql.append(sql.substr(i, end - i));
        i = end;
    }
    return result;
}

}  // namespace rendo::fb
