/*
 * Builds the status wording, either by wrapping a path in fixed text or by picking one of two
 * fixed sentences.
 */
#include "ui/common/window_texts.h"

namespace window_texts {
namespace {

std::string Joined(std::string_view before, std::string_view path, std::string_view after) {
    std::string text;
    text.reserve(before.size() + path.size() + after.size());
    text.append(before).append(path).append(after);
    return text;
}

} // namespace

std::string StatusText(const settings_session::Discovery& discovery) {
    if (!discovery.found)
        return Joined(kNotFoundBefore, discovery.folder, kNotFoundAfter);
    return Joined(kFoundBefore, discovery.file, kFoundAfter);
}

// Looks only at Verified(), so the caller deals with outcome.error first, as ButtonUpdateClick
// does by throwing it.
std::string StatusText(const settings_session::UpdateOutcome& outcome) {
    return std::string(outcome.Verified() ? kUpdateSucceeded : kUpdateFailed);
}

} // namespace window_texts
