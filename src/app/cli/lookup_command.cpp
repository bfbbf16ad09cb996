// korvalend-cli lookup: a disc's maker from its ATIP times or DVD identifier, without a drive.
#include <cstdint>
#include <span>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/json_writer.h"
#include "app/core/offline_lookup.h"
#include "builder/configuration_block.h"
#include "mediadb/user_media_file.h"

namespace korvalend::cli {

// Resolves a maker from the arguments alone, against the running configuration block and the user
// media lists. The user media file is loaded first; its load outcome goes to NoteUserFileLoad and
// does not stop the lookup.
int RunLookup(const Options& options) {
    const auto& args = options.arguments;
    const ConfigurationBlockView block = RunningConfigurationBlock();
    UserMediaLists user;
    NoteUserFileLoad(LoadUserMediaFile(user));
    const char* maker = nullptr;
    // The CD form needs exactly two ATIP times after "cd"; if either fails to parse, it is a usage
    // error.
    if (args.size() == 3 && args[0] == "cd") {
        const auto leadIn = ParseAtipTime(args[1]);
        const auto leadOut = ParseAtipTime(args[2]);
        if (!leadIn || !leadOut) {
            Error(
                "ATIP times are written 972666 or 97:26:66, with seconds below 60 and frames "
                "below 75");
            return kExitUsage;
        }
        maker = LookupCdMakerOffline(&user, block, *leadIn, *leadOut);
    } else if (args.size() >= 2 && (args[0] == "dvd+" || args[0] == "dvd-")) {
        std::string hex;
        for (std::size_t i = 1; i < args.size(); ++i) hex += args[i];
        const auto bytes = ParseIdentifierHex(hex);
        if (!bytes) {
            Error(
                "a DVD identifier is up to 12 bytes in hexadecimal, such as "
                "5249434F484A504E523031");
            return kExitUsage;
        }
        // The parsed bytes are viewed, not copied, as unsigned bytes; the span stays valid while
        // bytes lives, which covers the lookup call.
        const std::span<const std::uint8_t> id(reinterpret_cast<const std::uint8_t*>(bytes->data()),
                                               bytes->size());
        maker = LookupDvdMakerOffline(&user, block, args[0] == "dvd+", id);
    } else {
        Error("lookup takes 'cd LEADIN LEADOUT', 'dvd+ HEX' or 'dvd- HEX'");
        return kExitUsage;
    }
    // OfflineMakerLine also receives null when no maker is known, and its line is printed or put
    // in the JSON either way.
    const std::string line = OfflineMakerLine(maker);
    if (options.json) {
        JsonWriter json;
        json.BeginObject();
        // JSON gives maker as null rather than leaving the key out.
        if (maker) {
            json.String("maker", maker);
        } else {
            json.Null("maker");
        }
        json.String("line", line);
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
    } else {
        PrintLine(stdout, line);
    }
    // The same rule for CD and DVD: no maker known for the disc is exit code 1.
    return maker ? kExitOk : kExitFailure;
}

}  // namespace korvalend::cli
