#pragma once

#include "shell/shell.hpp"

namespace tarvello::api {

// Carries one request of the page's "api" scheme to the service.
void api_scheme_handler(shell::AppHandle& app, shell::SchemeRequest request, shell::SchemeResponder responder);

}
