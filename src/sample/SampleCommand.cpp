/*
 * Implements the rendo-sample command line. runSampleCommand answers a help request before
 * anything else; otherwise parse turns the arguments into an Arguments value, run carries out the
 * command, and every exception becomes a message on err and exit status kFailed. run needs the
 * SampleCommandSetup that defaultSampleCommandSetup builds from the loaded or default profile and
 * the located sample resources. env only reads an existing installation. company-db, create and
 * setup first check the resources and may keep a ToolFirebirdEnvironment alive for the database
 * work.
 */
#include "sample/SampleCommand.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <optional>
#include <ostream>
#include <system_error>

#include "common/AtomicFile.h"
#include "common/TextHelpers.h"
#include "firebird/DatabaseError.h"
#include "platform/InstalledSettings.h"
#include "platform/Paths.h"
#include "platform/SpecialFolders.h"
#include "sample/SampleError.h"
#include "sample/SampleInstallation.h"
#include "sample/ToolFirebirdEnvironment.h"

namespace rendo::sample {
namespace {

// This is the exit status for every failure, as the help text states.
constexpr int kFailed = 2;
// These are the inclusive upper limits of --datasets and --assets. kHelp states the same ranges,
// so both must change together.
constexpr int kMaxDataSets = 999;
constexpr int kMaxAssets = 1'000'000;

// Printed unchanged for --help, -h or a leading help: the Japanese text first, then an English
// version. The option names and ranges in it must agree with parse.
constexpr const char* kHelp = R"HELP(使い方: rendo-sample <コマンド> [オプション]

  create DIR [--datasets N] [--assets M] [--seed S] [--consolidated]
             [--server HOST/PORT] [--shared SHARE [--computer NAME]] [--force]
      DIR にスタンドアロンの見本の導入先を作成します: マシンのレジストリ
      (registry.ini)、共通アプリケーションデータ (appdata)、ドキュメント
      (documents)、システムデータベース、会社データと減価償却資産。
      --datasets N  会社データの数 (1～999、既定 2)
      --assets M    会社データごとの減価償却資産の数 (0～1000000、既定 50)
      --seed S      乱数の種 (0～4294967295、既定 20240401)。
                    同じ種からは同じデータが作成されます。
      --consolidated
                    合算データを 1 つ追加します (番号 N+1、分散データ 2 つを
                    フォルダ <合算データのフォルダ>/1 と /2 に作成)。
      --server HOST/PORT
                    データベースサーバーの導入先にもします: 設定ファイルの
                    [SERVER] に HOSTNAME=HOST/PORT と SYSDIR (このシステム
                    フォルダ) を書き、データリストを固定データ領域
                    (DataListCnt まで、残りは「空き領域」) にします。
                    サーバーの起動は scripts/sample-server が行います。
      --shared SHARE
                    会社データを共有サーバーのフォルダ SHARE (ネットワーク
                    ドライブ、または任意のフォルダ) の領域 rididodorir/sv0001
                    … に置き、この導入先のデータリストは「共有サーバーに保管
                    中」の行にします。領域に既に会社データがあれば (同じ
                    --seed と --datasets で別の導入先が作成したもの)、新しく
                    作らずにその領域を使います。
      --computer NAME
                    この導入先が表すコンピュータ名 (RENDO_COMPUTER_NAME)。
                    2 つの導入先で 1 つの共有フォルダを順に使うときに
                    別々の名前を指定します。
      --force       DIR にある以前の見本を置き換えます。
  setup [DIR] [create のオプション]
      DIR (既定: ~/.local/share/rendo/office) に見本の導入先を作成し (既に
      あればそのまま使い)、導入したプログラムがその導入先を使うように
      ユーザーの設定ファイル ~/.config/rendo/rendo.conf を書きます。
      メニューの「連動ﾃﾞｰﾀの作成」と rendo-export が環境変数なしで使います。
  env DIR
      DIR の見本を使うための環境変数を export 文で出力します。
      例: eval "$(rendo-sample env DIR)"
  company-db FILE
      減価償却資産のない空の会社データベースを FILE に作成します。
  --help
      この説明を表示します。

  ログイン: オペレータコード 10、パスワード admin (管理者、全データの権限)
            オペレータコード 20、パスワード user20 (一般 太郎、0001 のデータのみ)
  失敗したときは終了コード 2 で終わります。

Usage: rendo-sample <command> [options]

  create DIR [--datasets N] [--assets M] [--seed S] [--consolidated]
             [--server HOST/PORT] [--shared SHARE [--computer NAME]] [--force]
      Creates a sample stand-alone installation in DIR: the machine registry
      (registry.ini), the common application data (appdata), the documents
      folder (documents), the system database, company data sets and their
      fixed-asset registers.
      --datasets N  number of company data sets (1-999, default 2)
      --assets M    assets per data set (0-1000000, default 50)
      --seed S      random seed (0-4294967295, default 20240401);
                    the same seed gives the same data.
      --consolidated
                    add one consolidated data set (number N+1) with two
                    distributed data sets in <its folder>/1 and /2.
      --server HOST/PORT
                    make it a database server's installation too: the
                    settings file's [SERVER] gets HOSTNAME=HOST/PORT and
                    SYSDIR (this system folder), and the data list holds the
                    fixed data areas (up to DataListCnt, the rest free areas).
                    scripts/sample-server starts such a server.
      --shared SHARE
                    keep the data sets on a shared server's folder SHARE (a
                    network drive or any folder), in its areas
                    rididodorir/sv0001, ...; the installation's data list
                    rows name them, kept on the server. When the areas
                    already hold data sets (made by another installation
                    with the same --seed and --datasets) they are used.
      --computer NAME
                    the computer the installation stands for
                    (RENDO_COMPUTER_NAME): give two installations that take
                    turns on one shared folder different names.
      --force       replace an earlier sample installation in DIR.
  setup [DIR] [create's options]
      Creates a sample installation in DIR (default
      ~/.local/share/rendo/office; an existing one is kept) and writes the
      user's settings file ~/.config/rendo/rendo.conf, so that the installed
      programs (the menu's wizard and rendo-export) use it without any
      environment variable.
  env DIR
      Prints export lines of the environment that makes the programs use
      the installation in DIR, e.g. eval "$(rendo-sample env DIR)".
  company-db FILE
      Creates an empty company database (no assets) in FILE.
  --help
      Shows this text.

  Logon: operator code 10, password admin (administrator, every data set);
         operator code 20, password user20 (clerk, data set 0001 only).
  Exits with status 2 on failure.
)HELP";

// Marks a wrong command line as its own type, so runSampleCommand can add the pointer to --help.
// It is caught ahead of SampleError because it derives from it.
class UsageError : public SampleError {
public:
    using SampleError::SampleError;
};

// Messages use "\r" as line break; a terminal wants "\n".
std::string terminalText(std::string text)
{
    for (char& c : text) {
        if (c == '\r') {
            c = '\n';
        }
    }
    return text;
}

// Accepts plain digits only. Empty text, a sign, blanks, trailing characters or a value beyond 64
// bits give nullopt, so "12" is 12 while "+12", "-1" and "12x" are refused.
std::optional<std::uint64_t> decimal(const std::string& text)
{
    std::uint64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc() || ptr != end) {
        return std::nullopt;
    }
    return value;
}

std::uint64_t number(const std::string& option, const std::string& text, std::uint64_t low,
                     std::uint64_t high)
{
    const auto value = decimal(text);
    // Both limits are inclusive: for --datasets, "0" fails and "999" passes. The message names the
    // option, the range and the text given.
    if (!value || *value < low || *value > high) {
        throw UsageError(option + " には " + std::to_string(low) + " から " + std::to_string(high) +
                         " までの整数を指定してください。(" + text + ")");
    }
    return *value;
}

// A host as the settings file names it: "host" or "host/port", one line
// without blanks.
std::string serverHost(const std::string& text)
{
    const bool blank = std::any_of(text.begin(), text.end(), [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n';
    });
    const std::size_t slash = text.find('/');
    // Only the first slash splits host from port, so "a/b/c" fails with port "b/c". "db/3050"
    // passes, while "db/", "/3050" and "db/70000" are refused; text without a slash is taken
    // whole.
    const bool badPort = slash != std::string::npos && (!decimal(text.substr(slash + 1)) ||
                                                        *decimal(text.substr(slash + 1)) > 65535);
    if (text.empty() || blank || slash == 0 || badPort) {
        throw UsageError("--server には HOST または HOST/PORT を指定してください。(" + text + ")");
    }
    return text;
}

std::string defaultSetupFolder()
{
    return platform::joinPath(platform::joinPath(platform::GetAppDataFolder(false), "rendo"),
                              "office");
}

// The installed programs' settings that make them use the installation: its
// locations without the documents folder (the user's own stays the output's
// place) and without the Firebird root, which the programs find themselves.
void writeUserSettings(const SampleLayout& layout, std::ostream& out)
{
    std::string text =
        "# Written by rendo-sample setup: the installation the installed programs use.\n"
        "# A variable set in the environment wins over its line here.\n";
    // The documents folder, FIREBIRD and FIREBIRD_LOCK are skipped. Every other pair from
    // sampleEnvironment becomes an unquoted NAME=value line.
    for (const auto& [name, value] : sampleEnvironment(layout)) {
        if (name != "RENDO_DOCUMENTS_DIR" && name != "FIREBIRD" && name != "FIREBIRD_LOCK") {
            text += name + "=" + value + "\n";
        }
    }
    const std::string file = platform::userSettingsFile();
    std::error_code error;
    // The error_code form reports a failure in error instead of throwing, and an existing folder
    // is no error. The file is then replaced in one step by writeFileAtomically.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), error);
    if (error || writeFileAtomically(file, text) != 0) {
        // The detail carries the folder creation's message; it is empty when only the write
        // failed.
        throw SampleError("設定ファイルを書けませんでした: " + file,
                          error ? error.message() : std::string());
    }
    out << "設定ファイルを書きました: " << file << "\n";
}

// command is one of the four command names and path is the folder, or the file for company-db.
// options is filled only for create and setup.
struct Arguments {
    std::string command;
    std::string path;
    SampleOptions options;
};

Arguments parse(const std::vector<std::string>& arguments)
{
    Arguments parsed;
    if (arguments.empty()) {
        throw UsageError("コマンドが指定されていません。");
    }
    parsed.command = arguments[0];
    if (parsed.command != "create" && parsed.command != "setup" && parsed.command != "env" &&
        parsed.command != "company-db") {
        throw UsageError("不明なコマンドです: " + parsed.command);
    }
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        std::string value;
        bool hasValue = false;
        // "--seed=7" splits at the first '=' into "--seed" and "7". An '=' in an argument that
        // does not start with "--" is left alone, so such text can be a path.
        if (argument.rfind("--", 0) == 0 && argument.find('=') != std::string::npos) {
            value = argument.substr(argument.find('=') + 1);
            argument = argument.substr(0, argument.find('='));
            hasValue = true;
        }
        const bool valued = argument == "--datasets" || argument == "--assets" ||
                            argument == "--seed" || argument == "--server" ||
                            argument == "--shared" || argument == "--computer";
        const bool creates = parsed.command == "create" || parsed.command == "setup";
        // Options are recognised only for create and setup; for env and company-db they fall
        // through to the unknown-option error below.
        if (creates && valued) {
            if (!hasValue) {
                if (i + 1 >= arguments.size()) {
                    throw UsageError(argument + " の値が指定されていません。");
                }
                // Without "=", the next argument is taken as the value even when it looks like an
                // option, so "--datasets --force" fails in number.
                value = arguments[++i];
            }
            if (argument == "--datasets") {
                parsed.options.dataSets =
                    static_cast<int>(number(argument, value, 1, kMaxDataSets));
            } else if (argument == "--server") {
                parsed.options.serverHost = serverHost(value);
            } else if (argument == "--shared") {
                parsed.options.sharedFolder = value;
            } else if (argument == "--computer") {
                // A blank name is refused, and so is any '/', blank or line break anywhere in it.
                if (TrimAll(value).empty() ||
                    value.find_first_of(" \t\r\n/") != std::string::npos) {
                    throw UsageError("--computer には空白や / のない名前を指定してください。");
                }
                parsed.options.computerName = value;
            } else if (argument == "--assets") {
                parsed.options.assets = static_cast<int>(number(argument, value, 0, kMaxAssets));
            } else {
                // The range ends at 0xFFFFFFFF, so the cast to std::uint32_t never loses bits.
                parsed.options.seed =
                    static_cast<std::uint32_t>(number(argument, value, 0, 0xFFFFFFFFu));
            }
        } else if (creates && argument == "--force" && !hasValue) {
            parsed.options.force = true;
        } else if (creates && argument == "--consolidated" && !hasValue) {
            parsed.options.consolidated = true;
        } else if (argument.rfind("-", 0) == 0 && argument.size() > 1) {
            throw UsageError("不明なオプションです: " + arguments[i]);
        } else if (parsed.path.empty()) {
            parsed.path = argument;
        } else {
            throw UsageError("余分な引数があります: " + argument);
        }
    }
    // Only setup has a default folder. The check below then rejects an empty or blank path, naming
    // a file for company-db and a folder otherwise.
    if (parsed.command == "setup" && parsed.path.empty()) {
        parsed.path = defaultSetupFolder();
    }
    if (TrimAll(parsed.path).empty()) {
        throw UsageError(parsed.command == "company-db" ? "ファイル名が指定されていません。"
                                                        : "フォルダが指定されていません。");
    }
    return parsed;
}

void printCreated(const SampleSummary& summary, std::ostream& out)
{
    out << "見本の導入先を作成しました: " << summary.layout.folder << "\n";
    for (const SampleDataSetSummary& dataSet : summary.dataSets) {
        // Rows whose ROWNO is above zero are indented by four spaces instead of two. GASSAN 1 and
        // 10 get the help text's labels for consolidated and distributed data sets.
        out << (dataSet.ROWNO > 0 ? "    " : "  ") << dataSet.folder << "  " << dataSet.company
            << (dataSet.GASSAN == 1    ? " [合算]"
                : dataSet.GASSAN == 10 ? " [分散]"
                                       : "")
            << " (" << DateText(4, dataSet.KISHU) << "～" << DateText(4, dataSet.KIMATU)
            << "、資産 " << dataSet.assets << " 件)\n";
    }
    if (!summary.sharedAreas.empty()) {
        // Only the first and last shared area are printed, with a note when existing areas were
        // used.
        out << "  共有サーバーの領域" << (summary.joinedSharedAreas ? " (既存の領域を使用)" : "")
            << ": " << summary.sharedAreas.front() << " ～ " << summary.sharedAreas.back() << "\n";
    }
    if (!summary.freeAreas.empty()) {
        // Free areas are reported by their count and the folders of the first and last one.
        out << "  空き領域: " << summary.freeAreas.size() << " 件 ("
            << summary.layout.dataFolder(summary.freeAreas.front()) << " ～ "
            << summary.layout.dataFolder(summary.freeAreas.back()) << ")\n";
    }
    // std::fixed and the precision stay set on out after this call.
    out << "  会社データの作成時間: " << std::fixed << std::setprecision(2)
        << summary.registerSeconds << " 秒\n"
        << "ログイン: オペレータコード 10、パスワード admin (全データ)、"
           "オペレータコード 20、パスワード user20 (0001 のみ)\n"
        << "環境変数: eval \"$(rendo-sample env " << shellQuoted(summary.layout.folder) << ")\"\n";
}

int run(const Arguments& arguments, std::ostream& out, const SampleCommandSetup& setup)
{
    if (arguments.command == "env") {
        // env needs no Firebird. It only checks that the absolute folder holds a sample
        // installation and prints one export line per variable, with shell-quoted values.
        const SampleLayout layout =
            sampleLayout(platform::absolutePath(arguments.path), setup.profile);
        if (!isSampleInstallation(layout.folder, setup.profile)) {
            throw SampleError("フォルダ " + layout.folder + " に見本の導入先がありません。");
        }
        for (const auto& [name, value] : sampleEnvironment(layout)) {
            out << "export " << name << "=" << shellQuoted(value) << "\n";
        }
        return 0;
    }

    // The sample resources are checked before any Firebird environment is set up or any database
    // is touched.
    checkSampleResources(setup.resources);
    std::unique_ptr<ToolFirebirdEnvironment> engine;
    if (setup.ownFirebirdEnvironment) {
        // engine lives until run returns or throws, so it spans all the database work below. When
        // ownFirebirdEnvironment is false, none is created here.
        engine = std::make_unique<ToolFirebirdEnvironment>(setup.resources.udrFolder);
    }
    if (arguments.command == "company-db") {
        // The database goes to the path as typed; only the message shows it made absolute.
        createEmptyCompanyDatabase(arguments.path, setup.resources);
        out << "会社データベースを作成しました: " << platform::absolutePath(arguments.path) << "\n";
        return 0;
    }
    SampleOptions options = arguments.options;
    // The profile and resources come from setup, not from the command line.
    options.profile = setup.profile;
    options.resources = setup.resources;
    const std::string folder = platform::absolutePath(arguments.path);
    // setup without --force keeps an existing installation. create always calls
    // createSampleInstallation, which receives the force flag in options.
    if (arguments.command == "setup" && !options.force &&
        isSampleInstallation(folder, setup.profile)) {
        out << "既存の見本の導入先を使います: " << folder << "\n";
    } else {
        printCreated(createSampleInstallation(folder, options), out);
    }
    if (arguments.command == "setup") {
        // The settings are written whether the installation was created or reused, from the layout
        // of the absolute folder.
        writeUserSettings(sampleLayout(folder, setup.profile), out);
    }
    return 0;
}

}  // namespace

SampleCommandSetup defaultSampleCommandSetup()
{
    SampleCommandSetup setup;
    // Any result of LoadApplicationProfile other than 1 replaces the profile with the built-in
    // default.
    if (LoadApplicationProfile(platform::executablePath(), setup.profile) != 1) {
        FillDefaultProfile(setup.profile);
    }
    setup.resources = locateSampleResources();
    return setup;
}

int runSampleCommand(const std::vector<std::string>& arguments, std::ostream& out,
                     std::ostream& err, const SampleCommandSetup& setup)
{
    for (const std::string& argument : arguments) {
        // Help is looked for before parsing, so --help anywhere wins over other errors. "help"
        // counts only as the first argument, found by comparing addresses, so a folder named help
        // later on is still a path.
        if (argument == "--help" || argument == "-h" ||
            (argument == "help" && &argument == &arguments.front())) {
            out << kHelp;
            return 0;
        }
    }
    try {
        return run(parse(arguments), out, setup);
    } catch (const UsageError& e) {
        err << "rendo-sample: " << terminalText(e.what()) << "\n"
            << "使い方は rendo-sample --help で表示されます。\n";
    } catch (const SampleError& e) {
        err << "rendo-sample: " << terminalText(e.what()) << "\n";
        // The detail line is printed, indented, only when there is one.
        if (!e.detail().empty()) {
            err << "  " << terminalText(e.detail()) << "\n";
        }
    } catch (const fb::DatabaseError& e) {
        err << "rendo-sample: データベースの処理に失敗しました。\n  " << e.what() << "\n";
    } catch (const std::exception& e) {
        // Any other std::exception still ends in a message and status kFailed; exceptions of other
        // types are not caught here.
        err << "rendo-sample: 処理に失敗しました。\n  " << e.what() << "\n";
    }
    return kFailed;
}

}  // namespace rendo::sample
