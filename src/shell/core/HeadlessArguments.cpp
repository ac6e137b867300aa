/*
 * Turns rendo-export's arguments into a HeadlessArguments or a UsageError, holds the two-language
 * usage text, and reads a password from the first line of a file. parseHeadlessArguments makes two
 * passes: a first one only looks for a help request, a second collects options and positional
 * words. The combinations are then checked in a fixed order, and the first broken rule gives the
 * one error returned. readPasswordFile reads at most kPasswordFileLimit + 1 bytes and stops early
 * at the first line feed.
 */
#include "shell/core/HeadlessArguments.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "common/FileDescriptor.h"

namespace rendo {
namespace {

// The Japanese usage comes first, then the English. The range "1～64" / "1 to 64" and the "4096
// bytes" are written out here, so they do not follow kMaxBatchJobs or kPasswordFileLimit if those
// change.
constexpr std::string_view kHelp =
    "使い方: rendo-export [--client] --operator CODE [--password-file FILE] DATA_FOLDER "
    "[OUTPUT_FILE]\n"
    "        rendo-export [--client] --operator CODE [--password-file FILE] --list\n"
    "        rendo-export [--client] --operator CODE [--password-file FILE] --all OUTDIR "
    "[--jobs N]\n"
    "\n"
    "会計データの減価償却資産から、連結納税のソルテ用の中間ファイル (XML) を\n"
    "ウィザードを開かずに作成します。\n"
    "\n"
    "  --client             データベースサーバーに接続します (設定ファイルの SERVER)。\n"
    "                       省略時はこのコンピュータのデータ (LOCAL) です。\n"
    "  --operator CODE      ログインするオペレータコード。\n"
    "  --password-file FILE パスワードをファイルの 1 行目から読みます。省略時は環境変数\n"
    "                       RENDO_PASSWORD、それもなければ端末で入力します (表示なし)。\n"
    "                       コマンドラインでパスワードを渡すことはできません。\n"
    "  DATA_FOLDER          データのフォルダ: ndacc.fdb を含むフォルダ\n"
    "                       (例: rendo-sample が作る <データルート>/data/0001)。\n"
    "                       クライアントではサーバー上のパスです。\n"
    "  OUTPUT_FILE          作成する中間ファイル。省略時は前回の中間ファイルです。\n"
    "  --list               中間ファイルを作成せず、このオペレータがデータ選択で選べる\n"
    "                       データ (法人・医療法人、データバージョン 8) を一覧します:\n"
    "                       見出しの行と、データごとに 1 行 (No、コード、データ名、\n"
    "                       会計年度、会計期間、状態、データフォルダをタブ区切り)。\n"
    "                       分散データは合算データの次の行で、No は空です。\n"
    "                       データフォルダは DATA_FOLDER にそのまま使えます。\n"
    "  --all OUTDIR         --list に出るデータすべての中間ファイルを、1 回のログインで\n"
    "                       フォルダ OUTDIR (なければ作成) に作成します。ファイル名は\n"
    "                       <コード>_<期末日 YYYYMMDD>_<No>.xml (分散データは\n"
    "                       <No>-<行番号>) で、コード順に並びます。使用中などで処理\n"
    "                       できないデータは状態のメッセージとともに飛ばし、最後に\n"
    "                       データごとの結果 (書込み済、対象なし、拒否、失敗) と\n"
    "                       ファイルの表をタブ区切りで標準出力に出力します。\n"
    "                       終了コード: 0 すべて作成、1 対象なしあり (失敗なし)、\n"
    "                       2 拒否または失敗あり。標準エラーが端末なら、処理済みの数と\n"
    "                       処理中のデータを 1 行で表示します。\n"
    "  --jobs N             --all で同時に処理するデータの数 (1～64)。省略時は\n"
    "                       プロセッサの数です。\n"
    "\n"
    "終了コード: 0 作成しました (--list では一覧しました), 1 対象がありません (お知らせ),\n"
    "2 失敗しました, 128 + シグナル番号 中断しました (SIGTERM 143, SIGINT 130, SIGHUP 129)。\n"
    "確認内容は標準出力に、メッセージは標準エラーに出力します。標準エラーが端末なら、\n"
    "読み込んだ資産の数を棒グラフで表示します。\n"
    "\n"
    "Usage: rendo-export [--client] --operator CODE [--password-file FILE] DATA_FOLDER "
    "[OUTPUT_FILE]\n"
    "       rendo-export [--client] --operator CODE [--password-file FILE] --list\n"
    "       rendo-export [--client] --operator CODE [--password-file FILE] --all OUTDIR "
    "[--jobs N]\n"
    "\n"
    "Writes the intermediate file (XML) for the consolidated tax return program from the\n"
    "fixed-asset register of an accounting data set, without the wizard.\n"
    "\n"
    "  --client             connect to the database server (SERVER section of the\n"
    "                       settings file); default: the data on this computer (LOCAL).\n"
    "  --operator CODE      operator code to log on with.\n"
    "  --password-file FILE read the password from the first line of FILE; otherwise\n"
    "                       from RENDO_PASSWORD, otherwise asked on the terminal without\n"
    "                       echo. A password is never taken from the command line.\n"
    "  DATA_FOLDER          the data set's folder, the one holding ndacc.fdb (for example\n"
    "                       <data root>/data/0001 as rendo-sample creates it); for a client,\n"
    "                       the folder as the server sees it.\n"
    "  OUTPUT_FILE          the file to write; default: the file of the previous run.\n"
    "  --list               write no file; list the data sets the data selection offers\n"
    "                       this operator (corporations and medical corporations of\n"
    "                       data version 8): a header line and one line per data set\n"
    "                       with No, code, name, fiscal year, period, status and data\n"
    "                       folder, separated by tabs. Distributed data sets follow\n"
    "                       their consolidated one, with an empty No. The data folder\n"
    "                       is what DATA_FOLDER takes.\n"
    "  --all OUTDIR         write the file of every data set --list shows into the folder\n"
    "                       OUTDIR (made when missing), under one logon. The files are\n"
    "                       named <code>_<fiscal year end YYYYMMDD>_<No>.xml\n"
    "                       (<No>-<row> for a distributed data set) and sort by code.\n"
    "                       A data set in use elsewhere is skipped with its state\n"
    "                       message; at the end a tab-separated table on standard output\n"
    "                       gives each data set's outcome (書込み済 written, 対象なし\n"
    "                       nothing to write, 拒否 refused, 失敗 failed) and file.\n"
    "                       Exit status: 0 all written, 1 some had nothing to write\n"
    "                       (none failed), 2 some were refused or failed. On a terminal,\n"
    "                       standard error shows the data sets done and the current ones.\n"
    "  --jobs N             data sets exported at once with --all (1 to 64); default:\n"
    "                       the number of processors.\n"
    "\n"
    "Exit status: 0 written (listed with --list), 1 nothing to export (a notice), 2 failed,\n"
    "128 + the signal's number when stopped (SIGTERM 143, SIGINT 130, SIGHUP 129).\n"
    "The summary goes to standard output, messages to standard error; on a terminal,\n"
    "standard error shows the assets read as a bar.\n";

// Takes only a whole decimal string from 1 to kMaxBatchJobs and leaves jobs untouched otherwise.
// For example, "8" and "08" give 8. "+8", " 8", "4x", "0" and "65" are refused, and so is a number
// too large for int, which from_chars reports as out of range.
bool parseJobs(const std::string& text, int& jobs)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc{} || end != text.data() + text.size() || value < 1 ||
        value > kMaxBatchJobs) {
        return false;
    }
    jobs = value;
    return true;
}

// Used for the file's own contents, such as too long or holding a NUL byte, with a Japanese reason
// and its English.
UsageError passwordFileError(const std::string& path, std::string_view japanese,
                             std::string_view english)
{
    return {"パスワードファイルを読めません (cannot read the password file): " + path + ": " +
            std::string(japanese) + " (" + std::string(english) + ")"};
}

// Used for a failed system call, with the text that strerror gives for that errno value.
UsageError passwordFileError(const std::string& path, int error)
{
    return {"パスワードファイルを読めません (cannot read the password file): " + path + ": " +
            std::strerror(error)};
}

}  // namespace

std::variant<HeadlessArguments, UsageError> parseHeadlessArguments(
    const std::vector<std::string>& arguments)
{
    // Help wins before any other check, so "--bogus --help" still shows the usage. After "--" it
    // is only a word, so "-- --help" goes on to parsing.
    for (const std::string& argument : arguments) {
        if (argument == "--") {
            break;
        }
        if (argument == "--help" || argument == "-h") {
            HeadlessArguments help;
            help.help = true;
            return help;
        }
    }
    HeadlessArguments parsed;
    std::optional<std::string> operatorCode;
    std::vector<std::string> positional;
    bool optionsEnded = false;
    // Options may come before, after or between the positional words. When an option is repeated,
    // the last value is kept.
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded) {
            positional.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--client") {
            parsed.client = true;
        } else if (argument == "--list") {
            parsed.list = true;
        } else if (argument == "--operator" || argument == "--password-file" ||
                   argument == "--all" || argument == "--jobs") {
            // The next argument is taken as the value even when it starts with '-'. For example,
            // "--operator --list" makes "--list" the operator code.
            if (i + 1 >= arguments.size()) {
                return UsageError{argument + " に値がありません。 (" + argument +
                                  " needs a value.)"};
            }
            // The pre-increment consumes the value, so the loop's ++i moves past it.
            const std::string& value = arguments[++i];
            if (argument == "--jobs") {
                if (!parseJobs(value, parsed.jobs)) {
                    return UsageError{"--jobs には 1 から " + std::to_string(kMaxBatchJobs) +
                                      " までの数を指定してください。 (--jobs takes a number from 1 "
                                      "to " +
                                      std::to_string(kMaxBatchJobs) + ".)"};
                }
            } else if (argument == "--all") {
                // An empty OUTDIR is kept here and refused further down, after the combination
                // checks.
                parsed.batchFolder = value;
            } else {
                (argument == "--operator" ? operatorCode : parsed.passwordFile) = value;
            }
        } else if (argument == "--password" || argument.rfind("--password=", 0) == 0) {
            // This is tested before the generic '-' test, so both forms get this message and not
            // "unknown option".
            return UsageError{
                "パスワードはコマンドラインでは指定できません。 (A password is never taken from "
                "the command line.)"};
        } else if (argument.size() > 1 && argument.front() == '-') {
            // A lone "-" has size 1, so it reaches the else branch and counts as a positional
            // word.
            return UsageError{"不明なオプション (unknown option): " + argument};
        } else {
            positional.push_back(argument);
        }
    }
    // The operator is required in every mode, list and batch included. An empty code given as
    // "--operator ''" passes, because only its presence is checked.
    if (!operatorCode) {
        return UsageError{"--operator を指定してください。 (--operator is required.)"};
    }
    // parseJobs never stores 0, so a non-zero jobs means --jobs was given.
    if (parsed.jobs != 0 && !parsed.batchFolder) {
        return UsageError{"--jobs は --all と一緒に指定してください。 (--jobs goes with --all.)"};
    }
    // This runs before the mode branches, so "--all X --list" reports this combined message and
    // not the --list one.
    if (parsed.batchFolder && (parsed.list || !positional.empty())) {
        return UsageError{
            "--all には --list、DATA_FOLDER、OUTPUT_FILE は指定できません。 (--all takes no "
            "--list, DATA_FOLDER or OUTPUT_FILE.)"};
    }
    // The batch mode returns with dataFolder and outputFile left empty.
    if (parsed.batchFolder) {
        if (parsed.batchFolder->empty()) {
            return UsageError{"--all に値がありません。 (--all needs a value.)"};
        }
        parsed.operatorCode = *operatorCode;
        return parsed;
    }
    if (parsed.list) {
        if (!positional.empty()) {
            return UsageError{
                "--list には DATA_FOLDER と OUTPUT_FILE は指定できません。 (--list takes no "
                "DATA_FOLDER or OUTPUT_FILE.)"};
        }
        parsed.operatorCode = *operatorCode;
        return parsed;
    }
    // Without --all or --list, there must be one or two positional words.
    if (positional.empty() || positional.size() > 2) {
        return UsageError{
            "DATA_FOLDER と、必要なら OUTPUT_FILE を指定してください。 (Give DATA_FOLDER and "
            "optionally OUTPUT_FILE.)"};
    }
    parsed.operatorCode = *operatorCode;
    // The first word is the data folder and the second the output file. Without a second word,
    // outputFile stays empty.
    parsed.dataFolder = positional[0];
    if (positional.size() == 2) {
        parsed.outputFile = positional[1];
    }
    return parsed;
}

std::string_view headlessHelpText()
{
    // The view points at a constant with static storage, so it stays valid for the whole program.
    return kHelp;
}

std::string usageErrorText(const UsageError& error)
{
    // The prefix names the command, and the text always ends with a newline after the hint.
    return "rendo-export: " + error.text +
           "\nrendo-export --help で使い方を表示します。 (--help shows the usage.)\n";
}

std::variant<std::string, UsageError> readPasswordFile(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor out of any program started later. O_NOCTTY stops a terminal
    // device from becoming the controlling terminal.
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (file.get() < 0) {
        // An open that fails, such as a missing file or a refused permission, is reported with its
        // errno text.
        return passwordFileError(path, errno);
    }
    // One byte beyond the limit tells a full-length line from a longer one.
    std::string bytes(kPasswordFileLimit + 1, '\0');
    std::size_t filled = 0;
    // A pipe or terminal can return short reads, so reading goes on until the buffer is full, end
    // of file, or a line feed has arrived.
    while (filled < bytes.size()) {
        const ssize_t count = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        // A read broken by a signal is simply retried.
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return passwordFileError(path, errno);
        }
        if (count == 0) {
            break;
        }
        filled += static_cast<std::size_t>(count);
        // The bytes not yet filled are '\0', not '\n', so only a line feed among the bytes read
        // ends the loop.
        if (bytes.find('\n') < filled) {
            break;
        }
    }
    // The resize drops the unread zero bytes, so the searches below see only what the file held.
    bytes.resize(filled);
    const std::size_t lineEnd = bytes.find('\n');
    // Suppose a file holds exactly 4096 bytes without a line end. filled is then 4096 and the file
    // is accepted. At 4097 bytes without a line feed, the buffer fills and the file is refused
    // without reading further.
    if (lineEnd == std::string::npos && filled > kPasswordFileLimit) {
        return passwordFileError(path, "1 行目が 4096 バイトを超えています",
                                 "the first line is longer than 4096 bytes");
    }
    // With no line feed, lineEnd is npos and substr takes everything read.
    std::string line = bytes.substr(0, lineEnd);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    if (line.size() > kPasswordFileLimit) {
        return passwordFileError(path, "1 行目が 4096 バイトを超えています",
                                 "the first line is longer than 4096 bytes");
    }
    // Only the first line is checked: a NUL byte after the line feed is never examined, because it
    // is dropped with the rest.
    if (line.find('\0') != std::string::npos) {
        return passwordFileError(path, "NUL 文字を含んでいます", "it holds a NUL byte");
    }
    // An empty file, or one whose first line is empty, gives an empty password and not an error.
    return line;
}

}  // namespace rendo
