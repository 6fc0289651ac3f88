#pragma once

#include <nlohmann/json.hpp>

namespace tarvello {

// Objects keep their keys in ascending order, so every reply the host writes is deterministic.
using Json = nlohmann::json;

}
