/*
 * Runs the functions that find, measure, list, check and delete stored songs against real files
 * under a temporary root. Path, free space and asset scope calls answer directly, while listing,
 * checking and deleting are coroutines that the fixture runs to their end before the next line.
 * The offline folder does not exist when a test starts, so a test that needs it creates it by
 * writing a file, and some tests depend on it being absent at first.
 */
#include "offline/offline.hpp"
#include "offline_support.hpp"
#include "platform/fake/fixed_disk_space.hpp"
#include "platform/linux/statvfs_disk_space.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvello::offline {
namespace {

using ::testing::UnorderedElementsAre;
using testing::OfflineApp;
using testing::write_file;

// Both errors carry the same code, so only the message tells them apart. The tests compare the
// whole error, and a change of wording fails them.
const CommandError kNoDataFolder { "unavailable", "The app's data folder is unavailable." };
const CommandError kNotStoredFile { "unavailable", "Not a downloaded song." };

class OfflineFiles : public ::testing::Test {
protected:
    OfflineApp fixture;
    // A fixed answer keeps the free space tests independent of the machine, and the fake also
    // records the paths it was asked about.
    platform::FixedDiskSpace disk { 52'428'800 };
    shell::AppHandle& app() { return fixture.app; }
};

TEST_F(OfflineFiles, FolderIsTheDataFolderJoinedWithOffline)
{
    auto dir = offline_directory(app());
    ASSERT_TRUE(dir);
    EXPECT_EQ(*dir, fixture.folder().string());
    // Only the path is formed: nothing is created.
    EXPECT_FALSE(std::filesystem::exists(fixture.folder()));
}

TEST_F(OfflineFiles, WithoutADataFolder)
{
    // An empty path stands for a missing data folder. From here fixture.folder() is just the
    // relative path "offline", which is why the last check builds its path from the root.
    fixture.app.data_dir.clear();
    EXPECT_EQ(offline_directory(app()).error(), kNoDataFolder);
    EXPECT_EQ(offline_free_bytes(app(), disk), std::nullopt);
    // Listing and verifying treat the missing data folder as holding nothing, with an empty list
    // and false. Only the removal reports it as an error.
    EXPECT_TRUE(fixture.run(offline_files(app())).value().empty());
    EXPECT_FALSE(fixture.run(offline_verify(app(), "a.audio", 0)));
    EXPECT_EQ(fixture.run(offline_remove(app(), "a.audio")).error(), kNoDataFolder);
    allow_offline_dir_in_asset_scope(app());
    EXPECT_FALSE(std::filesystem::exists(fixture.root / "offline"));
}

TEST_F(OfflineFiles, FreeBytesCreatesTheFolder)
{
    EXPECT_EQ(offline_free_bytes(app(), disk), 52'428'800u);
    EXPECT_TRUE(std::filesystem::is_directory(fixture.folder()));
    // Comparing the whole vector also proves that the disk was asked exactly once, which the size
    // check at the end of this test builds on.
    EXPECT_EQ(disk.asked(), std::vector<std::filesystem::path> { fixture.folder() });

    // A folder that cannot be made (its parent is a file) gives null, not a failure, and the
    // disk is not asked about a folder that is not there.
    write_file(fixture.root / "blocked", "x");
    fixture.app.data_dir = fixture.root / "blocked";
    EXPECT_EQ(offline_free_bytes(app(), disk), std::nullopt);
    EXPECT_EQ(disk.asked().size(), 1u);
}

TEST(StatvfsDiskSpace, AnswersForAFolderAndNothingForAMissingOne)
{
    platform::StatvfsDiskSpace disk;
    auto free = disk.available_bytes(std::filesystem::temp_directory_path());
    ASSERT_TRUE(free);
    EXPECT_GT(*free, 0u);
    EXPECT_EQ(disk.available_bytes(std::filesystem::temp_directory_path() / "tarvello-no-such-folder" / "x"), std::nullopt);
}

TEST_F(OfflineFiles, AssetScopeServesTheFolderOnly)
{
    // The folder is still empty of songs when the scope is set, so the permission has to cover
    // files written later.
    allow_offline_dir_in_asset_scope(app());
    write_file(fixture.folder() / "a.audio", "song");
    std::filesystem::create_directories(fixture.folder() / "x");
    write_file(fixture.folder() / "x" / "b.audio", "deeper");
    write_file(fixture.app.data_dir / "c.audio", "beside");
    auto& scope = fixture.app.asset_scope();
    EXPECT_TRUE(scope.resolve((fixture.folder() / "a.audio").string()));
    // This file and c.audio both exist, so they are refused for their place: the scope takes in
    // neither subfolders nor the parent folder.
    EXPECT_FALSE(scope.resolve((fixture.folder() / "x" / "b.audio").string()));
    EXPECT_FALSE(scope.resolve((fixture.app.data_dir / "c.audio").string()));
}

TEST_F(OfflineFiles, ListsEveryEntry)
{
    // A folder that was never created gives an empty list, not an error.
    EXPECT_TRUE(fixture.run(offline_files(app())).value().empty());
    write_file(fixture.folder() / "a.audio", "1");
    write_file(fixture.folder() / "a.audio.part", "2");
    write_file(fixture.folder() / "b.art", "3");
    // The byte 0xff never occurs in UTF-8, yet Linux accepts it in a file name, so the entry
    // really is on disk and must be left out of the list.
    write_file(fixture.folder() / "\xff.audio", "not unicode: skipped");
    std::filesystem::create_directories(fixture.folder() / "x");
    // Directory order is unspecified, hence the unordered match. Unfinished parts and the
    // subfolder x are listed too, so a caller that wants only songs has to filter.
    EXPECT_THAT(fixture.run(offline_files(app())).value(), UnorderedElementsAre("a.audio", "a.audio.part", "b.art", "x"));
}

TEST_F(OfflineFiles, VerifiesNameKindAndSize)
{
    write_file(fixture.folder() / "a.audio", std::string(10, 'x'));
    std::filesystem::create_directories(fixture.folder() / "dir.audio");
    std::filesystem::create_symlink(fixture.folder() / "a.audio", fixture.folder() / "link.audio");
    write_file(fixture.root / "outside.audio", std::string(10, 'x'));
    struct Case {
        std::string name;
        uint64_t bytes;
        bool expected;
    };
    // The size must match exactly: for the 10 bytes of a.audio both 9 and 11 fail. The link passes
    // because it is followed to those 10 bytes. A missing file is false even when 0 bytes are
    // expected, so absence is not taken for an empty file.
    const std::vector<Case> cases {
        { "a.audio", 10, true },
        { "a.audio", 11, false },
        { "a.audio", 9, false },
        { "link.audio", 10, true },
        { "dir.audio", 0, false },
        { "missing.audio", 0, false },
        { "../outside.audio", 10, false },
        { ".audio", 0, false },
        { "", 0, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fixture.run(offline_verify(app(), c.name, c.bytes)), c.expected) << c.name << " " << c.bytes;
}

TEST_F(OfflineFiles, RemovesOneFileAndNothingElse)
{
    write_file(fixture.folder() / "a.audio", "1");
    write_file(fixture.root / "outside.audio", "2");
    std::filesystem::create_directories(fixture.folder() / "dir.audio");

    EXPECT_TRUE(fixture.run(offline_remove(app(), "a.audio")));
    EXPECT_FALSE(std::filesystem::exists(fixture.folder() / "a.audio"));
    // Already gone: the same as removed.
    EXPECT_TRUE(fixture.run(offline_remove(app(), "a.audio")));

    // A name that breaks the rule is an error even when no such file exists, unlike a valid name
    // without a file, which counts as removed.
    for (std::string bad : { "../outside.audio", ".audio", "a/b.audio", "" })
        EXPECT_EQ(fixture.run(offline_remove(app(), bad)).error(), kNotStoredFile) << bad;
    EXPECT_TRUE(std::filesystem::exists(fixture.root / "outside.audio"));

    // The name is valid, so this is the deletion error and not the one for bad names. The folder
    // is empty and std::filesystem::remove would delete it, so the kind of the entry has to be
    // checked first.
    EXPECT_EQ(fixture.run(offline_remove(app(), "dir.audio")).error(), make_error("unavailable", "The file could not be deleted."));
    EXPECT_TRUE(std::filesystem::is_directory(fixture.folder() / "dir.audio"));

    // The user deleted the whole folder: every valid name answers null.
    std::filesystem::remove_all(fixture.folder());
    EXPECT_TRUE(fixture.run(offline_remove(app(), "b.art")));
}

}
}
