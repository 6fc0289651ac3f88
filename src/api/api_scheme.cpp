#include "api/api_scheme.hpp"

namespace tarvello::api {

void api_scheme_handler(shell::AppHandle&, shell::SchemeRequest, shell::SchemeResponder responder)
{
    shell::SchemeResponse response;
    response.status = 501;
    response.headers.push_back({ "Content-Type", "application/json" });
    response.headers.push_back({ "Access-Control-Allow-Origin", "app://localhost" });
    response.body = R"({"error":{"code":"unavailable","message":"The service cannot be reached yet."}})";
    responder.respond(std::move(response));
}

}
