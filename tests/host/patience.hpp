#pragma once

#include <chrono>

// How long a test waits for something it expects to happen. Waits end as soon as the condition
// holds, so this only decides how long a broken test takes to fail; it is generous because CI
// machines may be small and busy (two cores running sanitizer builds side by side).
inline constexpr std::chrono::seconds kPatience { 60 };
