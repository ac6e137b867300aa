#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"
#include "platform/Paths.h"
#include "shell/core/HeadlessExport.h"

namespace {

constexpr std::string_view kHelp =
    "使い方: rendo-export [--client] --operator CODE [--password-file FILE] DATA_FOLDER "
    "[OUTPUT_FILE]\n"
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
    "\n"
    "終了コード: 0 作成しました, 1 対象がありません (お知らせ), 2 失敗しました。\n"
    "確認内容は標準出力に、メッセージは標準エラーに出力します。\n"
    "\n"
    "Usage: rendo-export [--client] --operator CODE [--password-file FILE] DATA_FOLDER "
    "[OUTPUT_FILE]\n"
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
    "\n"
    "Exit status: 0 written, 1 nothing to export (a notice), 2 failed.\n"
    "The summary goes to standard output, messages to standard error.\n";

int usageError(std::string_view text)
{
    std::cerr << "rendo-export: " << text << "\n"
              << "rendo-export --help で使い方を表示します。 (--help shows the usage.)\n";
    return rendo::headless_exit::kFailed;
}

// Asks on the terminal with echo off; nullopt without a terminal.
std::optional<std::string> askPassword()
{
    if (isatty(STDIN_FILENO) == 0) {
        return std::nullopt;
    }
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) {
        return std::nullopt;
    }
    termios silent = saved;
    silent.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::cerr << "パスワード (password): " << std::flush;
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &silent);
    std::string password;
    std::getline(std::cin, password);
    tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    std::cerr << "\n";
    return password;
}

}  // namespace

int main(int argc, char** argv)
{
    // The client converts file names through the locale's character set.
    std::setlocale(LC_ALL, "");
    const std::vector<std::string> arguments(argv + 1, argv + argc);

    rendo::HeadlessExportOptions options;
    std::optional<std::string> passwordFile;
    std::optional<std::string> operatorCode;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--help" || argument == "-h") {
            std::cout << kHelp;
            return rendo::headless_exit::kWritten;
        }
        if (argument == "--client") {
            options.client = true;
        } else if (argument == "--operator" || argument == "--password-file") {
            if (i + 1 >= arguments.size()) {
                return usageError(argument + " に値がありません。 (" + argument +
                                  " needs a value.)");
            }
            (argument == "--operator" ? operatorCode : passwordFile) = arguments[++i];
        } else if (argument == "--password") {
            return usageError(
                "パスワードはコマンドラインでは指定できません。 (A password is never taken from "
                "the command line.)");
        } else if (argument.size() > 1 && argument.front() == '-' && argument != "--") {
            return usageError("不明なオプション (unknown option): " + argument);
        } else if (argument != "--") {
            positional.push_back(argument);
        }
    }
    if (!operatorCode) {
        return usageError("--operator を指定してください。 (--operator is required.)");
    }
    if (positional.empty() || positional.size() > 2) {
        return usageError(
            "DATA_FOLDER と、必要なら OUTPUT_FILE を指定してください。 (Give DATA_FOLDER and "
            "optionally OUTPUT_FILE.)");
    }
    options.operatorCode = *operatorCode;
    options.dataFolder = positional[0];
    if (positional.size() == 2) {
        options.outputFile = positional[1];
    }

    if (passwordFile) {
        std::string errorText;
        auto password = rendo::ReadPasswordFile(*passwordFile, errorText);
        if (!password) {
            return usageError("パスワードファイルを読めません (cannot read the password file): " +
                              errorText);
        }
        options.password = *password;
    } else if (auto fromEnvironment = rendo::platform::environmentValue("RENDO_PASSWORD")) {
        options.password = *fromEnvironment;
    } else if (auto typed = askPassword()) {
        options.password = *typed;
    } else {
        return usageError(
            "パスワードがありません: --password-file か RENDO_PASSWORD を指定するか、端末から"
            "実行してください。 (No password: use --password-file or RENDO_PASSWORD, or run "
            "from a terminal.)");
    }

    options.executablePath = rendo::platform::executablePath();
    return rendo::RunHeadlessExport(options, std::cout);
}
