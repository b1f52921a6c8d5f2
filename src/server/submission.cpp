#include "server/submission.h"

#include <nlohmann/json.hpp>

#include "server/base64.h"
#include "server/key_hash.h"
#include "server/names.h"

namespace {

SubmissionRead Refused(std::string problem) { return {std::nullopt, std::move(problem)}; }

// The string of a member, or nothing when it is missing or not a string.
const std::string* Member(const nlohmann::json& object, const char* name) {
    const auto found = object.find(name);
    return found != object.end() && found->is_string() ? found->get_ptr<const std::string*>()
                                                       : nullptr;
}

}  // namespace

SubmissionRead ReadSubmission(std::string_view body) {
    if (body.size() > kLargestBody) return Refused("the request is larger than 64 kB");
    const auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return Refused("the request is not a JSON object");
    const std::string* name = Member(json, "name");
    const std::string* key = Member(json, "key");
    const std::string* replay = Member(json, "replay");
    if (!name || !key || !replay)
        return Refused("the request needs \"name\", \"key\" and \"replay\", each a string");
    NameCheck checked = CheckName(*name);
    if (!checked.name) return Refused(checked.problem);
    if (!ValidKey(*key)) return Refused("the key is not 16 to 128 letters, digits, '-' or '_'");
    auto bytes = DecodeBase64(*replay);
    if (!bytes) return Refused("the replay is not base64");
    if (bytes->empty()) return Refused("the replay is empty");
    return {Submission{std::move(*checked.name), KeyHash(*key), std::move(*bytes)}, ""};
}
