/*
 * Turns the builder dialog's clicks into calls on a BuilderView. Browse fills the path box and
 * moves the output folder to the picked file's folder. Build writes the copy into that folder with
 * its button off meanwhile, and ends in one modal message made by BuildMessage.
 */
#include "app/core/builder_model.h"

#include <exception>
#include <filesystem>
#include <system_error>

namespace korvalend {

Message BuildMessage(const BuildOutcome& outcome) {
    std::string text = outcome.message;
    // The detail gets a line of its own only when there is one, so a bare message has no trailing
    // newline.
    if (!outcome.detail.empty()) text += "\n" + outcome.detail;
    return Message{std::string(CaptionText(outcome.caption)), text,
                   outcome.Succeeded() ? MessageIcon::Information : MessageIcon::Stop};
}

BuilderModel::BuilderModel(BuilderView& view, std::string prototype, std::string outputFolder)
    : view_(view), prototype_(std::move(prototype)), outputFolder_(std::move(outputFolder)) {}

void BuilderModel::cmdBrowseClick() {
    const std::optional<std::string> picked = view_.PickFile();
    if (!picked) return;
    std::error_code error;
    std::filesystem::path file = std::filesystem::absolute(*picked, error);
    // If the picked path cannot be made absolute, the text as picked is used.
    if (error) file = *picked;
    view_.SetParameterPath(file.string());
    outputFolder_ = file.parent_path().string();
}

void BuilderModel::cmdBuildClick() {
    view_.SetBuildEnabled(false);
    const std::string output =
        (std::filesystem::path(outputFolder_) / std::string(kBuilderOutputFileName)).string();
    BuildOutcome outcome;
    try {
        // Any exception from the build becomes an OutputNotWritable outcome carrying the
        // exception's text, so the message is still shown and the button still comes back on.
        outcome = BuildFromParameterFile(view_.ParameterPath(), prototype_, output);
    } catch (const std::exception& error) {
        // Nothing was written; say why, and let the user try again.
        outcome.status = BuildStatus::OutputNotWritable;
        outcome.message = error.what();
        outcome.caption = MessageCaption::Error;
    }
    view_.ShowMessage(BuildMessage(outcome));
    view_.SetBuildEnabled(true);
}

void BuilderModel::cmdCloseClick() {
    view_.Close();
}

}  // namespace korvalend
