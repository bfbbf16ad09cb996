// korvalend-cli about: the caption and the about box's text.
#include <cstdio>
#include <string>

#include "app/cli/cli_output.h"
#include "app/cli/commands.h"
#include "app/cli/json_writer.h"
#include "app/core/about_text.h"
#include "app/core/text_encoding.h"
#include "builder/configuration_block.h"

namespace korvalend::cli {

int RunAbout(const Options& options) {
    const ConfigurationBlockView block = RunningConfigurationBlock();
    if (options.json) {
        namespace f = block_field;
        JsonWriter json;
        json.BeginObject();
        json.String("caption", WindowCaption(block));
        json.String("name", block.Text(f::kName));
        json.String("date", block.Text(f::kDate));
        // The three version fields are joined with dots: major "1", minor "2" and rev "3" give
        // "1.2.3".
        json.String("version", std::string(block.Text(f::kMajor)) + "." +
                                   std::string(block.Text(f::kMinor)) + "." +
                                   std::string(block.Text(f::kRev)));
        json.String("models", block.Text(f::kModel));
        json.String("remark", block.Text(f::kRemark));
        json.String("copyright", block.Text(f::kCopyright));
        json.EndObject();
        std::fputs(json.Text().c_str(), stdout);
        return kExitOk;
    }
    PrintLine(stdout, WindowCaption(block));
    // The about text goes through DisplayText, as the caption does through PrintLine.
    std::fputs(DisplayText(AboutText(block)).c_str(), stdout);
    return kExitOk;
}

}  // namespace korvalend::cli
