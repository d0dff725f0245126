// Which content folder the game reads without --content: the working folder's, the installed one
// beside the program, or the source tree's, in that order.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/content_location.h"

namespace fs = std::filesystem;

TEST(ContentLocation, WorkingFolderThenInstalledBesideTheProgramThenSourceTree) {
    const fs::path root = fs::temp_directory_path() / "citydrive_content_location_test";
    fs::remove_all(root);
    const fs::path work = root / "work", prefix = root / "usr", source = root / "src";
    fs::create_directories(work);
    fs::create_directories(prefix / "bin");
    const app::ContentPlaces places{work, prefix / "bin" / "citydrive", "share/citydrive/content", source};

    EXPECT_EQ(app::findContentDir(places), source / "content"); // neither: the tree it was built from

    fs::create_directories(prefix / "share/citydrive/content");
    EXPECT_EQ(app::findContentDir(places), prefix / "share/citydrive/content");
    app::ContentPlaces unknownProgram = places;
    unknownProgram.executable.clear();
    EXPECT_EQ(app::findContentDir(unknownProgram), source / "content");

    fs::create_directories(work / "content");
    EXPECT_EQ(app::findContentDir(places), fs::path("content"));
    fs::remove_all(root);
}
