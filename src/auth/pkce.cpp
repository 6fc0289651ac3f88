/*
 * Makes the PKCE pair: a random verifier, and the challenge derived from it by SHA-256 and
 * unpadded base64url. The random source is passed in as a function, and its failure yields no
 * verifier at all instead of a weaker one.
 */
#include "auth/pkce.hpp"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <array>
#include <climits>

namespace tarvello::auth {

namespace {

// 256 is not a multiple of 66: bytes from the largest multiple on would favour the first
// characters, so they are drawn again.
constexpr unsigned kAcceptedBelow = 256 - 256 % kPkceAlphabet.size();

std::string base64url_unpadded(std::span<const unsigned char> bytes)
{
    static constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
    std::string text;
    // Rounds 4/3 of the size up: 32 bytes give (128 + 2) / 3 = 43 characters.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        unsigned group = (bytes[i] << 16) | (bytes[i + 1] << 8) | bytes[i + 2];
        for (int shift : { 18, 12, 6, 0 })
            text += digits[(group >> shift) & 0x3f];
    }
    // One byte left over gives two characters and two bytes give three, with no "=" added. A
    // 32-byte digest is ten full groups, then two bytes: 40 + 3 characters.
    if (auto rest = bytes.size() - i; rest > 0) {
        unsigned group = bytes[i] << 16;
        if (rest == 2)
            group |= bytes[i + 1] << 8;
        text += digits[(group >> 18) & 0x3f];
        text += digits[(group >> 12) & 0x3f];
        if (rest == 2)
            text += digits[(group >> 6) & 0x3f];
    }
    return text;
}

}

RandomBytes system_random_bytes()
{
    return [](std::span<unsigned char> buffer) {
        // RAND_bytes takes an int, so a larger size is refused before the cast; only a return of 1
        // means success.
        return buffer.size() <= INT_MAX && RAND_bytes(buffer.data(), static_cast<int>(buffer.size())) == 1;
    };
}

std::optional<std::string> pkce_code_verifier(const RandomBytes& random, std::size_t length)
{
    std::string verifier;
    verifier.reserve(length);
    std::array<unsigned char, 96> batch {};
    while (verifier.size() < length) {
        if (!random(batch)) {
            OPENSSL_cleanse(batch.data(), batch.size());
            return std::nullopt;
        }
        for (unsigned char byte : batch) {
            // With 66 characters the limit is 256 - 58 = 198, so each character comes from exactly
            // three byte values: 197 maps to index 65, and 198 is skipped. Skipped bytes may make
            // another batch necessary.
            if (byte >= kAcceptedBelow)
                continue;
            verifier += kPkceAlphabet[byte % kPkceAlphabet.size()];
            if (verifier.size() == length)
                break;
        }
    }
    // The verifier can be worked out from these bytes; unlike a plain memset, this wipe is not
    // optimised away.
    OPENSSL_cleanse(batch.data(), batch.size());
    return verifier;
}

std::string pkce_challenge(std::string_view verifier)
{
    std::array<unsigned char, SHA256_DIGEST_LENGTH> digest {};
    SHA256(reinterpret_cast<const unsigned char*>(verifier.data()), verifier.size(), digest.data());
    return base64url_unpadded(digest);
}

}
