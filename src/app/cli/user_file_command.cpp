// korvalend-cli user-file: choose or forget the user-defined media file.
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "mediadb/user_media_file.h"

namespace korvalend::cli {

// Only 'add FILE' sets picked; with 'remove' it stays empty when passed to ApplyUserFileChoice.
int RunUserFile(const Options& options) {
    const auto& args = options.arguments;
    std::optional<std::string> picked;
    if (args.size() == 2 && args[0] == "add") {
        // Like the file dialog: only an existing file can be chosen, by its full path.
        std::error_code ec;
        // The error_code overloads keep exists and absolute from throwing; a failed check counts
        // as a missing file.
        if (!std::filesystem::exists(args[1], ec)) {
            Error("File not exists ! (" + args[1] + ")");
            return kExitBadFile;
        }
        picked = std::filesystem::absolute(args[1], ec).string();
    } else if (!(args.size() == 1 && args[0] == "remove")) {
        Error("user-file takes 'add FILE' or 'remove'");
        return kExitUsage;
    }
    UserMediaLists lists;
    const UserFileChoiceOutcome outcome = ApplyUserFileChoice(picked, lists);
    // A file that cannot be read stops here with kExitBadFile, before the outcome message is
    // printed.
    if (outcome.load.readError) {
        Error(*outcome.load.readError);
        return kExitBadFile;
    }
    PrintLine(stdout, outcome.message);
    NoteUserFileLoad(outcome.load);
    if (outcome.load.conversionError) return kExitBadFile;
    // Record counts are printed only for add; whether the setting was stored decides between
    // kExitOk and kExitFailure.
    if (picked) {
        std::printf("%zu CD and %zu DVD records loaded\n", lists.cdList.size(),
                    lists.dvdList.size());
    }
    return outcome.settingStored ? kExitOk : kExitFailure;
}

}  // namespace korvalend::cli
