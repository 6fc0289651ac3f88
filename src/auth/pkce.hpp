#pragma once

// The proof key of a browser sign-in (RFC 7636, method S256): a random verifier that never
// leaves this process until the code exchange, and its challenge, which the service keeps with
// the authorisation code. Pure functions apart from the system's random source.

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tarvello::auth {

// The verifier's characters, in this order, so that a number from 0 to 65 picks one.
inline constexpr std::string_view kPkceAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
inline constexpr std::size_t kPkceVerifierLength = 64;

// Fills the buffer with random bytes; false when the generator could not.
using RandomBytes = std::function<bool(std::span<unsigned char>)>;

// OpenSSL's cryptographically secure generator.
RandomBytes system_random_bytes();

// `length` characters, each uniform over the alphabet; nullopt when the generator failed.
std::optional<std::string> pkce_code_verifier(const RandomBytes& random, std::size_t length = kPkceVerifierLength);

// Base64url without padding of SHA-256 of the verifier's bytes (43 characters).
std::string pkce_challenge(std::string_view verifier);

}
