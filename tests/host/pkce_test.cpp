/*
 * Pins how a PKCE verifier is made from random bytes and how its challenge follows from it. The
 * challenge is compared with a fixed pair of strings. The verifier is made from three sorts of
 * generator: the system's, whose output can only be checked for length, alphabet and repeats; a
 * scripted one, which makes the exact text predictable and shows which bytes are thrown away; and
 * one that fails.
 */
#include "auth/pkce.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <set>
#include <vector>

using namespace tarvello;
using auth::kPkceAlphabet;

namespace {

// Hands out the given bytes in order, then zeros; counts how many draws were asked for.
struct ScriptedRandom {
    std::deque<unsigned char> bytes;
    int draws { 0 };

    // The returned source points back at this object, so the object must outlive it. One call
    // counts as one draw, however many bytes it fills.
    auth::RandomBytes source()
    {
        return [this](std::span<unsigned char> buffer) {
            ++draws;
            for (auto& byte : buffer) {
                byte = bytes.empty() ? 0 : bytes.front();
                if (!bytes.empty())
                    bytes.pop_front();
            }
            return true;
        };
    }
};

bool in_alphabet(std::string_view text, std::string_view alphabet)
{
    return std::all_of(text.begin(), text.end(), [&](char c) { return alphabet.find(c) != std::string_view::npos; });
}

}

TEST(Pkce, ChallengeMatchesTheKnownVectorOfTheRfc)
{
    EXPECT_EQ(auth::pkce_challenge("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"), "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
}

TEST(Pkce, VerifierFromTheSystemGeneratorHas64CharactersOfTheAlphabet)
{
    auto random = auth::system_random_bytes();
    std::set<std::string> seen;
    for (int i = 0; i < 50; ++i) {
        auto verifier = auth::pkce_code_verifier(random);
        ASSERT_TRUE(verifier);
        EXPECT_EQ(verifier->size(), 64u);
        EXPECT_TRUE(in_alphabet(*verifier, kPkceAlphabet)) << *verifier;
        auto challenge = auth::pkce_challenge(*verifier);
        // SHA-256 gives 256 bits; at 6 bits a character that takes 43 characters when no padding
        // is added.
        EXPECT_EQ(challenge.size(), 43u);
        EXPECT_TRUE(in_alphabet(challenge, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_")) << challenge;
        seen.insert(*verifier);
    }
    EXPECT_EQ(seen.size(), 50u);
}

TEST(Pkce, BytesThatWouldFavourTheFirstCharactersAreDrawnAgain)
{
    // 198 = 3 x 66 is the first byte that would wrap onto "A" a fourth time.
    ScriptedRandom random { { 0, 65, 66, 197, 198, 255, 131, 132 } };
    // The accepted byte modulo 66 picks the character: 0, 66 and 132 give "A", 65, 131 and 197
    // give "~", while 198 and 255 are dropped. Eight bytes thus leave six characters.
    auto verifier = auth::pkce_code_verifier(random.source(), 6);
    ASSERT_TRUE(verifier);
    EXPECT_EQ(*verifier, "A~A~~A");
}

TEST(Pkce, DrawsAgainUntilEnoughBytesWereAccepted)
{
    // A whole batch of rejected bytes yields nothing; the next batch supplies the characters.
    ScriptedRandom random;
    random.bytes.assign(96, 250);
    random.bytes.push_back(1);
    auto verifier = auth::pkce_code_verifier(random.source(), 3);
    ASSERT_TRUE(verifier);
    EXPECT_EQ(*verifier, "BAA");
    // Had the first draw taken more than the 96 rejected bytes, it would have reached the 1 and
    // the count would be one.
    EXPECT_EQ(random.draws, 2);
}

TEST(Pkce, AFailingGeneratorGivesNoVerifier)
{
    auto failing = [](std::span<unsigned char>) { return false; };
    EXPECT_FALSE(auth::pkce_code_verifier(failing));
}

TEST(Pkce, EveryCharacterCanBeDrawn)
{
    std::vector<unsigned char> all(66);
    // 132 to 197 is the last full run of 66 accepted bytes, so byte 132 + i must give character i.
    for (unsigned i = 0; i < all.size(); ++i)
        all[i] = static_cast<unsigned char>(i + 132);
    ScriptedRandom random { { all.begin(), all.end() } };
    EXPECT_EQ(auth::pkce_code_verifier(random.source(), 66), std::string(kPkceAlphabet));
}
