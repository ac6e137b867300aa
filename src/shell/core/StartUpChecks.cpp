/*
 * Start-up checks that each show their own error message and answer false when the program must
 * end.
 */
#include "shell/core/StartUpChecks.h"

#include <cstdint>

#include "common/ApplicationProfile.h"
#include "common/ApplicationState.h"
#include "common/UserMessages.h"
#include "export/TComDataExport.h"
#include "session/VersionCompare.h"

namespace rendo {

bool loadProfile(const std::string& executablePath)
{
    TAppInfoRec& profile = ApplicationProfile();
    // The loader's answer tells the cases apart: 0 for a missing profile, below 0 for one that
    // could not be read, and above 0 for a loaded one.
    const std::int32_t loaded = LoadApplicationProfile(executablePath, profile);
    if (loaded == 0) {
        showMessage(MessageKind::Error,
                    "アプリケーションの設定ファイル(AppInfo.ini)が見つかりませんでした。\r"
                    "アプリケーションを強制終了します。");
        return false;
    }
    if (loaded < 0) {
        showMessage(MessageKind::Error,
                    "アプリケーションの設定ファイル(AppInfo.ini)を参照できませんでした。\r"
                    "アプリケーションを強制終了します。");
        return false;
    }
    TSystemDef& state = ApplicationState();
    // The flag is 1 only for one exact OEM name, and it is set before the profile is published
    // with it.
    state.OemFlag = profile.OEM == "MeridiaData" ? 1 : 0;
    PublishProfile(profile, state.OemFlag);
    return true;
}

bool checkProductVersion(const TComDataExport& exporter)
{
    // A true answer lets the start go on; the refusal names the profile's product title and the
    // lowest version.
    if (CompareVersions(exporter.ProgramVer, exporter.MinProgramVer)) {
        return true;
    }
    showMessage(MessageKind::Error,
                "このアプリケーションはインストールされている「" + ApplicationProfile().AppTitle +
                    "」のバージョンに対応していません。\rバージョン:" + exporter.MinProgramVer +
                    "以降をインストールしてください。\r\rアプリケーションを強制終了します。");
    return false;
}

}  // namespace rendo
