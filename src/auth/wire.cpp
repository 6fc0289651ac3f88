/*
 * Turns answer texts into typed records, and the host's records into JSON for the page. A text
 * passes parse_strict, then a reader picks its values with record_fields and checks each type; a
 * refusal at any step gives nullopt, so no half-filled record gets out. parse_me_response starts
 * from a value that is already parsed, so the repeated-key check does not run there.
 */
#include "auth/wire.hpp"

#include <array>
#include <limits>
#include <set>
#include <vector>

namespace tarvello::auth {

std::string auth_error_message(const AuthError& error)
{
    // AuthError::network() leaves the message empty, so the fixed sentence stands in for it.
    if (error.kind == AuthError::Kind::Network)
        return std::string(kNetworkText);
    return error.message;
}

Error to_command_error(const AuthError& error)
{
    switch (error.kind) {
    case AuthError::Kind::Service:
        return make_error("service", auth_error_message(error));
    case AuthError::Kind::Message:
        return make_error("message", auth_error_message(error));
    case AuthError::Kind::Network:
        // Leaves the switch for the return below, which gives the function a result on every path.
        break;
    }
    return make_error("network", auth_error_message(error));
}

namespace {

// Walks a JSON text and notes whether any object repeats a key. The DOM parser keeps the last of
// repeated keys silently, so records are checked with this first.
class RepeatedKeyCheck final : public nlohmann::json_sax<Json> {
public:
    bool repeated { false };

    // Returning true tells the parser to go on. Plain values do not matter to this check, only
    // keys do.
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override
    {
        // One set per open object, the innermost at the back, so equal keys at different depths do
        // not clash: {"a":{"a":1}} passes, {"a":1,"a":2} stops at the second key.
        m_keys.emplace_back();
        return true;
    }
    bool key(string_t& name) override
    {
        repeated = !m_keys.back().insert(name).second;
        // False stops the parse at the first repeat, so no later key can overwrite the flag.
        return !repeated;
    }
    bool end_object() override
    {
        m_keys.pop_back();
        return true;
    }
    bool start_array(std::size_t) override { return true; }
    bool end_array() override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    std::vector<std::set<std::string>> m_keys;
};

// One JSON value and nothing after it but whitespace, with no object repeating a key.
std::optional<Json> parse_strict(std::string_view text)
{
    RepeatedKeyCheck check;
    // sax_parse is strict by default: malformed text, or anything but whitespace after the value,
    // makes it return false.
    if (!Json::sax_parse(text, &check) || check.repeated)
        return std::nullopt;
    auto value = Json::parse(text, nullptr, false);
    if (value.is_discarded())
        return std::nullopt;
    return value;
}

// One entry of a record's table. Its position is also the value's place in the array form and the
// index the readers use, so reordering a table means changing its reader as well.
struct Field {
    const char* name;
    bool required;
};

// A record's values in declaration order, from an object (any key order, unknown keys ignored)
// or from an array of exactly those values. nullptr marks an optional value that is missing.
template<std::size_t N>
std::optional<std::array<const Json*, N>> record_fields(const Json& value, const std::array<Field, N>& fields)
{
    // The pointers lead into `value`, which must outlive the result.
    std::array<const Json*, N> found {};
    if (value.is_array()) {
        // The array form has no way to leave a value out, so an optional one is written as null: a
        // "me" answer without onboardedAt is [user, null], and [user] is refused.
        if (value.size() != N)
            return std::nullopt;
        for (std::size_t i = 0; i < N; ++i)
            found[i] = &value[i];
    } else if (value.is_object()) {
        for (std::size_t i = 0; i < N; ++i) {
            if (auto it = value.find(fields[i].name); it != value.end())
                found[i] = &*it;
        }
    } else {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < N; ++i) {
        // Only presence is checked here. A required key that holds null passes this loop and is
        // refused afterwards by the type check of whoever reads it.
        if (fields[i].required && !found[i])
            return std::nullopt;
    }
    return found;
}

bool read_string(const Json* value, std::string& out)
{
    // A wrong type leaves `out` untouched.
    if (!value || !value->is_string())
        return false;
    out = value->get<std::string>();
    return true;
}

// Missing and null both read as absent.
bool read_optional_string(const Json* value, std::optional<std::string>& out)
{
    if (!value || value->is_null()) {
        out.reset();
        return true;
    }
    // A present value of another type, such as a number, refuses the whole record instead of
    // reading as absent.
    if (!value->is_string())
        return false;
    out = value->get<std::string>();
    return true;
}

// Whole numbers only, within a signed 64-bit integer.
bool read_i64(const Json* value, std::int64_t& out)
{
    if (!value)
        return false;
    // The library stores a parsed non-negative integer as unsigned, and is_number_integer() is
    // true for both kinds, so this case must come first. 9223372036854775807 is accepted; one more
    // would turn negative in the cast and is refused.
    if (value->is_number_unsigned()) {
        auto number = value->get<std::uint64_t>();
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return false;
        out = static_cast<std::int64_t>(number);
        return true;
    }
    // Negative integers get past this line. 1.5 and 1e3 are both stored as floating point and are
    // refused.
    if (!value->is_number_integer())
        return false;
    out = value->get<std::int64_t>();
    return true;
}

std::optional<TokenPair> token_pair_from(const Json& value)
{
    static constexpr std::array<Field, 3> fields { { { "accessToken", true }, { "refreshToken", true }, { "accessTokenExpiresAtMs", true } } };
    auto found = record_fields(value, fields);
    TokenPair pair;
    // `found` is tested first, since the reads to its right dereference it.
    if (!found || !read_string((*found)[0], pair.access_token) || !read_string((*found)[1], pair.refresh_token)
        || !read_i64((*found)[2], pair.access_token_expires_at_ms))
        return std::nullopt;
    return pair;
}

std::optional<OAuthAuthorize> oauth_authorize_from(const Json& value)
{
    static constexpr std::array<Field, 2> fields { { { "authorizeUrl", true }, { "state", true } } };
    auto found = record_fields(value, fields);
    OAuthAuthorize authorize;
    if (!found || !read_string((*found)[0], authorize.authorize_url) || !read_string((*found)[1], authorize.state))
        return std::nullopt;
    return authorize;
}

std::optional<std::string> api_error_from(const Json& value)
{
    static constexpr std::array<Field, 1> body_fields { { { "error", true } } };
    static constexpr std::array<Field, 1> detail_fields { { { "message", true } } };
    auto body = record_fields(value, body_fields);
    if (!body)
        return std::nullopt;
    // The value of "error" is read as a record of its own. {"error":{"message":"No"}} and [["No"]]
    // both give "No"; {"error":"No"} gives nullopt.
    auto detail = record_fields(*(*body)[0], detail_fields);
    std::string message;
    if (!detail || !read_string((*detail)[0], message))
        return std::nullopt;
    return message;
}

// The return type is the reader's own optional, so one template serves each record. Readers must
// copy what they need, because the parsed value dies when this returns.
template<typename Reader>
auto parse_record(std::string_view text, Reader reader) -> decltype(reader(std::declval<const Json&>()))
{
    auto value = parse_strict(text);
    if (!value)
        return std::nullopt;
    return reader(*value);
}

Json optional_text(const std::optional<std::string>& value)
{
    // An absent value is written as null, so the key is present in the output either way.
    return value ? Json(*value) : Json(nullptr);
}

}

std::optional<TokenPair> parse_token_pair(std::string_view text)
{
    return parse_record(text, token_pair_from);
}

std::optional<OAuthAuthorize> parse_oauth_authorize(std::string_view text)
{
    return parse_record(text, oauth_authorize_from);
}

std::optional<std::string> parse_api_error(std::string_view text)
{
    return parse_record(text, api_error_from);
}

std::optional<SessionUser> parse_me_response(const Json& me)
{
    // onboardedAt stands beside "user" in the answer, not inside it; SessionUser and
    // serialize_user put it with the user's other values.
    static constexpr std::array<Field, 2> response_fields { { { "user", true }, { "onboardedAt", false } } };
    static constexpr std::array<Field, 7> user_fields { {
        { "id", true },
        { "email", true },
        { "displayName", false },
        { "handle", false },
        { "avatarUrl", false },
        { "role", true },
        { "tier", true },
    } };
    auto response = record_fields(me, response_fields);
    if (!response)
        return std::nullopt;
    // "user" is a required field, so its pointer cannot be null once `response` holds a value.
    auto user_fields_found = record_fields(*(*response)[0], user_fields);
    if (!user_fields_found)
        return std::nullopt;
    const auto& found = *user_fields_found;
    SessionUser user;
    // The indexes follow user_fields, and the chain stops at the first value that cannot be read.
    bool readable = read_string(found[0], user.id) && read_string(found[1], user.email)
        && read_optional_string(found[2], user.display_name) && read_optional_string(found[3], user.handle)
        && read_optional_string(found[4], user.avatar_url) && read_string(found[5], user.role)
        && read_string(found[6], user.tier) && read_optional_string((*response)[1], user.onboarded_at);
    if (!readable)
        return std::nullopt;
    return user;
}

Json serialize_user(const SessionUser& user)
{
    return Json {
        { "id", user.id },
        { "email", user.email },
        { "displayName", optional_text(user.display_name) },
        { "handle", optional_text(user.handle) },
        { "avatarUrl", optional_text(user.avatar_url) },
        { "role", user.role },
        { "tier", user.tier },
        { "onboardedAt", optional_text(user.onboarded_at) },
    };
}

Json serialize_auth_status(const AuthStatus& status)
{
    // Null is wrapped in Json so that both branches of each conditional have the same type. `me`
    // is passed on as it was stored.
    return Json {
        { "signedIn", status.signed_in },
        { "user", status.user ? serialize_user(*status.user) : Json(nullptr) },
        { "me", status.me ? *status.me : Json(nullptr) },
        { "accessToken", optional_text(status.access_token) },
    };
}

}
