/*
 * Splits an isql-style script into statements and runs them on an attachment. Splitter walks the
 * text once and ends a statement at the current terminator. It passes over comments, quoted
 * strings, quoted names and q'...' literals, obeys SET TERM, and records the line each statement
 * starts on. runSqlScript then sorts each statement by its upper-cased words into run, commit,
 * roll back, ignore or refuse, inside one transaction that COMMIT and ROLLBACK restart. Database
 * errors come back as SampleError naming the script and line.
 */
#include "sample/SqlScript.h"

#include <fstream>
#include <sstream>

#include "firebird/DatabaseError.h"
#include "firebird/Statement.h"
#include "firebird/Transaction.h"
#include "sample/SampleError.h"

namespace rendo::sample {
namespace {

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Tells a q'...' literal apart from a word that merely ends in q, such as seq'...'.
bool isWordChar(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '$';
}

std::string trimmed(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return std::string(text.substr(begin, end - begin));
}

// The words of a statement upper-cased, as far as the words go.
std::vector<std::string> upperWords(std::string_view text)
{
    // Splits on blanks only, so punctuation stays inside the words: set term ^ gives SET, TERM, ^.
    // Only ASCII letters are upper-cased.
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (isBlank(c)) {
            if (!word.empty()) {
                words.push_back(std::move(word));
                word.clear();
            }
            continue;
        }
        word += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    if (!word.empty()) {
        words.push_back(std::move(word));
    }
    return words;
}

// The closing delimiter of a q'...' literal: a bracket closes with its partner and any other
// character with itself, so q'{...}' ends at }' and q'!...!' ends at !'.
char closingOf(char open)
{
    switch (open) {
        case '{':
            return '}';
        case '(':
            return ')';
        case '[':
            return ']';
        case '<':
            return '>';
        default:
            return open;
    }
}

[[noreturn]] void unterminated(const char* what, int line)
{
    throw SampleError("SQL スクリプトの " + std::to_string(line) + " 行目で始まる" + what +
                      "が閉じられていません。");
}

class Splitter {
public:
    explicit Splitter(std::string_view script) : m_script(script) {}

    // The terminator is checked first, but quoted strings and comments are consumed whole by their
    // own handlers, so a terminator inside them never ends a statement. Non-blank text left at the
    // end is a statement without its terminator and throws; trailing blanks and comments are
    // accepted.
    std::vector<ScriptStatement> run()
    {
        while (m_pos < m_script.size()) {
            if (startsWith(m_terminator)) {
                endStatement();
            } else if (startsWith("/*")) {
                blockComment();
            } else if (startsWith("--")) {
                lineComment();
            } else if (m_script[m_pos] == '\'') {
                quoted('\'', "文字列");
            } else if (m_script[m_pos] == '"') {
                quoted('"', "引用符付きの名前");
            } else if (isQLiteral()) {
                qLiteral();
            } else {
                take(1);
            }
        }
        if (!trimmed(m_current).empty()) {
            throw SampleError("SQL スクリプトの " + std::to_string(m_startLine) +
                              " 行目で始まる文に終端記号 " + m_terminator + " がありません。");
        }
        return std::move(m_statements);
    }

private:
    bool startsWith(std::string_view text) const
    {
        return m_script.substr(m_pos, text.size()) == text;
    }

    // Copies count bytes into the statement, counting lines.
    void take(std::size_t count)
    {
        for (std::size_t i = 0; i < count && m_pos < m_script.size(); ++i, ++m_pos) {
            const char c = m_script[m_pos];
            // The start line is taken at the statement's first non-blank character, so blank lines
            // and comments before it do not count.
            if (!isBlank(c) && trimmed(m_current).empty()) {
                m_startLine = m_line;
            }
            m_current += c;
            if (c == '\n') {
                ++m_line;
            }
        }
    }

    // Advances past text that the statement does not keep, still counting newlines so that later
    // line numbers stay right.
    void skip(std::size_t count)
    {
        for (std::size_t i = 0; i < count && m_pos < m_script.size(); ++i, ++m_pos) {
            if (m_script[m_pos] == '\n') {
                ++m_line;
            }
        }
    }

    void blockComment()
    {
        const int line = m_line;
        const std::size_t end = m_script.find("*/", m_pos + 2);
        if (end == std::string_view::npos) {
            unterminated("コメント", line);
        }
        skip(end + 2 - m_pos);
        m_current += ' ';
    }

    void lineComment()
    {
        const std::size_t end = m_script.find('\n', m_pos);
        // Stops before the newline, which the main loop then takes, counting the line.
        skip((end == std::string_view::npos ? m_script.size() : end) - m_pos);
        m_current += ' ';
    }

    // '...' with '' inside, or "..." with "" inside.
    void quoted(char quote, const char* what)
    {
        const int line = m_line;
        take(1);
        while (true) {
            if (m_pos >= m_script.size()) {
                unterminated(what, line);
            }
            if (m_script[m_pos] == quote) {
                // A doubled quote stands for the quote itself inside the string: 'it''s' is one
                // string.
                if (m_pos + 1 < m_script.size() && m_script[m_pos + 1] == quote) {
                    take(2);
                    continue;
                }
                take(1);
                return;
            }
            take(1);
        }
    }

    bool isQLiteral() const
    {
        const char c = m_script[m_pos];
        // Requires a delimiter character after q' and no word character just before the q.
        return (c == 'q' || c == 'Q') && m_pos + 2 < m_script.size() &&
               m_script[m_pos + 1] == '\'' && (m_pos == 0 || !isWordChar(m_script[m_pos - 1]));
    }

    void qLiteral()
    {
        const int line = m_line;
        const char close = closingOf(m_script[m_pos + 2]);
        const std::string end{close, '\''};
        // The search starts after the opening delimiter, so that delimiter cannot close the
        // literal: q'{a'b}' runs on to the }' at its end.
        const std::size_t found = m_script.find(end, m_pos + 3);
        if (found == std::string_view::npos) {
            unterminated("文字列", line);
        }
        take(found + 2 - m_pos);
    }

    void endStatement()
    {
        std::string text = trimmed(m_current);
        // The terminator itself is skipped and never copied into a statement.
        skip(m_terminator.size());
        m_current.clear();
        if (text.empty()) {
            return;
        }
        const std::vector<std::string> words = upperWords(text);
        // Empty statements, as between ";;", are dropped above. SET TERM is applied here and never
        // run: with ";" as the terminator, "SET TERM ^ ;" makes "^" the terminator, and a later
        // "SET TERM ; ^" restores ";".
        if (words.size() == 3 && words[0] == "SET" && words[1] == "TERM") {
            // The third word as written (the statement is trimmed).
            m_terminator = text.substr(text.size() - words[2].size());
            return;
        }
        m_statements.push_back({std::move(text), m_startLine});
    }

    std::string_view m_script;
    std::size_t m_pos = 0;
    int m_line = 1;
    int m_startLine = 1;
    std::string m_terminator = ";";
    std::string m_current;
    std::vector<ScriptStatement> m_statements;
};

enum class Action { Execute, Commit, Rollback, Nothing, Refuse };

Action actionOf(const std::vector<std::string>& words)
{
    if (words.empty()) {
        return Action::Nothing;
    }
    const std::string& first = words[0];
    // COMMIT and ROLLBACK, alone or followed by WORK, end or undo the transaction; other forms,
    // such as COMMIT RETAIN, fall through and are executed as statements.
    const bool oneOrWork = words.size() == 1 || (words.size() == 2 && words[1] == "WORK");
    if (first == "COMMIT" && oneOrWork) {
        return Action::Commit;
    }
    if (first == "ROLLBACK" && oneOrWork) {
        return Action::Rollback;
    }
    // The three session settings are ignored, and since the words are upper-cased, set names utf8
    // matches too. Any other SET except SET GENERATOR and SET STATISTICS is refused.
    if (first == "SET") {
        if (words == std::vector<std::string>{"SET", "SQL", "DIALECT", "3"} ||
            words == std::vector<std::string>{"SET", "NAMES", "UTF8"} ||
            words == std::vector<std::string>{"SET", "AUTODDL", "OFF"}) {
            return Action::Nothing;
        }
        // The DSQL statements that begin with SET.
        if (words.size() > 1 && (words[1] == "GENERATOR" || words[1] == "STATISTICS")) {
            return Action::Execute;
        }
        return Action::Refuse;
    }
    // Commands handled by isql rather than by the database, and database creation, are refused.
    if (first == "INPUT" || first == "OUTPUT" || first == "SHOW" || first == "CONNECT" ||
        first == "QUIT" || first == "EXIT" ||
        (first == "CREATE" && words.size() > 1 &&
         (words[1] == "DATABASE" || words[1] == "SCHEMA"))) {
        return Action::Refuse;
    }
    return Action::Execute;
}

// Gives the statement's first line for messages, with " ..." when more follows: "CREATE TABLE T ("
// followed by further lines gives "CREATE TABLE T ( ...".
std::string firstLine(const std::string& text)
{
    const std::size_t end = text.find('\n');
    std::string line = trimmed(text.substr(0, end));
    return end == std::string::npos ? line : line + " ...";
}

}  // namespace

std::vector<ScriptStatement> splitSqlScript(std::string_view script)
{
    return Splitter(script).run();
}

void runSqlScript(fb::Attachment& attachment, std::string_view script,
                  const std::string& scriptName)
{
    // The whole script is split before anything runs, so a splitting error stops the run before
    // any statement reaches the database.
    const std::vector<ScriptStatement> statements = splitSqlScript(script);
    fb::Transaction transaction(attachment);
    // One transaction covers the statements up to the first COMMIT or ROLLBACK, and each of those
    // starts a new one at once, so every statement runs inside a started transaction.
    transaction.start();
    for (const ScriptStatement& statement : statements) {
        const std::string where =
            scriptName + " の " + std::to_string(statement.line) + " 行目の文";
        try {
            switch (actionOf(upperWords(statement.text))) {
                case Action::Nothing:
                    break;
                case Action::Refuse:
                    // Thrown inside the try, but it is not a DatabaseError, so it leaves
                    // unchanged.
                    throw SampleError(where + "は、このツールでは実行できない isql の命令です。",
                                      firstLine(statement.text));
                case Action::Commit:
                    transaction.commit();
                    transaction.start();
                    break;
                case Action::Rollback:
                    transaction.rollback();
                    transaction.start();
                    break;
                case Action::Execute:
                    fb::Statement(transaction, statement.text).execute();
                    break;
            }
        } catch (const fb::DatabaseError& e) {
            // The failed statement is named by script and line, with its first line and the
            // engine's message as the details.
            throw SampleError(where + "を実行できませんでした。",
                              firstLine(statement.text) + "\n" + e.what());
        }
    }
    try {
        // Statements after the last COMMIT in the script are kept only by this final commit.
        transaction.commit();
    } catch (const fb::DatabaseError& e) {
        throw SampleError(scriptName + " の変更を確定できませんでした。", e.what());
    }
}

void runSqlScriptFile(fb::Attachment& attachment, const std::string& path)
{
    // Read in binary mode so the text reaches the splitter byte for byte.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw SampleError("SQL スクリプト " + path + " を読めませんでした。");
    }
    std::ostringstream text;
    text << in.rdbuf();
    // Catches a read that fails after the file has opened.
    if (in.bad()) {
        throw SampleError("SQL スクリプト " + path + " を読めませんでした。");
    }
    // The path serves as the script name in messages.
    runSqlScript(attachment, text.str(), path);
}

}  // namespace rendo::sample
