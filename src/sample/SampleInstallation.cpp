/*
 * Builds a sample installation of the program in a hidden staging folder beside the chosen target
 * and then renames it into place, so the target is either the old content or a finished
 * installation. createSampleInstallation checks the options and the target, then writes into the
 * staging folder the registry and settings files, a Firebird root with the server plugin, the
 * machine file, one company database and information file per data set, the free areas of a server
 * installation and, last, the system database that lists them. Staging and SharedAreas undo their
 * own work in their destructors unless the run got to its end: Staging until moveTo succeeds,
 * SharedAreas until keep is called. Files are written at stage paths but their contents name the
 * installed paths, because the program reads them only after the move. createEmptyCompanyDatabase
 * is a separate path that builds a single company database with no installation around it.
 */
#include "sample/SampleInstallation.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "common/ApplicationSettings.h"
#include "common/IniFile.h"
#include "common/StringUtils.h"
#include "common/TextHelpers.h"
#include "database/FirebirdEnvironment.h"
#include "platform/FileOperations.h"
#include "platform/FileUtils.h"
#include "platform/Paths.h"
#include "platform/ProtectedPaths.h"
#include "sample/SampleDatabases.h"
#include "sample/SampleError.h"

namespace rendo::sample {
namespace {

namespace fs = std::filesystem;

// The plugin's file name, copied from the resources' udr folder into the installation's own udr
// folder.
constexpr const char* kPluginFile = "librendo_fileop.so";

// Errors such as a missing or unreadable path yield false instead of throwing.
bool isDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_directory(path, error);
}

// fs::is_empty returns false on error, and the error check makes that explicit: a missing or
// unreadable folder counts as not empty.
bool isEmptyDirectory(const std::string& path)
{
    std::error_code error;
    return fs::is_empty(path, error) && !error;
}

// The program finds a stand-alone data set's row from the first path segment
// named DATA or CB_DATA (spaces removed, any case): the data folders' own
// "data" must be the first.
void checkDataSegments(const SampleLayout& layout)
{
    // Every segment of the data root is checked after spaces are removed and letters upper-cased,
    // so segments written " Data " or "cb_data" are refused as well.
    for (const fs::path& part : fs::path(layout.dataRoot)) {
        const std::string segment = asciiUpper(RemoveSpaces(part.string()));
        if (segment == "DATA" || segment == "CB_DATA") {
            throw SampleError(
                "導入先のパスに「" + part.string() +
                "」という名前のフォルダが含まれています。\r"
                "データフォルダの番号を正しく読めなくなるため、別の場所を指定してください。");
        }
    }
}

void makeFolder(const std::string& path)
{
    if (!platform::ForceFolder(path)) {
        throw SampleError("フォルダ " + path + " を作成できませんでした。");
    }
}

// The label names the kind of file in the message; the IniFile's error text goes into the detail.
void saveIni(IniFile& file, const char* what)
{
    if (!file.flush()) {
        throw SampleError(std::string(what) + " " + file.fileName() + " を書き込めませんでした。",
                          file.errorString());
    }
}

// The registry file written here is one of the two things isSampleInstallation checks, so it is
// what later lets --force replace this folder.
void writeRegistry(const SampleLayout& stage, const TAppInfoRec& profile)
{
    IniFile registry(stage.registryFile);
    const std::string key = productRegistryKey(profile, kProductMajorVersion);
    registry.writeString(key, "Product", profile.AppTitle);
    registry.writeString(key, "Version", kProductVersion);
    saveIni(registry, "レジストリファイル");
}

// The settings file as the program's first start writes it for a
// stand-alone installation.
// With a server, its section names the server and the system folder as the
// server sees it, which is the same folder here.
void writeApplicationSettings(const SampleLayout& stage, const SampleLayout& target,
                              const std::string& serverHost)
{
    using namespace settings;
    // A non-empty host selects CONNECT=1 and fills the server section; otherwise the server
    // section is written with an empty host and folder.
    const bool server = !serverHost.empty();
    IniFile file(stage.appIniFile);
    file.writeString("APPLICATION", "TOP", "0");
    file.writeString("APPLICATION", "LEFT", "0");
    file.writeString("APPLICATION", "WIDTH", "1024");
    file.writeString("APPLICATION", "HEIGHT", "738");
    file.writeString("APPLICATION", "CONNECT", server ? "1" : "0");
    struct Section {
        std::string_view name;
        std::string host;
        std::string sysdir;
        std::string user;
        std::string password;
    };
    const std::string local[] = {std::string(kDefaultDbUser), std::string(kDefaultDbPassword)};
    // remote is a reference to local, so both sections get the same default user and password.
    const std::string(&remote)[2] = local;
    // The local section always names the target's system folder with an empty host. The server
    // section names that folder only when a server is given.
    for (const Section& section :
         {Section{kLocalSection, std::string(), target.systemDir, local[0], local[1]},
          Section{kServerSection, serverHost, server ? target.systemDir : std::string(), remote[0],
                  remote[1]}}) {
        file.writeString(section.name, "HOSTNAME", section.host);
        file.writeString(section.name, "GOGLOBAL", "NO");
        file.writeString(section.name, "GROUP", "NO");
        file.writeString(section.name, "SYSDIR", section.sysdir);
        file.writeString(section.name, kUserKey, section.user);
        file.writeString(section.name, kPasswordKey, section.password);
    }
    saveIni(file, "設定ファイル");
}

// The installation's own Firebird root with the plugin copied in, so that it
// does not depend on the build it came from.
void writeFirebirdRoot(const SampleLayout& stage, const SampleLayout& target,
                       const SampleResources& resources)
{
    // The folder is made at the stage path, but the udr path written into the configuration is the
    // target's, because Firebird reads it after the move.
    const std::string stageUdr = platform::joinPath(stage.firebirdRoot, "udr");
    std::string errorText;
    if (!createFirebirdRoot(stage.firebirdRoot, platform::joinPath(target.firebirdRoot, "udr"),
                            &errorText)) {
        throw SampleError("Firebird の設定フォルダを作成できませんでした。", errorText);
    }
    makeFolder(stageUdr);
    std::string copyError;
    if (!platform::copyFileAtomically(platform::joinPath(resources.udrFolder, kPluginFile),
                                      platform::joinPath(stageUdr, kPluginFile), copyError)) {
        // Carriage returns in the copy error become newlines before it goes into the detail.
        std::replace(copyError.begin(), copyError.end(), '\r', '\n');
        throw SampleError("サーバープラグインを複写できませんでした。", copyError);
    }
}

// "ndacc.ini" of a data set that nobody uses: every key of both sections.
void writeDataInfo(const std::string& file, const SampleCompany& company,
                   const DataVersion& version)
{
    IniFile info(file);
    info.writeInteger("DATASTS", "STATUS", 1);
    info.writeInteger("DATASTS", "OPCODE", 0);
    info.writeString("DATASTS", "OPERATOR", "");
    info.writeInteger("DATASTS", "SHARE_STATUS", 1);
    info.writeInteger("DATASTS", "SHARE_OPCODE", 0);
    info.writeString("DATASTS", "SHARE_OPERATOR", "");
    info.writeInteger("DATASTS", "UPDATE_LOCK", 0);
    info.writeString("DATAINFO", "DATALISTNAME", company.ENTTEXT);
    info.writeString("DATAINFO", "CODE", company.SCODE1);
    info.writeInteger("DATAINFO", "DATAKBN", company.DATATYPE);
    info.writeInteger("DATAINFO", "CODEKBN", company.CODETYPE);
    info.writeString("DATAINFO", "SHOUGOU", company.SHOUGOU);
    info.writeString("DATAINFO", "KANA", company.SKANA);
    info.writeInteger("DATAINFO", "NENDO", company.NENDO);
    info.writeString("DATAINFO", "KISHU", DateText(4, company.KISHU));
    info.writeString("DATAINFO", "KIMATU", DateText(4, company.KIMATU));
    info.writeInteger("DATAINFO", "TANTO", company.TANTOU);
    info.writeInteger("DATAINFO", "SITEN", 0);
    info.writeInteger("DATAINFO", "SITENCNT", 0);
    info.writeInteger("DATAINFO", "BUMON", 0);
    info.writeInteger("DATAINFO", "BUMONCNT", 0);
    info.writeInteger("DATAINFO", "SIWAKE", 0);
    info.writeInteger("DATAINFO", "TOTALSIWAKE", 0);
    // Written as "major.minor1.minor2", for example 3.1.2 becomes "3.1.2". SharedAreas::versionOf
    // reads this key back with the same pattern when another installation joins the area.
    info.writeString("DATAINFO", "VERSION1",
                     std::to_string(version.major) + "." + std::to_string(version.minor1) + "." +
                         std::to_string(version.minor2));
    // By the rule in SampleDatabases.h, major 3 gives the label "11版".
    info.writeString("DATAINFO", "VERSION2", dataVersionLabel(version));
    info.writeInteger("DATAINFO", "GASSANKBN", company.GASSAN);
    info.writeInteger("DATAINFO", "USEMYNUMBER", 0);
    saveIni(info, "データ情報ファイル");
}

// The missing parents of a folder, created; the list names them from the
// top down, so that a failure can take them back in reverse.
std::vector<fs::path> createParents(const fs::path& parent)
{
    std::vector<fs::path> missing;
    std::error_code error;
    // The walk goes up from parent until it finds a folder that exists, inserting at the front so
    // the list reads top down. For /a/b/c with only /a present, the list is [/a/b, /a/b/c]. The
    // root check stops the loop, because a root is its own parent.
    for (fs::path p = parent; !p.empty() && !fs::exists(p, error); p = p.parent_path()) {
        missing.insert(missing.begin(), p);
        if (p == p.parent_path()) {
            break;
        }
    }
    std::vector<fs::path> created;
    for (const fs::path& p : missing) {
        // create_directory also returns false when the folder has appeared meanwhile, and that
        // counts as failure too. The folders made so far are removed deepest first, so each one is
        // empty when fs::remove reaches it.
        if (!fs::create_directory(p, error) || error) {
            for (auto it = created.rbegin(); it != created.rend(); ++it) {
                fs::remove(*it, error);
            }
            throw SampleError("フォルダ " + p.string() + " を作成できませんでした。",
                              error ? error.message() : std::string());
        }
        created.push_back(p);
    }
    // Only the folders this call made are returned, so callers can remove exactly those.
    return created;
}

// A hidden folder beside the target, where the installation is built.
class Staging {
public:
    // The constructor takes the list of created parents so that a failed installation can remove
    // them too.
    Staging(const fs::path& target, std::vector<fs::path> createdParents)
        : m_createdParents(std::move(createdParents))
    {
        // mkdtemp replaces the six X's, giving for /srv/demo a folder such as
        // /srv/.demo.rendo-sample-… in the same parent, so moveTo's renames stay within one
        // folder.
        std::string pattern =
            (target.parent_path() / ("." + target.filename().string() + ".rendo-sample-XXXXXX"))
                .string();
        if (mkdtemp(pattern.data()) == nullptr) {
            // errno is read before removeParents can change it. The parents are removed here
            // because the destructor does not run when the constructor throws.
            const std::string reason = std::error_code(errno, std::generic_category()).message();
            removeParents();
            throw SampleError(
                "作業フォルダを " + target.parent_path().string() + " に作成できませんでした。",
                reason);
        }
        m_path = pattern;
        // mkdtemp keeps the folder private; the installation gets the usual mode.
        const mode_t mask = umask(0);
        umask(mask);
        std::error_code error;
        fs::permissions(m_path, static_cast<fs::perms>(0777 & ~mask), error);
    }

    ~Staging()
    {
        // Unless moveTo finished, both the partly built folder and any parents made for it are
        // removed.
        if (!m_done) {
            std::error_code ignored;
            fs::remove_all(m_path, ignored);
            removeParents();
        }
    }

    Staging(const Staging&) = delete;
    Staging& operator=(const Staging&) = delete;

    const std::string& path() const { return m_path; }

    // Moves the built folder to target; an earlier installation there is set
    // aside first and removed only when the new one is in place.
    void moveTo(const fs::path& target, bool replace)
    {
        std::error_code error;
        fs::path old;
        if (replace) {
            // mkdtemp makes an empty placeholder, and renaming the target onto it replaces that
            // empty folder. If the rename fails, the placeholder is removed so nothing is left
            // behind.
            std::string pattern = (target.parent_path() /
                                   ("." + target.filename().string() + ".rendo-sample-old-XXXXXX"))
                                      .string();
            if (mkdtemp(pattern.data()) == nullptr) {
                throw SampleError("以前の導入先を退避できませんでした。",
                                  std::error_code(errno, std::generic_category()).message());
            }
            old = pattern;
            fs::rename(target, old, error);
            if (error) {
                std::error_code ignored;
                fs::remove(old, ignored);
                throw SampleError("以前の導入先を退避できませんでした。", error.message());
            }
        }
        // If this rename fails, the set-aside installation is renamed back, on a best-effort
        // basis, before the error is thrown.
        fs::rename(m_path, target, error);
        if (error) {
            if (!old.empty()) {
                std::error_code ignored;
                fs::rename(old, target, ignored);
            }
            throw SampleError("導入先 " + target.string() + " へ移動できませんでした。",
                              error.message());
        }
        // m_done is set before the old copy is removed, so the destructor never deletes the
        // installed folder. A failure to remove the old copy is not reported.
        m_done = true;
        if (!old.empty()) {
            fs::remove_all(old, error);
        }
    }

private:
    // Parents are removed deepest first. fs::remove deletes only empty folders, so a parent that
    // gained other content stays.
    void removeParents()
    {
        std::error_code ignored;
        for (auto it = m_createdParents.rbegin(); it != m_createdParents.rend(); ++it) {
            fs::remove(*it, ignored);
        }
    }

    std::string m_path;
    std::vector<fs::path> m_createdParents;
    bool m_done = false;
};

// replace becomes true whenever the target already exists as a folder, even an empty one, so
// moveTo has to move it aside.
std::string checkedTarget(const std::string& folder, const SampleOptions& options, bool& replace)
{
    if (TrimAll(folder).empty()) {
        throw SampleError("導入先のフォルダが指定されていません。");
    }
    const std::string target = platform::absolutePath(folder);
    if (platform::isBareRoot(target) || platform::isProtectedPath(target)) {
        throw SampleError("システムのフォルダ " + target + " には作成できません。");
    }
    replace = false;
    std::error_code error;
    // symlink_status does not follow links, so a symbolic link at the target, even one to a
    // folder, is refused as "not a folder".
    const fs::file_status status = fs::symlink_status(target, error);
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            throw SampleError(target + " はフォルダではありません。");
        }
        // A non-empty folder is replaced only with --force, and only when it looks like a sample
        // installation.
        if (!isEmptyDirectory(target)) {
            if (!options.force) {
                throw SampleError("フォルダ " + target +
                                  " は空ではありません。\r以前の見本を置き換えるには --force "
                                  "を指定してください。");
            }
            if (!isSampleInstallation(target, options.profile)) {
                throw SampleError("フォルダ " + target +
                                  " は見本の導入先ではないため、置き換えません。");
            }
        }
        replace = true;
    }
    checkDataSegments(sampleLayout(target, options.profile));
    return target;
}

}  // namespace

// The profile starts with the program's default values, which callers may then change.
SampleOptions::SampleOptions()
{
    FillDefaultProfile(profile);
}

bool isSampleInstallation(const std::string& folder, const TAppInfoRec& profile)
{
    const SampleLayout layout = sampleLayout(folder, profile);
    std::error_code error;
    // This checks two things: the registry file that writeRegistry creates, and the data root
    // folder.
    return fs::is_regular_file(layout.registryFile, error) && isDirectory(layout.dataRoot);
}

// The computer and the shared drives an installation stands for.
void writeMachineFile(const std::string& file, const SampleOptions& options)
{
    // Without a computer name or a shared folder, no machine file is written at all.
    if (options.computerName.empty() && options.sharedFolder.empty()) {
        return;
    }
    IniFile machine(file);
    machine.writeString("MACHINE", "COMPUTER", options.computerName);
    machine.writeString("MACHINE", "SHARED_DRIVES",
                        options.sharedFolder.empty()
                            ? std::string()
                            : platform::absolutePath(options.sharedFolder));
    saveIni(machine, "見本の設定ファイル");
}

// The areas of the shared server's folder that a sample installation keeps
// its data sets in: made for it, or joined when another installation made
// them. Areas made here are removed again unless the installation is kept.
class SharedAreas {
public:
    // The areas live under the shared folder joined with the profile's ShareDir. Without a shared
    // folder, m_root stays empty and the object does nothing.
    SharedAreas(const SampleOptions& options, const SampleLayout& installed)
        : m_dataFile(installed.dataFile)
    {
        if (options.sharedFolder.empty()) {
            return;
        }
        const std::string drive = platform::absolutePath(options.sharedFolder);
        std::error_code error;
        if (!fs::is_directory(drive, error)) {
            throw SampleError("共有フォルダ " + drive + " がありません。");
        }
        m_root = platform::joinPath(drive, platform::normalizeStoredPath(options.profile.ShareDir));
        // An area holding the data file switches to joining. After that, every later area must
        // hold the file as well, and an area folder without the file always fails. With --datasets
        // 3, if sv0001 and sv0002 hold the file but sv0003 does not exist, this throws.
        for (int number = 1; number <= options.dataSets; ++number) {
            if (fs::exists(platform::joinPath(area(number), m_dataFile), error)) {
                m_joining = true;
            } else if (m_joining || fs::exists(area(number), error)) {
                throw SampleError("共有フォルダの領域 " + area(number) +
                                  " は別の見本の領域と合いません。(--datasets を確かめて下さい)");
            }
        }
    }
    SharedAreas(const SharedAreas&) = delete;
    SharedAreas& operator=(const SharedAreas&) = delete;
    ~SharedAreas()
    {
        // Without keep, every area this object renamed into place is deleted, so a failed run
        // leaves the shared folder as it found it.
        if (m_kept) {
            return;
        }
        for (const std::string& made : m_made) {
            std::error_code ignored;
            fs::remove_all(made, ignored);
        }
    }

    bool joining() const { return m_joining; }

    std::string area(int number) const
    {
        char name[16];
        // %.4d pads to at least four digits: 7 becomes "sv0007" and 12345 becomes "sv12345", which
        // still fits the buffer.
        std::snprintf(name, sizeof name, "sv%.4d", number);
        return platform::joinPath(m_root, name);
    }

    // The data version an earlier installation recorded in the area.
    DataVersion versionOf(int number) const
    {
        const IniFile info(platform::joinPath(area(number), "ndacc.ini"));
        DataVersion version;
        std::sscanf(info.readString("DATAINFO", "VERSION1").c_str(), "%d.%d.%d", &version.major,
                    &version.minor1, &version.minor2);
        return version;
    }

    // Copies a built data folder into its area: beside it first, then
    // renamed, so the area is whole or not there.
    void place(const std::string& builtFolder, int number)
    {
        const std::string target = area(number);
        const std::string partial = target + ".rendo-sample-part";
        std::error_code error;
        // A part copy left over from an earlier failed run is cleared first.
        fs::remove_all(partial, error);
        std::string copyError;
        if (!platform::copyPath(builtFolder, partial, copyError)) {
            fs::remove_all(partial, error);
            std::replace(copyError.begin(), copyError.end(), '\r', '\n');
            throw SampleError("共有フォルダへ複写できませんでした。", copyError);
        }
        fs::rename(partial, target, error);
        if (error) {
            fs::remove_all(partial, error);
            throw SampleError("共有フォルダの領域 " + target + " を作成できませんでした。",
                              error.message());
        }
        // Only areas that were renamed in whole are recorded, so the destructor removes nothing it
        // did not make.
        m_made.push_back(target);
        // The copy here is no data set of this installation.
        for (const auto& entry : fs::directory_iterator(builtFolder, error)) {
            std::error_code ignored;
            fs::remove_all(entry.path(), ignored);
        }
    }

    void keep() { m_kept = true; }

private:
    std::string m_dataFile;
    std::string m_root;
    bool m_joining = false;
    bool m_kept = false;
    std::vector<std::string> m_made;
};

// The work runs in a fixed order: validate, build everything in staging, write the system database
// from the collected rows, copy the shared areas, then move. Any exception unwinds areas first and
// then staging, and together they undo all of it.
SampleSummary createSampleInstallation(const std::string& folder, const SampleOptions& options)
{
    if (options.dataSets < 1 || options.assets < 0) {
        throw SampleError("データの数と資産の数が正しくありません。");
    }
    checkSampleResources(options.resources);
    bool replace = false;
    const fs::path target = checkedTarget(folder, options, replace);

    // The staging folder exists before anything is written, so every later throw removes it
    // together with the parents made for it.
    Staging staging(target, createParents(target.parent_path()));
    const SampleLayout stage = sampleLayout(staging.path(), options.profile);
    SampleSummary summary;
    summary.layout = sampleLayout(target.string(), options.profile);
    const SampleLayout& installed = summary.layout;

    for (const std::string& path :
         {stage.iniDir, stage.logDir, stage.workDir, stage.systemDir, stage.documents}) {
        makeFolder(path);
    }
    writeRegistry(stage, options.profile);
    writeApplicationSettings(stage, installed, options.serverHost);
    writeFirebirdRoot(stage, installed, options.resources);

    const bool shared = !options.sharedFolder.empty();
    // This check comes after files have been written, but the throw still removes them through
    // staging.
    if (shared && (!options.serverHost.empty() || options.consolidated)) {
        throw SampleError("--shared は --server とも --consolidated とも一緒に指定できません。");
    }
    SharedAreas areas(options, installed);
    summary.joinedSharedAreas = areas.joining();
    writeMachineFile(stage.machineFile, options);

    // A network drive flag of 1 marks rows of a server or shared installation. Joining rows always
    // use 1, since they occur only with a shared folder.
    const int netDrive = options.serverHost.empty() && !shared ? 0 : 1;
    std::vector<SampleDataListRow> dataList;
    // One data set: its folder, company database with register, and
    // information file, with its row and summary.
    const auto addDataSet = [&](const SampleCompany& company, int rowNo, std::uint32_t seed) {
        // Row 0 of a consolidated family is placed like a stand-alone data set, in the folder of
        // its company number. Higher rows go to child folders of that number.
        const std::string stageFolder =
            rowNo > 0 ? stage.childFolder(company.number, rowNo) : stage.dataFolder(company.number);
        std::string dataFolder = rowNo > 0 ? installed.childFolder(company.number, rowNo)
                                           : installed.dataFolder(company.number);
        makeFolder(stageFolder);
        if (shared) {
            // The row names the server's area; the work folder here stays
            // empty until the data set is taken.
            dataFolder = areas.area(company.number);
            summary.sharedAreas.push_back(dataFolder);
            // When joining, no database is built. The row takes the version recorded in the area,
            // and the summary counts 0 assets.
            if (areas.joining()) {
                dataList.push_back({company, dataFolder, areas.versionOf(company.number), 1, 0});
                summary.dataSets.push_back({company.number, 0, company.GASSAN, dataFolder,
                                            company.SHOUGOU, company.KISHU, company.KIMATU, 0});
                return;
            }
        }
        // The measured time covers generating the assets and building the company database only.
        const auto started = std::chrono::steady_clock::now();
        const std::vector<SampleAsset> assets = makeSampleAssets(company, options.assets, seed);
        const DataVersion version = createCompanyDatabase(
            platform::joinPath(stageFolder, stage.dataFile), options.resources, &company, assets);
        summary.registerSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        writeDataInfo(rowNo > 0 ? stage.childInfoFile(company.number, rowNo)
                                : stage.dataInfoFile(company.number),
                      company, version);
        dataList.push_back({company, dataFolder, version, netDrive, rowNo});
        summary.dataSets.push_back({company.number, rowNo, company.GASSAN, dataFolder,
                                    company.SHOUGOU, company.KISHU, company.KIMATU,
                                    options.assets});
    };
    for (int number = 1; number <= options.dataSets; ++number) {
        // Every stand-alone set uses the same seed; the companies differ only by number.
        addDataSet(makeSampleCompany(number, options.seed), 0, options.seed);
    }
    if (options.consolidated) {
        summary.consolidated = options.dataSets + 1;
        const std::vector<SampleCompany> family =
            makeConsolidatedCompanies(summary.consolidated, options.seed);
        // Seeds wrap modulo 2^32. With seed 1, row 0 uses 1, row 1 uses 0x9E3779BA, and row 2 uses
        // 0x3C6EF373.
        for (std::size_t row = 0; row < family.size(); ++row) {
            // Each child's register is drawn from a seed of its own.
            addDataSet(family[row], static_cast<int>(row),
                       options.seed + static_cast<std::uint32_t>(row) * 0x9E3779B9u);
        }
    }
    std::vector<SampleFreeArea> freeAreas;
    // Free areas exist only on a server installation. With 3 data sets, a consolidated family and
    // DataListCnt 10, numbers 5 to 10 are free. If DataListCnt is no greater than the number used,
    // there are none.
    if (!options.serverHost.empty()) {
        const int used = options.dataSets + (options.consolidated ? 1 : 0);
        for (int number = used + 1; number <= options.profile.DataListCnt; ++number) {
            makeFolder(stage.dataFolder(number));
            freeAreas.push_back({number, installed.dataFolder(number)});
            summary.freeAreas.push_back(number);
        }
    }
    // The system database is built last, once every data list row and free area is known.
    createSystemDatabase(stage.systemDatabase, options.resources, dataList, freeAreas);

    // Only the stand-alone folders 1 to dataSets are copied, because a shared installation cannot
    // be consolidated. A joining installation copies nothing.
    if (shared && !areas.joining()) {
        for (int number = 1; number <= options.dataSets; ++number) {
            areas.place(stage.dataFolder(number), number);
        }
    }
    // The move comes before keep, so a failed move still lets the areas' destructor remove the
    // shared areas made here.
    staging.moveTo(target, replace);
    areas.keep();
    return summary;
}

void createEmptyCompanyDatabase(const std::string& file, const SampleResources& resources)
{
    if (TrimAll(file).empty()) {
        throw SampleError("会社データベースのファイル名が指定されていません。");
    }
    checkSampleResources(resources);
    const fs::path path = platform::absolutePath(file);
    std::error_code error;
    // Anything already at the path, including a dangling symbolic link, is refused.
    if (fs::exists(fs::symlink_status(path, error))) {
        throw SampleError("ファイル " + path.string() + " は既にあります。");
    }
    const std::vector<fs::path> created = createParents(path.parent_path());
    // createCompanyDatabase removes its own file on failure. This handler removes the parent
    // folders made for it and then rethrows the original exception.
    try {
        createCompanyDatabase(path.string(), resources);
    } catch (...) {
        for (auto it = created.rbegin(); it != created.rend(); ++it) {
            fs::remove(*it, error);
        }
        throw;
    }
}

}  // namespace rendo::sample
